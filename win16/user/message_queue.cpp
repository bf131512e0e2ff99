// The program's message queue: posted and sent messages, WM_QUIT, and the
// input the message loop queues.  It only queues and delivers; the loop
// that waits, paints and takes input is user/message_loop.cpp.
#include "user/message_queue.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "user/backend.h"
#include "user/update_region.h"
#include "win16/kernel.h"
#include "win16/user.h"

namespace win16::user {

namespace {

struct Entry {
  MSG msg;
  BYTE modifiers;
};

std::deque<Entry> g_queue;
bool g_fQuit = false;
int g_nQuitCode = 0;
bool g_fScreenDirty = false;
BYTE g_modifiers = 0;
DWORD g_dwLastPos = 0;
int g_nSendDepth = 0;

void Push(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam, BYTE modifiers, bool fFront = false) {
  Entry entry{MSG{hwnd, uMsg, wParam, lParam, MessageTime(), POINT{LOWORD(g_dwLastPos), HIWORD(g_dwLastPos)}},
              modifiers};
  if (fFront) {
    g_queue.push_front(entry);
  } else {
    g_queue.push_back(entry);
  }
}

void TakeEntry(const Entry &entry, LPMSG lpMsg) {
  *lpMsg = entry.msg;
  g_modifiers = entry.modifiers;
}

// A DDE command posted or sent is something the user would notice.
void NoticeDdeCommand(UINT uMsg, LPARAM lParam) {
  if (uMsg != WM_DDE_EXECUTE) {
    return;
  }
  // The commands are a string in a global block, its handle in lParam's
  // high word; a handle that names no block is left unsaid.
  HGLOBAL hCommands = HIWORD(lParam);
  const char *psz = static_cast<const char *>(GlobalLock(hCommands));
  if (psz == nullptr) {
    return;
  }
  Notice("dde execute \"" + std::string(psz, strnlen(psz, GlobalSize(hCommands))) + "\"");
  GlobalUnlock(hCommands);
}

}  // namespace

// A message's time is GetTickCount's.
DWORD MessageTime() { return GetTickCount(); }

bool InRange(UINT uMsg, UINT wMin, UINT wMax) { return (wMin == 0 && wMax == 0) || (uMsg >= wMin && uMsg <= wMax); }

bool HasMessageIn(UINT wMin, UINT wMax) {
  if (g_fQuit) return true;
  return std::any_of(g_queue.begin(), g_queue.end(),
                     [&](const Entry &e) { return InRange(e.msg.message, wMin, wMax); });
}

BOOL TakeQueued(LPMSG lpMsg, HWND hwnd, UINT wMin, UINT wMax, bool fRemove) {
  for (auto it = g_queue.begin(); it != g_queue.end(); ++it) {
    if (InFilter(hwnd, it->msg.hwnd) && InRange(it->msg.message, wMin, wMax)) {
      TakeEntry(*it, lpMsg);
      if (fRemove) {
        g_queue.erase(it);
      }
      return TRUE;
    }
  }
  // WM_QUIT comes whatever the filters say.
  if (g_fQuit) {
    *lpMsg = MSG{0, WM_QUIT, WPARAM(g_nQuitCode), 0, MessageTime(), POINT{0, 0}};
    if (fRemove) {
      g_fQuit = false;
    }
    return TRUE;
  }
  return FALSE;
}

void PostInput(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam, BYTE modifiers) {
  Push(hwnd, uMsg, wParam, lParam, modifiers);
}

void SetInputPosition(POINT pt) { g_dwLastPos = DWORD(MAKELONG(pt.x, pt.y)); }

LRESULT Deliver(Window *pWindow, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (pWindow == nullptr || pWindow->pfnProc == nullptr || pWindow->hwndRemote) {
    return 0;
  }
  ++g_nSendDepth;
  LRESULT lResult = pWindow->pfnProc(pWindow->hwnd, uMsg, wParam, lParam);
  --g_nSendDepth;
  return lResult;
}

void DropMessagesFor(HWND hwnd) {
  g_queue.erase(std::remove_if(g_queue.begin(), g_queue.end(), [hwnd](const Entry &e) { return e.msg.hwnd == hwnd; }),
                g_queue.end());
}

void ScreenDirty() { g_fScreenDirty = true; }

bool TakeScreenDirty() {
  bool fDirty = g_fScreenDirty;
  g_fScreenDirty = false;
  return fDirty;
}

void Notice(const std::string &line) { CurrentBackend().Notice(line); }

}  // namespace win16::user

using namespace win16::user;

LRESULT SendMessage(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  NoticeDdeCommand(uMsg, lParam);
  if (hwnd == HWND_BROADCAST) {
    std::vector<HWND> targets = TopLevelWindows();
    for (HWND hwndTarget : targets) {
      Window *pWindow = Lookup(hwndTarget);
      if (pWindow && !pWindow->fDestroying) {
        Deliver(pWindow, uMsg, wParam, lParam);
      }
    }
    return 0;
  }
  return Deliver(Lookup(hwnd), uMsg, wParam, lParam);
}

BOOL PostMessage(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (hwnd == HWND_BROADCAST) {
    for (HWND hwndTarget : TopLevelWindows()) {
      Window *pWindow = Lookup(hwndTarget);
      if (pWindow && !pWindow->fDestroying) {
        Push(hwndTarget, uMsg, wParam, lParam, 0);
      }
    }
    return TRUE;
  }
  if (hwnd != 0) {
    Window *pWindow = Lookup(hwnd);
    if (pWindow == nullptr || pWindow->fDestroying || pWindow->hwndRemote) {
      return FALSE;
    }
  }
  NoticeDdeCommand(uMsg, lParam);
  Push(hwnd, uMsg, wParam, lParam, 0);
  return TRUE;
}

void PostQuitMessage(int nExitCode) {
  g_fQuit = true;
  g_nQuitCode = nExitCode;
}

BOOL TranslateMessage(const MSG *lpMsg) {
  if (lpMsg == nullptr || (lpMsg->message != WM_KEYDOWN && lpMsg->message != WM_SYSKEYDOWN)) {
    return FALSE;
  }
  char ch = char((DWORD(lpMsg->lParam) >> 16) & 0xFF);
  if (ch == 0) {
    return FALSE;
  }
  Push(lpMsg->hwnd, lpMsg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR, WPARAM(BYTE(ch)), lpMsg->lParam, g_modifiers,
       true);
  return TRUE;
}

LRESULT DispatchMessage(const MSG *lpMsg) {
  if (lpMsg == nullptr) {
    return 0;
  }
  Window *pWindow = Lookup(lpMsg->hwnd);
  if (pWindow == nullptr) {
    return 0;
  }
  if (lpMsg->message != WM_PAINT) {
    return Deliver(pWindow, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
  }
  RECT rcBefore = pWindow->rcUpdate;
  LRESULT lResult = Deliver(pWindow, WM_PAINT, 0, 0);
  // A procedure that does not validate would be asked to paint for ever.
  pWindow = Lookup(lpMsg->hwnd);
  if (pWindow && pWindow->fPaintPending && EqualRect(&rcBefore, &pWindow->rcUpdate)) {
    Validate(pWindow);
  }
  return lResult;
}

int GetKeyState(int nVirtKey) {
  BYTE mask = nVirtKey == VK_SHIFT ? kShift : nVirtKey == VK_CONTROL ? kCtrl : nVirtKey == VK_MENU ? kAlt : 0;
  return (g_modifiers & mask) ? int(short(0x8000)) : 0;
}

FARPROC MakeProcInstance(FARPROC lpProc, HINSTANCE) { return lpProc; }
void FreeProcInstance(FARPROC) {}
