// run.cpp - the Start button: one whole update from the transfer set in the
// From drive to the To drive, disk by disk, then the synchronize pass when
// the set brought its run ledger, and the completion dialog.
#include "app/shell.h"
#include "common/files.h"
#include "engine/pass.h"
#include "resources/resources.h"
#include "sync/sync.h"
#include "transfer/transfer.h"

namespace {

BOOL HasSelection(HWND hDlg, int nList, LPCSTR lpszMissing) {
  if (SendDlgItemMessage(hDlg, nList, CB_GETCURSEL, 0, 0) != CB_ERR) return TRUE;
  MessageBeep(0);
  MessageBox(0, lpszMissing, nullptr, MB_OK);
  return FALSE;
}

// The selected item's text ("A:") in szMsg.
void GetSelectedDrive(HWND hDlg, int nList) {
  szMsg[0] = '\0';
  LRESULT iSel = SendDlgItemMessage(hDlg, nList, CB_GETCURSEL, 0, 0);
  if (SendDlgItemMessage(hDlg, nList, CB_GETLBTEXTLEN, (WPARAM)iSel, 0) >= (LRESULT)sizeof szMsg) return;
  SendDlgItemMessage(hDlg, nList, CB_GETLBTEXT, (WPARAM)iSel, (LPARAM)szMsg);
}

// Passes over the disks, the first one already in the drive, until the last
// disk of the set or fAbort.
void RunPasses(char chFrom) {
  for (;;) {
    while (fPassAgain && !fAbort) {
      fPassAgain = FALSE;
      UpdatePass(szFromSpec, szToRoot);
    }
    if (fAbort) return;
    // A split member may have led onto a later disk.
    WORD nInDrive = ProbeDiskNumber(chFrom);
    if (nInDrive != 0) nDisk = nInDrive;
    if (!HasNextDisk(chFrom)) return;
    PromptForDisk(chFrom, TRUE);
    fPassAgain = TRUE;
  }
}

// The run ledger goes, and its directory when nothing else is in it.
void RemoveRunLedger(void) {
  _unlink(szRunDbPath);
  char szDir[PATH_SIZE];
  lstrcpyn(szDir, szRunDbPath, sizeof szDir);
  CutToDirectory(szDir);
  szDir[lstrlen(szDir) - 1] = '\0';
  _rmdir(szDir);
}

void ShowReminder(void) {
  wnsprintf(szMsg, sizeof szMsg, "%s%s%s", LoadMsgString(IDS_REMINDER1, 0), LoadMsgString(IDS_REMINDER2, 1),
            LoadMsgString(IDS_REMINDER3, 2));
  MessageBeep(0);
  MessageBox(0, szMsg, "Reminder", MB_OK);
}

void ShowSummary(void) {
  nSummaryFiles = GetProgressNumber(IDC_FILESUPDATED);
  lSummaryBytes = GetProgressNumber(IDC_TOTALBYTES);
  lstrcpyn(szMsg, LoadMsgString(fAbort ? IDS_UPDATEABORTED : IDS_UPDATECOMPLETE, 0), sizeof szMsg);
  DialogBox(hInstUpdate, "MVRESTCMPLTE", hwndProgress, RESTCMPLTE);
}

}  // namespace

void RunUpdate(HWND hDlg) {
  if (!HasSelection(hDlg, IDC_FROMLIST, "From drive not specified")) return;
  if (!HasSelection(hDlg, IDC_TOLIST, "To drive not specified")) return;
  fAbort = FALSE;
  fDeclinedDelete = FALSE;
  lFilesUpdated = 0;
  lBytesUpdated = 0;
  hRenamedFirst = 0;
  hRenamedLast = 0;
  ForgetJoinedMember();
  SettleLedgerJournal(TRUE);
  ForgetPassedOverMembers();

  EnableWindow(hDlg, FALSE);
  hwndProgress = CreateDialog(hInstUpdate, "DISPLAYREST", hDlg, DISPLAYREST);
  nListLines = 0;

  char szFrom[PATH_SIZE], szTo[PATH_SIZE];
  GetSelectedDrive(hDlg, IDC_FROMLIST);
  wnsprintf(szFrom, sizeof szFrom, "%s\\*.*", szMsg);
  GetSelectedDrive(hDlg, IDC_TOLIST);
  wnsprintf(szTo, sizeof szTo, "%s\\", szMsg);
  wnsprintf(szRunDbPath, sizeof szRunDbPath, "%s%s%s", szMsg, "\\fendral.tmp\\", "SYNC.DB");

  nDisk = 1;
  if (GetDriveType((szFrom[0] | 0x20) - 'a') == DRIVE_REMOVABLE) PromptForDisk(szFrom[0], FALSE);
  fOutOfSpace = FALSE;
  fSplitPending = FALSE;
  fPassAgain = TRUE;
  lstrcpyn(szFromSpec, szFrom, sizeof szFromSpec);
  lstrcpyn(szToRoot, szTo, sizeof szToRoot);
  RunPasses(szFromSpec[0]);

  ShowPassedOverMembers();
  if (fOutOfSpace) {
    MessageBox(hwndProgress, LoadMsgString(IDS_NOSPACE, 0), nullptr, MB_OK);
    fAbort = TRUE;
  }
  // Without a run ledger there is nothing to remove (and a drive that
  // cannot be written is not asked again).
  if (RunLedgerExists()) {
    FlushRenamedFiles(TRUE);
    SynchronizePass(hDlg);
    RemoveRunLedger();
  } else {
    FlushRenamedFiles(FALSE);
  }
  SettleLedgerJournal(FALSE);
  if (fDeclinedDelete && !fAbort) ShowReminder();
  ShowSummary();

  // The focus goes back to Start, ready for the next set.
  EnableWindow(hDlg, TRUE);
  DestroyWindow(hwndProgress);
  hwndProgress = 0;
  SetFocus(GetDlgItem(hDlg, IDC_START));
}
