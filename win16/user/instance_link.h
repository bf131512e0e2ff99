// The calls a second instance of a program makes on the windows of the
// first one, which runs in another process.  They travel over a stream (a
// pipe, a socket pair or a per-user socket) as small fixed records; the
// transport is the caller's.
#pragma once

#include <string>

#include "win16/types.h"

namespace win16::user {

// The second instance's end: the link to the previous instance, or -1.
void SetPreviousInstanceLink(int fd);
// Asks the previous instance whether it answers (within the link's
// timeout); its name for the user (its main window's title) when it does.
bool GreetPreviousInstance(std::string *pName);
// Brings the previous instance forward, unless a call of this one already
// did (ShowWindow or SetActiveWindow on its windows); whether it is in front.
bool BringPreviousInstanceForward();

// Used by FindWindow, ShowWindow and SetActiveWindow when the window is the
// previous instance's; 0 / FALSE when there is no link or no answer.  The
// previous instance answers ShowWindow (to show) and SetActiveWindow by
// bringing forward the window the user works in there: the one asked when
// the user can work in it, else its active window (a hidden main window is
// not shown over the dialog that runs the program).
HWND RemoteFindWindow(LPCSTR lpClassName, LPCSTR lpWindowName);
BOOL RemoteShowWindow(HWND hwndRemote, int nCmdShow);
BOOL RemoteSetActiveWindow(HWND hwndRemote);

}  // namespace win16::user
