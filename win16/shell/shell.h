// The shell: what the PC shows beside the programs (the critical-error box,
// the help viewer, the Drives menu).
#pragma once

namespace win16::shell {

// The DOS layer's critical-error box.
void InstallCriticalErrorBox();

// Lends the window system and DOS the shell's parts: the critical-error
// box, the help viewer for WinHelp and the Drives menu on F12.
void InstallShell();

}  // namespace win16::shell
