/*
 * Runs a modal dialog built from static resource tables and logs the button and menu commands it
 * gets. DrivesProc fills the lists at WM_INITDIALOG, then appends to g_commands until OK ends the
 * dialog. The log outlives the dialog, so a caller clears it between runs.
 */
#include "win16/user/drive_dialog.h"

namespace drives {

std::vector<Command> g_commands;

namespace {

constexpr DWORD kButton = WS_TABSTOP | BS_PUSHBUTTON;
constexpr DWORD kCombo = WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_SORT;

// Tab follows this order. A combo box's height includes its dropped list: To reaches down to 19 +
// 52 = 71, past Help's top at 58, so the open list covers that button.
const DialogItemResource kItems[] = {
    {"&Start", kIdStart, "button", WS_TABSTOP | BS_DEFPUSHBUTTON, 16, 58, 50, 12},
    {"&OK", kIdOk, "button", kButton, 81, 58, 50, 12},
    {"&Help", kIdHelp, "button", kButton, 146, 58, 50, 12},
    {"", kIdFrom, "combobox", kCombo, 31, 19, 28, 52},
    {"", kIdTo, "combobox", kCombo, 152, 19, 28, 52},
    {"From", -1, "static", SS_LEFT, 31, 6, 20, 8},
    {"To", -1, "static", SS_LEFT, 152, 8, 20, 8},
    {"&Name:", -1, "static", SS_LEFT, 16, 82, 30, 8},
    {"", kIdName, "edit", WS_TABSTOP | WS_BORDER, 50, 82, 60, 12},
    {"", kIdFiles, "listbox", WS_TABSTOP | WS_BORDER | LBS_NOTIFY, 120, 80, 70, 40},
};

const MenuItemResource kMenuItems[] = {
    {0, "&Help", 0, MF_POPUP},
    {1, "&About Drives...", kIdAbout, MF_STRING},
    {1, "&Help on Drives...", kIdHelp, MF_STRING},
};

// "DRIVES" must match the name WinMain passes to DialogBox, and "MAINMENU" the one in kMenus.
const DialogResource kDialogs[] = {
    {{"DRIVES", 0},
     WS_POPUP | WS_CAPTION,
     20,
     20,
     213,
     130,
     "Drives",
     "MAINMENU",
     8,
     "Helv",
     kItems,
     W16_COUNTOF(kItems)},
};

const MenuResource kMenus[] = {{{"MAINMENU", 0}, kMenuItems, W16_COUNTOF(kMenuItems)}};

BOOL DrivesProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg == WM_INITDIALOG) {
    for (LPCSTR pszDrive : {"A:", "B:"}) {
      SendDlgItemMessage(hwnd, kIdFrom, CB_ADDSTRING, 0, (LPARAM)pszDrive);
    }
    for (LPCSTR pszDrive : {"A:", "B:", "C:", "D:"}) {
      SendDlgItemMessage(hwnd, kIdTo, CB_ADDSTRING, 0, (LPARAM)pszDrive);
    }
    for (LPCSTR pszFile : {"ONE.TXT", "TWO.TXT"}) {
      SendDlgItemMessage(hwnd, kIdFiles, LB_ADDSTRING, 0, (LPARAM)pszFile);
    }
    // TRUE lets the dialog manager focus the first tab stop, Start.
    return TRUE;
  }
  // Notifications from the combo boxes, edit field and list box are WM_COMMAND too; they stay out
  // of the log.
  if (uMsg != WM_COMMAND || wParam == kIdFrom || wParam == kIdTo || wParam == kIdName || wParam == kIdFiles) {
    return FALSE;
  }
  // The low word is the sending control's handle, zero for a menu: kIdHelp logs true from the
  // button, false from the menu.
  g_commands.push_back(Command{int(wParam), LOWORD(lParam) != 0});
  if (wParam == kIdOk) {
    EndDialog(hwnd, 1);
  }
  return TRUE;
}

}  // namespace

const ModuleResources kModule = {"Drives", 8192, 4096,    kDialogs, W16_COUNTOF(kDialogs), kMenus, W16_COUNTOF(kMenus),
                                 nullptr,  0,    nullptr, 0};

int WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR, int) { return DialogBox(hInstance, "DRIVES", 0, DrivesProc); }

}  // namespace drives
