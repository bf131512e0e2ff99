// Windows and their handles: the table of windows, and where a window
// stands in the tree (its top-level window, parent, shown, reachable).  It
// only keeps and finds windows: it calls nothing that sends a message or
// paints.
#include "user/window.h"

#include <algorithm>

#include "user/window_table.h"

namespace win16::user {

WindowTable g_windows;
std::vector<HWND> g_topLevels;
HWND g_hwndFocus = 0;
HWND g_hwndActive = 0;

namespace {

HWND g_nextHandle = kFirstWindow;

}  // namespace

// Hands out handles in rotation rather than the lowest free one, so a handle just freed is
// normally not reused until the range wraps round. Each handle is tried once; 0 means that all are
// taken. The handle is not reserved until WindowTable::Add stores its window.
HWND AllocateHandle() {
  for (int tries = 0; tries <= kLastWindow - kFirstWindow; ++tries) {
    HWND hwnd = g_nextHandle;
    g_nextHandle = g_nextHandle >= kLastWindow ? kFirstWindow : HWND(g_nextHandle + 1);
    if (g_windows.Find(hwnd) == nullptr) {
      return hwnd;
    }
  }
  return 0;
}

void WindowTable::Add(std::unique_ptr<Window> pWindow) {
  // The slot is the handle's distance from kFirstWindow, so the handle must come from
  // AllocateHandle: a lower one would wrap to a huge index.
  size_t slot = size_t(pWindow->hwnd) - kFirstWindow;
  if (slot >= slots_.size()) {
    slots_.resize(slot + 1);
  }
  slots_[slot] = std::move(pWindow);
}

void WindowTable::Erase(HWND hwnd) {
  if (Find(hwnd) != nullptr) {
    // The slot is emptied before the window goes: what its destruction
    // calls finds no half-destroyed window.
    std::unique_ptr<Window> pGoing = std::move(slots_[size_t(hwnd) - kFirstWindow]);
  }
}

void EraseFrom(std::vector<HWND> &list, HWND hwnd) {
  list.erase(std::remove(list.begin(), list.end(), hwnd), list.end());
}

Window *Lookup(HWND hwnd) { return g_windows.Find(hwnd); }

const std::vector<HWND> &TopLevelWindows() { return g_topLevels; }

bool IsTopLevel(const Window *pWindow) { return (pWindow->style & WS_CHILD) == 0; }

// Accepts null, and returns null too when a child's parent is no longer in the table.
Window *TopLevelOf(Window *pWindow) {
  while (pWindow && !IsTopLevel(pWindow)) {
    pWindow = Lookup(pWindow->hwndParent);
  }
  return pWindow;
}

bool IsShown(const Window *pWindow) {
  while (pWindow) {
    if ((pWindow->style & WS_VISIBLE) == 0) {
      return false;
    }
    if (IsTopLevel(pWindow)) {
      return true;
    }
    pWindow = Lookup(pWindow->hwndParent);
  }
  // A chain that breaks before a top-level window counts as not shown.
  return false;
}

bool IsReachable(const Window *pWindow) {
  while (pWindow) {
    if (pWindow->style & WS_DISABLED) {
      return false;
    }
    if (IsTopLevel(pWindow)) {
      return true;
    }
    pWindow = Lookup(pWindow->hwndParent);
  }
  return false;
}

bool InFilter(HWND hwndFilter, HWND hwnd) { return hwndFilter == 0 || hwnd == hwndFilter || IsChild(hwndFilter, hwnd); }

}  // namespace win16::user

using namespace win16::user;

BOOL IsWindow(HWND hwnd) { return Lookup(hwnd) != nullptr; }

BOOL IsChild(HWND hwndParent, HWND hwnd) {
  Window *pWindow = Lookup(hwnd);
  while (pWindow && !IsTopLevel(pWindow)) {
    if (pWindow->hwndParent == hwndParent) {
      return TRUE;
    }
    pWindow = Lookup(pWindow->hwndParent);
  }
  return FALSE;
}

HWND GetParent(HWND hwnd) {
  Window *pWindow = Lookup(hwnd);
  if (pWindow == nullptr) {
    return 0;
  }
  return IsTopLevel(pWindow) ? pWindow->hwndOwner : pWindow->hwndParent;
}
