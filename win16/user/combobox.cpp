// Combo boxes: an edit field (CBS_DROPDOWN) or a fixed text
// (CBS_DROPDOWNLIST) over a list that drops down.  Up and Down select the
// previous and next item; Alt+Down or F4 opens and closes the list; a
// click on the arrow (the last cell) does the same.
#include <algorithm>
#include <cstring>
#include <memory>

#include "gdi/canvas.h"
#include "user/controls.h"
#include "user/message_queue.h"
#include "win16/gdi.h"

namespace win16::user {

namespace {

struct ComboState : ControlState {
  explicit ComboState(bool fSorted) : items(fSorted) {}
  ItemList items;
  EditBuffer edit;
  int cyFull = 0;  // the height with the list down
  bool fDropped = false;
};

ComboState *StateOf(Window *pWindow) { return static_cast<ComboState *>(pWindow->pControl.get()); }

bool HasEdit(Window *pWindow) { return (pWindow->style & 0x03) != CBS_DROPDOWNLIST; }

void ShowSelection(Window *pWindow) {
  ComboState *pState = StateOf(pWindow);
  int nSel = pState->items.Selected();
  pState->edit.SetText(nSel >= 0 ? pState->items.At(nSel) : std::string());
  pState->edit.SetSelection(0, -1);
  pWindow->text = pState->edit.Text();
  Invalidate(pWindow, nullptr, true);
}

void Drop(Window *pWindow, bool fDrop) {
  ComboState *pState = StateOf(pWindow);
  if (pState->fDropped == fDrop) {
    return;
  }
  pState->fDropped = fDrop;
  RECT rc = pWindow->rcWindow;
  Window *pParent = Lookup(pWindow->hwndParent);
  int x = rc.left - (pParent ? pParent->rcClient.left : 0);
  int y = rc.top - (pParent ? pParent->rcClient.top : 0);
  if (fDrop) {
    NotifyParent(pWindow->hwnd, CBN_DROPDOWN);
  }
  SetWindowPos(pWindow->hwnd, HWND_TOP, x, y, rc.right - rc.left, fDrop ? pState->cyFull : gdi::kCellHeight,
               SWP_NOACTIVATE);
}

void SelectByUser(Window *pWindow, int nIndex) {
  ComboState *pState = StateOf(pWindow);
  if (!pState->items.Valid(nIndex) || nIndex == pState->items.Selected()) {
    return;
  }
  pState->items.Select(nIndex);
  ShowSelection(pWindow);
  NotifyParent(pWindow->hwnd, CBN_SELCHANGE);
}

void PaintCombo(Window *pWindow) {
  PAINTSTRUCT ps;
  HDC hdc = BeginControlPaint(pWindow->hwnd, &ps, !IsReachable(pWindow));
  ComboState *pState = StateOf(pWindow);
  RECT rc = ClientRect(pWindow->hwnd);
  int cols = std::max(2, rc.right / gdi::kCellWidth);
  bool fFocus = GetFocus() == pWindow->hwnd;
  const std::string &text = pState->edit.Text();
  if (fFocus) {
    SetBkColor(hdc, GetSysColor(COLOR_HIGHLIGHT));
    SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
  }
  TextOut(hdc, 0, 0, text.c_str(), int(std::min(text.size(), size_t(cols - 1))));
  SetBkColor(hdc, GetSysColor(COLOR_BTNFACE));
  SetTextColor(hdc, GetSysColor(COLOR_BTNTEXT));
  TextOut(hdc, (cols - 1) * gdi::kCellWidth, 0, "v", 1);
  if (pState->fDropped) {
    int rows = rc.bottom / gdi::kCellHeight - 1;
    for (int row = 0; row < rows && pState->items.Valid(pState->items.Top() + row); ++row) {
      int nIndex = pState->items.Top() + row;
      bool fSelected = nIndex == pState->items.Selected();
      SetBkColor(hdc, GetSysColor(fSelected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
      SetTextColor(hdc, GetSysColor(fSelected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
      RECT rcRow{0, (row + 1) * gdi::kCellHeight, rc.right, (row + 2) * gdi::kCellHeight};
      const std::string &item = pState->items.At(nIndex);
      ExtTextOut(hdc, 0, rcRow.top, ETO_OPAQUE | ETO_CLIPPED, &rcRow, item.c_str(), UINT(item.size()), nullptr);
    }
  }
  EndPaint(pWindow->hwnd, &ps);
}

LRESULT CopyItem(ItemList &items, int nIndex, LPSTR lpBuffer) {
  if (!items.Valid(nIndex) || lpBuffer == nullptr) {
    return CB_ERR;
  }
  const std::string &text = items.At(nIndex);
  memcpy(lpBuffer, text.c_str(), text.size() + 1);
  return LRESULT(text.size());
}

}  // namespace

LRESULT ComboBoxProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  Window *pWindow = Lookup(hwnd);
  if (pWindow == nullptr) {
    return 0;
  }
  LPCSTR psz = reinterpret_cast<LPCSTR>(lParam);
  switch (uMsg) {
    case WM_CREATE: {
      auto pState = std::make_unique<ComboState>((pWindow->style & CBS_SORT) != 0);
      pState->cyFull = std::max(pWindow->rcWindow.bottom - pWindow->rcWindow.top, 2 * gdi::kCellHeight);
      pWindow->pControl = std::move(pState);
      // Closed, the box is one line high; the rest is the list's.
      pWindow->rcWindow.bottom = pWindow->rcWindow.top + gdi::kCellHeight;
      pWindow->rcClient = pWindow->rcWindow;
      return 0;
    }
    case WM_PAINT:
      PaintCombo(pWindow);
      return 0;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | (HasEdit(pWindow) ? DLGC_WANTCHARS : 0) |
             (StateOf(pWindow)->fDropped ? DLGC_WANTALLKEYS : 0);
    case WM_SETFOCUS:
      // The edit field's text is selected, so that typing replaces it.
      StateOf(pWindow)->edit.SetSelection(0, -1);
      Invalidate(pWindow, nullptr, true);
      NotifyParent(hwnd, CBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      Drop(pWindow, false);
      Invalidate(pWindow, nullptr, true);
      NotifyParent(hwnd, CBN_KILLFOCUS);
      return 0;
    case WM_ENABLE:
      Invalidate(pWindow, nullptr, true);
      return 0;
    case WM_SETTEXT:
      StateOf(pWindow)->edit.SetText(psz ? psz : "");
      pWindow->text = StateOf(pWindow)->edit.Text();
      Invalidate(pWindow, nullptr, true);
      return TRUE;
    case WM_CHAR:
      if (HasEdit(pWindow) && StateOf(pWindow)->edit.Type(char(wParam), false, size_t(-1))) {
        pWindow->text = StateOf(pWindow)->edit.Text();
        Invalidate(pWindow, nullptr, true);
        NotifyParent(hwnd, CBN_EDITUPDATE);
        NotifyParent(hwnd, CBN_EDITCHANGE);
      }
      return 0;
    case WM_SYSKEYDOWN:
      if (wParam == VK_DOWN || wParam == VK_UP) {
        Drop(pWindow, !StateOf(pWindow)->fDropped);
        return 0;
      }
      return DefWindowProc(hwnd, uMsg, wParam, lParam);
    case WM_KEYDOWN: {
      ComboState *pState = StateOf(pWindow);
      int nSel = pState->items.Selected();
      switch (wParam) {
        case VK_F4:
          Drop(pWindow, !pState->fDropped);
          break;
        case VK_UP:
          SelectByUser(pWindow, nSel < 0 ? 0 : nSel - 1);
          break;
        case VK_DOWN:
          SelectByUser(pWindow, nSel < 0 ? 0 : nSel + 1);
          break;
        case VK_RETURN:
        case VK_ESCAPE:
          Drop(pWindow, false);
          break;
        default:
          if (HasEdit(pWindow) && pState->edit.Key(WORD(wParam))) {
            pWindow->text = pState->edit.Text();
            NotifyParent(hwnd, CBN_EDITCHANGE);
          }
          Invalidate(pWindow, nullptr, true);
          break;
      }
      return 0;
    }
    case WM_LBUTTONDOWN: {
      SetFocus(hwnd);
      ComboState *pState = StateOf(pWindow);
      RECT rc = ClientRect(hwnd);
      int col = short(LOWORD(lParam)) / gdi::kCellWidth;
      int row = short(HIWORD(lParam)) / gdi::kCellHeight;
      if (row == 0) {
        if (col >= rc.right / gdi::kCellWidth - 1) {
          Drop(pWindow, !pState->fDropped);
        }
      } else if (pState->fDropped) {
        SelectByUser(pWindow, pState->items.Top() + row - 1);
        Drop(pWindow, false);
      }
      return 0;
    }
    case CB_ADDSTRING:
    case CB_INSERTSTRING: {
      ItemList &items = StateOf(pWindow)->items;
      std::string text = psz ? psz : "";
      int nIndex = uMsg == CB_ADDSTRING ? items.Add(text) : items.Insert(short(wParam), text);
      Invalidate(pWindow, nullptr, true);
      return nIndex < 0 ? CB_ERR : nIndex;
    }
    case CB_DELETESTRING: {
      int nLeft = StateOf(pWindow)->items.Delete(short(wParam));
      Invalidate(pWindow, nullptr, true);
      return nLeft < 0 ? CB_ERR : nLeft;
    }
    case CB_RESETCONTENT:
      StateOf(pWindow)->items.Clear();
      ShowSelection(pWindow);
      return CB_OKAY;
    case CB_GETCOUNT:
      return StateOf(pWindow)->items.Count();
    case CB_GETCURSEL:
      return StateOf(pWindow)->items.Selected() < 0 ? CB_ERR : StateOf(pWindow)->items.Selected();
    case CB_SETCURSEL: {
      ItemList &items = StateOf(pWindow)->items;
      int nIndex = short(wParam);
      items.Select(nIndex);
      ShowSelection(pWindow);
      return items.Valid(nIndex) ? nIndex : CB_ERR;
    }
    case CB_GETLBTEXT:
      return CopyItem(StateOf(pWindow)->items, short(wParam), reinterpret_cast<LPSTR>(lParam));
    case CB_GETLBTEXTLEN: {
      ItemList &items = StateOf(pWindow)->items;
      return items.Valid(short(wParam)) ? LRESULT(items.At(short(wParam)).size()) : CB_ERR;
    }
    case CB_FINDSTRING:
    case CB_SELECTSTRING: {
      ItemList &items = StateOf(pWindow)->items;
      int nIndex = items.FindPrefix(short(wParam), psz ? psz : "");
      if (nIndex >= 0 && uMsg == CB_SELECTSTRING) {
        items.Select(nIndex);
        ShowSelection(pWindow);
      }
      return nIndex < 0 ? CB_ERR : nIndex;
    }
    case CB_LIMITTEXT:
      StateOf(pWindow)->edit.SetLimit(size_t(WORD(wParam)));
      return TRUE;
    case CB_GETEDITSEL:
      return LRESULT(StateOf(pWindow)->edit.Selection());
    case CB_SETEDITSEL:
      StateOf(pWindow)->edit.SetSelection(short(LOWORD(lParam)), short(HIWORD(lParam)));
      return TRUE;
    case CB_SHOWDROPDOWN:
      Drop(pWindow, wParam != 0);
      return TRUE;
    default:
      return DefWindowProc(hwnd, uMsg, wParam, lParam);
  }
}

}  // namespace win16::user
