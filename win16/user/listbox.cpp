// List boxes: sorted or in the order added, one selection, LBN_ notices
// to the parent with LBS_NOTIFY.  The selection shows in the highlight
// colours; WS_BORDER frames the items of a child list box, the frame's top
// and bottom drawn with '=' while the box has the focus (a popup's frame is
// its window's own).  A combo box's dropped list is a list box that shows
// the combo box's items.
#include <algorithm>
#include <cstring>
#include <memory>

#include "gdi/canvas.h"
#include "gdi/dc.h"
#include "user/controls.h"
#include "user/message_queue.h"
#include "user/update_region.h"
#include "win16/gdi.h"

namespace win16::user {

namespace {

struct ListBoxState : ControlState {
  explicit ListBoxState(bool fSorted) : items(fSorted) {}
  ItemList items;
  ItemList *pShown = &items;  // another control's items, for a dropped list
};

ListBoxState *StateOf(Window *pWindow) { return static_cast<ListBoxState *>(pWindow->pControl.get()); }

ItemList &ItemsOf(Window *pWindow) { return *StateOf(pWindow)->pShown; }

// Where the items are, in client pixels: inside the frame when the box
// draws one (and has room for it).
RECT ItemArea(Window *pWindow) {
  RECT rc = ClientRect(pWindow->hwnd);
  bool fFramed = (pWindow->style & (WS_BORDER | WS_CHILD)) == (WS_BORDER | WS_CHILD);
  if (fFramed && rc.right >= 3 * gdi::kCellWidth && rc.bottom >= 3 * gdi::kCellHeight) {
    InflateRect(&rc, -gdi::kCellWidth, -gdi::kCellHeight);
  }
  return rc;
}

int VisibleRows(Window *pWindow) {
  RECT rc = ItemArea(pWindow);
  return std::max(1, (rc.bottom - rc.top) / gdi::kCellHeight);
}

void DrawFrame(HDC hdc, const RECT &rc, bool fFocus) {
  int cols = rc.right / gdi::kCellWidth;
  int rows = rc.bottom / gdi::kCellHeight;
  if (cols < 2 || rows < 2) {
    return;  // too small for a frame of its own
  }
  SetBkColor(hdc, GetSysColor(COLOR_WINDOW));
  SetTextColor(hdc, GetSysColor(COLOR_WINDOWFRAME));
  std::string edge(size_t(cols), fFocus ? '=' : '-');
  edge.front() = edge.back() = '+';
  gdi::DrawAttributedText(hdc, 0, 0, edge, gdi::kAttrLine);
  gdi::DrawAttributedText(hdc, 0, (rows - 1) * gdi::kCellHeight, edge, gdi::kAttrLine);
  for (int row = 1; row < rows - 1; ++row) {
    gdi::DrawAttributedText(hdc, 0, row * gdi::kCellHeight, "|", gdi::kAttrLine);
    gdi::DrawAttributedText(hdc, (cols - 1) * gdi::kCellWidth, row * gdi::kCellHeight, "|", gdi::kAttrLine);
  }
}

void KeepSelectionVisible(Window *pWindow) {
  ItemList &items = ItemsOf(pWindow);
  int nSel = items.Selected();
  if (nSel < 0) {
    return;
  }
  int rows = VisibleRows(pWindow);
  if (nSel < items.Top()) {
    items.SetTop(nSel);
  } else if (nSel >= items.Top() + rows) {
    items.SetTop(nSel - rows + 1);
  }
}

void SelectByUser(Window *pWindow, int nIndex) {
  ItemList &items = ItemsOf(pWindow);
  if (!items.Valid(nIndex) || nIndex == items.Selected()) {
    return;
  }
  items.Select(nIndex);
  KeepSelectionVisible(pWindow);
  Invalidate(pWindow, nullptr, true);
  if (pWindow->style & LBS_NOTIFY) {
    NotifyParent(pWindow->hwnd, LBN_SELCHANGE);
  }
}

void PaintList(Window *pWindow) {
  PAINTSTRUCT ps;
  HDC hdc = BeginControlPaint(pWindow->hwnd, &ps, !IsReachable(pWindow));
  ItemList &items = ItemsOf(pWindow);
  RECT rc = ClientRect(pWindow->hwnd);
  RECT rcItems = ItemArea(pWindow);
  if (!EqualRect(&rc, &rcItems)) {
    DrawFrame(hdc, rc, GetFocus() == pWindow->hwnd);
  }
  COLORREF clrText = GetTextColor(hdc);
  int rows = VisibleRows(pWindow);
  int nMarked = std::clamp(items.Selected() - items.Top(), 0, std::max(rows - 1, 0));
  SetCursorMark(pWindow, rcItems.left / gdi::kCellWidth, (rcItems.top + nMarked * gdi::kCellHeight) / gdi::kCellHeight);
  for (int row = 0; row < rows && items.Valid(items.Top() + row); ++row) {
    int nIndex = items.Top() + row;
    bool fSelected = nIndex == items.Selected();
    SetBkColor(hdc, GetSysColor(fSelected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    SetTextColor(hdc, fSelected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : clrText);
    int y = rcItems.top + row * gdi::kCellHeight;
    RECT rcRow{rcItems.left, y, rcItems.right, y + gdi::kCellHeight};
    const std::string &text = items.At(nIndex);
    ExtTextOut(hdc, rcItems.left, y, ETO_OPAQUE | ETO_CLIPPED, &rcRow, text.c_str(), UINT(text.size()), nullptr);
  }
  EndPaint(pWindow->hwnd, &ps);
}

}  // namespace

void ShowItems(HWND hwndList, ItemList *pItems) {
  Window *pWindow = Lookup(hwndList);
  if (pWindow && pWindow->pControl) {
    StateOf(pWindow)->pShown = pItems;
  }
}

LRESULT ListBoxProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  Window *pWindow = Lookup(hwnd);
  if (pWindow == nullptr) {
    return 0;
  }
  LPCSTR psz = reinterpret_cast<LPCSTR>(lParam);
  switch (uMsg) {
    case WM_CREATE:
      pWindow->pControl = std::make_unique<ListBoxState>((pWindow->style & LBS_SORT) != 0);
      return 0;
    case WM_PAINT:
      PaintList(pWindow);
      return 0;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
      Invalidate(pWindow, nullptr, true);
      if (uMsg != WM_ENABLE && (pWindow->style & LBS_NOTIFY)) {
        NotifyParent(hwnd, uMsg == WM_SETFOCUS ? LBN_SETFOCUS : LBN_KILLFOCUS);
      }
      return 0;
    case WM_KEYDOWN: {
      ItemList &items = ItemsOf(pWindow);
      int nSel = items.Selected();
      switch (wParam) {
        case VK_UP:
          SelectByUser(pWindow, nSel < 0 ? 0 : nSel - 1);
          break;
        case VK_DOWN:
          SelectByUser(pWindow, nSel < 0 ? 0 : nSel + 1);
          break;
        case VK_HOME:
          SelectByUser(pWindow, 0);
          break;
        case VK_END:
          SelectByUser(pWindow, items.Count() - 1);
          break;
        default:
          break;
      }
      return 0;
    }
    case WM_LBUTTONDOWN: {
      SetFocus(hwnd);
      RECT rcItems = ItemArea(pWindow);
      POINT pt{short(LOWORD(lParam)), short(HIWORD(lParam))};
      if (PtInRect(&rcItems, pt)) {
        SelectByUser(pWindow, ItemsOf(pWindow).Top() + (pt.y - rcItems.top) / gdi::kCellHeight);
      }
      return 0;
    }
    case WM_LBUTTONDBLCLK:
      if (pWindow->style & LBS_NOTIFY) {
        NotifyParent(hwnd, LBN_DBLCLK);
      }
      return 0;
    case LB_ADDSTRING:
    case LB_INSERTSTRING: {
      ItemList &items = ItemsOf(pWindow);
      std::string text = psz ? psz : "";
      int nIndex = uMsg == LB_ADDSTRING ? items.Add(text) : items.Insert(short(wParam), text);
      Invalidate(pWindow, nullptr, true);
      return nIndex < 0 ? LB_ERR : nIndex;
    }
    case LB_DELETESTRING: {
      int nLeft = ItemsOf(pWindow).Delete(short(wParam));
      Invalidate(pWindow, nullptr, true);
      return nLeft < 0 ? LB_ERR : nLeft;
    }
    case LB_RESETCONTENT:
      ItemsOf(pWindow).Clear();
      Invalidate(pWindow, nullptr, true);
      return 0;
    case LB_GETCOUNT:
      return ItemsOf(pWindow).Count();
    case LB_GETCURSEL:
      return ItemsOf(pWindow).Selected() < 0 ? LB_ERR : ItemsOf(pWindow).Selected();
    case LB_SETCURSEL: {
      ItemList &items = ItemsOf(pWindow);
      int nIndex = short(wParam);
      items.Select(nIndex);
      KeepSelectionVisible(pWindow);
      Invalidate(pWindow, nullptr, true);
      return items.Valid(nIndex) ? nIndex : LB_ERR;
    }
    case LB_GETTEXT:
      return ItemsOf(pWindow).CopyText(short(wParam), reinterpret_cast<LPSTR>(lParam));
    case LB_GETTEXTLEN: {
      ItemList &items = ItemsOf(pWindow);
      return items.Valid(short(wParam)) ? LRESULT(items.At(short(wParam)).size()) : LB_ERR;
    }
    case LB_FINDSTRING:
    case LB_SELECTSTRING: {
      ItemList &items = ItemsOf(pWindow);
      int nIndex = items.FindPrefix(short(wParam), psz ? psz : "");
      if (nIndex >= 0 && uMsg == LB_SELECTSTRING) {
        items.Select(nIndex);
        KeepSelectionVisible(pWindow);
        Invalidate(pWindow, nullptr, true);
      }
      return nIndex < 0 ? LB_ERR : nIndex;
    }
    case LB_GETTOPINDEX:
      return ItemsOf(pWindow).Top();
    case LB_SETTOPINDEX:
      if (!ItemsOf(pWindow).Valid(short(wParam))) {
        return LB_ERR;
      }
      ItemsOf(pWindow).SetTop(short(wParam));
      Invalidate(pWindow, nullptr, true);
      return 0;
    default:
      return DefWindowProc(hwnd, uMsg, wParam, lParam);
  }
}

}  // namespace win16::user
