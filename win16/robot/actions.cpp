// The robot's actions: what the user does with the keyboard, the mouse and
// the disks.
#include <cctype>

#include "robot/lockstep.h"
#include "user/observe.h"
#include "win16/dos.h"

namespace win16 {

using robot::Quoted;

// ---------------------------------------------------------------------------
// Actions.

HWND Robot::Control(int nId) const { return GetDlgItem(GetActiveWindow(), nId); }

void Robot::SendKey(WORD vk, char ch, bool fShift, bool fAlt) {
  if (pLink_->ProgramEndedNow()) {
    Fail("a key for a program that has ended");
  }
  user::InputEvent event;
  event.kind = user::InputEvent::Kind::kKey;
  event.vk = vk;
  event.ch = ch;
  event.fShift = fShift;
  event.fAlt = fAlt;
  pLink_->HandOver(&event);
}

void Robot::SendClick(int x, int y) {
  if (pLink_->ProgramEndedNow()) {
    Fail("a click for a program that has ended");
  }
  user::InputEvent event;
  event.kind = user::InputEvent::Kind::kClick;
  event.pt = POINT{x, y};
  pLink_->HandOver(&event);
}

void Robot::Click(int nId) {
  HWND hwnd = Control(nId);
  if (!IsWindow(hwnd)) {
    Fail("no control " + std::to_string(nId) + " in " + Quoted(Caption()));
  }
  if (!user::IsShownWindow(hwnd) || !user::IsReachableWindow(hwnd)) {
    Fail("control " + std::to_string(nId) + " of " + Quoted(Caption()) + " cannot be clicked (hidden or disabled)");
  }
  RECT rc = user::WindowRectOf(hwnd);
  int x = rc.left + (rc.right - rc.left) / 2;
  int y = rc.top + std::min((rc.bottom - rc.top) / 2, 8);
  if (user::WindowFromScreenPoint(POINT{x, y}) != hwnd) {
    Fail("control " + std::to_string(nId) + " of " + Quoted(Caption()) + " is covered");
  }
  SendClick(x, y);
}

void Robot::Key(WORD vk, bool fShift, bool fAlt) {
  // Letter, digit and space keys type their character.
  char ch = 0;
  if (vk >= 'A' && vk <= 'Z') {
    ch = char(fShift ? vk : tolower(vk));
  } else if (vk >= '0' && vk <= '9') {
    ch = char(vk);
  } else if (vk == VK_SPACE) {
    ch = ' ';
  }
  SendKey(vk, ch, fShift, fAlt);
}

void Robot::Type(const std::string &text) {
  for (char ch : text) {
    WORD vk = isalnum(BYTE(ch)) ? WORD(toupper(BYTE(ch))) : ch == ' ' ? WORD(VK_SPACE) : WORD(BYTE(ch));
    SendKey(vk, ch, isupper(BYTE(ch)) != 0, false);
  }
}

void Robot::Select(int nId, const std::string &item) {
  HWND hwnd = Control(nId);
  std::string className = user::ClassNameOf(hwnd);
  if (className.empty()) {
    Fail("no list " + std::to_string(nId) + " in " + Quoted(Caption()));
  }
  bool fCombo = className == "combobox";
  UINT uFind = fCombo ? CB_FINDSTRING : LB_FINDSTRING;
  UINT uCur = fCombo ? CB_GETCURSEL : LB_GETCURSEL;
  UINT uLen = fCombo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN;
  int nTarget = int(SendMessage(hwnd, uFind, WPARAM(-1), (LPARAM)item.c_str()));
  if (nTarget < 0 || size_t(SendMessage(hwnd, uLen, WPARAM(nTarget), 0)) != item.size()) {
    Fail("no item " + Quoted(item) + " in list " + std::to_string(nId));
  }
  if (GetFocus() != hwnd) {
    Click(nId);
  }
  for (int tries = 0; tries < 1000; ++tries) {
    int nCur = int(SendMessage(hwnd, uCur, 0, 0));
    if (nCur == nTarget) {
      return;
    }
    Key(nCur >= 0 && nCur > nTarget ? VK_UP : VK_DOWN);
    if (!IsWindow(hwnd) || GetFocus() != hwnd) {
      break;
    }
  }
  Fail("could not select " + Quoted(item) + " in list " + std::to_string(nId));
}

void Robot::Menu(char chPopup, char chItem) {
  Key(VK_F10);
  for (char ch : {chPopup, chItem}) {
    SendKey(WORD(toupper(BYTE(ch))), char(tolower(BYTE(ch))), false, false);
  }
}

void Robot::ClickText(const std::string &text) {
  std::string screen = Screen();
  int row = 0;
  for (size_t start = 0; start < screen.size(); ++row) {
    size_t end = screen.find('\n', start);
    if (end == std::string::npos) {
      end = screen.size();
    }
    size_t col = screen.substr(start, end - start).find(text);
    if (!text.empty() && col != std::string::npos) {
      SendClick(int(col) * gdi::kCellWidth + gdi::kCellWidth / 2, row * gdi::kCellHeight + gdi::kCellHeight / 2);
      return;
    }
    start = end + 1;
  }
  Fail("no " + Quoted(text) + " on the screen to click");
}

// ---------------------------------------------------------------------------
// Disks and the second instance.

void Robot::Insert(char chDrive, int iMedium) {
  int nDrive = toupper(BYTE(chDrive)) - 'A';
  if (!Win16InsertDisk(nDrive, iMedium)) {
    Fail(std::string("cannot insert disk ") + std::to_string(iMedium) + " in " + chDrive + ":");
  }
  transcript_.push_back(std::string("disk ") + char(toupper(BYTE(chDrive))) + ": inserted " + std::to_string(iMedium));
}

void Robot::Eject(char chDrive) {
  int nDrive = toupper(BYTE(chDrive)) - 'A';
  if (!Win16EjectDisk(nDrive)) {
    Fail(std::string("cannot eject the disk of ") + chDrive + ":");
  }
  transcript_.push_back(std::string("disk ") + char(toupper(BYTE(chDrive))) + ": ejected");
}

}  // namespace win16
