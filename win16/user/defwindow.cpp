// The default window procedure and the frame, caption and menu bar that
// the system draws around top-level windows.
#include <algorithm>
#include <cstring>

#include "gdi/dc.h"
#include "user/menu.h"
#include "user/message_queue.h"
#include "user/update_region.h"
#include "user/metrics.h"
#include "user/window.h"
#include "win16/gdi.h"
#include "win16/user.h"

namespace win16::user {

namespace {

void DrawNonClient(Window *pWindow) {
  gdi::Canvas &canvas = pWindow->canvas;
  int cols = canvas.Cols();
  int rows = canvas.Rows();
  if (cols == 0 || rows == 0) {
    return;
  }
  RECT insets = NonClientInsets(pWindow->style, pWindow->hMenu != 0);
  bool fFramed = insets.left > 0;
  bool fActive = GetActiveWindow() == pWindow->hwnd;
  gdi::Cell frame;
  frame.fg = gdi::NearestPaletteIndex(GetSysColor(COLOR_WINDOWFRAME));
  frame.bg = gdi::NearestPaletteIndex(GetSysColor(COLOR_WINDOW));
  frame.attr = gdi::kAttrLine;
  if (fFramed) {
    for (int col = 0; col < cols; ++col) {
      frame.ch = (col == 0 || col == cols - 1) ? '+' : '-';
      // The top corners join the caption bar between them.
      BYTE join = col == 0 ? gdi::kAttrJoinRight : col == cols - 1 ? gdi::kAttrJoinLeft : 0;
      frame.attr = BYTE(gdi::kAttrLine | join);
      canvas.Put(col, 0, frame);
      frame.attr = gdi::kAttrLine;
      canvas.Put(col, rows - 1, frame);
    }
    frame.ch = '|';
    for (int row = 1; row < rows - 1; ++row) {
      canvas.Put(0, row, frame);
      canvas.Put(cols - 1, row, frame);
    }
  }
  if ((pWindow->style & WS_CAPTION) == WS_CAPTION && cols > 2) {
    gdi::Cell caption;
    caption.fg = gdi::NearestPaletteIndex(GetSysColor(fActive ? COLOR_CAPTIONTEXT : COLOR_WINDOWTEXT));
    caption.bg = gdi::NearestPaletteIndex(GetSysColor(fActive ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
    canvas.Fill(gdi::CellRect{1, 0, cols - 1, 1}, caption);
    if (pWindow->style & WS_SYSMENU) {
      caption.ch = '=';
      canvas.Put(1, 0, caption);
    }
    std::string title = pWindow->text.substr(0, size_t(std::max(0, cols - 4)));
    int col = (cols - int(title.size())) / 2;
    for (char ch : title) {
      caption.ch = ch;
      canvas.Put(col++, 0, caption);
    }
  }
  if (pWindow->hMenu) {
    DrawMenuBarRow(pWindow, fFramed ? 1 : 0);
  }
  ScreenDirty();
}

// Move from the system menu: the arrows move the window a cell at a time
// inside the screen, Enter leaves it there, Esc puts it back.
void MoveByKeyboard(HWND hwnd) {
  RECT rcStart;
  GetWindowRect(hwnd, &rcStart);
  int cx = rcStart.right - rcStart.left;
  int cy = rcStart.bottom - rcStart.top;
  POINT pt{rcStart.left, rcStart.top};
  for (;;) {
    MSG msg;
    if (!GetMessage(&msg, 0, 0, 0)) {
      PostQuitMessage(int(msg.wParam));
      return;
    }
    if (!IsWindow(hwnd)) {
      return;
    }
    if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) {
      if (msg.message != WM_KEYUP && msg.message != WM_SYSKEYUP && msg.message != WM_CHAR &&
          msg.message != WM_LBUTTONDOWN && msg.message != WM_LBUTTONUP) {
        DispatchMessage(&msg);
      }
      continue;
    }
    switch (msg.wParam) {
      case VK_LEFT:
        pt.x = std::max(0, pt.x - gdi::kCellWidth);
        break;
      case VK_RIGHT:
        pt.x = std::min(std::max(0, ScreenWidth() - cx), pt.x + gdi::kCellWidth);
        break;
      case VK_UP:
        pt.y = std::max(0, pt.y - gdi::kCellHeight);
        break;
      case VK_DOWN:
        pt.y = std::min(std::max(0, ScreenHeight() - cy), pt.y + gdi::kCellHeight);
        break;
      case VK_ESCAPE:
        SetWindowPos(hwnd, 0, rcStart.left, rcStart.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return;
      case VK_RETURN:
        return;
      default:
        continue;
    }
    SetWindowPos(hwnd, 0, pt.x, pt.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void EraseBackground(Window *pWindow, HDC hdc) {
  HBRUSH hbr = pWindow->pClass ? pWindow->pClass->wc.hbrBackground : 0;
  if (hbr == 0) {
    return;
  }
  RECT rc;
  GetClientRect(pWindow->hwnd, &rc);
  FillRect(hdc, &rc, hbr);
}

}  // namespace

}  // namespace win16::user

using namespace win16::user;

LRESULT DefWindowProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  Window *pWindow = Lookup(hwnd);
  if (pWindow == nullptr) {
    return 0;
  }
  switch (uMsg) {
    case WM_NCCREATE:
      return TRUE;
    case WM_NCPAINT:
      if (IsTopLevel(pWindow)) {
        DrawNonClient(pWindow);
      }
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      EraseBackground(pWindow, HDC(wParam));
      return 1;
    case WM_SETTEXT:
      pWindow->text = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
      if (IsTopLevel(pWindow)) {
        Invalidate(pWindow, nullptr, false);
      }
      return TRUE;
    case WM_GETTEXT: {
      LPSTR lpBuffer = reinterpret_cast<LPSTR>(lParam);
      if (lpBuffer == nullptr || wParam == 0) {
        return 0;
      }
      size_t n = std::min(pWindow->text.size(), size_t(wParam) - 1);
      memcpy(lpBuffer, pWindow->text.data(), n);
      lpBuffer[n] = '\0';
      return LRESULT(n);
    }
    case WM_GETTEXTLENGTH:
      return LRESULT(pWindow->text.size());
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE && IsTopLevel(pWindow)) {
        HWND hwndFocus = GetFocus();
        if (hwndFocus != hwnd && !IsChild(hwnd, hwndFocus)) {
          SetFocus(hwnd);
        }
      }
      return 0;
    case WM_SYSKEYDOWN:
      // F10 for the menu bar; Alt+F4 for the system menu's Close, on a
      // window that has one.
      if (Window *pTop = TopLevelOf(pWindow)) {
        if (wParam == VK_F10) {
          SendMessage(pTop->hwnd, WM_SYSCOMMAND, SC_KEYMENU, 0);
        } else if (wParam == VK_F4 && (pTop->style & WS_SYSMENU)) {
          SendMessage(pTop->hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        }
      }
      return 0;
    case WM_SYSCHAR:
      if (Window *pTop = TopLevelOf(pWindow)) {
        SendMessage(pTop->hwnd, WM_SYSCOMMAND, SC_KEYMENU, LPARAM(BYTE(wParam)));
      }
      return 0;
    case WM_SYSCOMMAND:
      switch (wParam & 0xFFF0) {
        case SC_KEYMENU:
          if (lParam == ' ') {
            TrackSystemMenu(pWindow);
          } else if (pWindow->hMenu) {
            TrackMenuBar(pWindow, char(lParam));
          }
          return 0;
        case SC_MOVE:
          MoveByKeyboard(hwnd);
          return 0;
        case SC_CLOSE:
          SendMessage(hwnd, WM_CLOSE, 0, 0);
          return 0;
        case SC_MINIMIZE:
          ShowWindow(hwnd, SW_MINIMIZE);
          return 0;
        case SC_RESTORE:
          ShowWindow(hwnd, SW_RESTORE);
          return 0;
        default:
          return 0;
      }
    case WM_LBUTTONDOWN: {
      // A click on the system-menu box opens the system menu, one on the
      // menu bar the popup under it.
      if (IsSystemMenuBox(pWindow, lParam)) {
        TrackSystemMenu(pWindow);
        return 0;
      }
      int nPopup = MenuBarTitleAt(pWindow, lParam);
      if (nPopup >= 0) {
        TrackMenuBar(pWindow, 0, nPopup);
      }
      return 0;
    }
    case WM_QUERYENDSESSION:
    case WM_QUERYOPEN:
      return TRUE;
    default:
      return 0;
  }
}
