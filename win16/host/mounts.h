// host/mounts.h - whether anything was mounted or unmounted.
#pragma once

#include "host/files.h"

namespace win16::host {

// The mount table of the process's namespace, to be asked whether anything
// was mounted or unmounted since the last ask (true when it cannot tell).
// With watchFd (not -1) the same poll asks whether events wait there
// (*pfWatchReady), so that a look at both costs one call.
int MountsInit(UniqueFd &out);
bool MountsChanged(int mountsFd, int watchFd = -1, bool *pfWatchReady = nullptr);

}  // namespace win16::host
