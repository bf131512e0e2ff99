// The message queue inside the layer: it queues and delivers, and hears
// from the window code that the screen changed.  It calls nothing that
// creates, moves, shows or paints a window.
#pragma once

#include <string>

#include "user/window.h"

namespace win16::user {

// Modifier keys held when a message was made.
constexpr BYTE kShift = 0x01;
constexpr BYTE kCtrl = 0x02;
constexpr BYTE kAlt = 0x04;

// Calls a window's procedure (nothing for a proxy of another process).
LRESULT Deliver(Window *pWindow, UINT uMsg, WPARAM wParam, LPARAM lParam);
// Messages waiting for a window that goes are dropped.
void DropMessagesFor(HWND hwnd);
// The time a message made now carries (milliseconds).
DWORD MessageTime();
// A message's number within a filter's range (0, 0: every message).
bool InRange(UINT uMsg, UINT wMin, UINT wMax);
// Takes (fRemove) or looks at the first queued message for the filters,
// else WM_QUIT when one was posted.  FALSE when there is neither.
BOOL TakeQueued(LPMSG lpMsg, HWND hwnd, UINT wMin, UINT wMax, bool fRemove);
// Whether a message of the range waits (WM_QUIT always counts).
bool HasMessageIn(UINT wMin, UINT wMax);
// Queues the user's input with the modifier keys held for it; a click's
// screen point goes with the messages queued after it.
void PostInput(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam, BYTE modifiers);
void SetInputPosition(POINT pt);
// The screen changed: the back end hears of it before the program waits.
void ScreenDirty();
// Whether the screen changed since the last call.
bool TakeScreenDirty();
// Tells the back end what a user would notice.
void Notice(const std::string &line);

}  // namespace win16::user
