// shell.cpp - start-up, the hidden main window, the main dialog with its
// drive lists and saved choice, About and Help.
#include "app/shell.h"
#include "resources/resources.h"

namespace {

const char kClassName[] = "TarvelWClass";
const char kWindowTitle[] = "Fendral Update";
const char kSettings[] = "update.settings";
// The help file's topic that tells how to run an update.
const DWORD kHelpContext = 7;

void ReadDriveSetting(HWND hDlg, LPCSTR lpszKey, int nList) {
  GetPrivateProfileString(kSettings, lpszKey, "", szMsg, PATH_SIZE, szIniPath);
  if (szMsg[0] != '\0') SendDlgItemMessage(hDlg, nList, CB_SELECTSTRING, (WPARAM)-1, (LPARAM)szMsg);
}

void SaveDriveSetting(HWND hDlg, LPCSTR lpszKey, int nList) {
  LRESULT iSel = SendDlgItemMessage(hDlg, nList, CB_GETCURSEL, 0, 0);
  if (iSel == CB_ERR) {
    WritePrivateProfileString(kSettings, lpszKey, nullptr, szIniPath);
    return;
  }
  if (SendDlgItemMessage(hDlg, nList, CB_GETLBTEXTLEN, (WPARAM)iSel, 0) >= (LRESULT)sizeof szMsg) return;
  SendDlgItemMessage(hDlg, nList, CB_GETLBTEXT, (WPARAM)iSel, (LPARAM)szMsg);
  WritePrivateProfileString(kSettings, lpszKey, szMsg, szIniPath);
}

// Every drive that can be made current goes into the To list; the removable
// ones also into the From list.
void FillDriveLists(HWND hDlg) {
  for (int nDrive = 1; nDrive <= 26; ++nDrive) {
    if (_chdrive(nDrive) != 0) continue;
    wnsprintf(szMsg, sizeof szMsg, "%c:", 'A' + nDrive - 1);
    SendDlgItemMessage(hDlg, IDC_TOLIST, CB_ADDSTRING, 0, (LPARAM)szMsg);
    if (GetDriveType(nDrive - 1) == DRIVE_REMOVABLE) {
      SendDlgItemMessage(hDlg, IDC_FROMLIST, CB_ADDSTRING, 0, (LPARAM)szMsg);
    }
  }
}

}  // namespace

int WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR, int nCmdShow) {
  _getcwd(szAppDir, sizeof szAppDir);
  if (hPrevInstance != 0) {
    HWND hwndFirst = FindWindow(kClassName, kWindowTitle);
    SetActiveWindow(hwndFirst);
    ShowWindow(hwndFirst, SW_RESTORE);
    return 0;
  }
  if (!InitUpdateClass(hInstance)) return 0;
  if (!CreateUpdateWindow(hInstance, nCmdShow)) return 0;
  DialogBox(hInstance, "UPDATE", 0, RESTORE);
  return 0;
}

ATOM InitUpdateClass(HINSTANCE hInstance) {
  WNDCLASS wc;
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = WNDPROC;
  wc.cbClsExtra = 0;
  wc.cbWndExtra = 0;
  wc.hInstance = hInstance;
  wc.hIcon = LoadIcon(hInstance, "ICON1");
  wc.hCursor = 0;
  wc.hbrBackground = (HBRUSH)(COLOR_APPWORKSPACE + 1);
  wc.lpszMenuName = "MainMenu";
  wc.lpszClassName = kClassName;
  return RegisterClass(&wc);
}

BOOL CreateUpdateWindow(HINSTANCE hInstance, int) {
  hInstUpdate = hInstance;
  hwndUpdate = CreateWindow(kClassName, kWindowTitle, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT,
                            CW_USEDEFAULT, 480, 300, 0, 0, hInstance, nullptr);
  return hwndUpdate != 0;
}

LRESULT WNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE:
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDM_ABOUT) return 0;
      break;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

BOOL RESTORE(HWND hDlg, UINT msg, WPARAM wParam, LPARAM) {
  if (msg == WM_INITDIALOG) {
    SetClassWord(hDlg, GCW_HICON, LoadIcon(hInstUpdate, "ICON1"));
    wnsprintf(szIniPath, sizeof szIniPath, "%s\\%s", szAppDir, "fendral.ini");
    wnsprintf(szLedgerPath, sizeof szLedgerPath, "%s\\%s", szAppDir, "fendral.db");
    SendDlgItemMessage(hDlg, IDC_FROMLIST, CB_LIMITTEXT, 2, 0);
    SendDlgItemMessage(hDlg, IDC_TOLIST, CB_LIMITTEXT, 2, 0);
    FillDriveLists(hDlg);
    ReadDriveSettings(hDlg);
    return TRUE;
  }
  if (msg != WM_COMMAND) return FALSE;
  switch (LOWORD(wParam)) {
    case IDM_ABOUT:
      DialogBox(hInstUpdate, "ABOUTBOX", hwndUpdate, ABOUT);
      return TRUE;
    case IDC_START:
      RunUpdate(hDlg);
      return TRUE;
    case IDC_OK:
      SaveDriveSettings(hDlg);
      EndDialog(hDlg, 1);
      return TRUE;
    case IDM_HELP:
      wnsprintf(szMsg, sizeof szMsg, "%s\\fendral.hlp", szAppDir);
      WinHelp(hDlg, szMsg, HELP_CONTEXT, kHelpContext);
      return TRUE;
  }
  return FALSE;
}

BOOL ABOUT(HWND hDlg, UINT msg, WPARAM wParam, LPARAM) {
  if (msg == WM_INITDIALOG) return TRUE;
  if (msg == WM_COMMAND && (LOWORD(wParam) == IDC_ABOUTOK || LOWORD(wParam) == IDCANCEL)) {
    EndDialog(hDlg, 1);
    return TRUE;
  }
  return FALSE;
}

void ReadDriveSettings(HWND hDlg) {
  ReadDriveSetting(hDlg, "From", IDC_FROMLIST);
  ReadDriveSetting(hDlg, "To", IDC_TOLIST);
}

void SaveDriveSettings(HWND hDlg) {
  SaveDriveSetting(hDlg, "From", IDC_FROMLIST);
  SaveDriveSetting(hDlg, "To", IDC_TOLIST);
}
