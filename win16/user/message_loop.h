// The message loop inside the layer: held paints and the PC's menu.
#pragma once

#include "user/window.h"

namespace win16::user {

// Paints what frame pacing held back from a busy program, so that whoever
// looks at the screen sees what the program last drew.
void PaintHeld();
// The PC's menu (F12): whether there is one, and whether it is open now.
bool PcMenuAvailable();
bool PcMenuIsOpen();
// Whoever must hear of a click before it is queued (a dropped list that
// closes on a click elsewhere) is told which window is under it.
using ClickWatcher = void (*)(HWND hwndClicked);
void SetClickWatcher(ClickWatcher pfnWatcher);

}  // namespace win16::user
