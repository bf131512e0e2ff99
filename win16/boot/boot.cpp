// The start of a program: the PC, the instance, the window system with its
// shell and back end, WinMain.  Booting stands above every other layer, as
// it puts them together.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "display/terminal.h"
#include "dos/pc.h"
#include "kernel/module.h"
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

// The previous instance of the module, when one runs in another process
// for this user on this PC: its handle is ours, as every instance of a
// module starts with the same one.
HINSTANCE FindPreviousInstance(const ModuleResources *pModule, HINSTANCE hInstance) {
  return win16::user::JoinInstances(pModule->pszModuleName) ? hInstance : 0;
}

// The screen of pc.ini ("640x480", colors 16 or 2), the window system, and
// the terminal when the program runs on one (headless otherwise).
void OpenDisplay() {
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
  Win16SetScreen(cx, cy, atoi(szColors));
  Win16InitWindows();
  win16::display::OpenTerminal(stdin, stdout);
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
      fprintf(stderr, "win16: %s: %s\n", pc->iniPath.c_str(), note.c_str());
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

int Win16Run(int, char **, const ModuleResources *pModule, WINMAINPROC pfnWinMain) {
  if (!Win16LoadPc()) {
    return 1;
  }
  char szStartDirectory[_MAX_PATH];
  if (_getcwd(szStartDirectory, sizeof szStartDirectory) != nullptr) {
    win16::module::SetStartDirectory(szStartDirectory);
  }
  HINSTANCE hInstance = Win16CreateInstance(pModule);
  HINSTANCE hPrevInstance = FindPreviousInstance(pModule, hInstance);
  OpenDisplay();
  if (hPrevInstance == 0) {
    Win16ShowPcNotes();
  }
  char szCmdLine[] = "";
  int nExitCode = pfnWinMain(hInstance, hPrevInstance, szCmdLine, kShowNormal);
  Win16FlushProfiles();
  CloseDisplay();
  if (!g_exitText.empty()) {
    printf("%s\n", g_exitText.c_str());
    fflush(stdout);
  }
  return nExitCode;
}
