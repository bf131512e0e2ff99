// The screen and the window frames, for the layers above the window system
// that place windows of their own (the shell's) or show the screen.
#pragma once

#include "win16/types.h"

namespace win16::user {

// The screen in pixels and its number of colours.
int ScreenWidth();
int ScreenHeight();
int ScreenColors();
// Takes the back end's screen, within the sizes the layer can lay out
// (Win16SetScreen, which also keeps the windows on it).
void SetScreenMetrics(int cx, int cy, int nColors);

// Frame sizes of a window of that style, in pixels.
RECT NonClientInsets(DWORD style, bool fMenu);

}  // namespace win16::user
