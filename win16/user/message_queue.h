// The message queue, painting state and modal loops, inside the layer.
#pragma once

#include "user/window.h"

namespace win16::user {

// Calls a window's procedure (nothing for a proxy of another process).
LRESULT Deliver(Window *pWindow, UINT uMsg, WPARAM wParam, LPARAM lParam);
// Messages waiting for a window that goes are dropped.
void DropMessagesFor(HWND hwnd);
// Marks (part of) a window's client area for painting; its visible
// children with it.  Null: the whole client area.
void Invalidate(Window *pWindow, const RECT *prcClient, bool fErase);
void Validate(Window *pWindow);
// Paints what frame pacing held back from a busy program, so that whoever
// looks at the screen sees what the program last drew.
void PaintHeld();
// Runs the message loop of a modal window until fDone is set.  FALSE when
// a WM_QUIT ended it (the quit is posted again for the outer loop).
BOOL RunModalLoop(Window *pModal, const bool &fDone);
// The screen changed: the back end hears of it before the program waits.
void ScreenDirty();
// Tells the back end what a user would notice.
void Notice(const std::string &line);
// The PC's menu (F12): whether there is one, and whether it is open now.
bool PcMenuAvailable();
bool PcMenuIsOpen();

}  // namespace win16::user
