// Static controls: text (left with word wrap, centred, right, or left
// without wrap), frames and rectangles, and icons.
#include <algorithm>

#include "gdi/dc.h"
#include "user/controls.h"
#include "user/message_queue.h"
#include "win16/gdi.h"
#include "win16/resources.h"

namespace win16::user {

namespace {

DWORD Kind(const Window *pWindow) { return pWindow->style & 0x0F; }

bool IsFrame(DWORD kind) { return kind == SS_BLACKFRAME || kind == SS_GRAYFRAME || kind == SS_WHITEFRAME; }

void PaintIcon(Window *pWindow, HDC hdc) {
  const IconResource *pIcon = Win16FindIcon(pWindow->hInstance, pWindow->text.c_str());
  if (pIcon == nullptr || pIcon->pszCells == nullptr) {
    return;
  }
  int y = 0;
  for (const char *p = pIcon->pszCells; *p; y += gdi::kCellHeight) {
    const char *end = p;
    while (*end && *end != '\n') {
      ++end;
    }
    TextOut(hdc, 0, y, p, int(end - p));
    p = *end ? end + 1 : end;
  }
}

// On cells a frame's edges are whole cells, so they fall on the controls it
// surrounds: those are painted again over it, and what they show stays whole.
void RepaintFramedSiblings(HWND hwndFrame) {
  RECT rcFrame;
  GetWindowRect(hwndFrame, &rcFrame);
  for (HWND hwnd = GetWindow(GetParent(hwndFrame), GW_CHILD); hwnd; hwnd = GetWindow(hwnd, GW_HWNDNEXT)) {
    RECT rc, rcCommon;
    GetWindowRect(hwnd, &rc);
    const Window *pSibling = Lookup(hwnd);
    bool fFrame = pSibling && pSibling->pfnProc == StaticProc && IsFrame(Kind(pSibling));
    if (!fFrame && IsWindowVisible(hwnd) && IntersectRect(&rcCommon, &rcFrame, &rc)) {
      InvalidateRect(hwnd, nullptr, TRUE);
    }
  }
}

bool IsWrappedText(DWORD kind) { return kind == SS_LEFT || kind == SS_CENTER || kind == SS_RIGHT; }

// The lowest bottom, in screen pixels, that a control may grow to: the top
// of the first control below it that shares its columns, or its parent's edge.
int FreeBottom(HWND hwnd, const RECT &rc) {
  HWND hwndParent = GetParent(hwnd);
  RECT rcParent;
  GetClientRect(hwndParent, &rcParent);
  POINT ptBottom{0, rcParent.bottom};
  ClientToScreen(hwndParent, &ptBottom);
  int yLimit = ptBottom.y;
  for (HWND hwndSibling = GetWindow(hwndParent, GW_CHILD); hwndSibling;
       hwndSibling = GetWindow(hwndSibling, GW_HWNDNEXT)) {
    RECT rcSibling;
    GetWindowRect(hwndSibling, &rcSibling);
    bool fBelow = rcSibling.top >= rc.bottom && rcSibling.left < rc.right && rcSibling.right > rc.left;
    const Window *pSibling = Lookup(hwndSibling);
    if (hwndSibling != hwnd && fBelow && pSibling && (pSibling->style & WS_VISIBLE)) {
      yLimit = std::min(yLimit, int(rcSibling.top));
    }
  }
  return yLimit;
}

void PaintStatic(Window *pWindow) {
  PAINTSTRUCT ps;
  HDC hdc = BeginControlPaint(pWindow->hwnd, &ps, !IsReachable(pWindow));
  RECT rc = ClientRect(pWindow->hwnd);
  DWORD kind = Kind(pWindow);
  UINT prefix = (pWindow->style & SS_NOPREFIX) ? DT_NOPREFIX : 0;
  switch (kind) {
    case SS_LEFT:
      DrawText(hdc, pWindow->text.c_str(), -1, &rc, DT_LEFT | DT_WORDBREAK | DT_EXPANDTABS | prefix);
      break;
    case SS_CENTER:
      DrawText(hdc, pWindow->text.c_str(), -1, &rc, DT_CENTER | DT_WORDBREAK | DT_EXPANDTABS | prefix);
      break;
    case SS_RIGHT:
      DrawText(hdc, pWindow->text.c_str(), -1, &rc, DT_RIGHT | DT_WORDBREAK | DT_EXPANDTABS | prefix);
      break;
    case SS_SIMPLE:
    case SS_LEFTNOWORDWRAP:
      DrawText(hdc, pWindow->text.c_str(), -1, &rc, DT_LEFT | DT_SINGLELINE | DT_EXPANDTABS | prefix);
      break;
    case SS_ICON:
      PaintIcon(pWindow, hdc);
      break;
    case SS_BLACKRECT:
    case SS_GRAYRECT:
    case SS_WHITERECT:
      FillRect(hdc, &rc, HBRUSH(GetStockObject(kind == SS_BLACKRECT ? BLACK_BRUSH
                                               : kind == SS_GRAYRECT ? GRAY_BRUSH
                                                                     : WHITE_BRUSH)));
      break;
    default:
      if (IsFrame(kind)) {
        FrameRect(hdc, &rc, HBRUSH(GetStockObject(kind == SS_BLACKFRAME ? BLACK_BRUSH
                                                  : kind == SS_GRAYFRAME ? GRAY_BRUSH
                                                                         : WHITE_BRUSH)));
      }
      break;
  }
  EndPaint(pWindow->hwnd, &ps);
  if (IsFrame(kind) && (pWindow->style & WS_CHILD)) {
    RepaintFramedSiblings(pWindow->hwnd);
  }
}

}  // namespace

void FitStaticText(HWND hwnd) {
  Window *pWindow = Lookup(hwnd);
  if (pWindow == nullptr || !(pWindow->style & WS_CHILD) || !IsWrappedText(Kind(pWindow))) {
    return;
  }
  RECT rc;
  GetWindowRect(hwnd, &rc);
  const std::string &text = pWindow->text;
  bool fOneLine = text.find_first_of("\r\n\t") == std::string::npos &&
                  int(text.size()) * gdi::kCellWidth <= rc.right - rc.left;
  if (fOneLine && rc.bottom - rc.top >= gdi::kCellHeight) {
    return;  // the common case, a short text, costs no measuring
  }
  RECT rcText{0, 0, rc.right - rc.left, 0};
  HDC hdc = GetDC(hwnd);
  UINT prefix = (pWindow->style & SS_NOPREFIX) ? DT_NOPREFIX : 0;
  DrawText(hdc, text.c_str(), -1, &rcText, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | prefix);
  ReleaseDC(hwnd, hdc);
  int cy = std::min(int(rcText.bottom), FreeBottom(hwnd, rc) - int(rc.top));
  if (cy > rc.bottom - rc.top) {
    POINT ptTopLeft{rc.left, rc.top};
    ScreenToClient(GetParent(hwnd), &ptTopLeft);
    MoveWindow(hwnd, ptTopLeft.x, ptTopLeft.y, rc.right - rc.left, cy, TRUE);
  }
}

LRESULT StaticProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  Window *pWindow = Lookup(hwnd);
  if (pWindow == nullptr) {
    return 0;
  }
  switch (uMsg) {
    case WM_PAINT:
      PaintStatic(pWindow);
      return 0;
    case WM_ERASEBKGND:
      // A frame leaves what it frames alone.
      return IsFrame(Kind(pWindow)) ? 1 : DefWindowProc(hwnd, uMsg, wParam, lParam);
    case WM_SETTEXT:
      DefWindowProc(hwnd, uMsg, wParam, lParam);
      FitStaticText(hwnd);
      Invalidate(pWindow, nullptr, true);
      return TRUE;
    case WM_ENABLE:
      Invalidate(pWindow, nullptr, true);
      return 0;
    case WM_GETDLGCODE:
      return DLGC_STATIC;
    default:
      return DefWindowProc(hwnd, uMsg, wParam, lParam);
  }
}

}  // namespace win16::user
