// dos/replace.h - replacements staged to be put in place together
// (Win16StageReplacement, Win16CommitStaged).
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "dos/handles.h"

namespace win16::dos {

// New files that are whole, carry their date, time and attributes, and wait
// beside their destinations to be renamed over them in one batch.  As each
// is staged, a thread of the batch's own starts its data on its way to the
// device, so that the program's thread goes on writing the next file while
// the device takes this one.  The thread touches nothing but the
// descriptors it is given; it ends when the batch is taken.
class StagedReplacements {
 public:
  StagedReplacements() = default;
  StagedReplacements(const StagedReplacements &) = delete;
  StagedReplacements &operator=(const StagedReplacements &) = delete;
  ~StagedReplacements();

  void Add(std::unique_ptr<OpenFile> file);
  bool Empty() const { return files_.empty(); }
  // Waits for every write-out the batch started; the files in the order
  // staged, each with its write-out's result (0 or a negative host errno).
  // The batch is empty afterwards.
  std::vector<std::pair<std::unique_ptr<OpenFile>, int>> Take();

 private:
  void WriteOut();
  void StopThread();

  std::vector<std::unique_ptr<OpenFile>> files_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<int> fds_;      // guarded: the descriptors to write out, in order
  std::vector<int> results_;  // guarded: one per descriptor written out
  bool fClosing_ = false;     // guarded
  std::thread thread_;
  int threadOwner_ = 0;  // the process that started the thread
};

}  // namespace win16::dos
