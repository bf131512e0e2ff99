// The Drives menu.
#include "shell/drives_menu.h"

#include <algorithm>

#include "gdi/canvas.h"
#include "user/metrics.h"
#include "win16/dos.h"
#include "win16/gdi.h"
#include "win16/user.h"

namespace win16::shell {

namespace {

constexpr char kClassName[] = "Win16DrivesMenu";
constexpr char kFooter[] = "Up/Down: pick   Enter: do it   Esc: close";
constexpr int kMinClientCols = 44;
constexpr int kDrives = 26;

using Action = DrivesMenuLine::Action;

// Takes 0 to 25: 0 gives "A:" and 2 gives "C:".
std::string DriveName(int nDrive) { return std::string(1, char('A' + nDrive)) + ":"; }

// Adds a heading that cannot be picked, then the choices for the drive. With three disks listed
// and number 1 in the drive, these are the heading, Insert for 0 and for 2, and Eject.
void AddDriveLines(int nDrive, const Win16DriveInfo &info, std::vector<DrivesMenuLine> *pLines) {
  std::string drive = DriveName(nDrive);
  std::string state;
  // The order matters: a fixed slot is named as such whatever is in it, and a ready drive counts
  // as holding an unlisted disk only when no listed one is inserted.
  if (info.fSlotFixed) {
    state = "a directory or mount point (change it outside)";
  } else if (info.nInserted >= 0) {
    state = info.szMedium[info.nInserted];
  } else if (info.fReady) {
    state = "a disk the PC does not list";
  } else {
    state = "no disk";
  }
  pLines->push_back(DrivesMenuLine{drive + "  " + state, Action::kNone, nDrive, -1});
  if (info.fSlotFixed) {
    return;
  }
  for (int i = 0; i < std::min(info.nMedia, WIN16_MAX_MEDIA); ++i) {
    if (i != info.nInserted) {
      pLines->push_back(DrivesMenuLine{std::string("      Insert ") + info.szMedium[i], Action::kInsert, nDrive, i});
    }
  }
  // Being ready is enough, so a disk the PC does not list can be ejected too.
  if (info.fReady) {
    pLines->push_back(DrivesMenuLine{"      Eject", Action::kEject, nDrive, -1});
  }
}

// The menu on screen: its lines, the line picked and what the last choice
// did.  One menu is open at a time.
struct MenuState {
  std::vector<DrivesMenuLine> lines;
  // -1 while no line can be picked.
  int nPicked = -1;
  int nTop = 0;  // the first line shown, when they do not all fit
  std::string status;
};
MenuState g_menu;

// Checks the range as well, so callers may pass -1 or a row past the last line.
bool Pickable(int i) { return i >= 0 && i < int(g_menu.lines.size()) && g_menu.lines[i].action != Action::kNone; }

// Looks from the line after nFrom in the direction of nStep and skips headings. When it finds
// nothing the pick stays as it was, so the arrow keys stop at the ends and do not wrap.
void PickNext(int nFrom, int nStep) {
  for (int i = nFrom + nStep; i >= 0 && i < int(g_menu.lines.size()); i += nStep) {
    if (Pickable(i)) {
      g_menu.nPicked = i;
      return;
    }
  }
}

void Reload() {
  g_menu.lines = DrivesMenuLines();
  if (!Pickable(g_menu.nPicked)) {
    int nFrom = std::min(g_menu.nPicked, int(g_menu.lines.size()));
    g_menu.nPicked = -1;
    PickNext(nFrom, -1);
    if (g_menu.nPicked < 0) {
      // Nothing above can be picked, so the first choice from the top is taken. A newly opened
      // menu comes this way too, with -1 as its pick.
      PickNext(-1, 1);
    }
  }
}

// Below the lines: a blank row, the status and the keys.
constexpr int kRowsBelowLines = 3;

int LineRows(HWND hwnd) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  // A client area 10 rows high leaves 7 for lines. At least one is kept, however small the window.
  return std::max(int(rc.bottom / gdi::kCellHeight) - kRowsBelowLines, 1);
}

void KeepPickedInView(HWND hwnd) {
  int nRows = LineRows(hwnd);
  if (g_menu.nPicked >= 0 && g_menu.nPicked < g_menu.nTop) {
    g_menu.nTop = g_menu.nPicked;
  } else if (g_menu.nPicked >= g_menu.nTop + nRows) {
    g_menu.nTop = g_menu.nPicked - nRows + 1;
  }
  // The list may have become shorter since the last scroll; this leaves no empty rows at the end
  // while lines are hidden above.
  g_menu.nTop = std::clamp(g_menu.nTop, 0, std::max(int(g_menu.lines.size()) - nRows, 0));
}

// A disk put in or taken out closes the menu: the program gets the screen
// back at once, and a second Enter cannot undo the change by accident.  A
// change that failed stays on the menu's status line.
void Choose(HWND hwnd) {
  if (Pickable(g_menu.nPicked)) {
    // A reference into g_menu.lines, which Reload replaces, so it must not be used after that
    // call.
    const DrivesMenuLine &line = g_menu.lines[size_t(g_menu.nPicked)];
    Win16DriveInfo before{};
    Win16GetDriveInfo(line.nDrive, &before);
    g_menu.status = ChooseDrivesMenuLine(line);
    Win16DriveInfo after{};
    // The drive is asked again, and not the status text, to learn whether the disk changed.
    if (Win16GetDriveInfo(line.nDrive, &after) && after.nInserted != before.nInserted) {
      DestroyWindow(hwnd);
      return;
    }
    Reload();
    KeepPickedInView(hwnd);
    InvalidateRect(hwnd, nullptr, TRUE);
  }
}

void DrawRow(HDC hdc, int nRow, int cx, const std::string &text, bool fPicked) {
  RECT rc{0, nRow * gdi::kCellHeight, cx, (nRow + 1) * gdi::kCellHeight};
  SetBkColor(hdc, GetSysColor(fPicked ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  SetTextColor(hdc, GetSysColor(fPicked ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  std::string shown = " " + text;
  // ETO_OPAQUE fills the whole row, so the highlight reaches the right edge even behind a short
  // text.
  ExtTextOut(hdc, 0, rc.top, ETO_OPAQUE | ETO_CLIPPED, &rc, shown.c_str(), UINT(shown.size()), nullptr);
}

void Paint(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(hwnd, &ps);
  RECT rc;
  GetClientRect(hwnd, &rc);
  FillRect(hdc, &rc, HBRUSH(COLOR_WINDOW + 1));
  int nRows = LineRows(hwnd);
  for (int row = 0; row < nRows && g_menu.nTop + row < int(g_menu.lines.size()); ++row) {
    int i = g_menu.nTop + row;
    DrawRow(hdc, row, rc.right, g_menu.lines[size_t(i)].text, i == g_menu.nPicked);
  }
  if (g_menu.lines.empty()) {
    DrawRow(hdc, 0, rc.right, "The PC has no removable drive.", false);
  }
  // Row nRows stays blank. These two rows and the blank one are the three that kRowsBelowLines
  // sets aside.
  DrawRow(hdc, nRows + 1, rc.right, g_menu.status, false);
  DrawRow(hdc, nRows + 2, rc.right, kFooter, false);
  EndPaint(hwnd, &ps);
}

LRESULT CALLBACK DrivesMenuProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  switch (uMsg) {
    case WM_PAINT:
      Paint(hwnd);
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_ESCAPE) {
        DestroyWindow(hwnd);
      } else if (wParam == VK_UP || wParam == VK_DOWN) {
        PickNext(g_menu.nPicked, wParam == VK_UP ? -1 : 1);
        KeepPickedInView(hwnd);
        InvalidateRect(hwnd, nullptr, FALSE);
      } else if (wParam == VK_RETURN || wParam == VK_SPACE) {
        Choose(hwnd);
      }
      return 0;
    case WM_LBUTTONDOWN: {
      int nRow = int(HIWORD(lParam)) / gdi::kCellHeight;
      int nLine = g_menu.nTop + nRow;
      // The row is checked as well as the line: in a scrolled list, a click on the status or the
      // keys would otherwise choose a line hidden below.
      if (nRow < LineRows(hwnd) && Pickable(nLine)) {
        g_menu.nPicked = nLine;
        Choose(hwnd);
      }
      return 0;
    }
    default:
      return DefWindowProc(hwnd, uMsg, wParam, lParam);
  }
}

bool IsUserInput(UINT uMsg) {
  return (uMsg >= WM_KEYFIRST && uMsg <= WM_KEYLAST) || (uMsg >= WM_MOUSEFIRST && uMsg <= WM_MOUSELAST);
}

HWND CreateMenuWindow() {
  WNDCLASS wc{};
  wc.lpfnWndProc = DrivesMenuProc;
  wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
  wc.lpszClassName = kClassName;
  RegisterClass(&wc);  // fails harmlessly when it is already there
  // sizeof counts the closing zero, which makes room for the space DrawRow puts before the text.
  // The lines below get 2 more columns, for that space and one after the text.
  size_t cchWidest = std::max(sizeof kFooter, size_t(kMinClientCols));
  for (const DrivesMenuLine &line : g_menu.lines) {
    cchWidest = std::max(cchWidest, line.text.size() + 2);
  }
  DWORD dwStyle = WS_POPUP | WS_CAPTION | WS_BORDER;
  RECT insets = user::NonClientInsets(dwStyle, false);
  // An empty list still needs one row, for the message that there is no removable drive.
  int nRows = int(std::max(g_menu.lines.size(), size_t(1))) + kRowsBelowLines;
  // Capped at the screen's size. Lines that then do not fit are reached by scrolling.
  int cx = std::min(int(cchWidest) * gdi::kCellWidth + insets.left + insets.right, user::ScreenWidth());
  int cy = std::min(nRows * gdi::kCellHeight + insets.top + insets.bottom, user::ScreenHeight());
  // Dividing and multiplying again rounds down to a whole cell, so that the text stays on the
  // screen's grid. With cells 8 wide and 101 to spare, 50 becomes 48.
  int x = (user::ScreenWidth() - cx) / 2 / gdi::kCellWidth * gdi::kCellWidth;
  int y = (user::ScreenHeight() - cy) / 2 / gdi::kCellHeight * gdi::kCellHeight;
  return CreateWindow(kClassName, "Drives", dwStyle | WS_VISIBLE, x, y, cx, cy, 0, 0, 0, nullptr);
}

}  // namespace

std::vector<DrivesMenuLine> DrivesMenuLines() {
  std::vector<DrivesMenuLine> lines;
  for (int nDrive = 0; nDrive < kDrives; ++nDrive) {
    Win16DriveInfo info{};
    if (Win16GetDriveInfo(nDrive, &info) && info.type == DRIVE_REMOVABLE) {
      AddDriveLines(nDrive, info, &lines);
    }
  }
  return lines;
}

// The drive is asked afresh, as the line may be older than the drive's present state. A disk
// number out of range, or a change that is refused, ends in the message at the bottom.
std::string ChooseDrivesMenuLine(const DrivesMenuLine &line) {
  std::string drive = DriveName(line.nDrive);
  Win16DriveInfo info{};
  if (!Win16GetDriveInfo(line.nDrive, &info)) {
    return "Drive " + drive + " is gone.";
  }
  switch (line.action) {
    case Action::kInsert:
      if (line.iMedium >= 0 && line.iMedium < std::min(info.nMedia, WIN16_MAX_MEDIA) &&
          Win16InsertDisk(line.nDrive, line.iMedium)) {
        return std::string(info.szMedium[line.iMedium]) + " is in drive " + drive;
      }
      break;
    case Action::kEject:
      if (Win16EjectDisk(line.nDrive)) {
        return "Drive " + drive + " is empty";
      }
      break;
    case Action::kNone:
      return "";
  }
  return "The disk in drive " + drive + " cannot be changed here";
}

void RunDrivesMenu() {
  g_menu = MenuState{};
  // The lines must be there before the window is created, since its size comes from them.
  Reload();
  // Both are read before the menu takes over the activation and the focus.
  HWND hwndBefore = GetActiveWindow();
  HWND hwndFocusBefore = GetFocus();
  HWND hwnd = CreateMenuWindow();
  if (hwnd == 0) {
    return;
  }
  SetActiveWindow(hwnd);
  SetFocus(hwnd);
  // The window procedure closes the menu by destroying its window, and that ends this loop.
  while (IsWindow(hwnd)) {
    MSG msg;
    if (!GetMessage(&msg, 0, 0, 0)) {
      // The program is to end: the menu goes and the quit with it.
      PostQuitMessage(int(msg.wParam));
      DestroyWindow(hwnd);
      break;
    }
    // Keys and mouse meant for other windows are dropped while the menu is open. Their other
    // messages, such as painting, still go through.
    if (IsUserInput(msg.message) && msg.hwnd != hwnd) {
      continue;
    }
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  // Messages were dispatched while the menu was open, so either window may be gone by now.
  if (IsWindow(hwndBefore)) {
    SetActiveWindow(hwndBefore);
  }
  if (IsWindow(hwndFocusBefore)) {
    SetFocus(hwndFocusBefore);
  }
}

}  // namespace win16::shell
