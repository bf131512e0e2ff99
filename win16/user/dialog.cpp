// The dialog manager: dialogs from templates, modal and modeless, dialog
// items and the default dialog procedure.
#include "user/dialog.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "gdi/canvas.h"
#include "user/controls.h"
#include "user/dialog_items.h"
#include "user/dialog_keys.h"
#include "user/dialog_layout.h"
#include "user/message_queue.h"
#include "win16/gdi.h"

namespace win16::user {

namespace {

RECT PixelsOf(const gdi::CellRect &cells) {
  return RECT{cells.left * gdi::kCellWidth, cells.top * gdi::kCellHeight, cells.right * gdi::kCellWidth,
              cells.bottom * gdi::kCellHeight};
}

DialogState *StateOf(HWND hwnd) {
  Window *pWindow = Lookup(hwnd);
  return pWindow ? pWindow->pDialog.get() : nullptr;
}

}  // namespace

HWND CreateDialogFromTemplate(HINSTANCE hInstance, const DialogResource &dialog, HWND hwndOwner, DLGPROC pfnDlgProc,
                              LPARAM lParamInit, bool fModal) {
  Window *pOwner = TopLevelOf(Lookup(hwndOwner));
  if (hwndOwner && pOwner == nullptr) {
    return 0;
  }
  // The template gives the client area, relative to the owner's client area.
  DWORD style = (dialog.dwStyle | WS_POPUP) & ~(WS_VISIBLE | WS_CHILD);
  bool fMenu = dialog.pszMenu != nullptr;
  RECT insets = NonClientInsets(style, fMenu);
  POINT ptOwner{insets.left, insets.top};
  if (pOwner && (dialog.dwStyle & DS_ABSALIGN) == 0) {
    ptOwner = POINT{pOwner->rcClient.left + insets.left, pOwner->rcClient.top + insets.top};
  }
  RECT rc = PixelsOf(DialogClientCells(dialog, ptOwner));
  rc = RECT{rc.left - insets.left, rc.top - insets.top, rc.right + insets.right, rc.bottom + insets.bottom};
  HMENU hMenu = fMenu ? LoadMenu(hInstance, dialog.pszMenu) : 0;
  HWND hwnd =
      CreateWindow(kDialogClass, dialog.pszCaption ? dialog.pszCaption : "", style, rc.left, rc.top, rc.right - rc.left,
                   rc.bottom - rc.top, pOwner ? pOwner->hwnd : 0, hMenu, hInstance, nullptr);
  Window *pDialog = Lookup(hwnd);
  if (pDialog == nullptr) {
    return 0;
  }
  pDialog->pDialog = MakeDialogState();
  pDialog->pDialog->pfnDlgProc = pfnDlgProc;
  pDialog->pDialog->fModal = fModal;
  HWND hwndFirstTab = 0;
  std::vector<int> middleRows;
  for (size_t i = 0; i < dialog.cItems; ++i) {
    const DialogItemResource &item = dialog.pItems[i];
    RECT rcItem = PixelsOf(TemplateCells(item));
    DWORD itemStyle = item.dwStyle | WS_CHILD;
    const char *pszClass = item.pszClass ? item.pszClass : "static";
    HWND hwndItem =
        CreateWindow(pszClass, item.pszText ? item.pszText : "", itemStyle & ~WS_VISIBLE, rcItem.left, rcItem.top,
                     rcItem.right - rcItem.left, rcItem.bottom - rcItem.top, hwnd, HMENU(item.nId), hInstance, nullptr);
    Window *pItem = Lookup(hwndItem);
    if (pItem == nullptr) {
      continue;  // a control of a class nobody registered is left out
    }
    pItem->style |= WS_VISIBLE;
    middleRows.push_back(TemplateMiddleRow(item));
    if (IsDefaultButton(pItem)) {
      pDialog->pDialog->wDefId = WORD(item.nId);
      pDialog->pDialog->fHasDefault = true;
    }
    if (hwndFirstTab == 0 && (pItem->style & WS_TABSTOP) && (pItem->style & WS_DISABLED) == 0) {
      hwndFirstTab = hwndItem;
    }
  }
  LayOutDialog(hwnd, middleRows);
  if (hwndFirstTab == 0) {
    std::vector<HWND> stops = TabStops(pDialog);
    hwndFirstTab = stops.empty() ? 0 : stops.front();
  }
  LRESULT fSetFocus = pfnDlgProc ? pfnDlgProc(hwnd, WM_INITDIALOG, hwndFirstTab, lParamInit) : TRUE;
  pDialog = Lookup(hwnd);
  if (pDialog == nullptr) {
    return 0;
  }
  if (!pDialog->pDialog->fMessageBox) {
    char szLine[160];
    snprintf(szLine, sizeof szLine, "dialog \"%s\" shown", pDialog->text.c_str());
    Notice(szLine);
  }
  if (pDialog->pDialog->fEnded && !fModal) {
    DestroyWindow(hwnd);
    return 0;
  }
  if (fSetFocus && hwndFirstTab && IsWindow(hwndFirstTab)) {
    pDialog->hwndFocusSaved = hwndFirstTab;
  } else if (!fSetFocus) {
    HWND hwndFocus = GetFocus();
    pDialog->hwndFocusSaved = IsChild(hwnd, hwndFocus) ? hwndFocus : hwndFirstTab;
  }
  if (fModal || (dialog.dwStyle & WS_VISIBLE)) {
    ShowWindow(hwnd, SW_SHOWNORMAL);
    if (pDialog->pDialog && GetActiveWindow() == hwnd) {
      // A procedure that set the focus itself also chose the selection.
      if (fSetFocus) {
        FocusControl(pDialog->hwndFocusSaved);
      } else {
        SetFocus(pDialog->hwndFocusSaved);
      }
    }
  }
  return hwnd;
}

int RunModal(HWND hwndDlg, HWND hwndOwner, bool fTask) {
  Window *pDialog = Lookup(hwndDlg);
  if (pDialog == nullptr) {
    return -1;
  }
  // The owner, or every other top-level window of the program, is disabled
  // while the dialog is up, and enabled again as it was.
  std::vector<HWND> disabled;
  auto disable = [&](HWND hwnd) {
    Window *pWindow = Lookup(hwnd);
    if (pWindow && hwnd != hwndDlg && (pWindow->style & WS_DISABLED) == 0) {
      EnableWindow(hwnd, FALSE);
      disabled.push_back(hwnd);
    }
  };
  if (Window *pOwner = TopLevelOf(Lookup(hwndOwner))) {
    disable(pOwner->hwnd);
  }
  if (fTask) {
    std::vector<HWND> all = TopLevelWindows();
    for (HWND hwnd : all) {
      disable(hwnd);
    }
  }
  if (pDialog->pDialog->fEnded == false) {
    RunModalLoop(pDialog, pDialog->pDialog->fEnded);
  }
  int nResult = -1;
  if ((pDialog = Lookup(hwndDlg)) != nullptr) {
    nResult = pDialog->pDialog->nResult;
  }
  for (HWND hwnd : disabled) {
    EnableWindow(hwnd, TRUE);
  }
  if (IsWindow(hwndDlg)) {
    DestroyWindow(hwndDlg);
  }
  if (Window *pOwner = TopLevelOf(Lookup(hwndOwner)); pOwner && IsShown(pOwner)) {
    SetActiveWindow(pOwner->hwnd);
  } else if (hwndOwner == 0 && GetActiveWindow() == 0) {
    // Without an owner the activation goes to the top window that is left.
    std::vector<HWND> all = TopLevelWindows();
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
      Window *pWindow = Lookup(*it);
      if (pWindow && IsShown(pWindow) && (pWindow->style & WS_DISABLED) == 0) {
        SetActiveWindow(*it);
        break;
      }
    }
  }
  return nResult;
}

std::unique_ptr<DialogState> MakeDialogState() {
  SetFocusWatcher(ShowDefaultMark);
  return std::make_unique<DialogState>();
}

void ShowDefaultMark(Window *pDialog, HWND hwndFocus) {
  if (pDialog == nullptr || pDialog->pDialog == nullptr) {
    return;
  }
  Window *pFocus = Lookup(hwndFocus);
  bool fOnButton = pFocus && IsPushButton(pFocus) && pFocus->hwndParent == pDialog->hwnd;
  const DialogState &state = *pDialog->pDialog;
  std::vector<HWND> children = pDialog->children;
  for (HWND hwnd : children) {
    Window *pChild = Lookup(hwnd);
    if (pChild == nullptr || !IsPushButton(pChild)) {
      continue;
    }
    bool fMarked = fOnButton ? hwnd == hwndFocus : (state.fHasDefault && pChild->nId == state.wDefId);
    if (fMarked != IsDefaultButton(pChild)) {
      SendMessage(hwnd, BM_SETSTYLE, fMarked ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
    }
  }
}

LRESULT DialogWndProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  DialogState *pState = StateOf(hwnd);
  if (pState && pState->pfnDlgProc) {
    BOOL fHandled = pState->pfnDlgProc(hwnd, uMsg, wParam, lParam);
    if (fHandled) {
      return uMsg == WM_CTLCOLOR ? LRESULT(fHandled) : GetWindowLong(hwnd, DWL_MSGRESULT);
    }
  }
  return DefDlgProc(hwnd, uMsg, wParam, lParam);
}

}  // namespace win16::user

using namespace win16::user;

LRESULT DefDlgProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  DialogState *pState = StateOf(hwnd);
  switch (uMsg) {
    case WM_ACTIVATE:
      if (pState && LOWORD(wParam) != WA_INACTIVE) {
        HWND hwndFocus = Lookup(hwnd)->hwndFocusSaved;
        if (!IsWindow(hwndFocus) || !IsChild(hwnd, hwndFocus)) {
          std::vector<HWND> stops = TabStops(Lookup(hwnd));
          hwndFocus = stops.empty() ? hwnd : stops.front();
        }
        FocusControl(hwndFocus);
        return 0;
      }
      return 0;
    case DM_GETDEFID:
      return pState && pState->fHasDefault ? MAKELONG(pState->wDefId, DC_HASDEFID) : 0;
    case DM_SETDEFID:
      if (pState) {
        pState->wDefId = WORD(wParam);
        pState->fHasDefault = true;
      }
      return TRUE;
    case WM_CLOSE: {
      // The system menu's Close (Alt+F4) is the dialog's Cancel, as Esc is.
      int nId = CancelButtonId(hwnd);
      PostMessage(hwnd, WM_COMMAND, WORD(nId), MAKELPARAM(GetDlgItem(hwnd, nId), BN_CLICKED));
      return 0;
    }
    default:
      return DefWindowProc(hwnd, uMsg, wParam, lParam);
  }
}

HWND CreateDialogParam(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hwndOwner, DLGPROC lpDialogFunc,
                       LPARAM lParamInit) {
  const DialogResource *pDialog = Win16FindDialog(hInstance, lpTemplateName);
  if (pDialog == nullptr) {
    return 0;
  }
  return CreateDialogFromTemplate(hInstance, *pDialog, hwndOwner, lpDialogFunc, lParamInit, false);
}

HWND CreateDialog(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hwndOwner, DLGPROC lpDialogFunc) {
  return CreateDialogParam(hInstance, lpTemplateName, hwndOwner, lpDialogFunc, 0);
}

int DialogBoxParam(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hwndOwner, DLGPROC lpDialogFunc,
                   LPARAM lParamInit) {
  const DialogResource *pDialog = Win16FindDialog(hInstance, lpTemplateName);
  if (pDialog == nullptr || (hwndOwner && !IsWindow(hwndOwner))) {
    return -1;
  }
  HWND hwnd = CreateDialogFromTemplate(hInstance, *pDialog, hwndOwner, lpDialogFunc, lParamInit, true);
  if (hwnd == 0) {
    return -1;
  }
  return RunModal(hwnd, hwndOwner, (pDialog->dwStyle & DS_SYSMODAL) != 0);
}

int DialogBox(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hwndOwner, DLGPROC lpDialogFunc) {
  return DialogBoxParam(hInstance, lpTemplateName, hwndOwner, lpDialogFunc, 0);
}

void EndDialog(HWND hwndDlg, int nResult) {
  Window *pWindow = Lookup(hwndDlg);
  if (pWindow == nullptr || pWindow->pDialog == nullptr || pWindow->pDialog->fEnded) {
    return;
  }
  pWindow->pDialog->fEnded = true;
  pWindow->pDialog->nResult = nResult;
  if (!pWindow->pDialog->fMessageBox) {
    char szLine[160];
    snprintf(szLine, sizeof szLine, "dialog \"%s\" ended %d", pWindow->text.c_str(), nResult);
    Notice(szLine);
  }
  if (pWindow->pDialog->fModal) {
    // Hidden at once; the modal loop destroys it.
    ShowWindow(hwndDlg, SW_HIDE);
  }
}

void SetDlgItemText(HWND hwndDlg, int nIDDlgItem, LPCSTR lpString) {
  SetWindowText(GetDlgItem(hwndDlg, nIDDlgItem), lpString);
}

int GetDlgItemText(HWND hwndDlg, int nIDDlgItem, LPSTR lpString, int nMaxCount) {
  HWND hwnd = GetDlgItem(hwndDlg, nIDDlgItem);
  if (hwnd == 0) {
    if (lpString && nMaxCount > 0) {
      lpString[0] = '\0';
    }
    return 0;
  }
  return GetWindowText(hwnd, lpString, nMaxCount);
}

void SetDlgItemInt(HWND hwndDlg, int nIDDlgItem, UINT uValue, BOOL fSigned) {
  char szText[8];
  if (fSigned) {
    snprintf(szText, sizeof szText, "%d", int(short(uValue)));
  } else {
    snprintf(szText, sizeof szText, "%u", unsigned(uValue));
  }
  SetDlgItemText(hwndDlg, nIDDlgItem, szText);
}

UINT GetDlgItemInt(HWND hwndDlg, int nIDDlgItem, BOOL *lpTranslated, BOOL fSigned) {
  if (lpTranslated) {
    *lpTranslated = FALSE;
  }
  char szText[32];
  if (GetDlgItem(hwndDlg, nIDDlgItem) == 0) {
    return 0;
  }
  GetDlgItemText(hwndDlg, nIDDlgItem, szText, sizeof szText);
  const char *p = szText;
  while (*p == ' ') {
    ++p;
  }
  bool fNegative = fSigned && *p == '-';
  if (fNegative) {
    ++p;
  }
  if (*p < '0' || *p > '9') {
    return 0;
  }
  long value = 0;
  while (*p >= '0' && *p <= '9') {
    value = value * 10 + (*p++ - '0');
    if (value > 65535) {
      return 0;  // out of a 16-bit value's range
    }
  }
  while (*p == ' ') {
    ++p;
  }
  if (*p != '\0' || (fSigned && (fNegative ? value > 32768 : value > 32767))) {
    return 0;
  }
  if (lpTranslated) {
    *lpTranslated = TRUE;
  }
  return UINT(fNegative ? -value : value);
}

LRESULT SendDlgItemMessage(HWND hwndDlg, int nIDDlgItem, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  HWND hwnd = GetDlgItem(hwndDlg, nIDDlgItem);
  return hwnd ? SendMessage(hwnd, uMsg, wParam, lParam) : 0;
}
