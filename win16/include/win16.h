// win16.h - the Windows 3.x API that Fendral's programs are written against:
// SDK names, the C run-time's DOS file services, INT 21h and the compression
// kit.  Each part has a header of its own under win16/; fault injection
// (win16/faults.h) is for tests only, and so is the robot, a library of its
// own (win16/robot) that the programs never link.
#pragma once

#include "win16/boot.h"
#include "win16/dcl.h"
#include "win16/dos.h"
#include "win16/gdi.h"
#include "win16/kernel.h"
#include "win16/resources.h"
#include "win16/types.h"
#include "win16/user.h"
