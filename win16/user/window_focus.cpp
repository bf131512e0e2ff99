// The focus and the active window.
#include "user/instance_link.h"
#include "user/message_queue.h"
#include "user/update_region.h"
#include "user/window_table.h"

namespace win16::user {

namespace {

FocusWatcher g_pfnFocusWatcher = nullptr;

}  // namespace

void SetFocusWatcher(FocusWatcher pfnWatcher) { g_pfnFocusWatcher = pfnWatcher; }

// The next top-level window to activate when hwndGoing goes: its owner when
// that can take it, else the topmost other visible, enabled one.
HWND NextToActivate(HWND hwndGoing) {
  Window *pGoing = Lookup(hwndGoing);
  if (pGoing && pGoing->hwndOwner) {
    Window *pOwner = Lookup(pGoing->hwndOwner);
    if (pOwner && !pOwner->fDestroying && IsShown(pOwner) && IsReachable(pOwner)) {
      return pOwner->hwnd;
    }
  }
  for (auto it = g_topLevels.rbegin(); it != g_topLevels.rend(); ++it) {
    Window *pWindow = Lookup(*it);
    if (*it != hwndGoing && pWindow && !pWindow->fDestroying && IsShown(pWindow) && IsReachable(pWindow)) {
      return *it;
    }
  }
  return 0;
}

// The topmost visible, enabled top-level window that pOwner owns, directly or
// through other owned windows: the modal dialog that disabled it.
Window *EnabledPopupOf(const Window *pOwner) {
  for (auto it = g_topLevels.rbegin(); it != g_topLevels.rend(); ++it) {
    Window *pWindow = Lookup(*it);
    if (!pWindow || pWindow == pOwner || pWindow->fDestroying || !IsShown(pWindow) || !IsReachable(pWindow)) {
      continue;
    }
    for (Window *pUp = Lookup(pWindow->hwndOwner); pUp; pUp = Lookup(pUp->hwndOwner)) {
      if (pUp == pOwner) {
        return pWindow;
      }
    }
  }
  return nullptr;
}

void RememberFocus(Window *pTopLevel, HWND hwndFocus) {
  if (pTopLevel && pTopLevel->pDialog) {
    pTopLevel->hwndFocusSaved = hwndFocus;
  }
}

}  // namespace win16::user

using namespace win16::user;
namespace gdi = win16::gdi;

HWND SetActiveWindow(HWND hwnd) {
  Window *pWindow = Lookup(hwnd);
  if (pWindow == nullptr) {
    return 0;
  }
  if (pWindow->hwndRemote) {
    return RemoteSetActiveWindow(pWindow->hwndRemote) ? g_hwndActive : 0;
  }
  pWindow = TopLevelOf(pWindow);
  // As in Windows, a window that a modal dialog disabled passes the
  // activation on to that dialog, so that the keyboard still reaches it.
  if (pWindow->style & WS_DISABLED) {
    if (Window *pPopup = EnabledPopupOf(pWindow)) {
      pWindow = pPopup;
    }
  }
  HWND hwndOld = g_hwndActive;
  if (hwndOld == pWindow->hwnd) {
    BringWindowToTop(hwndOld);
    return hwndOld;
  }
  if (Window *pOld = Lookup(hwndOld)) {
    RememberFocus(pOld, g_hwndFocus);
    Deliver(pOld, WM_ACTIVATE, WA_INACTIVE, MAKELPARAM(pWindow->hwnd, 0));
    Invalidate(pOld, nullptr, false);
  }
  g_hwndActive = pWindow->hwnd;
  BringWindowToTop(pWindow->hwnd);
  Deliver(pWindow, WM_ACTIVATE, WA_ACTIVE, MAKELPARAM(hwndOld, 0));
  return hwndOld;
}

HWND GetActiveWindow(void) { return g_hwndActive; }

HWND SetFocus(HWND hwnd) {
  HWND hwndOld = g_hwndFocus;
  Window *pWindow = nullptr;
  if (hwnd) {
    pWindow = Lookup(hwnd);
    if (pWindow == nullptr || pWindow->hwndRemote || pWindow->fDestroying) {
      return 0;
    }
    Window *pTop = TopLevelOf(pWindow);
    if (pTop && pTop->hwnd != g_hwndActive) {
      RememberFocus(pTop, hwnd);
      SetActiveWindow(pTop->hwnd);
    }
  }
  if (hwndOld == hwnd) {
    return hwndOld;
  }
  g_hwndFocus = hwnd;
  if (Window *pOld = Lookup(hwndOld)) {
    Deliver(pOld, WM_KILLFOCUS, hwnd, 0);
  }
  if (pWindow && g_hwndFocus == hwnd && Lookup(hwnd)) {
    RememberFocus(TopLevelOf(pWindow), hwnd);
    Deliver(pWindow, WM_SETFOCUS, hwndOld, 0);
  }
  if (Window *pNew = Lookup(g_hwndFocus)) {
    if (g_pfnFocusWatcher) {
      g_pfnFocusWatcher(TopLevelOf(pNew), g_hwndFocus);
    }
  }
  return hwndOld;
}

HWND GetFocus(void) { return g_hwndFocus; }
