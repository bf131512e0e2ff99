// The start of a program: the PC, the instance, the window system with its
// shell and back end, WinMain.  Booting stands above every other layer, as
// it puts them together.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "display/terminal.h"
#include "dos/pc.h"
#include "host/environment.h"
#include "kernel/ansi.h"
#include "kernel/module.h"
#include "shell/help_viewer.h"
#include "shell/shell.h"
#include "user/backend.h"
#include "user/message_queue.h"
#include "user/second_instance.h"
#include "user/system_classes.h"
#include "win16/boot.h"
#include "win16/dos.h"
#include "win16/kernel.h"
#include "win16/user.h"

namespace {

constexpr int kShowNormal = 1;  // SW_SHOWNORMAL
// A program started without a terminal it can draw on ends with this, as
// a command used the wrong way does.
constexpr int kExitNoTerminal = 2;

void SayNoTerminal(const char *pszCommand) {
  const char *pszName = strrchr(pszCommand, '/');
  pszName = pszName ? pszName + 1 : pszCommand;
  win16::host::Diagnostic("%s needs a terminal; run it in one, e.g. x-terminal-emulator -e %s\n", pszName, pszCommand);
}

// The previous instance of the module, when one runs in another process
// for this user on this PC: its handle is ours, as every instance of a
// module starts with the same one.
HINSTANCE FindPreviousInstance(const ModuleResources *pModule, HINSTANCE hInstance) {
  return win16::user::JoinInstances(pModule->pszModuleName) ? hInstance : 0;
}

// The screen of pc.ini ("640x480", colors 16 or 2) and the window system.
void OpenScreen() {
  char szScreen[32];
  char szColors[16];
  Win16GetPcSetting("screen", "640x480", szScreen, sizeof szScreen);
  Win16GetPcSetting("colors", "16", szColors, sizeof szColors);
  int cx = 640;
  int cy = 480;
  if (sscanf(szScreen, "%dx%d", &cx, &cy) != 2) {
    cx = 640;
    cy = 480;
  }
  // NO_COLOR asks for a screen without colours, as a two-colour PC has.
  const char *pszNoColor = win16::host::GetEnv("NO_COLOR");
  int nColors = pszNoColor && pszNoColor[0] ? 2 : atoi(szColors);
  Win16SetScreen(cx, cy, nColors);
  Win16InitWindows();
}

// The host command line's arguments as DOS hands a program its command
// tail: joined by blanks, in the ANSI character set.
std::string CommandTail(int argc, char **argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail.push_back(' ');
    tail += argv[i];
  }
  return win16::ansi::FromUtf8(tail);
}

std::string g_exitText;

// Gives the terminal back and leaves the other instances.
void CloseDisplay() {
  win16::display::CloseTerminal();
  win16::user::LeaveInstances();
}

}  // namespace

void Win16InitWindows(void) {
  static bool fDone = false;
  if (fDone) {
    return;
  }
  fDone = true;
  win16::user::RegisterSystemClasses();
  win16::shell::InstallShell();
}

void Win16ShowPcNotes(void) {
  static bool fShown = false;
  win16::dos::Pc *pc = win16::dos::Pc::IfLoaded();
  if (fShown || pc == nullptr || pc->notes.empty()) {
    return;
  }
  fShown = true;
  if (!win16::user::CurrentBackend().HasUser()) {
    for (const std::string &note : pc->notes) {
      win16::host::Diagnostic("win16: %s: %s\n", pc->iniPath.c_str(), note.c_str());
    }
    return;
  }
  // The lines a box can show on the smallest screen.
  constexpr size_t kMostShown = 18;
  std::string text;
  size_t nMistakes = 0;
  for (const std::string &note : pc->notes) {
    if (note.rfind("line ", 0) != 0) {
      text += note + ".\n";
      continue;
    }
    if (nMistakes++ == 0) {
      text += (text.empty() ? "" : "\n") + pc->iniPath + " has mistakes; the PC goes on without them:\n";
    }
    if (nMistakes <= kMostShown) {
      text += note + "\n";
    }
  }
  if (nMistakes > kMostShown) {
    text += "... and " + std::to_string(nMistakes - kMostShown) + " more.\n";
  }
  text.pop_back();
  MessageBox(0, text.c_str(), "Fendral PC", MB_OK | (nMistakes ? MB_ICONEXCLAMATION : MB_ICONASTERISK));
}

void Win16SayOnExit(LPCSTR lpszText) {
  g_exitText = lpszText ? lpszText : "";
  win16::user::Notice("says on exit \"" + g_exitText + "\"");
}

namespace {

// The life of a program, on the terminal or headless.
int RunProgram(int argc, char **argv, const ModuleResources *pModule, WINMAINPROC pfnWinMain, bool fTerminal) {
  const char *pszCommand = argc > 0 ? argv[0] : pModule->pszModuleName;
  if (fTerminal && !win16::display::CanOpenTerminal(stdin, stdout)) {
    SayNoTerminal(pszCommand);
    exit(kExitNoTerminal);
  }
  if (!Win16LoadPc()) {
    return 1;
  }
  char szStartDirectory[_MAX_PATH];
  if (_getcwd(szStartDirectory, sizeof szStartDirectory) != nullptr) {
    win16::module::SetStartDirectory(szStartDirectory);
  }
  HINSTANCE hInstance = Win16CreateInstance(pModule);
  HINSTANCE hPrevInstance = FindPreviousInstance(pModule, hInstance);
  OpenScreen();
  if (fTerminal && !win16::display::OpenTerminal(stdin, stdout)) {
    win16::user::LeaveInstances();
    SayNoTerminal(pszCommand);
    exit(kExitNoTerminal);
  }
  if (hPrevInstance == 0) {
    Win16ShowPcNotes();
  }
  std::string cmdLine = CommandTail(argc, argv);
  int nExitCode = pfnWinMain(hInstance, hPrevInstance, cmdLine.data(), kShowNormal);
  Win16FlushProfiles();
  int nFirstPid = 0;
  std::string firstName;
  bool fFirstInFront = hPrevInstance != 0 && win16::user::BringFirstInstanceForward(&nFirstPid, &firstName);
  CloseDisplay();
  if (fFirstInFront) {
    // The first instance does the work: this start did what it was for.
    win16::host::Diagnostic("%s is already running on this PC (pid %d); it was brought to the front.\n",
                            firstName.empty() ? pModule->pszModuleName : firstName.c_str(), nFirstPid);
    exit(EXIT_SUCCESS);
  }
  if (!g_exitText.empty()) {
    printf("%s\n", g_exitText.c_str());
    fflush(stdout);
  }
  return nExitCode;
}

}  // namespace

int Win16Run(int argc, char **argv, const ModuleResources *pModule, WINMAINPROC pfnWinMain) {
  return RunProgram(argc, argv, pModule, pfnWinMain, true);
}

int Win16RunHeadless(int argc, char **argv, const ModuleResources *pModule, WINMAINPROC pfnWinMain) {
  return RunProgram(argc, argv, pModule, pfnWinMain, false);
}

namespace {

const ModuleResources kHelpModule = {"WinHelp", 8192, 4096, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0};

int HelpMain(HINSTANCE, HINSTANCE, LPSTR lpszCmdLine, int) { return win16::shell::RunHelpProgram(lpszCmdLine); }

}  // namespace

int Win16RunHelp(int argc, char **argv) { return Win16Run(argc, argv, &kHelpModule, HelpMain); }
