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

}  // namespace win16::user
