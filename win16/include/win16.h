// win16.h - the Windows 3.x API that Fendral's programs are written against:
// SDK names, the C run-time's DOS file services, INT 21h and the compression
// kit.  Each part has a header of its own under win16/; the robot
// (win16/robot.h) and fault injection (win16/faults.h) are for tests only.
#pragma once

#include "win16/types.h"
#include "win16/resources.h"
#include "win16/boot.h"
#include "win16/kernel.h"
#include "win16/dos.h"
#include "win16/user.h"
#include "win16/gdi.h"
#include "win16/dcl.h"
