// shared.cpp - what the parts of the expander share: closing and deleting
// the files of the expansion, and the messages about drives and sharing.
#include "expand/state.h"
#include "resources/resources.h"

void CloseExpandSource(void) {
  if (hExpandSource == -1) return;
  _close(hExpandSource);
  hExpandSource = -1;
}

void CloseExpandDest(void) {
  if (hExpandDest == -1) return;
  _close(hExpandDest);
  hExpandDest = -1;
}

void DeleteExpandDest(void) {
  CloseExpandDest();
  if (_unlink(szExpandDest) == 0) return;
  ClearReadOnly(szExpandDest);
  _unlink(szExpandDest);
}

int DriveNumberOf(LPCSTR lpszPath) { return (lpszPath[0] | 0x20) - 'a' + 1; }

BOOL DriveNotReady(LPCSTR lpszPath) {
  return GetFreeBytes(DriveNumberOf(lpszPath)) == -1 && errno == EINVAL;
}

void ShowDriveNotReady(HWND hwndOwner, UINT nWhat, LPCSTR lpszPath) {
  MessageBeep(0);
  wnsprintf(szMsg, sizeof szMsg, "%s%s%c%s", LoadMsgString(nWhat, 0), LoadMsgString(IDS_DRIVE, 1), lpszPath[0],
            LoadMsgString(IDS_NOTREADY, 2));
  MessageBox(hwndOwner, szMsg, nullptr, MB_ICONEXCLAMATION);
}

void ShowSharingViolation(HWND hwndOwner, LPCSTR lpszPath) {
  MessageBeep(0);
  wnsprintf(szMsg, sizeof szMsg, "%s%s", LoadMsgString(IDS_SHARINGVIOLATION, 0), lpszPath);
  MessageBox(hwndOwner, szMsg, LoadMsgString(IDS_FILEERROR, 1), MB_TASKMODAL | MB_ICONINFORMATION);
}
