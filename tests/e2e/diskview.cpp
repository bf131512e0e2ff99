// A small program for the terminal tests: a dialog that lists the files
// on drive A: (again with Look), opens its help with Help, shows the
// hourglass until Wait is pressed again, and ends with OK.  It sees what the
// user does to the disks, through F12 or from outside.
#include <cstdio>

#include "win16.h"

namespace {

// Runs one modal dialog and keeps almost no state. main hands the module and DiskViewMain to
// Win16Run, DiskViewMain opens the "DISKVIEW" template, and DiskViewProc serves its messages until
// OK calls EndDialog. The file list is rebuilt from the drive at start and at every Look, so it
// shows the disk as it was at the last listing. Two globals remember whether the hourglass is up
// and which cursor it replaced.
enum { kIdFiles = 100, kIdLook = 101, kIdHelp = 102, kIdWait = 103 };

const DialogItemResource kItems[] = {
    {"Files on A:", -1, "static", SS_LEFT, 8, 6, 120, 8},
    {"", kIdFiles, "listbox", LBS_SORT | WS_BORDER | WS_VSCROLL | WS_TABSTOP, 8, 18, 120, 60},
    {"&Look", kIdLook, "button", BS_DEFPUSHBUTTON | WS_TABSTOP, 140, 18, 40, 14},
    {"&Help", kIdHelp, "button", BS_PUSHBUTTON | WS_TABSTOP, 140, 38, 40, 14},
    {"&Wait", kIdWait, "button", BS_PUSHBUTTON | WS_TABSTOP, 140, 58, 40, 14},
    {"OK", IDOK, "button", BS_PUSHBUTTON | WS_TABSTOP, 140, 78, 40, 14},
};

const DialogResource kDialogs[] = {
    {{"DISKVIEW", 0},
     WS_POPUP | WS_CAPTION | DS_MODALFRAME,
     20,
     20,
     192,
     100,
     "Disk Viewer",
     nullptr,
     8,
     "Helv",
     kItems,
     W16_COUNTOF(kItems)},
};

const ModuleResources kModule = {"DiskView", 8192, 4096,    kDialogs, W16_COUNTOF(kDialogs), nullptr, 0,
                                 nullptr,    0,    nullptr, 0};

// Clears the list first, so a repeated Look replaces the old names instead of adding to them.
void ListFiles(HWND hwnd) {
  SendDlgItemMessage(hwnd, kIdFiles, LB_RESETCONTENT, 0, 0);
  // With critical errors off, a drive without a disk makes the search return an error code instead
  // of raising the system's own prompt; the old mode is put back at the end.
  UINT uOldMode = SetErrorMode(SEM_FAILCRITICALERRORS);
  struct find_t found;
  unsigned rc = _dos_findfirst("A:\\*.*", _A_NORMAL, &found);
  if (rc != 0) {
    SendDlgItemMessage(hwnd, kIdFiles, LB_ADDSTRING, 0,
                       (LPARAM)(rc == DOSERR_NO_MORE_FILES ? "(empty)" : "(not ready)"));
  }
  // Skipped when the first search failed, so the list holds either one note in brackets or the
  // file names.
  for (; rc == 0; rc = _dos_findnext(&found)) {
    SendDlgItemMessage(hwnd, kIdFiles, LB_ADDSTRING, 0, (LPARAM)found.name);
  }
  SetErrorMode(uOldMode);
}

// Holds a meaningful cursor only while g_fWaiting is true.
HCURSOR g_hcurBefore = 0;
bool g_fWaiting = false;

void ToggleWait() {
  g_fWaiting = !g_fWaiting;
  if (g_fWaiting) {
    g_hcurBefore = SetCursor(LoadCursor(0, IDC_WAIT));
  } else {
    SetCursor(g_hcurBefore);
  }
}

// TRUE tells the dialog manager that the message was handled, FALSE leaves it to the default
// handling.
BOOL CALLBACK DiskViewProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM) {
  if (uMsg == WM_INITDIALOG) {
    ListFiles(hwnd);
    return TRUE;
  }
  if (uMsg != WM_COMMAND) {
    return FALSE;
  }
  switch (wParam) {
    case kIdLook:
      ListFiles(hwnd);
      return TRUE;
    case kIdWait:
      ToggleWait();
      return TRUE;
    case kIdHelp:
      WinHelp(hwnd, "C:\\DISKVIEW.HLP", HELP_CONTEXT, 7);
      return TRUE;
    case IDOK:
      EndDialog(hwnd, 0);
      return TRUE;
    default:
      return FALSE;
  }
}

int DiskViewMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR, int) {
  // A second instance opens no dialog: it finds the first by its caption, which must match the
  // template's, activates it and returns 3, where a normal run ends with the 0 given to EndDialog.
  if (hPrevInstance) {
    HWND hwnd = FindWindow(nullptr, "Disk Viewer");
    SetActiveWindow(hwnd);
    return 3;
  }
  return DialogBox(hInstance, "DISKVIEW", 0, DiskViewProc);
}

}  // namespace

int main(int argc, char **argv) { return Win16Run(argc, argv, &kModule, DiskViewMain); }
