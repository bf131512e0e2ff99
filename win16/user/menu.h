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

Menu *LookupMenu(HMENU hMenu);
// Draws a window's menu bar into row `row` of its canvas.
void DrawMenuBarRow(Window *pWindow, int row);
// The menu loop: opens the menu bar of a top-level window (at the popup
// whose mnemonic is chMnemonic, or the first one) and runs until the user
// chooses a command, which is posted as WM_COMMAND, or leaves.
void TrackMenuBar(Window *pWindow, char chMnemonic, int nPopup = -1);
// The popup of the menu bar under a screen column, -1 for none.
int MenuBarPopupAt(Window *pWindow, int col);

}  // namespace win16::user
