// progress.cpp - the progress dialog of a run and its completion dialog.
#include "app/shell.h"
#include "resources/resources.h"

BOOL DISPLAYREST(HWND, UINT msg, WPARAM wParam, LPARAM) {
  if (msg == WM_COMMAND && LOWORD(wParam) == IDC_CANCEL) {
    MessageBeep(0);
    fAbort = TRUE;
    return TRUE;
  }
  return FALSE;
}

BOOL RESTCMPLTE(HWND hDlg, UINT msg, WPARAM wParam, LPARAM) {
  if (msg == WM_INITDIALOG) {
    MessageBeep(0);
    SetDlgItemInt(hDlg, IDC_SUMMARYFILES, nSummaryFiles, FALSE);
    char szBytes[NUMBER_SIZE];
    wnsprintf(szBytes, sizeof szBytes, "%ld", lSummaryBytes);
    SetDlgItemText(hDlg, IDC_SUMMARYBYTES, szBytes);
    SetWindowText(hDlg, szMsg);
    return TRUE;
  }
  // Esc (and the system menu's Close) answer its only button, as a box with
  // only OK does.
  if (msg == WM_COMMAND && (LOWORD(wParam) == IDC_SUMMARYOK || LOWORD(wParam) == IDCANCEL)) {
    EndDialog(hDlg, 1);
    return TRUE;
  }
  return FALSE;
}
