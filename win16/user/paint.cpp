// Painting: device contexts opened on a window's part of its top-level
// window's canvas (or on the desktop), the update region and WM_PAINT.
#include "user/paint.h"

#include <vector>

#include "gdi/dc.h"
#include "user/message_queue.h"
#include "user/update_region.h"
#include "user/window.h"
#include "win16/user.h"

namespace win16::user {

namespace {

gdi::Canvas g_desktop;

gdi::Canvas &Desktop() {
  int cols = ScreenWidth() / gdi::kCellWidth;
  int rows = ScreenHeight() / gdi::kCellHeight;
  if (g_desktop.Cols() != cols || g_desktop.Rows() != rows) {
    g_desktop.Resize(cols, rows);
  }
  return g_desktop;
}

// The screen's figures and the system's colours, for every surface.
gdi::Surface ScreenSurface() {
  gdi::Surface surface;
  surface.cxScreen = ScreenWidth();
  surface.cyScreen = ScreenHeight();
  surface.nColors = ScreenColors();
  surface.pfnSysColor = GetSysColor;
  surface.pfnChanged = ScreenDirty;
  return surface;
}

// The surface of a window's client area: its part of its top-level
// window's canvas.  False for a window that has none (a proxy of another
// process).
bool ClientSurface(Window *pWindow, gdi::Surface *pSurface) {
  Window *pTop = TopLevelOf(pWindow);
  if (pWindow->hwndRemote || pTop == nullptr) {
    return false;
  }
  *pSurface = ScreenSurface();
  pSurface->pCanvas = &pTop->canvas;
  pSurface->col0 = pTop->cellsWindow.left;
  pSurface->row0 = pTop->cellsWindow.top;
  pSurface->origin = POINT{pWindow->rcClient.left, pWindow->rcClient.top};
  pSurface->rcClip = pWindow->rcClient;
  // Children are clipped to their parents' client areas.
  for (Window *pParent = Lookup(pWindow->hwndParent); pParent && !IsTopLevel(pWindow);
       pWindow = pParent, pParent = Lookup(pParent->hwndParent)) {
    IntersectRect(&pSurface->rcClip, &pSurface->rcClip, &pParent->rcClient);
  }
  return true;
}

}  // namespace

const gdi::Canvas &DesktopCanvas() { return Desktop(); }

}  // namespace win16::user

using win16::user::Lookup;
using win16::user::Window;

// ---------------------------------------------------------------------------
// Contexts.

HDC GetDC(HWND hwnd) {
  win16::gdi::Surface surface = win16::user::ScreenSurface();
  if (hwnd == 0) {
    surface.pCanvas = &win16::user::Desktop();
    surface.rcClip = RECT{0, 0, surface.cxScreen, surface.cyScreen};
    return win16::gdi::OpenContext(surface);
  }
  Window *pWindow = Lookup(hwnd);
  if (pWindow == nullptr || !win16::user::ClientSurface(pWindow, &surface)) {
    return 0;
  }
  return win16::gdi::OpenContext(surface);
}

int ReleaseDC(HWND, HDC hdc) { return win16::gdi::CloseContext(hdc) ? 1 : 0; }

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT lpPaint) {
  Window *pWindow = Lookup(hwnd);
  if (pWindow == nullptr || lpPaint == nullptr) {
    return 0;
  }
  win16::gdi::Surface surface;
  if (!win16::user::ClientSurface(pWindow, &surface)) {
    return 0;
  }
  // The context paints the update region only.
  RECT rcUpdate = pWindow->fPaintPending ? pWindow->rcUpdate : RECT{0, 0, 0, 0};
  RECT rcScreen = rcUpdate;
  OffsetRect(&rcScreen, surface.origin.x, surface.origin.y);
  IntersectRect(&surface.rcClip, &surface.rcClip, &rcScreen);
  HDC hdc = win16::gdi::OpenContext(surface);
  if (hdc == 0) {
    return 0;
  }
  bool fErase = pWindow->fEraseNeeded;
  win16::user::Validate(pWindow);
  *lpPaint = PAINTSTRUCT{};
  lpPaint->hdc = hdc;
  lpPaint->rcPaint = rcUpdate;
  if (win16::user::IsTopLevel(pWindow)) {
    SendMessage(hwnd, WM_NCPAINT, 0, 0);
  }
  lpPaint->fErase = fErase ? !SendMessage(hwnd, WM_ERASEBKGND, hdc, 0) : FALSE;
  return hdc;
}

void EndPaint(HWND hwnd, const PAINTSTRUCT *lpPaint) {
  if (lpPaint) {
    ReleaseDC(hwnd, lpPaint->hdc);
  }
}

// ---------------------------------------------------------------------------
// The update region.

void InvalidateRect(HWND hwnd, LPCRECT lprc, BOOL fErase) {
  if (Window *pWindow = Lookup(hwnd)) {
    win16::user::Invalidate(pWindow, lprc, fErase != FALSE);
  }
}

void UpdateWindow(HWND hwnd) {
  Window *pWindow = Lookup(hwnd);
  if (pWindow == nullptr || !win16::user::IsShown(pWindow)) {
    return;
  }
  if (pWindow->fPaintPending) {
    MSG msg{hwnd, WM_PAINT, 0, 0, 0, POINT{0, 0}};
    DispatchMessage(&msg);
  }
  std::vector<HWND> children = pWindow->children;
  for (HWND hwndChild : children) {
    UpdateWindow(hwndChild);
  }
}
