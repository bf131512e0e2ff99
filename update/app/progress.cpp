// progress.cpp - the progress dialog of a run and its completion dialog.
#include "app/shell.h"
#include "resources/resources.h"

// Cancel in the progress dialog only raises the shared fAbort, which the run checks between
// passes; the completion dialog shows totals and a caption that ShowSummary stores in globals
// before opening it.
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
    char szNumber[NUMBER_SIZE];
    wnsprintf(szNumber, sizeof szNumber, "%lu", nSummaryFiles);
    SetDlgItemText(hDlg, IDC_SUMMARYFILES, szNumber);
    wnsprintf(szNumber, sizeof szNumber, "%lu", lSummaryBytes);
    SetDlgItemText(hDlg, IDC_SUMMARYBYTES, szNumber);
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
