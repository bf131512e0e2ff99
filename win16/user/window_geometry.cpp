// Where windows stand: frames, window and client rectangles, moves, a
// system popup put on top.
#include <algorithm>

#include "user/message_queue.h"
#include "user/update_region.h"
#include "user/window_table.h"

namespace win16::user {

void ShowSystemPopup(HWND hwnd) {
  if (Window *pWindow = Lookup(hwnd)) {
    pWindow->fNoActivate = true;
    SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  }
}

namespace {

RECT ClientFromWindow(const Window *pWindow) {
  RECT insets = NonClientInsets(pWindow->style, IsTopLevel(pWindow) && pWindow->hMenu != 0);
  RECT rc = pWindow->rcWindow;
  rc.left += insets.left;
  rc.top += insets.top;
  rc.right = std::max(rc.left, rc.right - insets.right);
  rc.bottom = std::max(rc.top, rc.bottom - insets.bottom);
  return rc;
}

}  // namespace

void Reframe(Window *pWindow) {
  pWindow->rcClient = ClientFromWindow(pWindow);
  if (IsTopLevel(pWindow)) {
    pWindow->cellsWindow = gdi::CellsOf(pWindow->rcWindow);
    pWindow->canvas.Resize(pWindow->cellsWindow.right - pWindow->cellsWindow.left,
                           pWindow->cellsWindow.bottom - pWindow->cellsWindow.top);
  }
}

namespace {

void MoveChildren(Window *pWindow, int dx, int dy) {
  for (HWND hwndChild : pWindow->children) {
    if (Window *pChild = Lookup(hwndChild)) {
      OffsetRect(&pChild->rcWindow, dx, dy);
      OffsetRect(&pChild->rcClient, dx, dy);
      MoveChildren(pChild, dx, dy);
    }
  }
}

}  // namespace

RECT NonClientInsets(DWORD style, bool fMenu) {
  RECT insets{0, 0, 0, 0};
  bool fFramed = (style & (WS_BORDER | WS_DLGFRAME | WS_THICKFRAME)) != 0 || (style & DS_MODALFRAME) != 0;
  if (style & WS_CHILD) {
    return insets;
  }
  if (fFramed || (style & WS_CAPTION) == WS_CAPTION) {
    // One cell of frame on every side; the caption sits in the top frame row.
    insets = RECT{gdi::kCellWidth, gdi::kCellHeight, gdi::kCellWidth, gdi::kCellHeight};
  }
  if (fMenu) {
    insets.top += gdi::kCellHeight;
  }
  return insets;
}

void PlaceWindow(Window *pWindow, const RECT &rcWindow) {
  RECT rcBefore = pWindow->rcWindow;
  int dx = rcWindow.left - pWindow->rcWindow.left;
  int dy = rcWindow.top - pWindow->rcWindow.top;
  pWindow->rcWindow = rcWindow;
  Reframe(pWindow);
  MoveChildren(pWindow, dx, dy);
  Invalidate(pWindow, nullptr, true);
  // The parent paints again where the window was and now is, and with it
  // the siblings there; the rest of it stays as it was.
  if (Window *pParent = Lookup(pWindow->hwndParent)) {
    RECT rcChanged;
    UnionRect(&rcChanged, &rcBefore, &rcWindow);
    OffsetRect(&rcChanged, -pParent->rcClient.left, -pParent->rcClient.top);
    Invalidate(pParent, &rcChanged, true);
  }
  ScreenDirty();
}

}  // namespace win16::user

using namespace win16::user;
namespace gdi = win16::gdi;

BOOL SetWindowPos(HWND hwnd, HWND hwndInsertAfter, int x, int y, int cx, int cy, UINT fuFlags) {
  Window *pWindow = Lookup(hwnd);
  if (pWindow == nullptr || pWindow->hwndRemote) {
    return FALSE;
  }
  RECT rc = pWindow->rcWindow;
  if ((fuFlags & SWP_NOMOVE) == 0) {
    POINT origin{x, y};
    if (Window *pParent = Lookup(pWindow->hwndParent)) {
      origin.x += pParent->rcClient.left;
      origin.y += pParent->rcClient.top;
    }
    OffsetRect(&rc, origin.x - rc.left, origin.y - rc.top);
  }
  if ((fuFlags & SWP_NOSIZE) == 0) {
    rc.right = rc.left + std::max(cx, 0);
    rc.bottom = rc.top + std::max(cy, 0);
  }
  if (!EqualRect(&rc, &pWindow->rcWindow)) {
    PlaceWindow(pWindow, rc);
    Deliver(pWindow, WM_MOVE, 0, MAKELPARAM(pWindow->rcClient.left, pWindow->rcClient.top));
    Deliver(
        pWindow, WM_SIZE, 0,
        MAKELPARAM(pWindow->rcClient.right - pWindow->rcClient.left, pWindow->rcClient.bottom - pWindow->rcClient.top));
  }
  if ((fuFlags & SWP_NOZORDER) == 0 && hwndInsertAfter == HWND_TOP && Lookup(hwnd)) {
    BringWindowToTop(hwnd);
  }
  if ((fuFlags & SWP_SHOWWINDOW) && Lookup(hwnd)) {
    ShowWindow(hwnd, (fuFlags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
  } else if ((fuFlags & SWP_HIDEWINDOW) && Lookup(hwnd)) {
    ShowWindow(hwnd, SW_HIDE);
  }
  return TRUE;
}

void MoveWindow(HWND hwnd, int x, int y, int nWidth, int nHeight, BOOL) {
  SetWindowPos(hwnd, 0, x, y, nWidth, nHeight, SWP_NOZORDER | SWP_NOACTIVATE);
}

void GetWindowRect(HWND hwnd, LPRECT lprc) {
  Window *pWindow = Lookup(hwnd);
  if (lprc == nullptr) {
    return;
  }
  if (hwnd == kDesktop) {
    *lprc = RECT{0, 0, ScreenWidth(), ScreenHeight()};
  } else if (pWindow) {
    *lprc = pWindow->rcWindow;
  } else {
    SetRectEmpty(lprc);
  }
}

void GetClientRect(HWND hwnd, LPRECT lprc) {
  Window *pWindow = Lookup(hwnd);
  if (lprc == nullptr) {
    return;
  }
  if (hwnd == kDesktop) {
    *lprc = RECT{0, 0, ScreenWidth(), ScreenHeight()};
  } else if (pWindow) {
    *lprc =
        RECT{0, 0, pWindow->rcClient.right - pWindow->rcClient.left, pWindow->rcClient.bottom - pWindow->rcClient.top};
  } else {
    SetRectEmpty(lprc);
  }
}

void ScreenToClient(HWND hwnd, LPPOINT lppt) {
  Window *pWindow = Lookup(hwnd);
  if (pWindow && lppt) {
    lppt->x -= pWindow->rcClient.left;
    lppt->y -= pWindow->rcClient.top;
  }
}
