// The sample program.
#include "win16/user/sample/sample.h"

#include <cstdio>

namespace sample {

// Resource tables, dialog and window procedures and WinMain form a small program that records what
// happens to it in g_seen. WinMain registers two window classes, creates a hidden frame window and
// runs MAIN as a modal dialog, whose result becomes its own. Commands in MainProc open a message
// box, the modal CHILD or the modeless PROGRESS. The gauge class has to be registered before
// PROGRESS is created, because that template names it.
Seen g_seen;

namespace {

// The order is the tab order, starting at the combo box. A label has no tab stop, so its mnemonic
// moves the focus to the item after it: Alt+N reaches the edit field.
const DialogItemResource kMainItems[] = {
    {"&Drive:", -1, "static", SS_LEFT, 4, 4, 30, 8},
    {"", kIdCombo, "combobox", CBS_DROPDOWN | CBS_SORT | WS_VSCROLL | WS_TABSTOP, 40, 4, 40, 48},
    {"&Name:", -1, "static", SS_LEFT, 4, 20, 30, 8},
    {"", kIdEdit, "edit", ES_UPPERCASE | WS_BORDER | WS_TABSTOP, 40, 20, 40, 12},
    {"&Go", kIdGo, "button", BS_DEFPUSHBUTTON | WS_TABSTOP, 4, 60, 40, 12},
    {"&Modal", kIdModal, "button", BS_PUSHBUTTON | WS_TABSTOP, 50, 60, 40, 12},
    {"&Progress", kIdProgress, "button", BS_PUSHBUTTON | WS_TABSTOP, 96, 60, 48, 12},
    {"OK", IDOK, "button", BS_PUSHBUTTON | WS_TABSTOP, 150, 60, 40, 12},
};

const DialogItemResource kChildItems[] = {
    {"&Yes", kIdChildYes, "button", BS_PUSHBUTTON | WS_TABSTOP, 10, 20, 40, 12},
    {"&Box", kIdChildBox, "button", BS_PUSHBUTTON | WS_TABSTOP, 60, 20, 40, 12},
};

const DialogItemResource kProgressItems[] = {
    {"Working", 30, "static", SS_CENTER, 4, 4, 120, 8},
    {"", kIdGauge, "Gauge", 0, 4, 20, 120, 8},
    {"Cancel", kIdProgressCancel, "button", BS_PUSHBUTTON | WS_TABSTOP, 40, 36, 40, 12},
};

// The entries reuse the button ids, so a menu choice runs the same case in MainProc as the button.
const MenuItemResource kMenuItems[] = {
    {0, "&File", 0, MF_POPUP},
    {1, "&Progress", kIdProgress, 0},
    {1, "E&xit", IDOK, 0},
};

// Only PROGRESS carries WS_VISIBLE: DialogBox shows a modal dialog itself, but CreateDialog leaves
// a dialog without that style hidden.
const DialogResource kDialogs[] = {
    {{"MAIN", 0},
     WS_POPUP | WS_CAPTION,
     10,
     10,
     200,
     80,
     "Sample Main",
     "MAINMENU",
     8,
     "Helv",
     kMainItems,
     W16_COUNTOF(kMainItems)},
    {{"CHILD", 0},
     WS_POPUP | WS_CAPTION | DS_MODALFRAME,
     20,
     20,
     120,
     40,
     "Child",
     nullptr,
     8,
     "Helv",
     kChildItems,
     W16_COUNTOF(kChildItems)},
    {{"PROGRESS", 0},
     WS_POPUP | WS_CAPTION | WS_VISIBLE,
     30,
     100,
     130,
     52,
     "Progress",
     nullptr,
     8,
     "Helv",
     kProgressItems,
     W16_COUNTOF(kProgressItems)},
};

const MenuResource kMenus[] = {{{"MAINMENU", 0}, kMenuItems, W16_COUNTOF(kMenuItems)}};

// The gauge paints a bar of '#' as long as its window word 0 says.
LRESULT GaugeProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg == WM_PAINT) {
    ++g_seen.nGaugePaints;
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    RECT rc;
    GetClientRect(hwnd, &rc);
    char szBar[64] = "";
    int n = GetWindowWord(hwnd, 0);
    // Stopping at 63 leaves the last byte for the terminator. A word of 5 gives "#####", and 0
    // leaves the string empty.
    for (int i = 0; i < n && i < 63; ++i) {
      szBar[i] = '#';
      szBar[i + 1] = '\0';
    }
    // ETO_OPAQUE fills the whole client area, so a shorter bar leaves no remains of a longer one
    // even when no background was erased.
    ExtTextOut(hdc, 0, 0, ETO_OPAQUE | ETO_CLIPPED, &rc, szBar, UINT(lstrlen(szBar)), nullptr);
    EndPaint(hwnd, &ps);
    return 0;
  }
  return DefWindowProc(hwnd, uMsg, wParam, lParam);
}

BOOL ProgressProc(HWND, UINT uMsg, WPARAM wParam, LPARAM) {
  if (uMsg == WM_COMMAND && wParam == kIdProgressCancel) {
    // Cancel only sets the flag. The dialog stays open until MainProc destroys it on IDOK.
    g_seen.fCancelled = true;
    return TRUE;
  }
  return uMsg == WM_INITDIALOG;
}

BOOL ChildProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM) {
  if (uMsg == WM_INITDIALOG) {
    return TRUE;
  }
  if (uMsg != WM_COMMAND) {
    return FALSE;
  }
  // Recorded before the ids are told apart, so an Esc shows up as IDCANCEL although it does not
  // end the dialog.
  g_seen.childCommands.push_back(int(wParam));
  if (wParam == kIdChildYes) {
    EndDialog(hwnd, kIdChildYes);
  } else if (wParam == kIdChildBox) {
    g_seen.nChildBoxAnswer = MessageBox(hwnd, "Nested?", "Nest", MB_YESNO | MB_DEFBUTTON2 | MB_TASKMODAL);
  }
  return TRUE;
}

HINSTANCE g_hInstance;

BOOL MainProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  switch (uMsg) {
    case WM_INITDIALOG:
      // CBS_SORT puts the entries in order, so the list reads A:, B:, C: whatever the order of
      // these calls.
      SendDlgItemMessage(hwnd, kIdCombo, CB_ADDSTRING, 0, (LPARAM) "C:");
      SendDlgItemMessage(hwnd, kIdCombo, CB_ADDSTRING, 0, (LPARAM) "A:");
      SendDlgItemMessage(hwnd, kIdCombo, CB_ADDSTRING, 0, (LPARAM) "B:");
      SendDlgItemMessage(hwnd, kIdCombo, CB_LIMITTEXT, 2, 0);
      SendDlgItemMessage(hwnd, kIdEdit, EM_LIMITTEXT, 5, 0);
      return TRUE;
    case WM_COMMAND:
      // Combo notifications are kept out of mainCommands; their code is in the high word of
      // lParam.
      if (wParam == kIdCombo) {
        g_seen.comboNotices.push_back(HIWORD(lParam));
        return TRUE;
      }
      g_seen.mainCommands.push_back(int(wParam));
      switch (wParam) {
        case kIdGo:
          MessageBeep(0);
          MessageBox(hwnd, "Go pressed", nullptr, MB_OK | MB_ICONINFORMATION);
          return TRUE;
        case kIdModal:
          DialogBox(g_hInstance, "CHILD", hwnd, ChildProc);
          return TRUE;
        case kIdProgress:
          // The stored handle keeps a second press from creating another dialog.
          if (g_seen.hwndProgress == 0) {
            g_seen.hwndProgress = CreateDialog(g_hInstance, "PROGRESS", hwnd, ProgressProc);
          }
          return TRUE;
        case IDOK:
          // The modeless dialog goes first and its handle is cleared, so that g_seen does not keep
          // a dead window. The 1 given to EndDialog is what WinMain returns.
          if (g_seen.hwndProgress) {
            DestroyWindow(g_seen.hwndProgress);
            g_seen.hwndProgress = 0;
          }
          EndDialog(hwnd, 1);
          return TRUE;
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}

LRESULT MainWndProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProc(hwnd, uMsg, wParam, lParam);
}

}  // namespace

const ModuleResources kModule = {"Sample", 8192, 4096,    kDialogs, W16_COUNTOF(kDialogs), kMenus, W16_COUNTOF(kMenus),
                                 nullptr,  0,    nullptr, 0};

int WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR, int) {
  g_hInstance = hInstance;
  // A second instance only brings up the first one's frame window and returns 7, or 1 when there
  // is no such window.
  if (hPrevInstance) {
    HWND hwnd = FindWindow("SampleWnd", "Sample App");
    if (hwnd == 0) {
      return 1;
    }
    SetActiveWindow(hwnd);
    ShowWindow(hwnd, SW_RESTORE);
    return 7;
  }
  WNDCLASS wc{};
  wc.lpfnWndProc = MainWndProc;
  wc.hInstance = hInstance;
  // A system color used as a class brush is given as its index plus one, so that index 0 is not
  // taken for no brush.
  wc.hbrBackground = COLOR_APPWORKSPACE + 1;
  wc.lpszClassName = "SampleWnd";
  WNDCLASS gauge{};
  gauge.style = CS_HREDRAW | CS_VREDRAW;
  gauge.lpfnWndProc = GaugeProc;
  // The extra bytes hold window word 0, the bar length that GaugeProc reads. They start as zero,
  // so a new gauge is empty.
  gauge.cbWndExtra = 4;
  gauge.hInstance = hInstance;
  gauge.hbrBackground = COLOR_WINDOW + 1;
  gauge.lpszClassName = "Gauge";
  if (!RegisterClass(&wc) || !RegisterClass(&gauge)) {
    return 2;
  }
  // Without WS_VISIBLE the frame stays hidden until a second instance restores it.
  g_seen.hwndMain = CreateWindow("SampleWnd", "Sample App", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 320, 200,
                                 0, 0, hInstance, nullptr);
  int nResult = DialogBox(hInstance, "MAIN", 0, MainProc);
  DestroyWindow(g_seen.hwndMain);
  return nResult;
}

}  // namespace sample
