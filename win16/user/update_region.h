// The update regions: which windows wait for WM_PAINT.
#pragma once

#include "user/window.h"

namespace win16::user {

// Marks (part of) a window's client area for painting; its visible
// children with it.  Null: the whole client area.
void Invalidate(Window *pWindow, const RECT *prcClient, bool fErase);
void Validate(Window *pWindow);
// The first window that waits for WM_PAINT among hwndFilter and its
// descendants (0: all): bottom to top, parents before their children.
Window *NextPaint(HWND hwndFilter);

}  // namespace win16::user
