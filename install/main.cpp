// main.cpp - starts the Fendral installer on the emulated PC.  WinMain's 1
// (installed, or cancelled by the user) is the shell's success.
#include "install/install.h"
#include "resources/resources.h"

int main(int argc, char **argv) { return Win16Run(argc, argv, &InstallModule, WinMain) == 1 ? 0 : 1; }
