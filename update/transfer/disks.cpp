// disks.cpp - asking for the disks of a transfer set.
#include "common/files.h"
#include "resources/resources.h"
#include "transfer/transfer.h"

namespace {

// "The disk in drive A: is not disk number 2" in szMsg.
int ComposeWrongDisk(char chDrive, WORD nWanted) {
  return wnsprintf(szMsg, sizeof szMsg, "%s%c%s%u", LoadMsgString(IDS_DISKINDRIVE, 0), chDrive,
                   LoadMsgString(IDS_NOTDISKNUMBER, 1), nWanted);
}

// Refuses the disk in the drive until it answers as disk nDisk or has no
// control file at all.  FALSE when the user cancelled.
BOOL CheckDiskInDrive(char chDrive) {
  char szName[NAME_SIZE];
  while (FindControlFile(chDrive, szName) && DiskNumberOfName(szName) != nDisk) {
    int cch = ComposeWrongDisk(chDrive, nDisk);
    wnsprintf(szMsg + cch, (int)sizeof szMsg - cch, "%s", LoadMsgString(IDS_PLEASEREPLACE, 2));
    char szTail[PATH_SIZE * 2];
    wnsprintf(szTail, sizeof szTail, " %u%s%s", nDisk, LoadMsgString(IDS_PRESSRETRY, 0),
              LoadMsgString(IDS_PRESSCANCEL, 1));
    cch = lstrlen(szMsg);
    wnsprintf(szMsg + cch, (int)sizeof szMsg - cch, "%s", szTail);
    CommitDestFiles();
    if (MessageBox(hwndProgress, szMsg, "Fendral Update", MB_RETRYCANCEL) == IDCANCEL) return FALSE;
  }
  return TRUE;
}

// A disk without a control file answers as disk nDisk from now on.
void MarkDisk(char chDrive) {
  char szPath[PATH_SIZE];
  ControlFilePath(chDrive, nDisk, szPath, sizeof szPath);
  struct find_t ft;
  if (_dos_findfirst(szPath, ATTR_FILES, &ft) == 0) return;
  int hFile = _open(szPath, _O_CREAT | _O_TRUNC | _O_RDWR | _O_BINARY, _S_IREAD | _S_IWRITE);
  if (hFile == -1) return;
  _write(hFile, ",", 1);
  _close(hFile);
}

}  // namespace

BOOL PromptForDisk(char chDrive, BOOL fNext) {
  wnsprintf(szMsg, sizeof szMsg, "Please insert disk #%u into drive %c:.\n", fNext ? nDisk + 1 : nDisk, chDrive);
  CommitDestFiles();
  MessageBeep(0);
  if (MessageBox(hwndProgress, szMsg, "Fendral", MB_TASKMODAL | MB_OKCANCEL) == IDCANCEL) {
    fAbort = TRUE;
    return TRUE;
  }
  SetFocus(hwndProgress);
  if (fNext) ++nDisk;

  if (!CheckDiskInDrive(chDrive)) {
    fAbort = TRUE;
    return TRUE;
  }
  SetErrorMode(0);
  if (GetFreeBytes(chDrive - 'A' + 1) == -1 && errno == EINVAL) {
    fAbort = TRUE;
    return TRUE;
  }
  MarkDisk(chDrive);
  if (!LoadSplitTable(chDrive)) {
    SplitTable[0].szName[0] = '\0';
    SplitTable[1].szName[0] = '\0';
  }
  return fAbort;
}

BOOL WaitForDisk(HWND hwndOwner, WORD nWanted, char chDrive) {
  wnsprintf(szMsg, sizeof szMsg, "Please insert disk #%u into drive %c:.", nWanted, chDrive);
  CommitDestFiles();
  MessageBeep(0);
  int nAnswer = MessageBox(GetFocus(), szMsg, "Fendral", MB_TASKMODAL | MB_OKCANCEL);
  for (;;) {
    if (nAnswer == IDCANCEL) {
      fAbort = TRUE;
      return TRUE;
    }
    if (ProbeDiskNumber(chDrive) == nWanted) return fAbort;
    int cch = ComposeWrongDisk(chDrive, nWanted);
    wnsprintf(szMsg + cch, (int)sizeof szMsg - cch, ".");
    CommitDestFiles();
    nAnswer = MessageBox(hwndOwner, szMsg, "Fendral", MB_RETRYCANCEL);
  }
}

BOOL HasNextDisk(char chDrive) {
  char szPath[PATH_SIZE];
  ControlFilePath(chDrive, nDisk, szPath, sizeof szPath);
  if (GetPrivateProfileString("disk.set", "NEXTDISK", "", szMsg, PATH_SIZE, szPath) == 0) return FALSE;
  return lstrcmp(szMsg, "YES") == 0;
}
