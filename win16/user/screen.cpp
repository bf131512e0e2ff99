// The screen as the user sees it, composed from the desktop and the
// visible top-level windows.
#include "user/backend.h"
#include "user/paint.h"
#include "user/window.h"

namespace win16::user {

int ScreenColumns() { return ScreenWidth() / gdi::kCellWidth; }
int ScreenRows() { return ScreenHeight() / gdi::kCellHeight; }

gdi::Canvas ComposeScreen() {
  gdi::Canvas screen = DesktopCanvas();
  for (HWND hwnd : TopLevelWindows()) {
    Window *pWindow = Lookup(hwnd);
    if (pWindow == nullptr || !IsShown(pWindow) || pWindow->fMinimized) {
      continue;
    }
    const gdi::Canvas &canvas = pWindow->canvas;
    for (int row = 0; row < canvas.Rows(); ++row) {
      for (int col = 0; col < canvas.Cols(); ++col) {
        screen.Put(pWindow->cellsWindow.left + col, pWindow->cellsWindow.top + row, canvas.At(col, row));
      }
    }
  }
  return screen;
}

}  // namespace win16::user
