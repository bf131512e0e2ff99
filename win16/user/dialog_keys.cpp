// The dialog keyboard: Tab and Shift+Tab between tab stops, Enter for the
// focused push button (else the default one, else IDOK), Esc for IDCANCEL, and
// Alt+letter (or the letter alone when no control takes typing) for the
// control whose text marks that letter with '&'.  Space on a button and
// the arrows in lists are the controls' own.
#include <cctype>

#include "user/controls.h"
#include "user/dialog.h"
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
  if (pDialog == nullptr || lpMsg == nullptr || (lpMsg->hwnd != hwndDlg && !IsChild(hwndDlg, lpMsg->hwnd))) {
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
          SendCommand(hwndDlg, IDCANCEL);
          return TRUE;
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
