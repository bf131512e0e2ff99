// The display back end: what shows the screen to the user and brings the
// user's keys and clicks back.  The window system calls it; one back end is
// current at a time (headless by default, a terminal one where chosen).
// The window system owns this interface; the back ends of display/
// implement it, so that display stands on user and not the reverse.
//
// A back end draws the screen by composing it (ComposeScreen): every window
// paints itself into cells, so a back end only has to show cells.
#pragma once

#include <string>
#include <vector>

#include "gdi/canvas.h"
#include "host/host.h"
#include "win16/types.h"

namespace win16::user {

// One thing the user did.  Keys carry the virtual key and the character the
// key types (0 for none); a click is a point on the screen in pixels.  A
// wake is no input: something the layer did for the user (the Drives menu
// closed) left the program windows to paint, or something the message loop
// waits on besides the user (a call from a later instance) has come.
struct InputEvent {
  enum class Kind { kKey, kClick, kWake };
  Kind kind = Kind::kKey;
  WORD vk = 0;
  char ch = 0;
  bool fShift = false;
  bool fCtrl = false;
  bool fAlt = false;
  POINT pt{0, 0};
};

class Backend {
 public:
  virtual ~Backend() = default;
  // The program has nothing left to do.  With fWait the back end blocks
  // until the user does something (GetMessage) or one of wakeOn is ready to
  // read (a wake: the message loop has something to serve); without, it
  // only looks (PeekMessage).  False: no event.
  virtual bool NextInput(bool fWait, const std::vector<host::PollFd> &wakeOn, InputEvent *pEvent) = 0;
  // False when nobody can ever give input: a program that waits for it is
  // then told to end (WM_QUIT) rather than wait for ever.
  virtual bool HasUser() const { return true; }
  // The screen changed since the last call; a back end may draw now or
  // later (ComposeScreen gives the picture).
  virtual void ScreenChanged() = 0;
  virtual void Beep(UINT uAlert) = 0;
  // The hourglass: the program is busy.
  virtual void SetBusy(bool fBusy) = 0;
  // Something a user would notice: a message box and its answer, a dialog
  // shown or ended, a beep, a help call, a DDE command.  One line each.
  virtual void Notice(const std::string &line) = 0;
};

// The current back end; the headless one until another is set.  Null
// restores the headless one.
Backend &CurrentBackend();
void SetBackend(Backend *pBackend);

// The whole screen as the user sees it: the desktop and every visible
// top-level window, bottom to top, once the paints that a busy program's
// frame pacing held back are done (see README.md).
gdi::Canvas ComposeScreen();
// The screen as painted so far, nothing painted for it: for a back end that
// draws while the program runs, at any point of it.
gdi::Canvas ComposePainted();
int ScreenColumns();
int ScreenRows();
// The status line: the keys that work now in the active window ("F1 Help
// F12 Drives  Enter OK  Esc Cancel ..."), or the key that changes the disk
// while one is asked for ("F12: change the disk in A:  ...").  "" when no
// window is active.
std::string StatusLineText();
// Whether a screen cell shows a window (else the desktop).
bool CellShowsWindow(int col, int row);
// The screen cell where the terminal's cursor stands: on the focused
// control (an edit field's caret, a button's text), while the control shows
// and no window covers the cell.  False for none.
bool CursorCell(int *pCol, int *pRow);

}  // namespace win16::user
