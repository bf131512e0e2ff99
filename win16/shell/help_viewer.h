// The help viewer behind WinHelp: a window over the program that shows one
// topic of a help file (see HELP-FORMAT.md), scrolls with the arrow and page
// keys and closes with Esc.  The program goes on while it is open, as it
// did beside the Windows help program.
#pragma once

#include "win16/types.h"

namespace win16::shell {

// HELP_CONTEXT shows the topic of the context number dwData; HELP_INDEX and
// the other commands show the file's first topic; HELP_HELPONHELP tells how
// the viewer works; HELP_QUIT closes it.  A file that cannot be read, or
// has no such topic, gets a message box saying so (FALSE).  One viewer is
// open at a time: a new call shows its topic in it.
BOOL ShowHelp(HWND hwndMain, LPCSTR lpszHelpFile, UINT fuCommand, DWORD dwData);

// The viewer as a program of its own (WINHELP.EXE): shows the first topic
// of the help file the command line names (blanks around it and a pair of
// quotes taken off), or how the viewer works when it names none, and
// returns when the viewer closes: 0, or 1 when the file could not be shown.
int RunHelpProgram(LPCSTR lpszCmdLine);

}  // namespace win16::shell
