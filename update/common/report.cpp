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

DWORD GetProgressNumber(int nId) {
  char szNumber[NUMBER_SIZE];
  GetDlgItemText(hwndProgress, nId, szNumber, 11);
  return ParseCount(szNumber);
}

void SetProgressNumber(int nId, DWORD dwValue) {
  char szNumber[NUMBER_SIZE];
  wnsprintf(szNumber, sizeof szNumber, "%lu", dwValue);
  SetDlgItemText(hwndProgress, nId, szNumber);
}

DWORD AddCount(DWORD dwCount, DWORD dwMore) {
  return dwMore > 0xFFFFFFFFUL - dwCount ? 0xFFFFFFFFUL : dwCount + dwMore;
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
