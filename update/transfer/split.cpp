// split.cpp - the split records of the disk last loaded.
//
// A control file's "split.file" section lists the split members that have a
// piece on its disk, each as "\PATH\NAME.EXT=start next".  Only the first two
// keys count, and only as far as an 80-character key list holds them: a key
// cut short by that list could name another member, so it is no record.
#include "common/files.h"
#include "resources/resources.h"
#include "transfer/transfer.h"

SplitRecord SplitTable[2];

namespace {

const char kSplitSection[] = "split.file";
// The key list as the format bounds it.
const int kKeyListSize = 80;

void ClearRecord(SplitRecord *pRecord) {
  pRecord->szName[0] = '\0';
  pRecord->nStartDisk = 0;
  pRecord->nNextDisk = 0;
}

// "start next": the text before the first blank and the text after it.
void ReadDiskNumbers(LPCSTR lpszControl, SplitRecord *pRecord) {
  GetPrivateProfileString(kSplitSection, pRecord->szName, "", szMsg, PATH_SIZE, lpszControl);
  LPCSTR lpNext = szMsg;
  while (*lpNext && *lpNext != ' ') ++lpNext;
  pRecord->nStartDisk = ParseDiskNumber(szMsg);
  pRecord->nNextDisk = *lpNext ? ParseDiskNumber(lpNext + 1) : 0;
}

int MatchRecord(LPCSTR lpszKey) {
  for (int i = 0; i < 2; ++i) {
    if (SplitTable[i].szName[0] != '\0' && lstrcmp(SplitTable[i].szName, lpszKey) == 0) return i + 1;
  }
  return 0;
}

BOOL ControlPathOf(char chDrive, LPSTR lpszPath, int cbPath) {
  char szName[NAME_SIZE];
  if (!FindControlFile(chDrive, szName)) return FALSE;
  wnsprintf(lpszPath, cbPath, "%c:\\%s", chDrive, szName);
  return TRUE;
}

}  // namespace

int LoadSplitTable(char chDrive) {
  char szControl[PATH_SIZE];
  if (!ControlPathOf(chDrive, szControl, sizeof szControl)) {
    // A disk whose root cannot be read may hold records all the same.
    if (errno != ENOENT) {
      wnsprintf(szControl, sizeof szControl, "%c:\\%s.*", chDrive, CONTROL_NAME);
      ShowFileError(IDS_ERRORREADING, szControl, TRUE, MB_ICONEXCLAMATION);
      fAbort = TRUE;
    }
    return 0;
  }
  ClearRecord(&SplitTable[0]);
  ClearRecord(&SplitTable[1]);

  // The list is read whole so that a key that an 80-character list would
  // have cut can be told from one that fits.
  int cchList = GetPrivateProfileString(kSplitSection, nullptr, "", szMsg2, sizeof szMsg2, szControl);
  int iKey = 0;
  for (int nRecord = 0; nRecord < 2 && iKey < cchList && szMsg2[iKey] != '\0'; ++nRecord) {
    int cchKey = lstrlen(szMsg2 + iKey);
    if (iKey + cchKey + 2 > kKeyListSize) break;
    lstrcpyn(SplitTable[nRecord].szName, szMsg2 + iKey, sizeof SplitTable[nRecord].szName);
    iKey += cchKey + 1;
  }
  for (int i = 0; i < 2; ++i) {
    if (SplitTable[i].szName[0] != '\0') ReadDiskNumbers(szControl, &SplitTable[i]);
  }
  // Records that could not be read would make a piece pass for a whole member.
  if (Win16ProfileUnreadable(szControl)) {
    ClearRecord(&SplitTable[0]);
    ClearRecord(&SplitTable[1]);
    ShowFileError(IDS_ERRORREADING, szControl, TRUE, MB_ICONEXCLAMATION);
    fAbort = TRUE;
  }
  return 1;
}

int FindSplitRecord(LPCSTR lpszPath, BOOL fFetch) {
  int nRecord = MatchRecord(lpszPath + 2);
  if (nRecord == 0 || !fFetch) return nRecord;

  WORD nStart = SplitTable[nRecord - 1].nStartDisk;
  // No disk carries number 0: a start disk that is no disk number (0, above
  // 65535, negative, no digits) could never be put in.
  if (nStart == 0) {
    ShowDamagedSet(lpszPath);
    return -1;
  }
  while (ProbeDiskNumber(lpszPath[0]) != nStart) {
    CommitDestFiles();
    MessageBeep(0);
    wnsprintf(szMsg, sizeof szMsg,
              "%s has been split accross backup media. Please insert disk %u to begin restoring this file.", lpszPath,
              nStart);
    if (MessageBox(GetFocus(), szMsg, "Morvane", MB_OKCANCEL) == IDCANCEL) {
      fAbort = TRUE;
      return 0;
    }
  }
  LoadSplitTable(lpszPath[0]);
  return MatchRecord(lpszPath + 2);
}

BOOL CheckNextDisk(LPCSTR lpszPath, WORD nNext, WORD nCurrent) {
  if (nNext == 0 || nNext > nCurrent) return TRUE;
  ShowDamagedSet(lpszPath);
  return FALSE;
}

void ShowDamagedSet(LPCSTR lpszPath) {
  CommitDestFiles();
  MessageBeep(0);
  wnsprintf(szMsg, sizeof szMsg,
            "%s\nThe transfer set is damaged: the split record of this file names disks that cannot hold it. The file "
            "was not updated.",
            lpszPath);
  CommitDestFiles();
  MessageBox(GetFocus(), szMsg, LoadMsgString(IDS_FILEERROR, 0), MB_TASKMODAL | MB_ICONEXCLAMATION);
}

void DropFirstSplitRecord(char chDrive) {
  char szKey[PATH_SIZE];
  lstrcpyn(szKey, SplitTable[0].szName, sizeof szKey);
  SplitTable[0] = SplitTable[1];
  ClearRecord(&SplitTable[1]);
  char szControl[PATH_SIZE];
  if (szKey[0] != '\0' && ControlPathOf(chDrive, szControl, sizeof szControl)) {
    WritePrivateProfileString(kSplitSection, szKey, nullptr, szControl);
  }
}
