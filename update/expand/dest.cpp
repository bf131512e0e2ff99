// dest.cpp - opening the destination of an expansion, with its missing
// directories, and telling the user why it could not be opened.
#include "expand/state.h"
#include "resources/resources.h"

namespace {

void ShowCreateError(HWND hwndOwner, LPCSTR lpszDest) {
  CommitDestFiles();
  MessageBeep(0);
  wnsprintf(szMsg, sizeof szMsg, "%s%s%s", LoadMsgString(IDS_ERRORCREATING, 0), lpszDest,
            LoadMsgString(IDS_FUNCTIONABORTED, 1));
  MessageBox(hwndOwner, szMsg, LoadMsgString(IDS_FILEERROR, 2), MB_TASKMODAL | MB_ICONINFORMATION);
}

int OpenDest(HWND hwndOwner, LPCSTR lpszDest, LPCSTR lpszSource) {
  int hDest = CreateDestFile(lpszDest);
  if (hDest != -1) return hDest;
  int err = errno;
  if (GetFreeBytes(DriveNumberOf(lpszDest)) == 0) {
    // A full disk: whatever the destination holds now stays, and the run
    // ends with its out-of-space message.
    fOutOfSpace = TRUE;
    fAbort = TRUE;
    return -1;
  }
  if (err == ENOENT && DriveNotReady(lpszDest)) {
    ShowDriveNotReady(hwndOwner, IDS_DESTINATION, lpszDest, MB_ICONEXCLAMATION);
    fAbort = TRUE;
    return -1;
  }
  if (!MakeDestDirectories(lpszSource, lpszDest)) return -1;

  hDest = CreateDestFile(lpszDest);
  if (hDest != -1) return hDest;
  err = errno;
  if (err == EACCES) {
    int nDosError = LastDosError();
    if (ShowNotWritable(lpszDest, nDosError)) return -1;
    if (IsSharingError(nDosError)) {
      ShowSharingViolation(hwndOwner, lpszDest);
      return -1;
    }
  }
  if (err == ENOENT) {
    long long llFree = GetFreeBytes(DriveNumberOf(lpszDest));
    if (llFree == 0) fOutOfSpace = TRUE;
    if (llFree == -1 && errno == EINVAL) {
      ShowDriveNotReady(hwndOwner, IDS_DESTINATION, lpszDest, MB_ICONEXCLAMATION);
      fAbort = TRUE;
      return -1;
    }
  }
  ShowCreateError(hwndOwner, lpszDest);
  fAbort = TRUE;
  return -1;
}

}  // namespace

int OpenExpandDest(HWND hwndOwner, LPCSTR lpszDest, LPCSTR lpszSource, BYTE) {
  SetErrorMode(1);
  int hDest = OpenDest(hwndOwner, lpszDest, lpszSource);
  SetErrorMode(0);
  return hDest;
}
