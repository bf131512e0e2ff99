// Static controls: text (left with word wrap, centred, right, or left
// without wrap), frames and rectangles, and icons.
#include <algorithm>

#include "gdi/dc.h"
#include "user/controls.h"
#include "user/dialog_layout.h"
#include "user/message_queue.h"
#include "user/update_region.h"
#include "win16/gdi.h"
#include "win16/resources.h"

namespace win16::user {

namespace {

DWORD Kind(const Window *pWindow) { return pWindow->style & 0x0F; }

bool IsFrame(DWORD kind) { return kind == SS_BLACKFRAME || kind == SS_GRAYFRAME || kind == SS_WHITEFRAME; }

// A frame too small for its edges on cells: brackets in its side columns,
// on every row, around what it frames.
void PaintField(HDC hdc, const RECT &rc) {
  for (int y = 0; y + gdi::kCellHeight <= rc.bottom; y += gdi::kCellHeight) {
    TextOut(hdc, 0, y, "[", 1);
    TextOut(hdc, rc.right - gdi::kCellWidth, y, "]", 1);
  }
}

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

// A frame paints over the controls it surrounds where its cells meet theirs:
// those are painted again over it where it painted (rcPaint, its client
// pixels), and what they show stays whole.  A control inside the frame's
// edges meets none of its cells.
void RepaintFramedSiblings(Window *pFrame, const RECT &rcPaint) {
  RECT rcPainted = rcPaint;
  OffsetRect(&rcPainted, pFrame->rcClient.left, pFrame->rcClient.top);
  IntersectRect(&rcPainted, &rcPainted, &pFrame->rcWindow);
  RECT rcInside = pFrame->rcWindow;
  InflateRect(&rcInside, -gdi::kCellWidth, -gdi::kCellHeight);
  Window *pParent = Lookup(pFrame->hwndParent);
  if (pParent == nullptr || IsRectEmpty(&rcPainted)) {
    return;
  }
  for (HWND hwnd : pParent->children) {
    Window *pSibling = Lookup(hwnd);
    RECT rcCommon, rcInner;
    if (pSibling == nullptr || (pSibling->style & WS_VISIBLE) == 0 ||
        (pSibling->pfnProc == StaticProc && IsFrame(Kind(pSibling))) ||
        !IntersectRect(&rcCommon, &rcPainted, &pSibling->rcWindow)) {
      continue;
    }
    if (IntersectRect(&rcInner, &rcCommon, &rcInside) && EqualRect(&rcInner, &rcCommon)) {
      continue;
    }
    OffsetRect(&rcCommon, -pSibling->rcClient.left, -pSibling->rcClient.top);
    Invalidate(pSibling, &rcCommon, true);
  }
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
      FillRect(hdc, &rc,
               HBRUSH(GetStockObject(kind == SS_BLACKRECT  ? BLACK_BRUSH
                                     : kind == SS_GRAYRECT ? GRAY_BRUSH
                                                           : WHITE_BRUSH)));
      break;
    default:
      if (IsFieldFrame(pWindow)) {
        PaintField(hdc, rc);
      } else if (IsFrame(kind)) {
        FrameRect(hdc, &rc,
                  HBRUSH(GetStockObject(kind == SS_BLACKFRAME  ? BLACK_BRUSH
                                        : kind == SS_GRAYFRAME ? GRAY_BRUSH
                                                               : WHITE_BRUSH)));
      }
      break;
  }
  EndPaint(pWindow->hwnd, &ps);
  if (IsFrame(kind) && (pWindow->style & WS_CHILD)) {
    RepaintFramedSiblings(pWindow, ps.rcPaint);
  }
}

}  // namespace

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
      // The same text again (a progress dialog's labels, set for every
      // file) leaves the control as it is: laid out and painted for it.
      if (pWindow->text == (lParam ? reinterpret_cast<LPCSTR>(lParam) : "")) {
        return TRUE;
      }
      DefWindowProc(hwnd, uMsg, wParam, lParam);
      FitControl(hwnd);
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
