// winhelp_main.cpp - WINHELP.EXE: the layer's help viewer on the emulated
// PC, as a program of its own (`WINHELP.EXE C:\FENDRAL\FENDRAL.HLP`).
#include "win16/boot.h"

int main(int argc, char **argv) { return Win16RunHelp(argc, argv); }
