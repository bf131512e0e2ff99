// A dialog like a drive picker's, for the tests of menus and controls on
// the screen: a menu bar whose "&Help" popup shares its mnemonic with a
// "&Help" button, buttons under two drop-down combo boxes whose lists cover
// them, an edit field and a list box.
#pragma once

#include <vector>

#include "win16.h"

namespace drives {

enum {
  kIdStart = 10,  // the default button
  kIdOk = 15,     // ends the dialog
  kIdHelp = 110,  // the button, and the menu's second item
  kIdAbout = 120,
  kIdFrom = 359,
  kIdTo = 360,
  kIdName = 400,
  kIdFiles = 401,
};

// A command the dialog got: its id and whether a control sent it (a menu
// command comes without a control).
struct Command {
  int nId;
  bool fFromControl;
  bool operator==(const Command &) const = default;
};

extern const ModuleResources kModule;
extern std::vector<Command> g_commands;
// Runs the dialog modally; its result.
int WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow);

}  // namespace drives
