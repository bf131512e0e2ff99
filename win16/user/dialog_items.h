// A dialog's items inside the layer.
#pragma once

#include <vector>

#include "user/window.h"

namespace win16::user {

// The tab stops of a dialog in order.
std::vector<HWND> TabStops(Window *pDialog);
// Moves the focus to a control the way the dialog keyboard does (an edit
// field gets its text selected).
void FocusControl(HWND hwndControl);

}  // namespace win16::user
