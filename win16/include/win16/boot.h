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
// previous instance of the same module, opens the terminal, calls WinMain
// and restores the terminal.  WinMain's command line is the arguments
// (argv[1] on) joined by blanks, as DOS hands a program its command tail,
// converted from UTF-8 to the ANSI character set.  Returns WinMain's exit
// code.  Without a
// terminal that can show the screen (none on stdin and stdout, TERM=dumb)
// it says so in one line on stderr and ends the process with status 2.  A
// later start while the program runs brings the first one to the front
// (whatever its WinMain did), says so in one line on stderr and ends the
// process with status 0.
int Win16Run(int argc, char **argv, const ModuleResources *pModule, WINMAINPROC pfnWinMain);
// The same on the headless back end, with no terminal asked for: for tests
// and tools that start a program's WinMain as a real start does.
int Win16RunHeadless(int argc, char **argv, const ModuleResources *pModule, WINMAINPROC pfnWinMain);

// WINHELP.EXE, the layer's help viewer as a program of its own: Win16Run
// with a WinMain that shows the help file its command line names and ends
// when the viewer closes.  0, or 1 when the file could not be shown.
int Win16RunHelp(int argc, char **argv);
