// dos/attrib.h - DOS attributes on host files.
//
// Read-only, hidden, system and archive live in the xattr user.DOSATTRIB as
// Samba writes it ("0x21").  Read-only also clears a file's write bits, and
// a file whose owner cannot write it reads as read-only; where the file
// system has no xattrs that is the only attribute that survives.  The bits of
// a directory's host mode are left alone: a read-only attribute does not
// stop DOS from making files in a directory.
#pragma once

#include "host/host.h"

namespace win16::dos {

inline constexpr unsigned kStoredAttribs = 0x27;  // _A_RDONLY | _A_HIDDEN | _A_SYSTEM | _A_ARCH

// The DOS attributes of a file (_A_SUBDIR for a directory), reached as an
// entry of an open directory or, with entry null, through its descriptor.
unsigned ReadAttrib(int fd, const char *entry, const host::FileStat &st);
// Stores attrib (the stored bits only) on the file open as fd (O_PATH will
// do).  0 or a negative host errno.  fNoneStored: the file has no
// user.DOSATTRIB yet (a new file), so none need be written to read as none.
// *pRead, when given: the attributes ReadAttrib finds now.
int WriteAttrib(int fd, const host::FileStat &st, unsigned attrib, bool fNoneStored = false,
                unsigned *pRead = nullptr);

}  // namespace win16::dos
