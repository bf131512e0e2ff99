// progress.cpp - the progress dialog of a run and its completion dialog.
#include "app/shell.h"
#include "resources/resources.h"

namespace {

// The list of updated names shows the latest ones, the newest last.
const WORD kListLines = 14;

}  // namespace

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
  if (msg == WM_COMMAND && LOWORD(wParam) == IDC_SUMMARYOK) {
    EndDialog(hDlg, 1);
    return TRUE;
  }
  return FALSE;
}

void AddUpdatedName(LPCSTR lpszPath) {
  LPCSTR lpszName = lpszPath;
  for (LPCSTR p = lpszPath; *p; ++p) {
    if (*p == '\\') lpszName = p + 1;
  }
  if (nListLines < kListLines) {
    ++nListLines;
  } else {
    SendDlgItemMessage(hwndProgress, IDC_UPDATEDLIST, LB_DELETESTRING, 0, 0);
  }
  SendDlgItemMessage(hwndProgress, IDC_UPDATEDLIST, LB_ADDSTRING, 0, (LPARAM)lpszName);
}

LONG GetProgressNumber(int nId, int cchDigits) {
  char szNumber[PATH_SIZE];
  GetDlgItemText(hwndProgress, nId, szNumber, cchDigits + 1 < PATH_SIZE ? cchDigits + 1 : PATH_SIZE);
  return ParseLong(szNumber);
}

void SetProgressNumber(int nId, LONG lValue) {
  char szNumber[NUMBER_SIZE];
  wnsprintf(szNumber, sizeof szNumber, "%ld", lValue);
  SetDlgItemText(hwndProgress, nId, szNumber);
}
