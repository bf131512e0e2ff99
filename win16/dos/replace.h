// dos/replace.h - replacements staged to be put in place together
// (Win16StageReplacement, Win16CommitStaged).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "dos/handles.h"

namespace win16::dos {

// New files that are whole, carry their date, time and attributes, and wait
// beside their destinations to be renamed over them in one batch.  As they
// are staged (a megabyte's worth or 16 files at a time), a thread of the
// batch's own starts their data on its way to the device, so that the
// program's thread goes on writing the next files while the device takes
// these.  The thread touches nothing but the descriptors it is given; it
// ends when the batch is taken.
//
// A staged file needs no descriptor of its own once its write-out has
// started: the batch closes it then, and waits for the thread when more than
// kMostWritingOut are still open, so that a batch of WIN16_MOST_STAGED
// files holds a few hundred descriptors at most.
class StagedReplacements {
 public:
  static constexpr size_t kMostWritingOut = 128;
  // The thread is woken once this many files or bytes wait for it.
  static constexpr size_t kWakeFiles = 16;
  static constexpr uint64_t kWakeBytes = 1 << 20;

  StagedReplacements() = default;
  StagedReplacements(const StagedReplacements &) = delete;
  StagedReplacements &operator=(const StagedReplacements &) = delete;
  ~StagedReplacements();

  void Add(std::unique_ptr<OpenFile> file);
  bool Empty() const { return files_.empty(); }
  template <typename F>
  void ForEach(F f) const {
    for (const auto &file : files_) f(*file);
  }
  // Waits for every write-out the batch started; the files in the order
  // staged, each with its write-out's result (0 or a negative host errno).
  // The batch is empty afterwards.
  std::vector<std::pair<std::unique_ptr<OpenFile>, int>> Take();

 private:
  void WriteOut();
  void StopThread();
  // Closes the descriptors whose write-out has been started; with fWait,
  // first waits until at most kMostWritingOut are left to start.
  void CloseWrittenOut(bool fWait);

  std::vector<std::unique_ptr<OpenFile>> files_;
  size_t closed_ = 0;  // files_ before this have their descriptors closed
  size_t woken_ = 0;   // files_ before this have been shown to the thread
  uint64_t unwokenBytes_ = 0;  // what the files after woken_ hold
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable progress_;  // a write-out has been started
  std::vector<int> fds_;      // guarded: the descriptors to write out, in order
  std::vector<int> results_;  // guarded: one per descriptor written out
  bool fClosing_ = false;     // guarded
  std::thread thread_;
  int threadOwner_ = 0;  // the process that started the thread
};

// The directory the last replacement was made in, held for as long as a
// replacement in it is: the next one made there shares its descriptor, and
// does not even open the directory again while its listing (serial) is
// settled, as a path's lookup holds then.
struct ReplacementDir {
  std::weak_ptr<const ReplacementParent> fd;
  uint64_t dev = 0;
  uint64_t ino = 0;
  uint64_t serial = 0;
};

}  // namespace win16::dos
