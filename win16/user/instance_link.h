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

// Used by FindWindow, ShowWindow and SetActiveWindow when the window is the
// previous instance's; 0 / FALSE when there is no link or no answer.
HWND RemoteFindWindow(LPCSTR lpClassName, LPCSTR lpWindowName);
BOOL RemoteShowWindow(HWND hwndRemote, int nCmdShow);
BOOL RemoteSetActiveWindow(HWND hwndRemote);

// The first instance's end: reads one call from fd, makes it on this
// process's windows and writes the answer.  describe (may be null) receives
// a line saying what was done.  False at the end of the stream or on a
// broken record.
bool ServeInstanceCall(int fd, std::string *describe);

}  // namespace win16::user
