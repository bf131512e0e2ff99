// The screen as the user sees it, composed from the desktop and the
// visible top-level windows; a new screen size from the back end.
#include <vector>

#include "user/backend.h"
#include "user/dialog_layout.h"
#include "user/message_loop.h"
#include "user/message_queue.h"
#include "user/paint.h"
#include "user/window.h"
#include "win16/user.h"

namespace win16::user {

int ScreenColumns() { return ScreenWidth() / gdi::kCellWidth; }
int ScreenRows() { return ScreenHeight() / gdi::kCellHeight; }

gdi::Canvas ComposeScreen() {
  PaintHeld();
  return ComposePainted();
}

gdi::Canvas ComposePainted() {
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

bool CellShowsWindow(int col, int row) {
  for (HWND hwnd : TopLevelWindows()) {
    const Window *pWindow = Lookup(hwnd);
    if (pWindow && IsShown(pWindow) && !pWindow->fMinimized && pWindow->cellsWindow.Contains(col, row)) {
      return true;
    }
  }
  return false;
}

bool CursorCell(int *pCol, int *pRow) {
  Window *pFocus = Lookup(GetFocus());
  if (pFocus == nullptr || !pFocus->fCursor || !IsShown(pFocus) || pFocus->hwndRemote) {
    return false;
  }
  Window *pTop = TopLevelOf(pFocus);
  if (pTop == nullptr || pTop->fMinimized) {
    return false;
  }
  // The cell a character drawn there lands in, clipped as the control's
  // painting is.
  int x = pFocus->rcClient.left + pFocus->ptCursor.x * gdi::kCellWidth;
  int y = pFocus->rcClient.top + pFocus->ptCursor.y * gdi::kCellHeight;
  POINT pt{x + gdi::kCellWidth / 2, y + gdi::kCellHeight / 2};
  for (Window *pWindow = pFocus; pWindow != nullptr;
       pWindow = IsTopLevel(pWindow) ? nullptr : Lookup(pWindow->hwndParent)) {
    if (!PtInRect(&pWindow->rcClient, pt)) {
      return false;
    }
  }
  int col = gdi::ColumnOf(x);
  int row = gdi::RowOf(y);
  // Windows above the control's own cover it.
  const std::vector<HWND> &windows = TopLevelWindows();
  bool fAbove = false;
  for (HWND hwnd : windows) {
    Window *pWindow = Lookup(hwnd);
    if (pWindow == pTop) {
      fAbove = true;
    } else if (fAbove && pWindow && IsShown(pWindow) && !pWindow->fMinimized &&
               pWindow->cellsWindow.Contains(col, row)) {
      return false;
    }
  }
  *pCol = col;
  *pRow = row;
  return true;
}

}  // namespace win16::user

using namespace win16::user;

void Win16SetScreen(int cx, int cy, int nColors) {
  SetScreenMetrics(cx, cy, nColors);
  std::vector<HWND> windows = TopLevelWindows();
  for (HWND hwnd : windows) {
    Window *pWindow = Lookup(hwnd);
    if (pWindow && (pWindow->rcWindow.right > ScreenWidth() || pWindow->rcWindow.bottom > ScreenHeight())) {
      KeepOnScreen(hwnd);
    }
  }
  ScreenDirty();
}
