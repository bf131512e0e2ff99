// run.cpp - the Start button.
//
// A run begins by checking the choice of drives: without a From or a To
// drive nothing else happens.  The passes over the transfer disks are not
// built yet, so a run with both drives chosen ends after that check.
#include "app/shell.h"
#include "resources/resources.h"

namespace {

BOOL HasSelection(HWND hDlg, int nList, LPCSTR lpszMissing) {
  if (SendDlgItemMessage(hDlg, nList, CB_GETCURSEL, 0, 0) != CB_ERR) return TRUE;
  MessageBeep(0);
  MessageBox(0, lpszMissing, nullptr, MB_OK);
  return FALSE;
}

}  // namespace

void RunUpdate(HWND hDlg) {
  if (!HasSelection(hDlg, IDC_FROMLIST, "From drive not specified")) return;
  HasSelection(hDlg, IDC_TOLIST, "To drive not specified");
}
