// win16.h - the Windows 3.x API that Fendral's programs are written against:
// SDK names, the C run-time's DOS file services, INT 21h and the compression
// kit.  Each part has a header of its own under win16/.
#pragma once

#include "win16/types.h"
#include "win16/resources.h"
#include "win16/boot.h"
#if __has_include("win16/kernel.h")
#include "win16/kernel.h"
#endif
#if __has_include("win16/dos.h")
#include "win16/dos.h"
#endif
#if __has_include("win16/user.h")
#include "win16/user.h"
#endif
#if __has_include("win16/gdi.h")
#include "win16/gdi.h"
#endif
#if __has_include("win16/dcl.h")
#include "win16/dcl.h"
#endif
