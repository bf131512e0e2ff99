// status.cpp - the installer's status callback for the copy engine: the
// progress it shows, the insert-disk dialog, the file-copy error dialog and
// the message pump that keeps the interface alive between files.
#include "copy/copy.h"
#include "dos/dos.h"
#include "gauge/gauge.h"
#include "infparse/infparse.h"
#include "install/install.h"
#include "resources/resources.h"

namespace {

// A write error adds the free-space hint below this many free bytes.
constexpr LONG kLowSpace = 50000L;

// The disk and the directory buffer the insert-disk dialog works on.
int chAskedDisk;
// The dialog procedure takes its input from these two, so WSINSERTDISK sets them before it opens
// the dialog. The pointer is to the caller's buffer, which OK overwrites.
LPSTR lpszAskedDir;

// A code listed here must have a string of its own at IDS_DOSERROR plus the code, because
// WSCOPYERROR loads it by that sum.
BOOL HasOwnText(int nError) {
  switch (nError) {
    case 2:
    case 3:
    case 4:
    case 5:
    case 8:
    case 15:
    case 29:
    case 32:
      return TRUE;
  }
  return FALSE;
}

// The drive a path names, 1 = A:, 0 for the current drive.
int DriveOf(LPCSTR lpszPath) {
  if (lpszPath[0] == '\0' || lpszPath[1] != ':') return 0;
  // Setting bit 0x20 folds the case, so "C:\X" and "c:\x" both give 3.
  return (lpszPath[0] | 0x20) - 'a' + 1;
}

}  // namespace

BOOL fQuitSeen;

int WSYIELD(void) {
  MSG msg;
  while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      fQuitSeen = TRUE;
      continue;
    }
    if (CHECKSPECIALKEYS(&msg)) continue;
    // The progress dialog takes its keys as a dialog does: Esc, Enter or
    // Space on its Cancel.
    if (hwndProDlg != 0 && IsDialogMessage(hwndProDlg, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  return fQuitSeen ? 0 : 1;
}

int CHECKSPECIALKEYS(const MSG *pMsg) {
  if (pMsg->message != WM_KEYDOWN || pMsg->wParam != VK_F3) return 0;
  PostMessage(hwndWS, WM_COMMAND, IDM_EXITREQUEST, 0);
  return 1;
}

int WSCOPYERROR(int nError, LPCSTR lpszPath) {
  static char szErrMsg[200];
  char szText[STRING_SIZE];
  if (nError == COPYERR_TOOLARGE)
    WSLOADSZ(IDS_TOOLARGEFORDOS, szText);
  else if (nError == DOSERR_DISK_FULL && lpszPath[0] != '\0' && lpszPath[1] == ':')
    wnsprintf(szText, sizeof szText, WSLOADSZ(IDS_DOSERROR + nError, nullptr), lpszPath[0]);
  else if (HasOwnText(nError))
    WSLOADSZ(IDS_DOSERROR + nError, szText);
  else if (nError <= 32)
    wnsprintf(szText, sizeof szText, WSLOADSZ(IDS_DOSERROR, nullptr), nError);
  else
    WSLOADSZ(IDS_NETWORKERROR, szText);
  char szSpace[STRING_SIZE] = "";
  if (nError == DOSERR_DISK_FULL ||
      (nError == DOSERR_WRITE_FAULT && DOSDISKFREESPACE(DriveOf(lpszPath)) < kLowSpace)) {
    WSLOADSZ(IDS_NODISKSPACE, szSpace);
  }
  wnsprintf(szErrMsg, sizeof szErrMsg, "%s\n%s%.127s", szText, szSpace, lpszPath);
  pErrMsg = szErrMsg;
  int nAnswer = fDialog(DLG_COPYERROR, GetActiveWindow(), WSERRORDLG);
  if (nAnswer == 0) WSNOTEREASON(szErrMsg);  // Exit: the installation ends with this error
  return nAnswer;
}

int WSINSERTDISK(int chDisk, LPSTR lpszDir) {
  chAskedDisk = chDisk;
  lpszAskedDir = lpszDir;
  return fDialog(DLG_INSERTDISK, GetActiveWindow(), wsDiskDlg);
}

BOOL wsDiskDlg(HWND hDlg, UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG: {
      char szKey[2] = {(char)chAskedDisk, '\0'};
      char szSection[STRING_SIZE], szValue[128], szLabel[128];
      INFGETPROFILESTRING(nullptr, WSLOADSZ(IDS_DISKS, szSection), szKey, szValue, sizeof szValue);
      INFPARSEFIELD(szValue, 2, szLabel, sizeof szLabel);
      SetDlgItemText(hDlg, IDC_DISKLABEL, szLabel);
      SetDlgItemText(hDlg, IDC_DISKDIR, lpszAskedDir);
      // Leaves room for the terminator in the PATH_SIZE bytes that OK reads back.
      SendDlgItemMessage(hDlg, IDC_DISKDIR, EM_LIMITTEXT, PATH_SIZE - 1, 0);
      WSDLGINIT(hDlg);
      MessageBeep(0);
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        GetDlgItemText(hDlg, IDC_DISKDIR, lpszAskedDir, PATH_SIZE);
        lstrcpyn(szDiskPath, lpszAskedDir, sizeof szDiskPath);
        EndDialog(hDlg, 2);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(hDlg, 1);
        return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

int WSCOPYSTATUS(int nMsg, int n, LPSTR lpsz) {
  char szField[80];
  switch (nMsg) {
    case FCM_START:
      SetErrorMode(SEM_FAILCRITICALERRORS);
      return 1;
    case FCM_END:
      SetErrorMode(0);
      return 1;
    case FCM_QUERYCOPY:
      INFPARSEFIELD(lpsz, 1, szField, sizeof szField);
      return *FILENAME(szField) == '*' ? 0 : 1;
    case FCM_STATUS:
      if (n == 0 && INFPARSEFIELD(lpsz, 2, szField, sizeof szField)) {
        char szFormat[STRING_SIZE];
        ProPrintf(IDC_PROLINE2, WSLOADSZ(IDS_COPYING, szFormat), szField);
      } else if (n == 100) {
        PRODELTAPOS((WORD)(nEntrySteps - nEntryStepsShown));
        nEntryStepsShown = 0;
      }
      return WSYIELD();
    case FCM_INSERTDISK:
      return WSINSERTDISK(n, lpsz);
    case FCM_ERROR:
      return WSCOPYERROR(n, lpsz);
  }
  return 1;
}
