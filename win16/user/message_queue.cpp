// The program's message queue: posted messages, WM_PAINT made when nothing
// else waits, WM_QUIT, input from the display back end, and modal loops.
#include "user/message_queue.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "gdi/canvas.h"
#include "host/clock.h"
#include "user/backend.h"
#include "user/controls.h"
#include "user/observe.h"
#include "user/second_instance.h"
#include "user/shell_hooks.h"
#include "win16/kernel.h"
#include "win16/user.h"

namespace win16::user {

namespace {

// Modifier keys held when a message was made.
constexpr BYTE kShift = 0x01;
constexpr BYTE kCtrl = 0x02;
constexpr BYTE kAlt = 0x04;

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
// A busy program (one that only peeks) serves later instances' calls at
// most this often.
constexpr uint64_t kServeIntervalMs = 2;
uint64_t g_lastServeMs = 0;
PcMenuProc g_pfnPcMenu = nullptr;
bool g_fPcMenuOpen = false;
// Frame pacing: a busy program (one that peeks and returns to its work)
// gets WM_PAINT at most once a frame.  A frame's paints go out together
// (g_fFrameOpen until none is left); the next frame starts kFrameIntervalMs
// after that.  Paints held meanwhile (g_fPaintsHeld) go out as soon as the
// program waits, or anyone looks at the screen.
constexpr uint64_t kFrameIntervalMs = 30;
uint64_t g_frameEndedMs = 0;
bool g_fFrameOpen = false;
bool g_fPaintsHeld = false;
bool g_fPaintingHeld = false;

// A message's time is GetTickCount's.
DWORD Now() { return GetTickCount(); }

void Push(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam, BYTE modifiers, bool fFront = false) {
  Entry entry{MSG{hwnd, uMsg, wParam, lParam, Now(), POINT{LOWORD(g_dwLastPos), HIWORD(g_dwLastPos)}}, modifiers};
  if (fFront) {
    g_queue.push_front(entry);
  } else {
    g_queue.push_back(entry);
  }
}

bool InRange(UINT uMsg, UINT wMin, UINT wMax) { return (wMin == 0 && wMax == 0) || (uMsg >= wMin && uMsg <= wMax); }

bool ForWindow(HWND hwndMsg, HWND hwndFilter) {
  return hwndFilter == 0 || hwndMsg == hwndFilter || IsChild(hwndFilter, hwndMsg);
}

// The first window that waits for WM_PAINT: bottom to top, parents before
// their children, so that children paint over their parents.
Window *FindPaintPending(Window *pWindow, HWND hwndFilter) {
  if (pWindow == nullptr || (pWindow->style & WS_VISIBLE) == 0) {
    return nullptr;
  }
  if (pWindow->fPaintPending && ForWindow(pWindow->hwnd, hwndFilter)) {
    return pWindow;
  }
  for (HWND hwndChild : pWindow->children) {
    if (Window *pFound = FindPaintPending(Lookup(hwndChild), hwndFilter)) {
      return pFound;
    }
  }
  return nullptr;
}

Window *NextPaint(HWND hwndFilter) {
  for (HWND hwnd : TopLevelWindows()) {
    if (Window *pFound = FindPaintPending(Lookup(hwnd), hwndFilter)) {
      return pFound;
    }
  }
  return nullptr;
}

// The window to paint now, if any: with fPaced (a busy program's plain
// peek) only while a frame is open or when the next one is due.
Window *PaintNow(HWND hwndFilter, bool fPaced) {
  Window *pWindow = NextPaint(hwndFilter);
  if (pWindow == nullptr) {
    if (g_fFrameOpen) {
      g_fFrameOpen = false;
      g_frameEndedMs = host::MonotonicMs();
    }
    if (hwndFilter == 0) {
      g_fPaintsHeld = false;
    }
    return nullptr;
  }
  if (fPaced && !g_fFrameOpen && host::MonotonicMs() - g_frameEndedMs < kFrameIntervalMs) {
    g_fPaintsHeld = true;
    return nullptr;
  }
  g_fFrameOpen = true;
  return pWindow;
}

void QueueKey(const InputEvent &event) {
  HWND hwnd = GetFocus();
  if (hwnd == 0) {
    hwnd = GetActiveWindow();
  }
  Window *pWindow = Lookup(hwnd);
  if (pWindow == nullptr || !IsReachable(pWindow)) {
    return;
  }
  BYTE modifiers = BYTE((event.fShift ? kShift : 0) | (event.fCtrl ? kCtrl : 0) | (event.fAlt ? kAlt : 0));
  // Our keyboard's scan code is the character the key types, so that
  // TranslateMessage can make WM_CHAR from it.
  LPARAM lParam = LPARAM(DWORD(1) | (DWORD(BYTE(event.ch)) << 16));
  bool fSystem = event.fAlt || event.vk == VK_F10;
  if (event.fAlt) {
    lParam |= LPARAM(0x20000000L);
  }
  Push(hwnd, fSystem ? WM_SYSKEYDOWN : WM_KEYDOWN, event.vk, lParam, modifiers);
  Push(hwnd, fSystem ? WM_SYSKEYUP : WM_KEYUP, event.vk, LPARAM(DWORD(lParam) | 0xC0000000UL), modifiers);
}

void QueueClick(const InputEvent &event) {
  HWND hwnd = WindowFromScreenPoint(event.pt);
  CloseDroppedLists(hwnd);
  Window *pWindow = Lookup(hwnd);
  if (pWindow == nullptr) {
    return;
  }
  Window *pTop = TopLevelOf(pWindow);
  if (!IsReachable(pWindow)) {
    if (pTop && (pTop->style & WS_DISABLED)) {
      // A click on a window that a modal one disables.
      MessageBeep(0);
    }
    return;
  }
  if (pTop && pTop->hwnd != GetActiveWindow() && !pTop->fNoActivate) {
    SetActiveWindow(pTop->hwnd);
  }
  g_dwLastPos = DWORD(MAKELONG(event.pt.x, event.pt.y));
  POINT pt = event.pt;
  ScreenToClient(hwnd, &pt);
  LPARAM lParam = MAKELPARAM(pt.x, pt.y);
  Push(hwnd, WM_LBUTTONDOWN, 0, lParam, 0);
  Push(hwnd, WM_LBUTTONUP, 0, lParam, 0);
}

// Calls from later instances of the program, whatever the back end: true
// when one was served (the windows may have changed).  A program that no
// later instance can call does not even look at the clock.
bool ServeLaterInstances(bool fWait) {
  if (!ServesInstances()) {
    return false;
  }
  uint64_t nowMs = host::MonotonicMs();
  if (!fWait && nowMs - g_lastServeMs < kServeIntervalMs) {
    return false;
  }
  g_lastServeMs = nowMs;
  return ServeInstanceCalls();
}

// F12 alone opens the PC's menu; it belongs to the PC, not to the program,
// which only sees the screen change.
bool IsPcMenuKey(const InputEvent &event) {
  return g_pfnPcMenu && event.kind == InputEvent::Kind::kKey && event.vk == VK_F12 && !event.fShift && !event.fCtrl &&
         !event.fAlt;
}

// Takes what the user did; with fWait it waits for it, or for a call of a
// later instance, or for pWakeAlso to be ready (a wait's time limit).
bool TakeInput(bool fWait, const host::PollFd *pWakeAlso = nullptr) {
  if (g_fScreenDirty) {
    g_fScreenDirty = false;
    CurrentBackend().ScreenChanged();
  }
  if (ServeLaterInstances(fWait)) {
    return true;
  }
  std::vector<host::PollFd> wakeOn;
  if (fWait) {
    AddInstancePollFds(&wakeOn);
    if (pWakeAlso) wakeOn.push_back(*pWakeAlso);
  }
  InputEvent event;
  if (!CurrentBackend().NextInput(fWait, wakeOn, &event)) {
    return false;
  }
  if (event.kind == InputEvent::Kind::kWake) {
    return true;  // something other than the user needs a look (e.g. another instance's call)
  }
  if (IsPcMenuKey(event)) {
    if (!g_fPcMenuOpen) {
      g_fPcMenuOpen = true;
      g_pfnPcMenu();
      g_fPcMenuOpen = false;
    }
    return true;
  }
  if (event.kind == InputEvent::Kind::kClick) {
    QueueClick(event);
  } else {
    QueueKey(event);
  }
  return true;
}

void TakeEntry(const Entry &entry, LPMSG lpMsg) {
  *lpMsg = entry.msg;
  g_modifiers = entry.modifiers;
}

// Looks for a message; with fWait it waits for input until there is one.
BOOL Fetch(LPMSG lpMsg, HWND hwnd, UINT wMin, UINT wMax, bool fRemove, bool fWait) {
  for (;;) {
    for (auto it = g_queue.begin(); it != g_queue.end(); ++it) {
      if (ForWindow(it->msg.hwnd, hwnd) && InRange(it->msg.message, wMin, wMax)) {
        TakeEntry(*it, lpMsg);
        if (fRemove) {
          g_queue.erase(it);
        }
        return TRUE;
      }
    }
    // WM_QUIT comes whatever the filters say.
    if (g_fQuit) {
      *lpMsg = MSG{0, WM_QUIT, WPARAM(g_nQuitCode), 0, Now(), POINT{0, 0}};
      if (fRemove) {
        g_fQuit = false;
      }
      return TRUE;
    }
    if (InRange(WM_PAINT, wMin, wMax)) {
      bool fPaced = !fWait && wMin == 0 && wMax == 0;
      if (Window *pWindow = PaintNow(hwnd, fPaced)) {
        *lpMsg = MSG{pWindow->hwnd, WM_PAINT, 0, 0, Now(), POINT{0, 0}};
        return TRUE;
      }
    }
    if (fWait) {
      // Before the program waits for the user, whatever its profiles hold
      // reaches the disk: other programs see it, and a killed program keeps it.
      Win16FlushProfiles();
    } else {
      Win16FlushHeldProfiles();
    }
    if (TakeInput(fWait)) {
      continue;
    }
    if (!fWait) {
      return FALSE;
    }
    if (CurrentBackend().HasUser()) {
      continue;  // the user did nothing yet: look again, then wait again
    }
    // Nobody can give input (a headless run without a user): the program
    // is told to end rather than wait for ever.
    PostQuitMessage(0);
  }
}

// Whether a message of the range waits (WM_QUIT always counts).
bool HasMessageIn(UINT wMin, UINT wMax) {
  if (g_fQuit) return true;
  return std::any_of(g_queue.begin(), g_queue.end(),
                     [&](const Entry &e) { return InRange(e.msg.message, wMin, wMax); });
}

}  // namespace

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

void Invalidate(Window *pWindow, const RECT *prcClient, bool fErase) {
  if (pWindow == nullptr || pWindow->hwndRemote) {
    return;
  }
  RECT rcClient{0, 0, pWindow->rcClient.right - pWindow->rcClient.left,
                pWindow->rcClient.bottom - pWindow->rcClient.top};
  RECT rc = rcClient;
  if (prcClient && !IntersectRect(&rc, prcClient, &rcClient)) {
    return;
  }
  if (pWindow->fPaintPending) {
    UnionRect(&pWindow->rcUpdate, &pWindow->rcUpdate, &rc);
  } else {
    pWindow->rcUpdate = rc;
  }
  pWindow->fPaintPending = true;
  pWindow->fEraseNeeded = pWindow->fEraseNeeded || fErase;
  // Children in the invalid part paint again over their parent: all of the
  // part, which may have grown to take in what lies between two changes (a
  // label between two fields that the parent's erase would wipe).
  for (HWND hwndChild : pWindow->children) {
    Window *pChild = Lookup(hwndChild);
    if (pChild && (pChild->style & WS_VISIBLE)) {
      RECT rcScreen = pWindow->rcUpdate;
      OffsetRect(&rcScreen, pWindow->rcClient.left, pWindow->rcClient.top);
      RECT rcChild;
      if (IntersectRect(&rcChild, &rcScreen, &pChild->rcWindow)) {
        OffsetRect(&rcChild, -pChild->rcClient.left, -pChild->rcClient.top);
        Invalidate(pChild, &rcChild, true);
      }
    }
  }
}

void Validate(Window *pWindow) {
  pWindow->fPaintPending = false;
  pWindow->fEraseNeeded = false;
  SetRectEmpty(&pWindow->rcUpdate);
}

void PaintHeld() {
  if (!g_fPaintsHeld || g_fPaintingHeld) {
    return;
  }
  g_fPaintingHeld = true;
  while (Window *pWindow = NextPaint(0)) {
    MSG msg{pWindow->hwnd, WM_PAINT, 0, 0, Now(), POINT{0, 0}};
    DispatchMessage(&msg);
  }
  g_fPaintsHeld = false;
  g_fPaintingHeld = false;
}

void SetPcMenuProc(PcMenuProc pfn) { g_pfnPcMenu = pfn; }

bool PcMenuAvailable() { return g_pfnPcMenu != nullptr; }

bool PcMenuIsOpen() { return g_fPcMenuOpen; }

void ScreenDirty() { g_fScreenDirty = true; }

void Notice(const std::string &line) { CurrentBackend().Notice(line); }

BOOL RunModalLoop(Window *pModal, const bool &fDone) {
  HWND hwndModal = pModal->hwnd;
  while (!fDone && IsWindow(hwndModal)) {
    MSG msg;
    if (!GetMessage(&msg, 0, 0, 0)) {
      PostQuitMessage(int(msg.wParam));
      return FALSE;
    }
    if (!IsDialogMessage(hwndModal, &msg)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }
  return TRUE;
}

namespace {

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

BOOL GetMessage(LPMSG lpMsg, HWND hwnd, UINT wMsgFilterMin, UINT wMsgFilterMax) {
  MSG msg;
  Fetch(&msg, hwnd, wMsgFilterMin, wMsgFilterMax, true, true);
  if (lpMsg) {
    *lpMsg = msg;
  }
  return msg.message != WM_QUIT;
}

BOOL PeekMessage(LPMSG lpMsg, HWND hwnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg) {
  MSG msg;
  if (!Fetch(&msg, hwnd, wMsgFilterMin, wMsgFilterMax, (wRemoveMsg & PM_REMOVE) != 0, false)) {
    return FALSE;
  }
  if (lpMsg) {
    *lpMsg = msg;
  }
  return TRUE;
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

BOOL Win16WaitMessage(UINT wMsgFilterMin, UINT wMsgFilterMax, DWORD dwTimeout) {
  const uint64_t deadlineMs = win16::host::MonotonicMs() + dwTimeout;
  for (;;) {
    if (HasMessageIn(wMsgFilterMin, wMsgFilterMax)) return TRUE;
    uint64_t nowMs = win16::host::MonotonicMs();
    if (nowMs >= deadlineMs) return FALSE;
    uint64_t leftMs = std::min<uint64_t>(deadlineMs - nowMs, INT_MAX);
    win16::host::UniqueFd timer;
    if (win16::host::OneShotTimer(static_cast<int>(leftMs), timer) != 0) return FALSE;
    win16::host::PollFd wake{timer.Get()};
    if (!TakeInput(true, &wake) && !CurrentBackend().HasUser()) {
      // Nobody gives input: only the time limit can end the wait.
      std::vector<win16::host::PollFd> fds{wake};
      win16::host::Poll(fds, -1);
    }
  }
}
