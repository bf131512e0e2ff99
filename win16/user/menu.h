// Menus inside the layer.
#pragma once

#include <string>
#include <vector>

#include "user/window.h"

namespace win16::user {

struct MenuItem {
  std::string text;
  WORD wId = 0;
  WORD wFlags = 0;
  HMENU hPopup = 0;
};

struct Menu {
  std::vector<MenuItem> items;
};

// A new empty menu, and the menu a handle names (null for none).
HMENU NewMenu();
Menu *LookupMenu(HMENU hMenu);
// Draws a window's menu bar into row `row` of its canvas.
void DrawMenuBarRow(Window *pWindow, int row);
// The menu loop of a top-level window's menu bar: opened at the popup
// nPopup, or at the one whose title has the mnemonic chMnemonic (a beep and
// no loop when none has), or with neither the first title selected and no
// popup open (F10).  It runs until the user chooses a command, which is
// posted as WM_COMMAND, or leaves.
void TrackMenuBar(Window *pWindow, char chMnemonic, int nPopup = -1);
// The system menu's loop (Move, Close), its commands posted as
// WM_SYSCOMMAND; nothing for a window without a system menu.
void TrackSystemMenu(Window *pWindow);
// Whether a click at a client point (lParam as WM_LBUTTONDOWN has it) is on
// the system-menu box at the left of the caption.
bool IsSystemMenuBox(Window *pWindow, LPARAM lParam);
// The title of the menu bar under a click at a client point (lParam as
// WM_LBUTTONDOWN has it), -1 for none.
int MenuBarTitleAt(Window *pWindow, LPARAM lParam);

}  // namespace win16::user
