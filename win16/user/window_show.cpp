// Showing and enabling windows.
#include <algorithm>

#include "user/instance_link.h"
#include "user/message_queue.h"
#include "user/update_region.h"
#include "user/window_table.h"

using namespace win16::user;
namespace gdi = win16::gdi;

BOOL ShowWindow(HWND hwnd, int nCmdShow) {
  Window *pWindow = Lookup(hwnd);
  if (pWindow == nullptr) {
    return FALSE;
  }
  if (pWindow->hwndRemote) {
    return RemoteShowWindow(pWindow->hwndRemote, nCmdShow);
  }
  BOOL fWasVisible = (pWindow->style & WS_VISIBLE) != 0;
  bool fShow = nCmdShow != SW_HIDE;
  // Set on every call, so a plain show or a hide also clears the minimized state.
  pWindow->fMinimized = nCmdShow == SW_MINIMIZE || nCmdShow == SW_SHOWMINIMIZED || nCmdShow == SW_SHOWMINNOACTIVE;
  if (fShow != bool(fWasVisible)) {
    // Sent only on a real change and before the style bit flips, so the handler still sees the old
    // state.
    Deliver(pWindow, WM_SHOWWINDOW, fShow, 0);
    if (Lookup(hwnd) == nullptr) {
      return fWasVisible;
    }
    pWindow->style = fShow ? (pWindow->style | WS_VISIBLE) : (pWindow->style & ~WS_VISIBLE);
    Invalidate(pWindow, nullptr, true);
    if (Window *pParent = Lookup(pWindow->hwndParent)) {
      // The parent paints again as well, since hiding uncovers what lay beneath.
      Invalidate(pParent, nullptr, true);
    }
    ScreenDirty();
  }
  if (IsTopLevel(pWindow)) {
    bool fActivate =
        nCmdShow == SW_SHOWNORMAL || nCmdShow == SW_SHOW || nCmdShow == SW_RESTORE || nCmdShow == SW_SHOWMAXIMIZED;
    if (!fShow && g_hwndActive == hwnd) {
      HWND hwndNext = NextToActivate(hwnd);
      // Cleared first, so that no window counts as active when there is no successor.
      g_hwndActive = 0;
      if (hwndNext) {
        SetActiveWindow(hwndNext);
      }
    } else if (fActivate) {
      SetActiveWindow(hwnd);
    }
  } else if (!fShow && (g_hwndFocus == hwnd || IsChild(hwnd, g_hwndFocus))) {
    SetFocus(0);
  }
  return fWasVisible;
}

BOOL IsWindowVisible(HWND hwnd) {
  Window *pWindow = Lookup(hwnd);
  return pWindow && IsShown(pWindow);
}

BOOL EnableWindow(HWND hwnd, BOOL fEnable) {
  Window *pWindow = Lookup(hwnd);
  if (pWindow == nullptr || pWindow->hwndRemote) {
    return FALSE;
  }
  BOOL fWasDisabled = (pWindow->style & WS_DISABLED) != 0;
  // The two flags are opposites, so equal values mean a change: enabling (1) a disabled window (1)
  // goes on, disabling (0) a disabled one (1) does nothing.
  if (bool(fEnable) == bool(fWasDisabled)) {
    pWindow->style = fEnable ? (pWindow->style & ~WS_DISABLED) : (pWindow->style | WS_DISABLED);
    if (!fEnable && (g_hwndFocus == hwnd || IsChild(hwnd, g_hwndFocus))) {
      SetFocus(0);
    }
    Deliver(pWindow, WM_ENABLE, fEnable ? TRUE : FALSE, 0);
    if (Lookup(hwnd)) {
      Invalidate(pWindow, nullptr, true);
    }
  }
  return fWasDisabled;
}

BOOL IsWindowEnabled(HWND hwnd) {
  Window *pWindow = Lookup(hwnd);
  return pWindow && (pWindow->style & WS_DISABLED) == 0;
}
