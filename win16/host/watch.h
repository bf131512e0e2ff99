// host/watch.h - watching directories for changes made by anyone.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/files.h"

namespace win16::host {

// Watching directories for changes made by anyone.
int WatchInit(UniqueFd &out);
int WatchAdd(int inotifyFd, int dirFd);
void WatchRemove(int inotifyFd, int wd);
// What an event tells of its entry (the seam's own bits).
enum WatchKinds : unsigned {
  kWatchMade = 0x01,        // made, or linked in
  kWatchRemoved = 0x02,     // deleted
  kWatchMovedAway = 0x04,   // renamed away from this name
  kWatchMovedHere = 0x08,   // renamed to this name
  kWatchWritten = 0x10,     // its data changed
  kWatchAttributes = 0x20,  // its mode, times or xattrs changed
  kWatchClosed = 0x40,      // a descriptor open for writing closed
  kWatchOther = 0x80,       // anything else (the directory itself, a lost queue)
};
struct WatchEvent {
  int wd;
  bool fOverflow;
  // Only the data or the attributes of the entry changed: it is still the
  // same file (or directory).
  bool fSameFile;
  unsigned kinds;    // WatchKinds
  std::string name;  // the entry's, "" for the directory itself
};
int WatchRead(int inotifyFd, std::vector<WatchEvent> &out);

// Watches what path names: every directory that resolving it passes
// through, symlinks followed as the kernel follows them, for an entry made,
// removed or renamed, or for its own removal or renaming, and the directory
// it names for its own, so that the instance is rung by whatever could make
// the path name another directory (but for a mount: MountsChanged).  Each
// watch comes with the entry of its directory that the path goes on
// through ("" for the directory it names): events for other entries do not
// count.  The watches are added to watches, also when one cannot be set;
// false then, or when path names no directory.
struct PathWatch {
  int wd;
  std::string entry;
};
bool WatchPath(int inotifyFd, const std::string &path, std::vector<PathWatch> &watches);

// Tells, without a system call, that no event can have come to a watch
// descriptor: the kernel signals (SIGIO) the thread that armed the bell of
// every event, and the signal runs before that thread's next instruction
// once the call that caused the event returns, whoever made the change.
// On another thread, or where the signal cannot be had, every ask says
// that events may have come.
class WatchBell {
 public:
  void Arm(int inotifyFd);
  // Stops the signal, which would ring for every event, while the program
  // makes most of them itself (the queue is read at every look meanwhile);
  // Arm starts it again, and the first ask after says that events may have
  // come.
  void Disarm();
  bool Armed() const { return fArmed_; }
  // Whether events may have come since the last ask that said so.
  bool MayHaveEvents();
  // Whether it can tell at all: armed, and asked on the thread that armed
  // it, in the process that did (not in a forked child, which shares the
  // watch descriptor).
  bool CanTell();

 private:
  bool fArmed_ = false;
  int fd_ = -1;
  int flags_ = 0;  // the descriptor's without O_ASYNC
  int thread_ = 0;
  uint64_t rings_ = 0;
};

}  // namespace win16::host
