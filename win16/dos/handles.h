// dos/handles.h - the process's DOS file handles.
//
// Handles are DOS's numbers: 0 to 4 are the standard devices and files get 5
// to WIN16_MAX_HANDLES - 1.  A handle open for writing holds an OFD lock
// that marks its file as written, so other processes opening the file get a
// sharing violation; the handles of this process share one such lock per
// file, and it goes with the last of them.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "host/host.h"
#include "win16/dos.h"

namespace win16::dos {

struct WriterLock {
  host::UniqueFd fd;  // a duplicate that keeps the lock's description open
};

// The directory that replacements are made in, shared by those made in it
// one after the other: while it is held, an ending signal removes every new
// file of this process from it, whatever its name.
struct ReplacementParent {
  host::UniqueFd fd;
  int signalSlot = -1;
  ReplacementParent(host::UniqueFd dirFd, int slot) : fd(std::move(dirFd)), signalSlot(slot) {}
  ReplacementParent(const ReplacementParent &) = delete;
  ReplacementParent &operator=(const ReplacementParent &) = delete;
  ~ReplacementParent() { host::ForgetOnSignal(signalSlot); }  // before the descriptor closes
  int Get() const { return fd.Get(); }
  bool Valid() const { return fd.Valid(); }
};

// A new file that is to take another's place once it is whole
// (Win16CreateReplacement): it lies beside that file under a host name that
// DOS does not list, and it goes when its handle is closed uncommitted, when
// the PC is unloaded, or when a terminating signal ends the process.
struct Replacement {
  // The directory of both files, shared by the replacements made in it.
  std::shared_ptr<const ReplacementParent> parent;
  std::string parentRel;  // ... beneath the drive's root
  std::string tempName;   // the new file's host name; empty once it took the other's place
  std::string destPath;   // the full DOS path of the file it replaces
  bool fOverReadOnly = false;  // staged to replace dest even when that is read-only
  host::FileStat made;    // the new file as it was made
  unsigned attribRead = 0;  // its DOS attributes as they read once stored
  // Its first bytes as the handle wrote them (a new file reads zeros where
  // nothing was written): what tells a program file without reading it.
  char head[4] = {};
  int64_t writtenOut = 0;  // the bytes whose write to the device has been started
  Replacement() = default;
  Replacement(const Replacement &) = delete;
  Replacement &operator=(const Replacement &) = delete;
  ~Replacement();
};

// Where a file that its handle made stands: the host directory beneath the
// drive's root and the file's host name.
struct MadeFile {
  std::string parentRel;
  std::string hostName;
};

struct OpenFile {
  host::UniqueFd fd;
  int nDrive = 0;
  std::pair<uint64_t, uint64_t> disk;  // the disk the file is on
  bool fRead = false;
  bool fWrite = false;
  bool fAppend = false;
  // Where the descriptor's offset stands: only the handle moves it, so it
  // is counted here instead of asked for.
  int64_t position = 0;
  // The furthest the handle wrote, and the time it set on the file when no
  // write came after (kNoTimeSet otherwise): what a new file that only this
  // handle wrote holds, without asking.
  static constexpr int64_t kNoTimeSet = INT64_MIN;
  int64_t writtenEnd = 0;
  int64_t timeSet = kNoTimeSet;
  uint64_t dev = 0;
  uint64_t ino = 0;
  std::shared_ptr<WriterLock> lock;
  std::unique_ptr<Replacement> replacement;
  std::unique_ptr<MadeFile> made;  // when this handle made the file
};

class HandleTable {
 public:
  static constexpr int kFirstFile = 5;

  // The handle for file, or -1 when every handle is taken.
  int Add(std::unique_ptr<OpenFile> file);
  bool HasFree() const;
  OpenFile *Find(int handle);
  // Takes the file out of the table (it closes when the result goes).
  std::unique_ptr<OpenFile> Remove(int handle);

  // Calls f(file) for every open file.
  template <typename F>
  void ForEach(F &&f) const {
    for (const auto &slot : slots_) {
      if (slot) f(*slot);
    }
  }

  // Whether this process has the file open for writing.
  bool HasWriter(uint64_t dev, uint64_t ino) const;
  // The lock the process's writers of a file share; made (and taken) by the
  // first of them.  0 or a negative host errno (-EACCES: another process).
  int ShareWriterLock(OpenFile &file);

 private:
  std::array<std::unique_ptr<OpenFile>, WIN16_MAX_HANDLES> slots_;
  std::map<std::pair<uint64_t, uint64_t>, std::weak_ptr<WriterLock>> writers_;
};

}  // namespace win16::dos
