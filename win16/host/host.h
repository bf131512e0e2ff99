// host/host.h - the host under the layer: the only way win16 reaches Linux.
// Every call of the rooms below goes through the table of system calls
// (host/system_calls.h), which tests can replace call by call and fail at
// will.  Every file the emulated PC touches is reached through a drive's
// root descriptor with openat2 and RESOLVE_BENEATH, so no path (and no
// symlink inside a drive) leads out of the drive's directory.  Results are
// 0 (or a count) or a negative host errno.
#pragma once

#include "host/attributes.h"
#include "host/files.h"
#include "host/locks.h"
#include "host/mounts.h"
#include "host/processes.h"
#include "host/signals.h"
#include "host/sockets.h"
#include "host/terminals.h"
#include "host/waiting.h"
#include "host/watch.h"
