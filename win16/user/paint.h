// Painting inside the window system: the desktop under every window.
#pragma once

#include "gdi/canvas.h"

namespace win16::user {

// The desktop: what GetDC(NULL) paints, under every window, as big as the
// screen.
const gdi::Canvas &DesktopCanvas();

}  // namespace win16::user
