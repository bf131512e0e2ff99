// commit.cpp - the batch of new files that a copy, a join and an expansion
// put in place together, and the journal that names them first.
//
// A whole new file is staged (win16's Win16StageReplacement): it keeps its
// hidden name beside the destination, and the layer's thread starts its data
// on its way to the device while the next member is copied.  The batch
// closes at 64 MB, at the layer's most (4096 files) or half a second after
// its first file, and before the program shows anything or asks the user
// (every prompt, question and message of a run, a Cancel, the end of each
// disk).  Closing
// it appends one line per file to the journal ("C:\DIR\NAME.EXT=stamp"),
// then the layer flushes the disks (the data and the journal), renames
// every file and flushes the directories; only then is each file counted,
// listed and given its ledger entry.  A run that is killed at any moment
// leaves a journal that names every file it may have put in place, and the
// next run records those whose stamp the file still carries.
#include <cerrno>
#include <cstring>

#include "common/files.h"
#include "resources/resources.h"

namespace {

const LONG kBatchBytes = 64L * 1024 * 1024;
const DWORD kBatchMs = 500;
#define BATCH_FILES WIN16_MOST_STAGED

struct StagedFile {
  char szDest[PATH_SIZE];
  TimeStamp tsStamp;
  DWORD lBytes;
};

StagedFile aStaged[BATCH_FILES];
int nStaged;
// The staged names by their hash (open addressing, twice the batch's
// room): 1 + the index in aStaged, 0 for a free slot.
#define NAME_SLOTS (2 * BATCH_FILES)
int aNameSlots[NAME_SLOTS];
unsigned long long lStagedBytes;
DWORD dwFirstStaged;
CommittedProc pfnCommitted;

// Opens the journal and appends the batch's names to it; the handle, to be
// flushed with the batch's data, or -1.  A journal that cannot be written
// does not hold the batch back: the ledger then names the files at its next
// write, as it did before there was a journal.
int JournalBatch(void) {
  char szJournal[PATH_SIZE + 16];
  if (!GetJournalPath(szJournal, sizeof szJournal)) return -1;
  int hJournal = _open(szJournal, _O_WRONLY | _O_CREAT | _O_APPEND | _O_BINARY, 0666);
  if (hJournal == -1) return -1;
  // The lines go in a few writes: one whenever another line might not fit.
  const int cchMaxLine = PATH_SIZE + NUMBER_SIZE + 4;
  char achLines[4096];
  int cchLines = 0;
  for (int i = 0; i <= nStaged; ++i) {
    if (i == nStaged || cchLines > (int)sizeof achLines - cchMaxLine) {
      if (cchLines > 0 && _write(hJournal, achLines, (unsigned)cchLines) != cchLines) break;
      cchLines = 0;
    }
    if (i < nStaged)
      cchLines += wnsprintf(achLines + cchLines, (int)sizeof achLines - cchLines, "%s=%ld\r\n", aStaged[i].szDest,
                            (LONG)aStaged[i].tsStamp);
  }
  return hJournal;
}

// The slot of the name's hash in which the name stands, or the free one
// where it would go.
int NameSlot(LPCSTR lpszDest) {
  char szFolded[PATH_SIZE];
  lstrcpyn(szFolded, lpszDest, sizeof szFolded);
  AnsiUpper(szFolded);
  DWORD dwHash = 2166136261u;
  for (LPCSTR p = szFolded; *p; ++p) dwHash = (dwHash ^ (BYTE)*p) * 16777619u;
  int iSlot = (int)(dwHash % NAME_SLOTS);
  while (aNameSlots[iSlot] != 0 && lstrcmpi(aStaged[aNameSlots[iSlot] - 1].szDest, lpszDest) != 0)
    iSlot = (iSlot + 1) % NAME_SLOTS;
  return iSlot;
}

BOOL InBatch(LPCSTR lpszDest) { return aNameSlots[NameSlot(lpszDest)] != 0; }

}  // namespace

void SetCommittedProc(CommittedProc pfn) { pfnCommitted = pfn; }

int CreateDestFile(LPCSTR lpszDest) {
  // A second new file of the same name would take the staged one's.
  if (InBatch(lpszDest)) CommitDestFiles();
  return Win16CreateReplacement(lpszDest);
}

BOOL FinishDestFile(int hDest, LPCSTR lpszDest, BYTE bAttrib, DWORD lBytes) {
  unsigned uDate = 0, uTime = 0;
  // The stamp the new file was given, for its journal line and ledger entry.
  if (_dos_getftime(hDest, &uDate, &uTime) != 0 || Win16StageReplacement(hDest, bAttrib & SETTABLE_ATTRIBS, TRUE) != 0) {
    int nError = errno;
    _close(hDest);
    errno = nError;
    return FALSE;
  }
  StagedFile *pStaged = &aStaged[nStaged];
  lstrcpyn(pStaged->szDest, lpszDest, sizeof pStaged->szDest);
  aNameSlots[NameSlot(pStaged->szDest)] = ++nStaged;
  pStaged->tsStamp = MAKESTAMP(uDate, uTime);
  pStaged->lBytes = lBytes;
  if (nStaged == 1) dwFirstStaged = GetTickCount();
  lStagedBytes += lBytes;
  if (nStaged == BATCH_FILES || lStagedBytes >= kBatchBytes) CommitDestFiles();
  return TRUE;
}

void CommitDestFilesWhenDue(void) {
  if (nStaged > 0 && GetTickCount() - dwFirstStaged >= kBatchMs) CommitDestFiles();
}

void CommitDestFiles(void) {
  if (nStaged == 0) return;
  // Called as a message is about to be shown: the texts composed for it stay.
  char szMsgKept[sizeof szMsg], szMsg2Kept[sizeof szMsg2];
  lstrcpyn(szMsgKept, szMsg, sizeof szMsgKept);
  lstrcpyn(szMsg2Kept, szMsg2, sizeof szMsg2Kept);
  int hJournal = JournalBatch();
  int aErrors[BATCH_FILES];
  UINT nSettled = Win16CommitStaged(hJournal, aErrors, BATCH_FILES);
  if (hJournal != -1) _close(hJournal);
  int nFiles = nStaged;
  nStaged = 0;
  lStagedBytes = 0;
  memset(aNameSlots, 0, sizeof aNameSlots);
  for (int i = 0; i < nFiles; ++i) {
    const StagedFile &staged = aStaged[i];
    if ((UINT)i >= nSettled || aErrors[i] != 0) {
      ShowFileError(IDS_ERRORWRITING, staged.szDest, FALSE, MB_ICONEXCLAMATION);
      continue;
    }
    // The counts go on from what the progress dialog shows.
    if (hwndProgress) {
      lFilesUpdated = GetProgressNumber(IDC_FILESUPDATED);
      lBytesUpdated = GetProgressNumber(IDC_TOTALBYTES);
    }
    lFilesUpdated = AddCount(lFilesUpdated, 1);
    SetProgressNumber(IDC_FILESUPDATED, lFilesUpdated);
    lBytesUpdated = AddCount(lBytesUpdated, staged.lBytes);
    SetProgressNumber(IDC_TOTALBYTES, lBytesUpdated);
    AddUpdatedName(staged.szDest);
    if (pfnCommitted) pfnCommitted(staged.szDest, staged.tsStamp);
  }
  lstrcpyn(szMsg, szMsgKept, sizeof szMsg);
  lstrcpyn(szMsg2, szMsg2Kept, sizeof szMsg2);
}

BOOL GetJournalPath(LPSTR lpszPath, int cbPath) {
  lstrcpyn(lpszPath, szLedgerPath, cbPath);
  LPSTR lpDot = nullptr;
  for (LPSTR p = lpszPath; *p; ++p) {
    if (*p == '.') lpDot = p;
    if (*p == '\\') lpDot = nullptr;
  }
  if (lpDot == nullptr || lpDot - lpszPath + 5 > cbPath) return FALSE;
  lstrcpyn(lpDot, ".jnl", 5);
  return TRUE;
}
