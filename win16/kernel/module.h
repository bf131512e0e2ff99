// kernel/module.h - the program module that runs in this process.
#pragma once

#include "win16/resources.h"

namespace win16::module {

// The instance Win16CreateInstance made, 0 before.
HINSTANCE CurrentInstance();
// Its module, null before.
const ModuleResources *CurrentModule();
// The directory the program was started from ("C:\\FENDRAL"), empty until
// the start sets it.
const char *StartDirectory();
void SetStartDirectory(const char *pszDirectory);

}  // namespace win16::module
