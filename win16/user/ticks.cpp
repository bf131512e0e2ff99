// GetTickCount: the host's monotonic millisecond clock, which the times of
// messages read too.
#include "host/clock.h"
#include "win16/user.h"

DWORD GetTickCount(void) { return DWORD(win16::host::MonotonicMs()); }
