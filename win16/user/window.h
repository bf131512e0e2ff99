// The window system's own state: classes, windows and their handles.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "gdi/canvas.h"
#include "user/metrics.h"
#include "win16/user.h"

namespace win16::user {

struct WindowClass {
  std::string name;
  WNDCLASS wc{};
  std::string menuName;  // wc.lpszMenuName points here (or is a number)
  std::vector<BYTE> extra;
  bool fSystem = false;  // a built-in control class
  ATOM atom = 0;
};

struct DialogState;
struct ControlState;

struct Window {
  HWND hwnd = 0;
  WindowClass *pClass = nullptr;
  WNDPROCFN pfnProc = nullptr;
  HINSTANCE hInstance = 0;
  std::string text;
  DWORD style = 0;
  HWND hwndParent = 0;  // child windows
  HWND hwndOwner = 0;   // top-level windows
  int nId = 0;
  HMENU hMenu = 0;
  RECT rcWindow{};  // screen pixels
  RECT rcClient{};  // screen pixels
  std::vector<BYTE> extra;
  std::vector<HWND> children;  // bottom of the z-order first
  bool fDestroying = false;
  // A popup of the system's (an open menu, a dropped list) that a click
  // does not activate: the window under it keeps the focus.
  bool fNoActivate = false;
  bool fMinimized = false;
  // Painting: a window waits for WM_PAINT while fPaintPending.
  bool fPaintPending = false;
  bool fEraseNeeded = false;
  RECT rcUpdate{};  // client pixels
  // A top-level window's picture.
  gdi::Canvas canvas;
  gdi::CellRect cellsWindow;  // the canvas's place on the screen
  // A dialog's control: the cells its template gives it after the layout
  // pass snapped them (parent client cells), before its text grew it.
  gdi::CellRect cellsTemplate;
  bool fLaidOut = false;
  // Where the terminal's cursor stands while the control has the focus
  // (client cells): an edit field's caret, a button's text.
  POINT ptCursor{0, 0};
  bool fCursor = false;
  std::unique_ptr<DialogState> pDialog;
  // A dialog's control that gets the focus when the dialog is active again.
  HWND hwndFocusSaved = 0;
  std::unique_ptr<ControlState> pControl;
  // The window stands for a window of the previous instance (another
  // process): calls on it travel there.
  HWND hwndRemote = 0;
  ~Window();
};

// Null for a handle that names no window or a destroyed one.
Window *Lookup(HWND hwnd);
WindowClass *FindClass(LPCSTR lpClassName);

// Top-level windows, bottom of the z-order first.
const std::vector<HWND> &TopLevelWindows();
Window *TopLevelOf(Window *pWindow);
bool IsTopLevel(const Window *pWindow);
// Visible and every ancestor visible.
bool IsShown(const Window *pWindow);
// Enabled and every ancestor enabled.
bool IsReachable(const Window *pWindow);
// A message or paint for hwnd passes a window filter: 0 passes all, else
// the filter's window and its descendants.
bool InFilter(HWND hwndFilter, HWND hwnd);

// A proxy for a window of another process.
HWND MakeRemoteProxy(HWND hwndRemote, const std::string &title);

// Moves a window (screen pixels of its window rectangle), its children
// with it.
void PlaceWindow(Window *pWindow, const RECT &rcWindow);

// Shows a popup of the system's (fNoActivate) on top of every window,
// without activating it.
void ShowSystemPopup(HWND hwnd);

// The active window's focus moves here when it is activated again.
void RememberFocus(Window *pTopLevel, HWND hwndFocus);

// Whoever must follow the focus (the dialog manager, for the default-button
// mark) is told of each change: the new focus and its top-level window.
using FocusWatcher = void (*)(Window *pTopLevel, HWND hwndFocus);
void SetFocusWatcher(FocusWatcher pfnWatcher);

}  // namespace win16::user
