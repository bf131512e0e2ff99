// The message loop: what GetMessage and PeekMessage do when the queue holds
// nothing for them.  WM_PAINT when nothing else waits (paced for a busy
// program), input from the display back end (keys to the focus, clicks to
// the window under them), and later instances' calls.
#include "user/message_loop.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "host/clock.h"
#include "user/backend.h"
#include "user/message_queue.h"
#include "user/observe.h"
#include "user/second_instance.h"
#include "user/shell_hooks.h"
#include "user/update_region.h"
#include "win16/kernel.h"
#include "win16/user.h"

namespace win16::user {

namespace {

// A busy program (one that only peeks) serves later instances' calls at
// most this often.
constexpr uint64_t kServeIntervalMs = 2;
uint64_t g_lastServeMs = 0;
PcMenuProc g_pfnPcMenu = nullptr;
bool g_fPcMenuOpen = false;
ClickWatcher g_pfnClickWatcher = nullptr;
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
  PostInput(hwnd, fSystem ? WM_SYSKEYDOWN : WM_KEYDOWN, event.vk, lParam, modifiers);
  PostInput(hwnd, fSystem ? WM_SYSKEYUP : WM_KEYUP, event.vk, LPARAM(DWORD(lParam) | 0xC0000000UL), modifiers);
}

void QueueClick(const InputEvent &event) {
  HWND hwnd = WindowFromScreenPoint(event.pt);
  if (g_pfnClickWatcher) {
    g_pfnClickWatcher(hwnd);
  }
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
  SetInputPosition(event.pt);
  POINT pt = event.pt;
  ScreenToClient(hwnd, &pt);
  LPARAM lParam = MAKELPARAM(pt.x, pt.y);
  PostInput(hwnd, WM_LBUTTONDOWN, 0, lParam, 0);
  PostInput(hwnd, WM_LBUTTONUP, 0, lParam, 0);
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
  if (TakeScreenDirty()) {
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

// Looks for a message; with fWait it waits for input until there is one.
BOOL Fetch(LPMSG lpMsg, HWND hwnd, UINT wMin, UINT wMax, bool fRemove, bool fWait) {
  for (;;) {
    if (TakeQueued(lpMsg, hwnd, wMin, wMax, fRemove)) {
      return TRUE;
    }
    if (InRange(WM_PAINT, wMin, wMax)) {
      bool fPaced = !fWait && wMin == 0 && wMax == 0;
      if (Window *pWindow = PaintNow(hwnd, fPaced)) {
        *lpMsg = MSG{pWindow->hwnd, WM_PAINT, 0, 0, MessageTime(), POINT{0, 0}};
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

}  // namespace

void PaintHeld() {
  if (!g_fPaintsHeld || g_fPaintingHeld) {
    return;
  }
  g_fPaintingHeld = true;
  while (Window *pWindow = NextPaint(0)) {
    MSG msg{pWindow->hwnd, WM_PAINT, 0, 0, MessageTime(), POINT{0, 0}};
    DispatchMessage(&msg);
  }
  g_fPaintsHeld = false;
  g_fPaintingHeld = false;
}

void SetClickWatcher(ClickWatcher pfnWatcher) { g_pfnClickWatcher = pfnWatcher; }

void SetPcMenuProc(PcMenuProc pfn) { g_pfnPcMenu = pfn; }

bool PcMenuAvailable() { return g_pfnPcMenu != nullptr; }

bool PcMenuIsOpen() { return g_fPcMenuOpen; }

}  // namespace win16::user

using namespace win16::user;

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

BOOL Win16WaitMessage(UINT wMsgFilterMin, UINT wMsgFilterMax, DWORD dwTimeout) {
  const uint64_t deadlineMs = win16::host::MonotonicMs() + dwTimeout;
  for (;;) {
    if (win16::user::HasMessageIn(wMsgFilterMin, wMsgFilterMax)) return TRUE;
    uint64_t nowMs = win16::host::MonotonicMs();
    if (nowMs >= deadlineMs) return FALSE;
    uint64_t leftMs = std::min<uint64_t>(deadlineMs - nowMs, INT_MAX);
    win16::host::UniqueFd timer;
    if (win16::host::OneShotTimer(static_cast<int>(leftMs), timer) != 0) return FALSE;
    win16::host::PollFd wake{timer.Get()};
    if (!win16::user::TakeInput(true, &wake) && !win16::user::CurrentBackend().HasUser()) {
      // Nobody gives input: only the time limit can end the wait.
      std::vector<win16::host::PollFd> fds{wake};
      win16::host::Poll(fds, -1);
    }
  }
}
