// The terminal back end: the screen drawn with curses on a terminal, the
// user's keys and mouse clicks read from it.
#pragma once

#include <cstdio>

namespace win16::display {

// Whether in and out are a terminal that can show the screen: one whose
// cursor can be sent to any cell (not TERM=dumb).
bool CanOpenTerminal(FILE *in, FILE *out);
// Opens the terminal on in/out and makes it the current back end.  False
// when it is no terminal curses can drive (the back end stays as it was).
bool OpenTerminal(FILE *in, FILE *out);
// Gives the terminal back as it was and restores the headless back end;
// nothing when no terminal is open.  Also runs at exit and, in its
// signal-safe form, on a crash or a terminating signal.
void CloseTerminal();

// How many times the terminal has been drawn since the program started.
long TerminalRedraws();

// Redraws wait at least this long after the last one while the program is
// busy; a program waiting for input is drawn at once.
constexpr int kRedrawIntervalMs = 33;

}  // namespace win16::display
