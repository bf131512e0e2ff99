// report.cpp - the run's report in the progress dialog: the list of updated
// names and the number fields; and the message pump that keeps the dialog
// (and its Cancel button) alive while the run works.
#include "common/files.h"
#include "resources/resources.h"

namespace {

// The list of updated names shows the latest ones, the newest last.
const WORD kListLines = 14;

}  // namespace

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

void PumpMessages(void) {
  MSG msg;
  while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_COMMAND && msg.wParam == IDC_CANCEL) fAbort = TRUE;
    // The modeless dialog in front (the progress or the synchronize status)
    // takes its keys as a dialog does: Esc, Enter or Alt+C on its Cancel.
    HWND hwndActive = GetActiveWindow();
    if (hwndActive != 0 && IsDialogMessage(hwndActive, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  CommitDestFilesWhenDue();
}
