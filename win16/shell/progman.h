// shell/progman.h - the Program Manager stand-in.
//
// WinExec("PROGMAN") starts it inside the process: a hidden top-level
// window, in the one message system with the program's own, that serves DDE
// for service and topic PROGMAN.  It answers WM_DDE_INITIATE (PROGMAN or
// the wildcard atom 0 for both) with a sent WM_DDE_ACK carrying its window
// and new atoms of both names; each WM_DDE_EXECUTE is answered by a posted
// WM_DDE_ACK whose low word is the status (0x8000 when every command was
// carried out, 0 otherwise) and whose high word is the command block, which
// stays the client's; WM_DDE_TERMINATE is answered in kind.  The commands
// (shell/progman_commands.h) are carried out in order until one fails:
//
//   [creategroup(name)]            makes the group, or finds it; the group
//                                  that later items go to; its desktop
//                                  entries are written again
//   [deletegroup(name)]            removes the group and its entries
//   [additem(command line,title,icon path,icon index)]
//                                  adds an item to that group (title,
//                                  icon path and index may be left out or
//                                  empty)
//   [showgroup(name,show command)] keeps the show command (1 to 8: 1
//                                  normal, 2 minimised, ...)
//   [exitprogman(save)]            ends the stand-in once acknowledged: a
//                                  WM_DDE_TERMINATE goes to every client
//
// Names, titles, command lines and icon paths have at most 255 characters.
// Groups are saved at once, in progman.ini and Windows 3.1 group files
// (PROGMAN-FORMAT.md), and shown on the desktop (shell/progman_desktop.h).
// A group file of progman.ini that cannot be read is told of in a message
// box when the stand-in starts, and kept as it is.
#pragma once

#include "win16/user.h"

namespace win16::shell {

// Starts the stand-in unless it runs; its window, 0 when it cannot start.
HWND StartProgman();

}  // namespace win16::shell
