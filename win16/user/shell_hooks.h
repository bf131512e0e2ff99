// What the shell lends the window system.  The shell stands on the window
// system, so the window system reaches the shell's parts only through
// these, which the shell sets when the layer starts (shell/shell.h).
#pragma once

#include "win16/types.h"

namespace win16::user {

// WinHelp's viewer; without one WinHelp shows nothing and fails.
using HelpProc = BOOL (*)(HWND hwndMain, LPCSTR lpszHelpFile, UINT fuCommand, DWORD dwData);
void SetHelpProc(HelpProc pfn);

// The PC's own menu that F12 opens over any program, whatever the back end
// (the Drives menu).  It runs its own loop and returns when the user leaves
// it; F12 pressed while it is open does nothing.  Without one, F12 is a key
// for the program.
using PcMenuProc = void (*)();
void SetPcMenuProc(PcMenuProc pfn);

}  // namespace win16::user
