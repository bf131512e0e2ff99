// The shell's parts, handed to the layers below it when the layer starts.
#include "shell/shell.h"

#include "shell/drives_menu.h"
#include "shell/help_viewer.h"
#include "user/shell_hooks.h"

namespace win16::shell {

void InstallShell() {
  InstallCriticalErrorBox();
  user::SetHelpProc(ShowHelp);
  user::SetPcMenuProc(RunDrivesMenu);
}

}  // namespace win16::shell
