// win16/boot.h - starting a program on the emulated PC.
#pragma once

#include "win16/resources.h"

// Sets up the window system for a program: its classes, the shell's parts
// (the critical-error box for the DOS layer, the help viewer, the Drives
// menu on F12) and the display back end chosen by the caller (headless
// when none was chosen).  Win16Run and the robot call it; later calls do
// nothing.
void Win16InitWindows(void);

// Shows what loading the PC noted (the mistakes of pc.ini, each with its
// line, and the making of a default PC) in one message box; on stderr when
// nobody can answer a box.  Once: later calls show nothing.  Win16Run calls
// it before WinMain.
void Win16ShowPcNotes(void);

// What the program leaves on the terminal (stdout) when it ends, once its
// screen is gone and the terminal restored: a line or two of how it ended.
// The last call's text counts.
void Win16SayOnExit(LPCSTR lpszText);

// The whole life of a program: loads the PC, makes the instance, finds a
// previous instance of the same module, chooses the display, calls WinMain
// and restores the terminal.  Returns WinMain's exit code.
int Win16Run(int argc, char **argv, const ModuleResources *pModule, WINMAINPROC pfnWinMain);
