// Combo boxes: an edit field (CBS_DROPDOWN) or a fixed text
// (CBS_DROPDOWNLIST) over a list that drops down.  Up and Down select the
// previous and next item; Alt+Down or F4 opens and closes the list; a
// click on the arrow (the last cell) does the same.  A letter typed
// selects the next item that begins with it; in an edit field the text
// typed so far selects the first item it begins, the rest of the item's
// text selected, so that typing on replaces it.  The dropped list is a
// framed popup under the box, as tall as its items (at most the height the
// template gives the box) and as wide as the box or its widest item: a
// list box (user/listbox.cpp) that shows the combo box's items.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "gdi/canvas.h"
#include "user/controls.h"
#include "user/message_loop.h"
#include "user/message_queue.h"
#include "user/update_region.h"
#include "win16/gdi.h"

namespace win16::user {

namespace {

struct ComboState : ControlState {
  explicit ComboState(bool fSorted) : items(fSorted) {}
  ItemList items;
  EditBuffer edit;
  int cyFull = 0;     // the height the template gives, the list's included
  HWND hwndList = 0;  // the dropped list, 0 while it is up
};

ComboState *StateOf(Window *pWindow) { return static_cast<ComboState *>(pWindow->pControl.get()); }

bool HasEdit(Window *pWindow) { return (pWindow->style & 0x03) != CBS_DROPDOWNLIST; }

int ListRows(Window *pWindow) {
  ComboState *pState = StateOf(pWindow);
  int nMost = std::max(pState->cyFull / gdi::kCellHeight - 1, 1);
  return std::clamp(pState->items.Count(), 1, nMost);
}

// The dropped list shows the selection and paints again.
void RefreshList(Window *pWindow) {
  ComboState *pState = StateOf(pWindow);
  if (pState->hwndList != 0) {
    SendMessage(pState->hwndList, LB_SETCURSEL, WPARAM(pState->items.Selected()), 0);
  }
}

void ShowSelection(Window *pWindow) {
  ComboState *pState = StateOf(pWindow);
  int nSel = pState->items.Selected();
  pState->edit.SetText(nSel >= 0 ? pState->items.At(nSel) : std::string());
  pState->edit.SetSelection(0, -1);
  pWindow->text = pState->edit.Text();
  Invalidate(pWindow, nullptr, true);
  RefreshList(pWindow);
}

HWND MakeList(Window *pWindow) {
  ComboState *pState = StateOf(pWindow);
  size_t cchWidest = 0;
  for (int i = 0; i < pState->items.Count(); ++i) {
    cchWidest = std::max(cchWidest, pState->items.At(i).size());
  }
  RECT insets = NonClientInsets(WS_POPUP | WS_BORDER, false);
  const RECT &rc = pWindow->rcWindow;
  int cx = std::min(std::max(rc.right - rc.left, int(cchWidest) * gdi::kCellWidth + insets.left + insets.right),
                    ScreenWidth());
  int cy = std::min(ListRows(pWindow) * gdi::kCellHeight + insets.top + insets.bottom, ScreenHeight());
  int x = std::clamp(rc.left, 0, ScreenWidth() - cx);
  int y = std::clamp(rc.bottom, 0, ScreenHeight() - cy);
  Window *pTop = TopLevelOf(pWindow);
  HWND hwndList = CreateWindow(kComboListClass, "", WS_POPUP | WS_BORDER, x, y, cx, cy, pTop ? pTop->hwnd : 0, 0,
                               pWindow->hInstance, &pState->items);
  SetWindowWord(hwndList, 0, pWindow->hwnd);
  return hwndList;
}

void Drop(Window *pWindow, bool fDrop) {
  ComboState *pState = StateOf(pWindow);
  if ((pState->hwndList != 0) == fDrop) {
    return;
  }
  if (!fDrop) {
    HWND hwndList = pState->hwndList;
    pState->hwndList = 0;
    DestroyWindow(hwndList);
    return;
  }
  NotifyParent(pWindow->hwnd, CBN_DROPDOWN);
  if (Lookup(pWindow->hwnd) == nullptr) {
    return;
  }
  SetClickWatcher(CloseDroppedLists);
  pState->hwndList = MakeList(pWindow);
  RefreshList(pWindow);
  ShowSystemPopup(pState->hwndList);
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

// A typed character: the item it (or the edit field's text) begins is
// selected.  A text that begins no item stays as typed.
void SelectByTyping(Window *pWindow, char ch) {
  ComboState *pState = StateOf(pWindow);
  std::string typed = HasEdit(pWindow) ? pState->edit.Text() : std::string(1, ch);
  if (typed.empty()) {
    return;
  }
  int nIndex = pState->items.FindPrefix(typed.size() == 1 ? pState->items.Selected() : -1, typed);
  if (nIndex < 0 && typed.size() > 1) {
    // A letter typed after a text that begins no item begins afresh.
    typed.assign(1, ch);
    nIndex = pState->items.FindPrefix(pState->items.Selected(), typed);
  }
  if (nIndex < 0) {
    return;
  }
  SelectByUser(pWindow, nIndex);
  if (HasEdit(pWindow) && (pWindow = Lookup(pWindow->hwnd)) != nullptr) {
    ShowSelection(pWindow);
    StateOf(pWindow)->edit.SetSelection(int(typed.size()), -1);
  }
}

void PaintCombo(Window *pWindow) {
  PAINTSTRUCT ps;
  HDC hdc = BeginControlPaint(pWindow->hwnd, &ps, !IsReachable(pWindow));
  ComboState *pState = StateOf(pWindow);
  RECT rc = ClientRect(pWindow->hwnd);
  int cols = std::max(2, rc.right / gdi::kCellWidth);
  const EditBuffer &edit = pState->edit;
  int col = DrawField(hdc, 0, cols - 1, edit.Text(), FirstShown(edit, cols - 1), edit, GetFocus() == pWindow->hwnd);
  SetCursorMark(pWindow, col, 0);
  SetBkColor(hdc, GetSysColor(COLOR_BTNFACE));
  SetTextColor(hdc, GetSysColor(COLOR_BTNTEXT));
  TextOut(hdc, (cols - 1) * gdi::kCellWidth, 0, "v", 1);
  EndPaint(pWindow->hwnd, &ps);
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
    case WM_GETDLGCODE: {
      // While the list is down the box takes Enter and Esc (they close the
      // list), but Tab still moves on, the list closing as the box loses
      // the focus.
      const MSG *pMsg = reinterpret_cast<const MSG *>(lParam);
      bool fTab = pMsg && pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_TAB;
      return DLGC_WANTARROWS | DLGC_WANTCHARS | (StateOf(pWindow)->hwndList && !fTab ? DLGC_WANTALLKEYS : 0);
    }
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
      if (HasEdit(pWindow)) {
        if (!StateOf(pWindow)->edit.Type(char(wParam), false, size_t(-1))) {
          return 0;
        }
        pWindow->text = StateOf(pWindow)->edit.Text();
        Invalidate(pWindow, nullptr, true);
        NotifyParent(hwnd, CBN_EDITUPDATE);
        NotifyParent(hwnd, CBN_EDITCHANGE);
        if ((pWindow = Lookup(hwnd)) == nullptr) {
          return 0;
        }
      }
      if (BYTE(wParam) > 0x20) {
        SelectByTyping(pWindow, char(wParam));
      }
      return 0;
    case WM_SYSKEYDOWN:
      if (wParam == VK_DOWN || wParam == VK_UP) {
        Drop(pWindow, StateOf(pWindow)->hwndList == 0);
        return 0;
      }
      return DefWindowProc(hwnd, uMsg, wParam, lParam);
    case WM_KEYDOWN: {
      ComboState *pState = StateOf(pWindow);
      int nSel = pState->items.Selected();
      switch (wParam) {
        case VK_F4:
          Drop(pWindow, pState->hwndList == 0);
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
      int col = short(LOWORD(lParam)) / gdi::kCellWidth;
      if (col >= ClientRect(hwnd).right / gdi::kCellWidth - 1) {
        Drop(pWindow, StateOf(pWindow)->hwndList == 0);
      }
      return 0;
    }
    case WM_DESTROY:
      Drop(pWindow, false);
      return 0;
    case CB_ADDSTRING:
    case CB_INSERTSTRING: {
      ItemList &items = StateOf(pWindow)->items;
      std::string text = psz ? psz : "";
      int nIndex = uMsg == CB_ADDSTRING ? items.Add(text) : items.Insert(short(wParam), text);
      Invalidate(pWindow, nullptr, true);
      RefreshList(pWindow);
      return nIndex < 0 ? CB_ERR : nIndex;
    }
    case CB_DELETESTRING: {
      int nLeft = StateOf(pWindow)->items.Delete(short(wParam));
      Invalidate(pWindow, nullptr, true);
      RefreshList(pWindow);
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
      return StateOf(pWindow)->items.CopyText(short(wParam), reinterpret_cast<LPSTR>(lParam));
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

void CloseDroppedLists(HWND hwndClicked) {
  std::vector<HWND> lists;
  for (HWND hwnd : TopLevelWindows()) {
    Window *pList = Lookup(hwnd);
    if (pList && pList->pfnProc == ComboListProc && hwnd != hwndClicked) {
      lists.push_back(hwnd);
    }
  }
  for (HWND hwndList : lists) {
    HWND hwndCombo = HWND(GetWindowWord(hwndList, 0));
    Window *pCombo = Lookup(hwndCombo);
    if (pCombo && pCombo->pfnProc == ComboBoxProc && hwndCombo != hwndClicked) {
      Drop(pCombo, false);
    }
  }
}

LRESULT ComboListProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  switch (uMsg) {
    case WM_CREATE: {
      LRESULT lResult = ListBoxProc(hwnd, uMsg, wParam, lParam);
      const CREATESTRUCT *pcs = reinterpret_cast<const CREATESTRUCT *>(lParam);
      ShowItems(hwnd, static_cast<ItemList *>(pcs->lpCreateParams));
      return lResult;
    }
    case WM_LBUTTONDOWN: {
      // An item picked closes the list (this window with it); a click on
      // the frame picks nothing.
      Window *pCombo = Lookup(HWND(GetWindowWord(hwnd, 0)));
      if (pCombo == nullptr || pCombo->pfnProc != ComboBoxProc) {
        return 0;
      }
      HWND hwndCombo = pCombo->hwnd;
      RECT rc = ClientRect(hwnd);
      POINT pt{short(LOWORD(lParam)), short(HIWORD(lParam))};
      if (!PtInRect(&rc, pt)) {
        return 0;
      }
      SelectByUser(pCombo, StateOf(pCombo)->items.Top() + pt.y / gdi::kCellHeight);
      if ((pCombo = Lookup(hwndCombo)) != nullptr) {
        Drop(pCombo, false);
      }
      return 0;
    }
    default:
      return ListBoxProc(hwnd, uMsg, wParam, lParam);
  }
}

}  // namespace win16::user
