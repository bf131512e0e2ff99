// The start of a program: the PC, the instance, WinMain.
#include "kernel/module.h"
#include "win16/boot.h"
#include "win16/dos.h"
#include "win16/kernel.h"

namespace {

constexpr int kShowNormal = 1;  // SW_SHOWNORMAL

// The previous instance of the module, when one runs in another process.
// None is recognised yet; the window system answers this.
HINSTANCE FindPreviousInstance(const ModuleResources *) { return 0; }

// Chooses the display (terminal or headless) before the first window; the
// window system plugs in here.  Returns FALSE when there is none to use.
BOOL OpenDisplay(int, char **) { return TRUE; }

// Restores the terminal when the program ends.
void CloseDisplay() {}

}  // namespace

int Win16Run(int argc, char **argv, const ModuleResources *pModule, WINMAINPROC pfnWinMain) {
  if (!Win16LoadPc()) {
    return 1;
  }
  char szStartDirectory[_MAX_PATH];
  if (_getcwd(szStartDirectory, sizeof szStartDirectory) != nullptr) {
    win16::module::SetStartDirectory(szStartDirectory);
  }
  HINSTANCE hInstance = Win16CreateInstance(pModule);
  HINSTANCE hPrevInstance = FindPreviousInstance(pModule);
  if (!OpenDisplay(argc, argv)) {
    return 1;
  }
  char szCmdLine[] = "";
  int nExitCode = pfnWinMain(hInstance, hPrevInstance, szCmdLine, kShowNormal);
  Win16FlushProfiles();
  CloseDisplay();
  return nExitCode;
}
