// dos/share.h - the sharing rules on host locks.
//
// A file open for writing holds a marker: an open-file-description write
// lock on one byte far beyond any data, which another process's DOS
// programs meet.  The locks of other programs (classic or OFD) on the data
// itself forbid what they forbid: writing under a read lock, anything under
// a write lock.
#pragma once

namespace win16::dos {

int LockForWriting(int fd);                 // takes the marker, or -EACCES
int CheckNoWriter(int fd);                  // -EACCES when another holder writes
int CheckNoDataLocks(int fd, bool fWrite);  // -EACCES when a foreign lock forbids it
// Both of a reader's checks in one: 0 when no other holder writes and no
// foreign lock forbids reading; -EACCES when either may (the two tell
// which).  A share test is one probe, a reader's two tests one probe over
// both ranges unless it finds a lock.
int CheckNoLocksAgainstReading(int fd);

}  // namespace win16::dos
