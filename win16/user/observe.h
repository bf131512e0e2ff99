// What a test tool reads of a window that a program would not: the
// window system's own view, for the robot.  Every call takes any handle and
// answers for a window that does not exist as for an empty one.
#pragma once

#include <string>

#include "win16/types.h"

namespace win16::user {

std::string TextOf(HWND hwnd);
std::string ClassNameOf(HWND hwnd);
// Screen pixels.
RECT WindowRectOf(HWND hwnd);
// Visible, and every ancestor visible.
bool IsShownWindow(HWND hwnd);
// Enabled, and every ancestor enabled.
bool IsReachableWindow(HWND hwnd);
HWND OwnerOf(HWND hwnd);
// Whether the window is a message box, and its MB_ flags.
bool IsMessageBoxWindow(HWND hwnd, UINT *puType = nullptr);
// A frame of a laid-out dialog too small for its edges, shown as a field.
bool IsFieldFrameWindow(HWND hwnd);
// The visible, enabled window under a screen point, the deepest child first.
HWND WindowFromScreenPoint(POINT pt);

}  // namespace win16::user
