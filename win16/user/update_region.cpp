// Which windows wait for WM_PAINT, and for which part of them: the update
// regions that the window code marks and the message loop serves.
#include "user/update_region.h"

#include "win16/user.h"

namespace win16::user {

namespace {

// The first window that waits for WM_PAINT: bottom to top, parents before
// their children, so that children paint over their parents.
Window *FindPaintPending(Window *pWindow, HWND hwndFilter) {
  if (pWindow == nullptr || (pWindow->style & WS_VISIBLE) == 0) {
    return nullptr;
  }
  if (pWindow->fPaintPending && InFilter(hwndFilter, pWindow->hwnd)) {
    return pWindow;
  }
  for (HWND hwndChild : pWindow->children) {
    if (Window *pFound = FindPaintPending(Lookup(hwndChild), hwndFilter)) {
      return pFound;
    }
  }
  return nullptr;
}

}  // namespace

Window *NextPaint(HWND hwndFilter) {
  for (HWND hwnd : TopLevelWindows()) {
    if (Window *pFound = FindPaintPending(Lookup(hwnd), hwndFilter)) {
      return pFound;
    }
  }
  return nullptr;
}

void Invalidate(Window *pWindow, const RECT *prcClient, bool fErase) {
  if (pWindow == nullptr || pWindow->hwndRemote) {
    return;
  }
  RECT rcClient{0, 0, pWindow->rcClient.right - pWindow->rcClient.left,
                pWindow->rcClient.bottom - pWindow->rcClient.top};
  RECT rc = rcClient;
  if (prcClient && !IntersectRect(&rc, prcClient, &rcClient)) {
    return;
  }
  if (pWindow->fPaintPending) {
    UnionRect(&pWindow->rcUpdate, &pWindow->rcUpdate, &rc);
  } else {
    pWindow->rcUpdate = rc;
  }
  pWindow->fPaintPending = true;
  pWindow->fEraseNeeded = pWindow->fEraseNeeded || fErase;
  // Children in the invalid part paint again over their parent: all of the
  // part, which may have grown to take in what lies between two changes (a
  // label between two fields that the parent's erase would wipe).
  for (HWND hwndChild : pWindow->children) {
    Window *pChild = Lookup(hwndChild);
    if (pChild && (pChild->style & WS_VISIBLE)) {
      RECT rcScreen = pWindow->rcUpdate;
      OffsetRect(&rcScreen, pWindow->rcClient.left, pWindow->rcClient.top);
      RECT rcChild;
      if (IntersectRect(&rcChild, &rcScreen, &pChild->rcWindow)) {
        OffsetRect(&rcChild, -pChild->rcClient.left, -pChild->rcClient.top);
        Invalidate(pChild, &rcChild, true);
      }
    }
  }
}

void Validate(Window *pWindow) {
  pWindow->fPaintPending = false;
  pWindow->fEraseNeeded = false;
  SetRectEmpty(&pWindow->rcUpdate);
}

}  // namespace win16::user
