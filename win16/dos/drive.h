// dos/drive.h - one drive of the PC.
//
// A fixed drive is a host directory.  A removable drive's directory is its
// slot: whatever directory stands there (a symlink to a disk, or a mount
// point) is the disk in the drive, and nothing there (or a plain file) means
// no disk.  Every access looks at the slot first; a different directory
// there is a new disk, which counts up the drive's medium generation.
// Looking costs no system call but one poll of the mount table while
// nothing changed: every directory on the way to the disk is watched
// (host::WatchPath), and only after an event there, or a mount or unmount
// anywhere, is the slot looked at again.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "dos/names.h"
#include "host/host.h"

namespace win16::dos {

enum class DriveKind { Removable, Fixed, Remote };

// Geometry held to by free-space queries and writes; 0 means the host's.
struct Geometry {
  uint64_t capacity = 0;
  uint32_t cluster = 0;
};

// The options of a disk's .medium file (or of a drive in pc.ini).
struct MediumOptions {
  Geometry geometry;
  bool fWriteProtect = false;
  std::string label;
};
// Reads "key=value" options separated by commas or lines.  false (with
// what it could read) when a key is unknown or a value malformed.
bool ParseMediumOptions(std::string_view text, MediumOptions &out);

class Drive {
 public:
  Drive(int nIndex, DriveKind kind, std::string hostDir, MediumOptions options);
  ~Drive();
  Drive(const Drive &) = delete;
  Drive &operator=(const Drive &) = delete;

  int Index() const { return index_; }
  char Letter() const { return static_cast<char>('A' + index_); }
  DriveKind Kind() const { return kind_; }
  const std::string &HostDir() const { return hostDir_; }

  // Looks at what is in the drive; 0 or DOSERR_NOT_READY.  *pfChanged is set
  // when the disk changed since the last look.  listingFd: a watch
  // descriptor that the look at a removable drive's mounts asks of in the
  // same call, whether events wait there (*pfListingReady; true when it was
  // not asked).  fThroughHandle: a look for a handle's read or write or a
  // search's next entry, which asks the mount table at most every 50 ms (a
  // changed slot still counts at once).
  int Refresh(bool *pfChanged, int listingFd = -1, bool *pfListingReady = nullptr, bool fThroughHandle = false);
  int RootFd() const { return root_.Get(); }
  uint32_t Generation() const { return generation_; }
  // Which disk is in the drive: its directory's identity.
  std::pair<uint64_t, uint64_t> DiskId() const { return {rootDev_, rootIno_}; }
  // The disk's own options over the drive's.
  const MediumOptions &Medium() const { return medium_; }
  // 0 or DOSERR_WRITE_PROTECT.
  int CheckWritable() const;

  // Renames and new files are put on stable storage in rounds, not one by
  // one: a replacement notes that the disk holds writes not flushed yet, and
  // FlushWrites puts all of them there (0 or DOSERR_WRITE_FAULT; the writes
  // stay noted when it fails).  A disk taken out of the drive is flushed
  // first.
  void NoteUnflushedWrites() { fUnflushed_ = true; }
  int FlushWrites();

  // The current directory, as DOS names below the root.
  std::vector<std::string> cwd;

  // [media]: the disks offered for this drive, as written and as host paths.
  std::vector<std::string> mediaText;
  std::vector<std::string> mediaHost;

 private:
  void Unmount();
  void WatchSlot();
  void UnwatchSlot();

  int index_;
  DriveKind kind_;
  std::string hostDir_;
  MediumOptions options_;
  MediumOptions medium_;
  host::UniqueFd root_;
  uint64_t rootDev_ = 0;
  uint64_t rootIno_ = 0;
  uint32_t generation_ = 0;
  bool fUnflushed_ = false;
  std::vector<host::PathWatch> slotWatches_;  // of the directories on the way to the disk
  bool fSlotWatched_ = false;                 // every one of them is watched
  bool fSlotUnwatchable_ = false;             // ... which could not be, for this disk
  uint64_t slotEpoch_ = 0;                    // the slot watch's epoch when the disk was last found so; 0: never
};

}  // namespace win16::dos
