// dialogs.cpp - the dialog runner, the preparation every installer dialog
// goes through, the two message boxes, the wait cursor and the file-copy
// error dialog.
#include "infparse/infparse.h"
#include "install/install.h"
#include "resources/resources.h"

int fDialog(int nId, HWND hwndOwner, DLGPROC lpProc) {
  FARPROC lpInstance = MakeProcInstance((FARPROC)lpProc, hInstWS);
  if (lpInstance == nullptr) return 0;
  int nResult = DialogBox(hInstWS, MAKEINTRESOURCE(nId), hwndOwner, (DLGPROC)lpInstance);
  FreeProcInstance(lpInstance);
  return nResult == -1 ? 0 : nResult;
}

void WSDLGINIT(HWND hDlg) {
  RECT rc;
  GetWindowRect(hDlg, &rc);
  int cx = rc.right - rc.left;
  int cy = rc.bottom - rc.top;
  int x = (GetSystemMetrics(SM_CXSCREEN) - cx) / 2;
  int y = (GetSystemMetrics(SM_CYSCREEN) - cy) / 3;
  SetWindowPos(hDlg, 0, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  INFDLGFIXUP(hDlg);
  if (GetParent(hDlg) == hwndWS && hwndWS != 0) EnableWindow(hwndWS, TRUE);
}

void INFDLGFIXUP(HWND hwnd) {
  GetWindowText(hwnd, bufTmp, sizeof bufTmp);
  if (bufTmp[0] != '\0' && INFLOOKUP(bufTmp, bufTmp, sizeof bufTmp)) SetWindowText(hwnd, bufTmp);
  for (HWND hwndChild = GetWindow(hwnd, GW_CHILD); hwndChild != 0; hwndChild = GetWindow(hwndChild, GW_HWNDNEXT)) {
    INFDLGFIXUP(hwndChild);
  }
}

int FNERRORMSG(UINT wId) {
  char szText[STRING_SIZE];
  WSLOADSZ(wId, szText);
  return MessageBox(0, szText, WSLOADSZ(IDS_INSTALLERROR, nullptr),
                    MB_SYSTEMMODAL | MB_ICONEXCLAMATION | MB_YESNO | MB_DEFBUTTON2) == IDYES;
}

void FNOKMSGBOX(UINT wId) {
  char szText[STRING_SIZE];
  WSLOADSZ(wId, szText);
  MessageBox(0, szText, WSLOADSZ(IDS_INSTALLERROR, nullptr), MB_SYSTEMMODAL | MB_ICONEXCLAMATION | MB_OK);
}

void WSSTARTWAIT(void) { SetCursor(LoadCursor(0, IDC_WAIT)); }

void WSENDWAIT(void) { SetCursor(0); }

BOOL WSERRORDLG(HWND hDlg, UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      SetDlgItemText(hDlg, IDC_ERRORTEXT, pErrMsg);
      WSDLGINIT(hDlg);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_EXIT:
          EndDialog(hDlg, 0);
          return TRUE;
        case IDC_IGNORE:
          EndDialog(hDlg, 1);
          return TRUE;
        case IDC_RETRY:
          EndDialog(hDlg, 2);
          return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}
