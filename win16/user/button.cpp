// Buttons: push and default push buttons, check boxes, radio buttons and
// group boxes.  A push button shows as [ text ], the default one as
// < text > (without the marks when the text fills the button), the
// focused one's text in the highlight colours.
#include <algorithm>
#include <memory>

#include "gdi/dc.h"
#include "user/controls.h"
#include "user/dialog_layout.h"
#include "user/message_queue.h"
#include "user/update_region.h"
#include "win16/gdi.h"

namespace win16::user {

namespace {

struct ButtonState : ControlState {
  UINT uCheck = 0;
};

DWORD Kind(const Window *pWindow) { return pWindow->style & 0x0F; }

void PaintButton(Window *pWindow) {
  PAINTSTRUCT ps;
  bool fDisabled = !IsReachable(pWindow);
  HDC hdc = BeginControlPaint(pWindow->hwnd, &ps, fDisabled);
  RECT rc = ClientRect(pWindow->hwnd);
  DWORD kind = Kind(pWindow);
  if (kind == BS_GROUPBOX) {
    HBRUSH hbr = CreateSolidBrush(GetSysColor(COLOR_WINDOWFRAME));
    FrameRect(hdc, &rc, hbr);
    DeleteObject(hbr);
    gdi::DrawMnemonicText(hdc, 2 * gdi::kCellWidth, 0, pWindow->text.c_str(), true);
    EndPaint(pWindow->hwnd, &ps);
    return;
  }
  bool fFocus = GetFocus() == pWindow->hwnd;
  int y = (rc.bottom - gdi::kCellHeight) / 2;
  if (kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON) {
    bool fDefault = kind == BS_DEFPUSHBUTTON;
    SetBkColor(hdc, GetSysColor(COLOR_BTNFACE));
    SetTextColor(hdc, GetSysColor(fDisabled ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
    ExtTextOut(hdc, 0, y, ETO_OPAQUE, &rc, "", 0, nullptr);
    int cols = rc.right / gdi::kCellWidth;
    int cch = int(pWindow->text.size()) - (MnemonicOf(pWindow->text) ? 1 : 0);
    // The marks go where the text leaves room for them; a text that does
    // not fit begins at the left and is cut at the right.
    if (cch + 2 <= cols) {
      TextOut(hdc, 0, y, fDefault ? "<" : "[", 1);
      TextOut(hdc, (cols - 1) * gdi::kCellWidth, y, fDefault ? ">" : "]", 1);
    }
    // Centred in whole cells, so that the text's cells are the same
    // wherever the button's pixels fall.
    int x = std::max(0, (cols - cch) / 2) * gdi::kCellWidth;
    if (fFocus) {
      SetBkColor(hdc, GetSysColor(COLOR_HIGHLIGHT));
      SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    }
    gdi::DrawMnemonicText(hdc, x, y, pWindow->text.c_str(), true);
    SetCursorMark(pWindow, x / gdi::kCellWidth, y / gdi::kCellHeight);
  } else {
    auto *pState = static_cast<ButtonState *>(pWindow->pControl.get());
    bool fRadio = kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON;
    const char *mark = fRadio ? (pState->uCheck ? "(*)" : "( )") : (pState->uCheck ? "[X]" : "[ ]");
    TextOut(hdc, 0, y, mark, 3);
    if (fFocus) {
      SetBkColor(hdc, GetSysColor(COLOR_HIGHLIGHT));
      SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    }
    gdi::DrawMnemonicText(hdc, 4 * gdi::kCellWidth, y, pWindow->text.c_str(), true);
    SetCursorMark(pWindow, 1, y / gdi::kCellHeight);
  }
  EndPaint(pWindow->hwnd, &ps);
}

}  // namespace

bool IsPushButton(const Window *pWindow) {
  return pWindow->pfnProc == ButtonProc && (Kind(pWindow) == BS_PUSHBUTTON || Kind(pWindow) == BS_DEFPUSHBUTTON);
}

bool IsDefaultButton(const Window *pWindow) {
  return pWindow->pfnProc == ButtonProc && Kind(pWindow) == BS_DEFPUSHBUTTON;
}

void ClickButton(HWND hwnd) {
  Window *pWindow = Lookup(hwnd);
  if (pWindow == nullptr || !IsReachable(pWindow)) {
    return;
  }
  auto *pState = static_cast<ButtonState *>(pWindow->pControl.get());
  DWORD kind = Kind(pWindow);
  if (kind == BS_AUTOCHECKBOX) {
    pState->uCheck = !pState->uCheck;
    Invalidate(pWindow, nullptr, true);
  } else if (kind == BS_AUTORADIOBUTTON) {
    pState->uCheck = 1;
    Invalidate(pWindow, nullptr, true);
  }
  NotifyParent(hwnd, BN_CLICKED);
}

LRESULT ButtonProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  Window *pWindow = Lookup(hwnd);
  if (pWindow == nullptr) {
    return 0;
  }
  switch (uMsg) {
    case WM_CREATE:
      pWindow->pControl = std::make_unique<ButtonState>();
      return 0;
    case WM_PAINT:
      PaintButton(pWindow);
      return 0;
    case WM_ERASEBKGND:
      // A group box is a frame: what it frames stays.
      return Kind(pWindow) == BS_GROUPBOX ? 1 : DefWindowProc(hwnd, uMsg, wParam, lParam);
    case WM_GETDLGCODE:
      if (Kind(pWindow) == BS_GROUPBOX) {
        return DLGC_STATIC;
      }
      return DLGC_BUTTON | (Kind(pWindow) == BS_DEFPUSHBUTTON ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
      Invalidate(pWindow, nullptr, true);
      return 0;
    case WM_SETTEXT:
      DefWindowProc(hwnd, uMsg, wParam, lParam);
      FitControl(hwnd);
      Invalidate(pWindow, nullptr, true);
      return TRUE;
    case WM_KEYDOWN:
      if (wParam == VK_SPACE && Kind(pWindow) != BS_GROUPBOX) {
        ClickButton(hwnd);
      }
      return 0;
    case WM_LBUTTONDOWN:
      if (Kind(pWindow) != BS_GROUPBOX) {
        SetFocus(hwnd);
      }
      return 0;
    case WM_LBUTTONUP:
      if (Kind(pWindow) != BS_GROUPBOX) {
        ClickButton(hwnd);
      }
      return 0;
    case BM_GETCHECK:
      return static_cast<ButtonState *>(pWindow->pControl.get())->uCheck;
    case BM_SETCHECK:
      static_cast<ButtonState *>(pWindow->pControl.get())->uCheck = UINT(wParam);
      Invalidate(pWindow, nullptr, true);
      return 0;
    case BM_SETSTYLE:
      pWindow->style = (pWindow->style & ~0x0FUL) | (wParam & 0x0F);
      Invalidate(pWindow, nullptr, true);
      return 0;
    default:
      return DefWindowProc(hwnd, uMsg, wParam, lParam);
  }
}

}  // namespace win16::user
