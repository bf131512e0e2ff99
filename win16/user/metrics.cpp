// The screen's size, system colours, system metrics and rectangle
// arithmetic.
#include "user/metrics.h"

#include <algorithm>

#include "gdi/canvas.h"
#include "win16/resources.h"
#include "win16/user.h"

namespace {

// The colours of a Windows 3.x default scheme, on the 16-colour palette.
constexpr COLORREF kSysColors[] = {
    RGB(192, 192, 192),  // COLOR_SCROLLBAR
    RGB(0, 128, 128),    // COLOR_BACKGROUND
    RGB(0, 0, 128),      // COLOR_ACTIVECAPTION
    RGB(255, 255, 255),  // COLOR_INACTIVECAPTION
    RGB(255, 255, 255),  // COLOR_MENU
    RGB(255, 255, 255),  // COLOR_WINDOW
    RGB(0, 0, 0),        // COLOR_WINDOWFRAME
    RGB(0, 0, 0),        // COLOR_MENUTEXT
    RGB(0, 0, 0),        // COLOR_WINDOWTEXT
    RGB(255, 255, 255),  // COLOR_CAPTIONTEXT
    RGB(192, 192, 192),  // COLOR_ACTIVEBORDER
    RGB(192, 192, 192),  // COLOR_INACTIVEBORDER
    RGB(255, 255, 255),  // COLOR_APPWORKSPACE
    RGB(0, 0, 128),      // COLOR_HIGHLIGHT
    RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
    RGB(192, 192, 192),  // COLOR_BTNFACE
    RGB(128, 128, 128),  // COLOR_BTNSHADOW
    RGB(128, 128, 128),  // COLOR_GRAYTEXT
    RGB(0, 0, 0),        // COLOR_BTNTEXT
};

int g_screenWidth = 640;
int g_screenHeight = 480;
int g_screenColors = 16;

}  // namespace

namespace win16::user {

int ScreenWidth() { return g_screenWidth; }
int ScreenHeight() { return g_screenHeight; }
int ScreenColors() { return g_screenColors; }

void SetScreenMetrics(int cx, int cy, int nColors) {
  g_screenWidth = std::clamp(cx, 320, 4096);
  g_screenHeight = std::clamp(cy, 200, 4096);
  g_screenColors = nColors <= 2 ? 2 : 16;
}

}  // namespace win16::user

DWORD GetSysColor(int nIndex) {
  if (nIndex < 0 || nIndex >= int(W16_COUNTOF(kSysColors))) {
    return 0;
  }
  return kSysColors[nIndex];
}

int GetSystemMetrics(int nIndex) {
  using namespace win16;
  switch (nIndex) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN:
      return user::ScreenWidth();
    case SM_CYSCREEN:
      return user::ScreenHeight();
    case SM_CYFULLSCREEN:
      return user::ScreenHeight() - gdi::kCellHeight;
    case SM_CXVSCROLL:
    case SM_CXBORDER:
    case SM_CXDLGFRAME:
      return gdi::kCellWidth;
    case SM_CYHSCROLL:
    case SM_CYCAPTION:
    case SM_CYBORDER:
    case SM_CYDLGFRAME:
    case SM_CYMENU:
      return gdi::kCellHeight;
    case SM_CXICON:
    case SM_CXCURSOR:
      return 4 * gdi::kCellWidth;
    case SM_CYICON:
    case SM_CYCURSOR:
      return 2 * gdi::kCellHeight;
    case SM_CXMIN:
      return 8 * gdi::kCellWidth;
    case SM_CYMIN:
      return 2 * gdi::kCellHeight;
    case SM_MOUSEPRESENT:
      return 1;
    default:
      return 0;
  }
}

void SetRect(LPRECT lprc, int left, int top, int right, int bottom) {
  if (lprc) {
    *lprc = RECT{left, top, right, bottom};
  }
}

void SetRectEmpty(LPRECT lprc) { SetRect(lprc, 0, 0, 0, 0); }

void InflateRect(LPRECT lprc, int dx, int dy) {
  if (lprc) {
    *lprc = RECT{lprc->left - dx, lprc->top - dy, lprc->right + dx, lprc->bottom + dy};
  }
}

void OffsetRect(LPRECT lprc, int dx, int dy) {
  if (lprc) {
    *lprc = RECT{lprc->left + dx, lprc->top + dy, lprc->right + dx, lprc->bottom + dy};
  }
}

BOOL IsRectEmpty(LPCRECT lprc) { return lprc == nullptr || lprc->right <= lprc->left || lprc->bottom <= lprc->top; }

BOOL IntersectRect(LPRECT lprcDst, LPCRECT lprcSrc1, LPCRECT lprcSrc2) {
  if (lprcDst == nullptr || lprcSrc1 == nullptr || lprcSrc2 == nullptr) {
    return FALSE;
  }
  RECT rc{std::max(lprcSrc1->left, lprcSrc2->left), std::max(lprcSrc1->top, lprcSrc2->top),
          std::min(lprcSrc1->right, lprcSrc2->right), std::min(lprcSrc1->bottom, lprcSrc2->bottom)};
  if (IsRectEmpty(&rc)) {
    SetRectEmpty(lprcDst);
    return FALSE;
  }
  *lprcDst = rc;
  return TRUE;
}

BOOL UnionRect(LPRECT lprcDst, LPCRECT lprcSrc1, LPCRECT lprcSrc2) {
  if (lprcDst == nullptr || lprcSrc1 == nullptr || lprcSrc2 == nullptr) {
    return FALSE;
  }
  if (IsRectEmpty(lprcSrc1)) {
    *lprcDst = *lprcSrc2;
  } else if (IsRectEmpty(lprcSrc2)) {
    *lprcDst = *lprcSrc1;
  } else {
    *lprcDst = RECT{std::min(lprcSrc1->left, lprcSrc2->left), std::min(lprcSrc1->top, lprcSrc2->top),
                    std::max(lprcSrc1->right, lprcSrc2->right), std::max(lprcSrc1->bottom, lprcSrc2->bottom)};
  }
  return !IsRectEmpty(lprcDst);
}

BOOL PtInRect(LPCRECT lprc, POINT pt) {
  return lprc && pt.x >= lprc->left && pt.x < lprc->right && pt.y >= lprc->top && pt.y < lprc->bottom;
}

BOOL EqualRect(LPCRECT lprc1, LPCRECT lprc2) {
  return lprc1 && lprc2 && lprc1->left == lprc2->left && lprc1->top == lprc2->top && lprc1->right == lprc2->right &&
         lprc1->bottom == lprc2->bottom;
}
