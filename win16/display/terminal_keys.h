// The terminal's keys as the window system knows them: a curses key code
// (or a character) becomes a virtual key, the character it types and the
// modifiers held.
#pragma once

#include "user/backend.h"

namespace win16::display {

using user::InputEvent;

// Decodes one key that curses read.  nCode is a character (0..255) or a
// KEY_ code; lpszName is curses' name for a code above KEY_MAX (such as
// "kDN3", Alt+Down, from the terminal's description), else null.  fAlt says
// an Esc came just before (a terminal sends Alt+key as Esc, key).  False for
// a code that stands for no key we know.
bool DecodeKey(int nCode, const char *lpszName, bool fAlt, InputEvent *pEvent);

// Teaches curses the keys as xterm (and tmux, and most emulators) send
// them where the terminal's description lacks them: F1..F12, the cursor
// and editing keys, Shift+Tab, and those keys with Shift, Alt and Ctrl (as
// TERM=screen lacks Alt+Down).  Call with the terminal's screen current.
void TeachXtermKeys();
// The extended name (such as "kDN3") of a code TeachXtermKeys made, or
// null for any other code.
const char *TaughtKeyName(int nCode);

}  // namespace win16::display
