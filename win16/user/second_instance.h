// Instances of a program across processes.  The first instance of a module
// on a PC listens on a private socket of the user's (mode 0600, in
// $XDG_RUNTIME_DIR, else in $TMPDIR/fendral-UID, a directory of mode 0700);
// a later one finds it there and links to it, so that its FindWindow,
// ShowWindow and SetActiveWindow on the first instance's windows reach that
// process (user/instance_link.h).  Both ends check that the other runs as
// the same user.  A first instance that does not answer within a second (it
// is ending, or stuck) is given three seconds to end; then the later one
// starts as a first instance (in its place when it has ended).
#pragma once

#include <string>
#include <vector>

#include "host/host.h"
#include "win16/types.h"

namespace win16::user {

// Joins the instances of the module on this PC: true when an earlier one
// runs (this process is now linked to it), false when this is the first
// (or the socket cannot be made: the program then runs on its own).
bool JoinInstances(LPCSTR lpszModule);
// Closes the socket; the first instance also removes it.
void LeaveInstances();
// A later instance, once its program is done: brings the first one
// forward unless the program's calls already did.  True when it is in
// front, with the first's process id and its name for the user (its main
// window's title).
bool BringFirstInstanceForward(int *pPid, std::string *pName);

// Whether later instances can call this one (it listens on the socket).
bool ServesInstances();
// The descriptors on which calls from later instances arrive, for a back
// end that waits for input.
void AddInstancePollFds(std::vector<host::PollFd> *pFds);
// Serves every call that waits, without waiting for more.  True when one
// was served (the windows may have changed).
bool ServeInstanceCalls();

// The socket's path for a module on this PC (for tests and messages).
std::string InstanceSocketPath(LPCSTR lpszModule);

}  // namespace win16::user
