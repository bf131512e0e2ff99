// sync.h - the synchronize pass: after the last update pass of a run that
// brought the run ledger SYNC.DB, every file of the configured paths on the
// To drive that the ledger does not list is offered for deletion, and the
// directories left empty are removed.
#pragma once

#include "common/common.h"

// VERIFY's answers in nDlgResult.
#define VERIFY_YES 6
#define VERIFY_NO 7
#define VERIFY_CANCEL 2
#define VERIFY_ALL 109

// The whole pass; hDlg is the main dialog, whose To list names the drive.
void SynchronizePass(HWND hDlg);
// One directory of lpszSearch (a directory and a file mask) and,
// with fInclude, everything below it.  A directory goes too when the pass
// emptied it itself (it deleted a file or a subdirectory there and nothing
// is left); one that was empty already stays.  TRUE when it went.
BOOL SyncDirectory(LPCSTR lpszSearch, BOOL fInclude, HWND hwndStatus, LPCSTR lpszMask, BOOL fExclude);
// 1 when an exclusion entry of the run ledger matches the file.
int IsSyncExcluded(LPCSTR lpszPath);

BOOL SHADOW(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL DLGVERIFY(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);
