// ledger.cpp - the update ledger fendral.db, the run ledger SYNC.DB and the
// list of files updated under a new name.
//
// Both ledgers hold one entry per destination file: the section is the
// file's directory without the closing back-slash, the key its name, the
// value its TimeStamp in signed decimal.
//
// The update ledger lives in the program's directory and is read from and
// written to that one file, whatever drive is brought up to date.  Entries
// for the program's own drive name their directory without the drive
// ("\DATA"), as they always have; entries for any other drive name it with
// the drive ("D:\DATA"), so that files of the same path on two drives never
// share an entry and a change on any drive is noticed.
#include "engine/engine.h"

namespace {

// Splits "D:\DIR\NAME.EXT" into its ledger section and key.  With
// fWithDrive the section keeps the drive ("D:\DIR"; "D:" for the root),
// else it starts at the back-slash ("\DIR"; empty for the root).  FALSE when
// the path names no file in a directory.
BOOL EntryName(LPCSTR lpszPath, BOOL fWithDrive, LPSTR lpszSection, int cbSection, LPSTR lpszKey, int cbKey) {
  int iCut = -1;
  for (int i = 0; lpszPath[i]; ++i) {
    if (lpszPath[i] == '\\') iCut = i;
  }
  if (iCut < 2) return FALSE;
  int iFirst = fWithDrive ? 0 : 2;
  int cchSection = iCut - iFirst;
  lstrcpyn(lpszSection, lpszPath + iFirst, cchSection + 1 < cbSection ? cchSection + 1 : cbSection);
  lstrcpyn(lpszKey, lpszPath + iCut + 1, cbKey);
  return TRUE;
}

char UpperLetter(char ch) { return ch >= 'a' && ch <= 'z' ? (char)(ch - 'a' + 'A') : ch; }

BOOL IsProgramDrive(LPCSTR lpszPath) { return UpperLetter(lpszPath[0]) == UpperLetter(szAppDir[0]); }

BOOL LedgerEntryName(LPCSTR lpszPath, LPSTR lpszSection, int cbSection, LPSTR lpszKey, int cbKey) {
  return EntryName(lpszPath, !IsProgramDrive(lpszPath), lpszSection, cbSection, lpszKey, cbKey);
}

}  // namespace

LPSTR FormatStamp(LPSTR lpszBuffer, unsigned uDate, unsigned uTime) {
  wnsprintf(lpszBuffer, NUMBER_SIZE, "%ld", (LONG)MAKESTAMP(uDate, uTime));
  return lpszBuffer;
}

BOOL LedgerChanged(LPCSTR lpszPath, TimeStamp tsDest) {
  if (tsDest == 0) return FALSE;
  char szSection[PATH_SIZE], szKey[PATH_SIZE];
  if (!LedgerEntryName(lpszPath, szSection, sizeof szSection, szKey, sizeof szKey)) return FALSE;
  GetPrivateProfileString(szSection, szKey, "", szMsg, PATH_SIZE, szLedgerPath);
  if (szMsg[0] == '\0') return FALSE;
  return ParseLong(szMsg) != tsDest;
}

void LedgerRecord(LPCSTR lpszPath, unsigned uDate, unsigned uTime) {
  char szSection[PATH_SIZE], szKey[PATH_SIZE];
  if (!LedgerEntryName(lpszPath, szSection, sizeof szSection, szKey, sizeof szKey)) return;
  FormatStamp(szMsg, uDate, uTime);
  WritePrivateProfileString(szSection, szKey, szMsg, szLedgerPath);
}

void RecordCommitted(LPCSTR lpszDest, TimeStamp tsStamp) { LedgerRecord(lpszDest, HIWORD(tsStamp), LOWORD(tsStamp)); }

namespace {

// One line "C:\DIR\NAME.EXT=stamp" of the journal.  A file that still
// carries the stamp named was put in place by the run that wrote the line
// (one whose rename never came carries another stamp): with fRecord it gets
// its ledger entry; without, FALSE when the ledger lacks that entry.
BOOL SettleJournalLine(LPSTR lpszLine, BOOL fRecord) {
  LPSTR lpEquals = nullptr;
  for (LPSTR p = lpszLine; *p; ++p) {
    if (*p == '=') lpEquals = p;
  }
  if (lpEquals == nullptr || lpEquals == lpszLine) return TRUE;
  *lpEquals = '\0';
  TimeStamp tsStamp = ParseLong(lpEquals + 1);
  if (tsStamp == 0 || StampOfFile(lpszLine) != tsStamp) return TRUE;
  if (fRecord) {
    RecordCommitted(lpszLine, tsStamp);
    return TRUE;
  }
  char szSection[PATH_SIZE], szKey[PATH_SIZE], szValue[NUMBER_SIZE];
  if (!LedgerEntryName(lpszLine, szSection, sizeof szSection, szKey, sizeof szKey)) return TRUE;
  GetPrivateProfileString(szSection, szKey, "", szValue, sizeof szValue, szLedgerPath);
  return szValue[0] != '\0' && ParseLong(szValue) == tsStamp;
}

// Every line of the journal from its start, read in bounded pieces; a line
// longer than a path can be is no line of ours and is skipped.  FALSE when
// a line found its entry missing.
BOOL SettleJournalFile(int hJournal, BOOL fRecord) {
  if (_lseek(hJournal, 0, SEEK_SET) != 0) return FALSE;
  char achBuf[512];
  char szLine[PATH_SIZE + NUMBER_SIZE + 2];
  int cchLine = 0;
  BOOL fTooLong = FALSE, fHeld = TRUE;
  for (;;) {
    int cbRead = _read(hJournal, achBuf, sizeof achBuf);
    if (cbRead < 0) return FALSE;
    if (cbRead == 0) break;
    for (int i = 0; i < cbRead; ++i) {
      char ch = achBuf[i];
      if (ch == '\r') continue;
      if (ch != '\n') {
        if (cchLine < (int)sizeof szLine - 1) {
          szLine[cchLine++] = ch;
        } else {
          fTooLong = TRUE;
        }
        continue;
      }
      szLine[cchLine] = '\0';
      if (!fTooLong && !SettleJournalLine(szLine, fRecord)) fHeld = FALSE;
      cchLine = 0;
      fTooLong = FALSE;
    }
  }
  return fHeld;
}

}  // namespace

void SettleLedgerJournal(BOOL fReplay) {
  char szJournal[PATH_SIZE + 16];
  if (!GetJournalPath(szJournal, sizeof szJournal)) return;
  int hJournal = _open(szJournal, _O_RDONLY | _O_BINARY);
  if (hJournal == -1) return;
  if (fReplay) SettleJournalFile(hJournal, TRUE);
  // The ledger is written, and only the ledger on the disk, holding every
  // entry the journal names, lets the journal go.
  Win16FlushProfiles();
  BOOL fHeld = SettleJournalFile(hJournal, FALSE);
  _close(hJournal);
  if (fHeld) _unlink(szJournal);
}

BOOL RunLedgerExists(void) {
  struct find_t ft;
  return _dos_findfirst(szRunDbPath, ATTR_FILES, &ft) == 0;
}

int FlushRenamedFiles(BOOL fWrite) {
  if (hRenamedFirst == 0) return 1;
  HGLOBAL hNode = hRenamedFirst;
  while (hNode != 0) {
    RenamedFile *pNode = (RenamedFile *)GlobalLock(hNode);
    char szSection[PATH_SIZE], szKey[PATH_SIZE], szStamp[NUMBER_SIZE];
    if (fWrite && EntryName(pNode->szPath, FALSE, szSection, sizeof szSection, szKey, sizeof szKey)) {
      FormatStamp(szStamp, HIWORD(pNode->tsStamp), LOWORD(pNode->tsStamp));
      WritePrivateProfileString(szSection, szKey, szStamp, szRunDbPath);
    }
    HGLOBAL hNext = pNode->hNext;
    GlobalUnlock(hNode);
    GlobalFree(hNode);
    hNode = hNext;
  }
  hRenamedFirst = 0;
  hRenamedLast = 0;
  return 0;
}

HGLOBAL AddRenamedFile(LPCSTR lpszPath, TimeStamp tsStamp) {
  GlobalCompact(sizeof(RenamedFile));
  HGLOBAL hNode = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT | GMEM_NODISCARD, sizeof(RenamedFile));
  if (hNode == 0) {
    MessageBeep(0);
    MessageBox(0, "Error allocating memory for update. Please close all other applications and try again", nullptr,
               MB_OK);
    fAbort = TRUE;
    return 0;
  }
  if (hRenamedFirst == 0) hRenamedFirst = hNode;
  RenamedFile *pNode = (RenamedFile *)GlobalLock(hNode);
  lstrcpyn(pNode->szPath, lpszPath, sizeof pNode->szPath);
  pNode->tsStamp = tsStamp;
  GlobalUnlock(hNode);
  if (hRenamedLast != 0) {
    RenamedFile *pLast = (RenamedFile *)GlobalLock(hRenamedLast);
    pLast->hNext = hNode;
    GlobalUnlock(hRenamedLast);
  }
  hRenamedLast = hNode;
  return hNode;
}
