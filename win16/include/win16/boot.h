// win16/boot.h - starting a program on the emulated PC.
#pragma once

#include "win16/resources.h"

// Makes the instance of a program module in this process and returns its
// handle.  A process runs one program, so it makes one instance.
HINSTANCE Win16CreateInstance(const ModuleResources *pModule);

// The whole life of a program: loads the PC, makes the instance, finds a
// previous instance of the same module, chooses the display, calls WinMain
// and restores the terminal.  Returns WinMain's exit code.
int Win16Run(int argc, char **argv, const ModuleResources *pModule, WINMAINPROC pfnWinMain);
