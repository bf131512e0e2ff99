// The window system's tables, shared by the files that keep them
// (window*.cpp): the windows by handle, the classes, the z-order of the
// top-level windows, the focus and the active window.  Other files reach
// windows through user/window.h.
#pragma once

#include <memory>
#include <vector>

#include "user/window.h"

namespace win16::user {

// Window handles count up from here and are not reused soon, so a stale
// handle names no window.
constexpr HWND kFirstWindow = 0x0200;
constexpr HWND kLastWindow = 0xFFF0;
constexpr HWND kDesktop = 0x0010;

// The windows by handle: a slot for every handle up to the highest one
// given out, so that finding a window (on every message and paint) is one
// index, not a search.
class WindowTable {
 public:
  Window *Find(HWND hwnd) const {
    size_t slot = size_t(hwnd) - kFirstWindow;
    return hwnd >= kFirstWindow && slot < slots_.size() ? slots_[slot].get() : nullptr;
  }
  // Keeps a window under its handle (pWindow->hwnd, one of ours).
  void Add(std::unique_ptr<Window> pWindow);
  // Destroys the window a handle names.
  void Erase(HWND hwnd);
  const std::vector<std::unique_ptr<Window>> &Slots() const { return slots_; }

 private:
  std::vector<std::unique_ptr<Window>> slots_;
};

extern WindowTable g_windows;
extern std::vector<HWND> g_topLevels;
extern HWND g_hwndFocus;
extern HWND g_hwndActive;

// Keeps a new class (its name is not taken; the caller checked the rest).
WindowClass *AddClass(const WNDCLASS &wc);
// A free handle, 0 when every one is taken.
HWND AllocateHandle();
void EraseFrom(std::vector<HWND> &list, HWND hwnd);
// Computes a window's client rectangle and, for a top-level window, its
// canvas's place and size from its window rectangle.
void Reframe(Window *pWindow);
// The next top-level window to activate when hwndGoing goes: its owner when
// that can take it, else the topmost other visible, enabled one.
HWND NextToActivate(HWND hwndGoing);

}  // namespace win16::user
