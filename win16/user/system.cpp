// Beeps, cursors, icons and help calls.
#include <cstdio>
#include <string>

#include "user/backend.h"
#include "user/message_queue.h"
#include "user/shell_hooks.h"
#include "user/window.h"
#include "win16/resources.h"
#include "win16/user.h"

namespace {

// Answers cursor, icon, beep and help calls with made-up handles and forwards the visible effects
// to the back end or to a hook. Cursor handles start at 0x0100 and icon handles at 0x0800, so a
// handle is a small number computed from the requested name, with nothing to free. SetCursor keeps
// the current cursor in g_hCursor, and WinHelp passes its call to g_pfnHelp, which stays null
// until SetHelpProc is called.
constexpr HCURSOR kCursorBase = 0x0100;
constexpr HICON kIconBase = 0x0800;

HCURSOR g_hCursor = 0;
win16::user::HelpProc g_pfnHelp = nullptr;

bool IsWait(HCURSOR hCursor) { return hCursor == kCursorBase + 2; }

}  // namespace

void MessageBeep(UINT uAlert) {
  win16::user::CurrentBackend().Beep(uAlert);
  win16::user::Notice("beep " + std::to_string(uAlert));
}

HCURSOR LoadCursor(HINSTANCE hInstance, LPCSTR lpCursorName) {
  // The system's cursors only: IDC_ARROW and the others.
  if (hInstance != 0 || !IS_INTRESOURCE(lpCursorName)) {
    return 0;
  }
  WORD wId = WORD((uintptr_t)lpCursorName);
  if (wId < 32512 || (wId > 32516 && wId != 32640 && wId != 32641)) {
    return 0;
  }
  // The two ranges close up into one: 32512 to 32516 give 0x0100 to 0x0104, and 32640 and 32641
  // give 0x0105 and 0x0106. IsWait relies on this, since 32514 (IDC_WAIT) becomes kCursorBase + 2.
  return HCURSOR(kCursorBase + (wId >= 32640 ? wId - 32640 + 5 : wId - 32512));
}

HCURSOR SetCursor(HCURSOR hCursor) {
  HCURSOR hOld = g_hCursor;
  g_hCursor = hCursor;
  // The back end hears only of a change into or out of the wait cursor, so setting the same kind
  // of cursor repeatedly costs it nothing.
  if (IsWait(hCursor) != IsWait(hOld)) {
    win16::user::CurrentBackend().SetBusy(IsWait(hCursor));
  }
  return hOld;
}

HICON LoadIcon(HINSTANCE hInstance, LPCSTR lpIconName) {
  if (hInstance == 0) {
    return IS_INTRESOURCE(lpIconName) ? HICON(kIconBase + ((uintptr_t)lpIconName & 0xFF)) : 0;
  }
  const ModuleResources *pModule = Win16InstanceResources(hInstance);
  const IconResource *pIcon = Win16FindIcon(hInstance, lpIconName);
  if (pModule == nullptr || pIcon == nullptr) {
    return 0;
  }
  // The handle is the icon's index in the module's table, after the 256 values kept for system
  // icons: index 3 gives 0x0903.
  return HICON(kIconBase + 0x100 + (pIcon - pModule->pIcons));
}

BOOL WinHelp(HWND hwndMain, LPCSTR lpszHelpFile, UINT fuCommand, DWORD dwData) {
  static const char *const kCommands[] = {"0",          "HELP_CONTEXT",    "HELP_QUIT",
                                          "HELP_INDEX", "HELP_HELPONHELP", "HELP_SETINDEX"};
  // The data is recorded as a number: a 32-bit DWORD cannot carry a pointer here.
  std::string command = fuCommand <= HELP_SETINDEX ? kCommands[fuCommand] : std::to_string(fuCommand);
  win16::user::Notice("help \"" + std::string(lpszHelpFile ? lpszHelpFile : "") + "\" " + command + " " +
                      std::to_string(dwData));
  return g_pfnHelp ? g_pfnHelp(hwndMain, lpszHelpFile, fuCommand, dwData) : FALSE;
}

void win16::user::SetHelpProc(HelpProc pfn) { g_pfnHelp = pfn; }
