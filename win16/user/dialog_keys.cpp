// The dialog keyboard: Tab and Shift+Tab between tab stops, Enter for the
// focused push button (else the default one, else IDOK), Esc for the
// dialog's Cancel button (IDCANCEL, else the push button that reads
// "Cancel"; IDCANCEL for the procedure to take when there is neither), F1
// for its Help button, the arrows between the push buttons that stand
// together, and Alt+letter (or the letter alone when no control takes
// typing) for the control whose text marks that letter with '&'.  Space on
// a button and the arrows in lists are the controls' own.  A modal dialog's
// loop hands each message to this keyboard first.
#include "user/dialog_keys.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "user/controls.h"
#include "user/dialog_items.h"
#include "user/message_queue.h"

namespace win16::user {

namespace {

void SendCommand(HWND hwndDlg, int nId) {
  HWND hwndCtl = GetDlgItem(hwndDlg, nId);
  if (hwndCtl && !IsWindowEnabled(hwndCtl)) {
    return;
  }
  SendMessage(hwndDlg, WM_COMMAND, WPARAM(WORD(nId)), MAKELPARAM(hwndCtl, BN_CLICKED));
}

std::string PlainText(const std::string &text) {
  std::string plain;
  for (char ch : text) {
    if (ch != '&') {
      plain += char(tolower(BYTE(ch)));
    }
  }
  return plain;
}

// The id of the visible push button that reads the text (without its '&'),
// 0 for none.
int ButtonReading(Window *pDialog, const char *pszPlain) {
  for (HWND hwnd : pDialog->children) {
    Window *pChild = Lookup(hwnd);
    if (pChild && (pChild->style & WS_VISIBLE) && IsPushButton(pChild) && PlainText(pChild->text) == pszPlain) {
      return pChild->nId;
    }
  }
  return 0;
}

}  // namespace

int CancelButtonId(HWND hwndDlg) {
  Window *pDialog = Lookup(hwndDlg);
  if (pDialog == nullptr || GetDlgItem(hwndDlg, IDCANCEL)) {
    return IDCANCEL;
  }
  int nId = ButtonReading(pDialog, "cancel");
  return nId ? nId : IDCANCEL;
}

namespace {

// The arrows move the focus along the run of push buttons that holds the
// focused one (buttons next to each other in the dialog's order, a new
// group beginning a new run), round from one end to the other.
bool MoveAmongButtons(Window *pDialog, HWND hwndFocus, bool fBack) {
  const std::vector<HWND> &children = pDialog->children;
  auto it = std::find(children.begin(), children.end(), hwndFocus);
  Window *pFocus = Lookup(hwndFocus);
  if (it == children.end() || pFocus == nullptr || !IsPushButton(pFocus)) {
    return false;
  }
  auto isButton = [](HWND hwnd) {
    Window *pWindow = Lookup(hwnd);
    return pWindow && IsPushButton(pWindow);
  };
  auto first = it;
  while (first != children.begin() && isButton(*(first - 1)) && !(Lookup(*first)->style & WS_GROUP)) {
    --first;
  }
  auto last = it + 1;
  while (last != children.end() && isButton(*last) && !(Lookup(*last)->style & WS_GROUP)) {
    ++last;
  }
  std::vector<HWND> run;
  for (auto k = first; k != last; ++k) {
    if (IsReachable(Lookup(*k)) && (Lookup(*k)->style & WS_VISIBLE)) {
      run.push_back(*k);
    }
  }
  auto here = std::find(run.begin(), run.end(), hwndFocus);
  if (run.size() < 2 || here == run.end()) {
    return false;
  }
  size_t i = size_t(here - run.begin());
  size_t n = run.size();
  FocusControl(run[fBack ? (i + n - 1) % n : (i + 1) % n]);
  return true;
}

// The control a mnemonic names: a button itself, or for a label the next
// tab stop after it.
bool GoToMnemonic(Window *pDialog, char ch) {
  char upper = char(toupper(BYTE(ch)));
  const std::vector<HWND> &children = pDialog->children;
  for (size_t i = 0; i < children.size(); ++i) {
    Window *pChild = Lookup(children[i]);
    if (pChild == nullptr || !(pChild->style & WS_VISIBLE) || MnemonicOf(pChild->text) != upper) {
      continue;
    }
    bool fStatic = pChild->pClass && pChild->pClass->name == "static";
    if (fStatic) {
      for (size_t k = i + 1; k < children.size(); ++k) {
        Window *pNext = Lookup(children[k]);
        if (pNext && (pNext->style & WS_TABSTOP) && IsReachable(pNext) && (pNext->style & WS_VISIBLE)) {
          FocusControl(pNext->hwnd);
          return true;
        }
      }
      continue;
    }
    if (!IsReachable(pChild)) {
      continue;
    }
    FocusControl(pChild->hwnd);
    if (IsPushButton(pChild)) {
      ClickButton(pChild->hwnd);
    }
    return true;
  }
  return false;
}

}  // namespace

}  // namespace win16::user

using namespace win16::user;

BOOL IsDialogMessage(HWND hwndDlg, LPMSG lpMsg) {
  Window *pDialog = Lookup(hwndDlg);
  if (pDialog == nullptr || pDialog->pDialog == nullptr || lpMsg == nullptr ||
      (lpMsg->hwnd != hwndDlg && !IsChild(hwndDlg, lpMsg->hwnd))) {
    return FALSE;
  }
  LRESULT code = 0;
  if (lpMsg->hwnd != hwndDlg) {
    code = SendMessage(lpMsg->hwnd, WM_GETDLGCODE, lpMsg->wParam, (LPARAM)lpMsg);
  }
  switch (lpMsg->message) {
    case WM_KEYDOWN:
      if (code & DLGC_WANTALLKEYS) {
        break;
      }
      switch (lpMsg->wParam) {
        case VK_TAB:
          if (code & DLGC_WANTTAB) {
            break;
          }
          FocusControl(GetNextDlgTabItem(hwndDlg, GetFocus(), GetKeyState(VK_SHIFT) < 0));
          return TRUE;
        case VK_RETURN: {
          Window *pFocus = Lookup(GetFocus());
          if (pFocus && IsPushButton(pFocus) && IsChild(hwndDlg, pFocus->hwnd)) {
            SendCommand(hwndDlg, pFocus->nId);
            return TRUE;
          }
          DWORD dwDef = DWORD(SendMessage(hwndDlg, DM_GETDEFID, 0, 0));
          SendCommand(hwndDlg, HIWORD(dwDef) == DC_HASDEFID ? LOWORD(dwDef) : IDOK);
          return TRUE;
        }
        case VK_ESCAPE:
          SendCommand(hwndDlg, CancelButtonId(hwndDlg));
          return TRUE;
        case VK_F1:
          if (int nHelp = ButtonReading(pDialog, "help")) {
            SendCommand(hwndDlg, nHelp);
            return TRUE;
          }
          break;
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN:
          if ((code & DLGC_WANTARROWS) == 0 &&
              MoveAmongButtons(pDialog, GetFocus(), lpMsg->wParam == VK_LEFT || lpMsg->wParam == VK_UP)) {
            return TRUE;
          }
          break;
        default:
          break;
      }
      break;
    case WM_CHAR:
      if ((code & (DLGC_WANTCHARS | DLGC_WANTALLKEYS)) || lpMsg->wParam == ' ' || lpMsg->wParam < 0x20) {
        break;
      }
      if (GoToMnemonic(pDialog, char(lpMsg->wParam))) {
        return TRUE;
      }
      break;
    case WM_SYSCHAR:
      if (GoToMnemonic(pDialog, char(lpMsg->wParam))) {
        return TRUE;
      }
      break;
    default:
      break;
  }
  TranslateMessage(lpMsg);
  DispatchMessage(lpMsg);
  return TRUE;
}

namespace win16::user {

BOOL RunModalLoop(Window *pModal, const bool &fDone) {
  HWND hwndModal = pModal->hwnd;
  while (!fDone && IsWindow(hwndModal)) {
    MSG msg;
    if (!GetMessage(&msg, 0, 0, 0)) {
      PostQuitMessage(int(msg.wParam));
      return FALSE;
    }
    if (!IsDialogMessage(hwndModal, &msg)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }
  return TRUE;
}

}  // namespace win16::user
