// The status line: the keys that work in the active window.
//
// It is read off the window the user works in, as a user would read it:
// its buttons (Help, Cancel, the one Enter presses, letters marked with &)
// and its menu bar; and while a dialog asks for a disk (a text that asks to
// insert or replace a disk, or the critical-error box of a drive), the key
// that changes it, for the drive the text names (or the PC's one removable
// drive).
#include <cctype>
#include <string>
#include <vector>

#include "user/backend.h"
#include "user/dialog.h"
#include "user/message_loop.h"
#include "user/message_queue.h"
#include "user/window.h"
#include "win16/dos.h"
#include "win16/user.h"

namespace win16::user {

namespace {

constexpr char kSeparator[] = "  ";
constexpr int kDrives = 26;

std::string Lower(const std::string &text) {
  std::string lower = text;
  for (char &ch : lower) {
    ch = char(tolower(BYTE(ch)));
  }
  return lower;
}

// A button's text as it reads: the & marks dropped ("&&" is an &).
std::string Plain(const std::string &text) {
  std::string plain;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size()) {
      ++i;
    }
    plain += text[i];
  }
  return plain;
}

bool HasMnemonic(const std::string &text) {
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] == '&') {
      if (text[i + 1] != '&') {
        return true;
      }
      ++i;
    }
  }
  return false;
}

bool IsPushButton(const Window *pWindow) {
  DWORD kind = pWindow->style & 0x0F;
  return pWindow->pClass && Lower(pWindow->pClass->name) == "button" &&
         (kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON);
}

// The controls of a window that the user can reach, in z-order.
void CollectControls(const Window *pParent, std::vector<const Window *> *pControls) {
  for (HWND hwnd : pParent->children) {
    const Window *pChild = Lookup(hwnd);
    if (pChild && IsShown(pChild) && IsReachable(pChild)) {
      pControls->push_back(pChild);
      CollectControls(pChild, pControls);
    }
  }
}

bool IsRemovable(int nDrive) {
  Win16DriveInfo info{};
  return nDrive >= 0 && nDrive < kDrives && Win16GetDriveInfo(nDrive, &info) && info.type == DRIVE_REMOVABLE;
}

// The removable drive a text names ("A:", "drive A"), or -1.
int RemovableDriveNamed(const std::string &text) {
  for (size_t i = 0; i < text.size(); ++i) {
    char ch = char(toupper(BYTE(text[i])));
    if (ch < 'A' || ch > 'Z' || (i > 0 && isalnum(BYTE(text[i - 1])))) {
      continue;
    }
    bool fColon = i + 1 < text.size() && text[i + 1] == ':';
    bool fAfterDrive =
        i >= 6 && Lower(text.substr(i - 6, 6)) == "drive " && (i + 1 == text.size() || !isalnum(BYTE(text[i + 1])));
    if ((fColon || fAfterDrive) && IsRemovable(ch - 'A')) {
      return ch - 'A';
    }
  }
  return -1;
}

int OnlyRemovableDrive() {
  int nFound = -1;
  for (int nDrive = 0; nDrive < kDrives; ++nDrive) {
    if (IsRemovable(nDrive)) {
      if (nFound >= 0) {
        return -1;
      }
      nFound = nDrive;
    }
  }
  return nFound;
}

bool AnyRemovableDrive() {
  for (int nDrive = 0; nDrive < kDrives; ++nDrive) {
    if (IsRemovable(nDrive)) {
      return true;
    }
  }
  return false;
}

// Whether a dialog's texts ask for a disk.
bool AsksForDisk(const std::string &texts) {
  std::string lower = Lower(texts);
  bool fDisk = lower.find("disk") != std::string::npos;
  return (fDisk && (lower.find("insert") != std::string::npos || lower.find("replace") != std::string::npos ||
                    lower.find("needs") != std::string::npos || lower.find("write-protected") != std::string::npos)) ||
         lower.find("cannot read from drive") != std::string::npos;
}

// The push button that Enter presses: the focused one, else the default
// one, else IDOK.
const Window *EnterButton(const Window *pActive, const std::vector<const Window *> &controls) {
  const Window *pFocus = Lookup(GetFocus());
  for (const Window *pControl : controls) {
    if (pControl == pFocus && IsPushButton(pControl)) {
      return pControl;
    }
  }
  for (const Window *pControl : controls) {
    if (IsPushButton(pControl) && (pControl->style & 0x0F) == BS_DEFPUSHBUTTON) {
      return pControl;
    }
  }
  WORD wDefId = pActive->pDialog ? pActive->pDialog->wDefId : WORD(IDOK);
  for (const Window *pControl : controls) {
    if (IsPushButton(pControl) && pControl->nId == wDefId) {
      return pControl;
    }
  }
  return nullptr;
}

void Add(std::string *pLine, const std::string &item) {
  if (!pLine->empty()) {
    *pLine += kSeparator;
  }
  *pLine += item;
}

}  // namespace

std::string StatusLineText() {
  if (PcMenuIsOpen()) {
    return "Up/Down pick  Enter insert or eject  Esc close";
  }
  const Window *pActive = Lookup(GetActiveWindow());
  if (pActive == nullptr || pActive->hwndRemote || !IsShown(pActive)) {
    return "";
  }
  std::vector<const Window *> controls;
  CollectControls(pActive, &controls);
  std::string texts = pActive->text;
  bool fHelp = false;
  bool fCancel = false;
  bool fMnemonics = false;
  for (const Window *pControl : controls) {
    texts += "\n" + pControl->text;
    if (!IsPushButton(pControl)) {
      continue;
    }
    std::string name = Lower(Plain(pControl->text));
    fHelp = fHelp || name == "help";
    fCancel = fCancel || pControl->nId == IDCANCEL || name == "cancel";
    fMnemonics = fMnemonics || HasMnemonic(pControl->text);
  }
  std::string line;
  bool fDiskAsked = pActive->pDialog && AsksForDisk(texts);
  if (fDiskAsked) {
    int nDrive = RemovableDriveNamed(texts);
    if (nDrive < 0) {
      nDrive = OnlyRemovableDrive();
    }
    line = nDrive >= 0 ? std::string("F12: change the disk in ") + char('A' + nDrive) + ":" : "F12: change the disk";
  }
  if (fHelp) {
    Add(&line, "F1 Help");
  }
  if (pActive->hMenu) {
    Add(&line, "F10 Menu");
  }
  if (!fDiskAsked && PcMenuAvailable() && AnyRemovableDrive()) {
    Add(&line, "F12 Drives");
  }
  if (const Window *pEnter = EnterButton(pActive, controls)) {
    Add(&line, "Enter " + Plain(pEnter->text));
  }
  if (fCancel) {
    Add(&line, "Esc Cancel");
  }
  if (fMnemonics) {
    Add(&line, "Alt+letter buttons");
  }
  return line;
}

}  // namespace win16::user
