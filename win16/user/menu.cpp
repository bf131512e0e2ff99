// Menus: menu bars from the module's menu tables, drawn in their window's
// top frame, and the menu loop that the keyboard (F10, Alt+letter) or a
// click on the bar starts.  F10 selects the bar's first title without
// opening it; Left and Right move between titles, Enter, Down or a title's
// letter opens its popup, Esc closes the popup and then leaves the bar.  An
// open popup is a window of its own.  The system menu (Alt+Space, or a
// click on the box at the caption's left) runs the same loop on a bar of
// its own with one popup, Move and Close, whose commands go out as
// WM_SYSCOMMAND.
#include "user/menu.h"

#include <cctype>
#include <memory>

#include "gdi/canvas.h"
#include "gdi/dc.h"
#include "user/message_queue.h"
#include "user/update_region.h"
#include "win16/gdi.h"
#include "win16/resources.h"

namespace win16::user {

namespace {

constexpr LPCSTR kPopupClass = "#32768";

// Returns the upper-cased character after the first '&', or 0 when there is none. Callers must not
// compare a typed 0 against it, or every text without a mnemonic would match.
char MnemonicOf(const std::string &text) {
  size_t amp = text.find('&');
  return (amp != std::string::npos && amp + 1 < text.size()) ? char(toupper(BYTE(text[amp + 1]))) : 0;
}

// The text as it appears on screen, used for measuring: "&File" gives "File", 4 columns, and "&&"
// gives one '&'. A '&' at the very end is kept.
std::string Plain(const std::string &text) {
  std::string plain;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size()) {
      ++i;
    }
    plain += text[i];
  }
  return plain;
}

// The columns of the menu bar's titles, relative to the canvas.
std::vector<int> TitleColumns(const Menu &menu) {
  // Two columns separate the titles: "&File" and "&Edit" start at 2 and 2 + 4 + 2 = 8.
  std::vector<int> cols;
  int col = 2;
  for (const MenuItem &item : menu.items) {
    cols.push_back(col);
    col += int(Plain(item.text).size()) + 2;
  }
  return cols;
}

// The state of the menu loop, read by the bar's and the popup's painting.
struct Tracking {
  Window *pOwner = nullptr;
  Menu *pBar = nullptr;
  int nPopup = -1;       // the selected title
  int nItem = -1;        // the selected item of its popup, when open
  HWND hwndPopup = 0;    // the open popup, 0 while only the title is selected
  bool fSystem = false;  // the system menu's loop
  bool fDone = false;
  WORD wChosen = 0;
};
// Points at a local of TrackMenuBar and is null outside the loop. It also serves as the guard
// against a second loop.
Tracking *g_pTracking = nullptr;

bool Selectable(const MenuItem &item) { return (item.wFlags & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR)) == 0; }

// Null while only a title is selected, which is how HandleKey tells the two states apart.
Menu *CurrentPopup() {
  if (g_pTracking == nullptr || g_pTracking->nPopup < 0 || g_pTracking->hwndPopup == 0) {
    return nullptr;
  }
  return LookupMenu(g_pTracking->pBar->items[size_t(g_pTracking->nPopup)].hPopup);
}

LRESULT PopupProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  switch (uMsg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC hdc = BeginPaint(hwnd, &ps);
      Menu *pMenu = CurrentPopup();
      for (size_t i = 0; pMenu && i < pMenu->items.size(); ++i) {
        bool fSelected = int(i) == g_pTracking->nItem;
        SetBkColor(hdc, GetSysColor(fSelected ? COLOR_HIGHLIGHT : COLOR_MENU));
        SetTextColor(hdc, GetSysColor(fSelected                     ? COLOR_HIGHLIGHTTEXT
                                      : Selectable(pMenu->items[i]) ? COLOR_MENUTEXT
                                                                    : COLOR_GRAYTEXT));
        RECT rc;
        GetClientRect(hwnd, &rc);
        rc.top = int(i) * gdi::kCellHeight;
        rc.bottom = rc.top + gdi::kCellHeight;
        ExtTextOut(hdc, 0, rc.top, ETO_OPAQUE, &rc, "", 0, nullptr);
        if (pMenu->items[i].wFlags & MF_SEPARATOR) {
          std::string line(size_t(rc.right / gdi::kCellWidth), '-');
          gdi::DrawAttributedText(hdc, 0, rc.top, line, gdi::kAttrLine);
        } else {
          gdi::DrawMnemonicText(hdc, gdi::kCellWidth, rc.top, pMenu->items[i].text.c_str(), true);
        }
      }
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_LBUTTONDOWN: {
      // A click on the frame picks nothing.
      Menu *pMenu = CurrentPopup();
      RECT rc;
      GetClientRect(hwnd, &rc);
      POINT pt{short(LOWORD(lParam)), short(HIWORD(lParam))};
      int nItem = pt.y / gdi::kCellHeight;
      if (pMenu && PtInRect(&rc, pt) && nItem < int(pMenu->items.size()) && Selectable(pMenu->items[size_t(nItem)])) {
        g_pTracking->wChosen = pMenu->items[size_t(nItem)].wId;
        g_pTracking->fDone = true;
      }
      return 0;
    }
    default:
      return DefWindowProc(hwnd, uMsg, wParam, lParam);
  }
}

void ClosePopup(Tracking &t) {
  if (t.hwndPopup) {
    // The handle is cleared before the window goes, so that messages sent during destruction find
    // no current popup.
    HWND hwnd = t.hwndPopup;
    t.hwndPopup = 0;
    DestroyWindow(hwnd);
  }
}

// Selects a title of the bar; its popup is closed.
void SelectTitle(Tracking &t, int nPopup) {
  ClosePopup(t);
  t.nPopup = nPopup;
  t.nItem = -1;
  Invalidate(t.pOwner, nullptr, false);
}

void OpenPopup(Tracking &t, int nPopup) {
  SelectTitle(t, nPopup);
  Menu *pMenu = LookupMenu(t.pBar->items[size_t(nPopup)].hPopup);
  if (pMenu == nullptr) {
    return;
  }
  size_t widest = 0;
  for (size_t i = 0; i < pMenu->items.size(); ++i) {
    widest = std::max(widest, Plain(pMenu->items[i].text).size());
    if (t.nItem < 0 && Selectable(pMenu->items[i])) {
      t.nItem = int(i);
    }
  }
  RECT insets = NonClientInsets(t.pOwner->style, false);
  // The system menu opens under its box, a bar's popup under its title.
  int col = t.fSystem ? 1 : TitleColumns(*t.pBar)[size_t(nPopup)];
  int x = t.pOwner->rcWindow.left + col * gdi::kCellWidth;
  int y = t.pOwner->rcWindow.top + insets.top + (t.fSystem ? 0 : gdi::kCellHeight);
  // Framed, so that the items stand apart from what lies under them.
  RECT frame = NonClientInsets(WS_POPUP | WS_BORDER, false);
  int cx = int(widest + 3) * gdi::kCellWidth + frame.left + frame.right;
  int cy = int(pMenu->items.size()) * gdi::kCellHeight + frame.top + frame.bottom;
  t.hwndPopup = CreateWindow(kPopupClass, "", WS_POPUP | WS_BORDER, x, y, cx, cy, 0, 0, 0, nullptr);
  ShowSystemPopup(t.hwndPopup);  // the owner keeps the focus
}

// Steps in the given direction, wrapping at the ends and passing over items that can't be
// selected. At most n tries are made, so a popup with nothing selectable keeps its old nItem
// instead of looping for ever.
void MoveItem(Tracking &t, int nStep) {
  Menu *pMenu = CurrentPopup();
  if (pMenu == nullptr || pMenu->items.empty()) {
    return;
  }
  int n = int(pMenu->items.size());
  int nItem = t.nItem;
  for (int tries = 0; tries < n; ++tries) {
    // With nothing selected, Down starts from -1 and reaches 0, while Up starts from 0 and reaches
    // n - 1. Adding n keeps the remainder from going negative.
    nItem = ((nItem < 0 ? (nStep > 0 ? -1 : 0) : nItem) + nStep + n) % n;
    if (Selectable(pMenu->items[size_t(nItem)])) {
      t.nItem = nItem;
      break;
    }
  }
  if (Window *pPopup = Lookup(t.hwndPopup)) {
    Invalidate(pPopup, nullptr, true);
  }
}

void HandleKey(Tracking &t, WORD vk, char ch) {
  Menu *pMenu = CurrentPopup();
  int nPopups = int(t.pBar->items.size());
  auto next = [&](int nStep) { return (t.nPopup + nStep + nPopups) % nPopups; };
  switch (vk) {
    case VK_ESCAPE:
      if (pMenu && !t.fSystem) {
        SelectTitle(t, t.nPopup);
      } else {
        t.fDone = true;
      }
      return;
    case VK_F10:
      t.fDone = true;
      return;
    case VK_LEFT:
    case VK_RIGHT: {
      int nPopup = next(vk == VK_LEFT ? -1 : 1);
      if (pMenu) {
        OpenPopup(t, nPopup);
      } else {
        SelectTitle(t, nPopup);
      }
      return;
    }
    case VK_UP:
    case VK_DOWN:
      if (pMenu) {
        MoveItem(t, vk == VK_UP ? -1 : 1);
      } else {
        OpenPopup(t, t.nPopup);
      }
      return;
    case VK_RETURN:
      if (pMenu == nullptr) {
        OpenPopup(t, t.nPopup);
      } else if (t.nItem >= 0) {
        t.wChosen = pMenu->items[size_t(t.nItem)].wId;
        t.fDone = true;
      }
      return;
    default:
      break;
  }
  if (ch == 0) {
    return;
  }
  char upper = char(toupper(BYTE(ch)));
  for (size_t i = 0; pMenu && i < pMenu->items.size(); ++i) {
    if (MnemonicOf(pMenu->items[i].text) == upper && Selectable(pMenu->items[i])) {
      t.wChosen = pMenu->items[i].wId;
      t.fDone = true;
      return;
    }
  }
  for (int i = 0; i < nPopups; ++i) {
    if (MnemonicOf(t.pBar->items[size_t(i)].text) == upper) {
      OpenPopup(t, i);
      return;
    }
  }
  MessageBeep(0);
}

void EnsurePopupClass() {
  if (FindClass(kPopupClass) == nullptr) {
    WNDCLASS wc{};
    wc.lpfnWndProc = PopupProc;
    // A system colour stands in for a brush as its index plus one, which keeps colour 0 distinct
    // from no brush.
    wc.hbrBackground = COLOR_MENU + 1;
    wc.lpszClassName = kPopupClass;
    RegisterClass(&wc);
    if (WindowClass *pClass = FindClass(kPopupClass)) {
      pClass->fSystem = true;
    }
  }
}

}  // namespace

void DrawMenuBarRow(Window *pWindow, int row) {
  Menu *pMenu = LookupMenu(pWindow->hMenu);
  gdi::Canvas &canvas = pWindow->canvas;
  gdi::Cell cell;
  cell.fg = gdi::NearestPaletteIndex(GetSysColor(COLOR_MENUTEXT));
  cell.bg = gdi::NearestPaletteIndex(GetSysColor(COLOR_MENU));
  canvas.Fill(gdi::CellRect{1, row, canvas.Cols() - 1, row + 1}, cell);
  if (pMenu == nullptr) {
    return;
  }
  std::vector<int> cols = TitleColumns(*pMenu);
  for (size_t i = 0; i < pMenu->items.size(); ++i) {
    bool fOpen =
        g_pTracking && !g_pTracking->fSystem && g_pTracking->pOwner == pWindow && g_pTracking->nPopup == int(i);
    const std::string &text = pMenu->items[i].text;
    int col = cols[i];
    for (size_t k = 0; k < text.size(); ++k) {
      gdi::Cell c = cell;
      if (text[k] == '&' && k + 1 < text.size()) {
        ++k;
        c.attr = gdi::kAttrUnderline;
      }
      if (fOpen) {
        c.attr |= gdi::kAttrReverse;
      }
      c.ch = text[k];
      canvas.Put(col++, row, c);
    }
  }
}

int MenuBarTitleAt(Window *pWindow, LPARAM lParam) {
  Menu *pMenu = LookupMenu(pWindow->hMenu);
  // The bar lies directly above the client area, so its row has client y from -kCellHeight to -1.
  short y = short(HIWORD(lParam));
  if (pMenu == nullptr || !IsTopLevel(pWindow) || y >= 0 || y < -gdi::kCellHeight) {
    return -1;
  }
  // Turns the client x into a screen column and then into one relative to the window, as
  // TitleColumns counts. With "&File" and "&Edit", columns 2 to 5 give title 0, 8 to 11 give title
  // 1, and the gap at 6 and 7 gives none.
  int col = gdi::ColumnOf(pWindow->rcClient.left + short(LOWORD(lParam))) - pWindow->cellsWindow.left;
  std::vector<int> cols = TitleColumns(*pMenu);
  for (size_t i = 0; i < cols.size(); ++i) {
    if (col >= cols[i] && col < cols[i] + int(Plain(pMenu->items[i].text).size())) {
      return int(i);
    }
  }
  return -1;
}

namespace {

// The system menu's bar: one popup, Move and Close.
Menu *SystemMenuBar() {
  static HMENU hBar = 0;
  if (hBar == 0) {
    hBar = NewMenu();
    HMENU hPopup = NewMenu();
    LookupMenu(hPopup)->items = {MenuItem{"&Move", WORD(SC_MOVE), MF_STRING, 0},
                                 MenuItem{"&Close  Alt+F4", WORD(SC_CLOSE), MF_STRING, 0}};
    LookupMenu(hBar)->items = {MenuItem{"", 0, MF_POPUP, hPopup}};
  }
  return LookupMenu(hBar);
}

// The menu loop until the user chooses a command or leaves; the command is
// posted to the owner.
void RunMenuLoop(Window *pWindow, Menu *pBar, bool fSystem, bool fOpen, int nPopup) {
  EnsurePopupClass();
  HWND hwndOwner = pWindow->hwnd;
  Tracking t;
  t.pOwner = pWindow;
  t.pBar = pBar;
  t.fSystem = fSystem;
  g_pTracking = &t;
  SendMessage(hwndOwner, WM_INITMENU, fSystem ? 0 : pWindow->hMenu, 0);
  if (fOpen) {
    OpenPopup(t, nPopup);
  } else {
    SelectTitle(t, 0);
  }
  while (!t.fDone && IsWindow(hwndOwner)) {
    MSG msg;
    if (!GetMessage(&msg, 0, 0, 0)) {
      PostQuitMessage(int(msg.wParam));
      break;
    }
    switch (msg.message) {
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN:
        HandleKey(t, WORD(msg.wParam), char((DWORD(msg.lParam) >> 16) & 0xFF));
        break;
      case WM_LBUTTONDOWN: {
        int nTitle = msg.hwnd == hwndOwner && !fSystem ? MenuBarTitleAt(pWindow, msg.lParam) : -1;
        if (msg.hwnd == t.hwndPopup) {
          DispatchMessage(&msg);
        } else if (nTitle >= 0) {
          OpenPopup(t, nTitle);
        } else {
          t.fDone = true;
        }
        break;
      }
      case WM_KEYUP:
      case WM_SYSKEYUP:
      case WM_LBUTTONUP:
        break;
      default:
        DispatchMessage(&msg);
        break;
    }
  }
  ClosePopup(t);
  g_pTracking = nullptr;
  if (Window *pOwner = Lookup(hwndOwner)) {
    Invalidate(pOwner, nullptr, false);
    if (t.wChosen) {
      PostMessage(hwndOwner, fSystem ? WM_SYSCOMMAND : WM_COMMAND, t.wChosen, 0);
    }
  }
}

}  // namespace

bool IsSystemMenuBox(Window *pWindow, LPARAM lParam) {
  if (!IsTopLevel(pWindow) || (pWindow->style & WS_SYSMENU) == 0 || (pWindow->style & WS_CAPTION) != WS_CAPTION) {
    return false;
  }
  int col = gdi::ColumnOf(pWindow->rcClient.left + short(LOWORD(lParam))) - pWindow->cellsWindow.left;
  int row = gdi::RowOf(pWindow->rcClient.top + short(HIWORD(lParam))) - pWindow->cellsWindow.top;
  return col == 1 && row == 0;
}

void TrackSystemMenu(Window *pWindow) {
  if (pWindow == nullptr || (pWindow->style & WS_SYSMENU) == 0 || g_pTracking) {
    return;
  }
  RunMenuLoop(pWindow, SystemMenuBar(), true, true, 0);
}

void TrackMenuBar(Window *pWindow, char chMnemonic, int nPopup) {
  Menu *pBar = LookupMenu(pWindow->hMenu);
  if (pBar == nullptr || pBar->items.empty() || g_pTracking) {
    return;
  }
  bool fOpen = nPopup >= 0;
  if (chMnemonic) {
    for (size_t i = 0; nPopup < 0 && i < pBar->items.size(); ++i) {
      if (MnemonicOf(pBar->items[i].text) == toupper(BYTE(chMnemonic))) {
        nPopup = int(i);
      }
    }
    if (nPopup < 0) {
      MessageBeep(0);  // no title has that letter
      return;
    }
    fOpen = true;
  }
  RunMenuLoop(pWindow, pBar, false, fOpen, nPopup);
}

}  // namespace win16::user
