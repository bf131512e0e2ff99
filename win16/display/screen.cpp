// The screen as the user sees it, composed from the desktop and the
// visible top-level windows.
#include "display/backend.h"
#include "gdi/dc.h"
#include "user/window.h"

namespace win16::display {

int ScreenColumns() { return user::ScreenWidth() / gdi::kCellWidth; }
int ScreenRows() { return user::ScreenHeight() / gdi::kCellHeight; }

gdi::Canvas ComposeScreen() {
  gdi::Canvas screen = gdi::DesktopCanvas();
  for (HWND hwnd : user::TopLevelWindows()) {
    user::Window *pWindow = user::Lookup(hwnd);
    if (pWindow == nullptr || !user::IsShown(pWindow) || pWindow->fMinimized) {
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

}  // namespace win16::display
