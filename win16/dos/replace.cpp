// Replacing a file whole: the new file is written beside the old one under
// a host name DOS does not list, given its time and attributes, and renamed
// over the old one.  Until the rename the old file is untouched, so an error,
// a Cancel, a terminating signal or a crash leaves it whole.  A crash that
// leaves a new file behind leaves it under a name that carries the process
// id, and the next replacement in that directory (or a sweep of it) removes
// it.
//
// New files are put in place in batches, as dpkg does: each is staged when
// whole, and a thread of the batch starts its data's write to the device
// meanwhile; the commit flushes the disks once (the data, the new files'
// sizes and blocks, the program's journal), renames every file of the batch,
// and flushes once more (the directories).  So a name never points at data
// that is not on the device, and a flush costs one round per batch, not a
// disk cache flush per file.
#include <cstdlib>
#include <cstring>
#include <set>
#include <system_error>
#include <utility>

#include "dos/attrib.h"
#include "dos/files.h"
#include "dos/pc.h"
#include "dos/programs.h"
#include "dos/replace.h"
#include "dos/resolve.h"

using namespace win16::dos;
namespace host = win16::host;

namespace {

// Each directory that replacements are being made in holds a slot while
// one made there is unsettled, at worst one for each of a batch; the rest
// are for the program's other new files.
static_assert(WIN16_MOST_STAGED + 64 <= host::kMostRemovedOnSignal);

// What the names of this process's new files begin with.
std::string OwnTempPrefix() { return kNewFilePrefix + std::to_string(host::ProcessId()) + "-"; }

std::string TempNameFor(const std::string &hostName) { return OwnTempPrefix() + hostName; }

// The process that made a temporary name, or 0 when the name is no such.
int CreatorOf(const std::string &name) {
  size_t cchPrefix = sizeof kNewFilePrefix - 1;
  if (name.compare(0, cchPrefix, kNewFilePrefix) != 0) return 0;
  char *end = nullptr;
  long pid = std::strtol(name.c_str() + cchPrefix, &end, 10);
  return end && *end == '-' && pid > 0 && pid < 0x7FFFFFFF ? int(pid) : 0;
}

// Removes what a killed run left in the directory rel of drive, once per
// directory and process: new files whose maker no longer runs, as its
// listing found them when it read the directory.
void RemoveStaleReplacements(Pc &pc, Drive &drive, const std::string &rel, int dirFd, const host::FileStat &dirStat) {
  static std::set<std::pair<uint64_t, uint64_t>> swept;
  if (!swept.insert({dirStat.dev, dirStat.ino}).second) return;
  std::shared_ptr<const Listing> listing;
  if (ListDir(pc, drive, rel, listing) != 0) return;
  for (const std::string &name : listing->newFiles) {
    int pid = CreatorOf(name);
    if (pid != 0 && !host::ProcessExists(pid)) host::UnlinkAt(dirFd, name, false);
  }
}

// The target's directory as a descriptor the replacements made in it
// share: the one the last replacement there holds, while its listing says
// it is the same directory still; else it is opened and looked at (a
// directory nobody may write refuses: DOSERR_ACCESS_DENIED).
int ShareDir(Pc &pc, const Target &target, std::shared_ptr<const ReplacementParent> &out) {
  ReplacementDir &last = pc.replacementDir;
  std::shared_ptr<const ReplacementParent> shared = last.fd.lock();
  if (shared && target.listingSerial != 0 && last.serial == target.listingSerial &&
      pc.listings.IsSettled(target.listingSerial)) {
    out = std::move(shared);
    return 0;
  }
  host::UniqueFd dirFd;
  if (int err = host::OpenBeneath(target.drive->RootFd(), target.parentRel, host::kOpenPath | host::kOpenDirectory, 0,
                                  dirFd))
    return DosErrorOfHost(err, true);
  host::FileStat dirStat;
  if (host::Stat(dirFd.Get(), dirStat) != 0 || (dirStat.mode & 0222) == 0) return DOSERR_ACCESS_DENIED;
  RemoveStaleReplacements(pc, *target.drive, target.parentRel, dirFd.Get(), dirStat);
  if (!shared || last.dev != dirStat.dev || last.ino != dirStat.ino) {
    // Marked before any new file is made in it: a signal at any moment removes them.
    int slot = host::RemoveOnSignalBeginningWith(dirFd.Get(), OwnTempPrefix());
    if (slot < 0) return DOSERR_TOO_MANY_OPEN_FILES;
    shared = std::make_shared<const ReplacementParent>(std::move(dirFd), slot);
  }
  last = ReplacementDir{shared, dirStat.dev, dirStat.ino, target.listingSerial};
  out = std::move(shared);
  return 0;
}

int CreateReplacement(Pc &pc, const char *dest, int &handle) {
  if (int err = pc.faults.Take(WIN16_FAULT_OPEN)) return err;
  Target target;
  if (int err = Locate(pc, dest, true, target)) return err;
  if (target.fRoot || target.path.fTrailingSeparator || target.IsDir()) return DOSERR_ACCESS_DENIED;
  if (!pc.handles.HasFree()) return DOSERR_TOO_MANY_OPEN_FILES;
  auto replacement = std::make_unique<Replacement>();
  if (int err = ShareDir(pc, target, replacement->parent)) return err;
  const int parentFd = replacement->parent->Get();

  auto file = std::make_unique<OpenFile>();
  std::string tempName = TempNameFor(target.hostName);
  int flags = host::kOpenWrite | host::kOpenCreate | host::kOpenExclusive;
  int err = host::OpenBeneath(parentFd, tempName, flags, 0666, file->fd);
  if (err == -EEXIST) {
    // This process's own, from a handle it lost: nobody else writes it.
    host::UnlinkAt(parentFd, tempName, false);
    err = host::OpenBeneath(parentFd, tempName, flags, 0666, file->fd);
  }
  if (err) return DosErrorOfHost(err, false);
  pc.listings.OwnName(target.drive->Index(), target.parentRel, tempName);
  replacement->tempName = tempName;
  replacement->parentRel = target.parentRel;
  replacement->destPath = target.path.Text();
  host::FileStat &st = replacement->made;
  if (host::Stat(file->fd.Get(), st) != 0) return DOSERR_ACCESS_DENIED;
  file->nDrive = target.drive->Index();
  file->disk = target.drive->DiskId();
  file->fRead = false;
  file->fWrite = true;
  file->dev = st.dev;
  file->ino = st.ino;
  file->replacement = std::move(replacement);
  // No writer's lock: no DOS name reaches the new file, so nobody else can
  // ask to share it.
  handle = pc.handles.Add(std::move(file));
  return 0;
}

// The checks of a staged file against its destination as it is now: a
// directory, another disk, or (unless fOverReadOnly) a read-only file.
int CheckDest(Pc &pc, const Replacement &replacement, bool fOverReadOnly, Target &target) {
  if (int err = Locate(pc, replacement.destPath.c_str(), true, target)) return err;
  if (target.parentRel != replacement.parentRel) return DOSERR_PATH_NOT_FOUND;
  if (target.IsDir() || (!fOverReadOnly && target.fExists && (target.entry.attrib & _A_RDONLY)))
    return DOSERR_ACCESS_DENIED;
  return 0;
}

int StageReplacement(Pc &pc, int handle, unsigned attrib, bool fOverReadOnly) {
  OpenFile *file = nullptr;
  if (int err = AccessHandle(pc, handle, file)) return err;
  if (!file->replacement || file->replacement->tempName.empty()) return DOSERR_INVALID_HANDLE;
  Replacement &replacement = *file->replacement;
  Target target;
  if (int err = CheckDest(pc, replacement, fOverReadOnly, target)) return err;
  // Only this handle reaches the new file, so its mode is still the one it was made with.
  if (int err = WriteAttrib(file->fd.Get(), replacement.made, attrib, true, &replacement.attribRead))
    return DosErrorOfHost(err, false);
  // Only this handle wrote the new file: what it wrote first tells a program.
  if (file->writtenEnd >= static_cast<int64_t>(sizeof replacement.head) &&
      IsProgramHeader(replacement.head, sizeof replacement.head))
    AddExecuteBits(file->fd.Get());
  // The batch closes the descriptor before the file is put in place: its
  // time is read now unless the handle set it.
  if (file->timeSet == OpenFile::kNoTimeSet && host::Stat(file->fd.Get(), replacement.made) != 0)
    return DOSERR_ACCESS_DENIED;
  replacement.fOverReadOnly = fOverReadOnly;
  pc.staged.Add(pc.handles.Remove(handle));
  return 0;
}

// Renames one staged file over its destination; 0 or the DOS error.
int PutInPlace(Pc &pc, OpenFile &file) {
  Replacement &replacement = *file.replacement;
  Target target;
  if (int err = CheckDest(pc, replacement, replacement.fOverReadOnly, target)) return err;
  if (target.drive->DiskId() != file.disk) return DOSERR_PATH_NOT_FOUND;
  if (int err =
          host::RenameAt(replacement.parent->Get(), replacement.tempName, replacement.parent->Get(), target.hostName))
    return DosErrorOfHost(err, false);
  replacement.tempName.clear();
  // The directory's cached listing takes the new file as this handle made it.
  NoteReplaced(pc, target, file, replacement.made, replacement.attribRead);
  return 0;
}

// Puts the staged files in place: one flush for their data and the
// journal's, the renames, one flush for the directories.  The DOS error of
// each, in the order staged.
std::vector<int> CommitStaged(Pc &pc, int hJournal) {
  auto batch = pc.staged.Take();
  std::vector<int> errors;
  if (batch.empty()) return errors;
  auto noteWritten = [&pc](int nDrive) {
    if (Drive *drive = pc.DriveAt(nDrive)) drive->NoteUnflushedWrites();
  };
  for (auto &[file, err] : batch) noteWritten(file->nDrive);
  OpenFile *journal = nullptr;
  if (hJournal != -1 && AccessHandle(pc, hJournal, journal) == 0) noteWritten(journal->nDrive);
  int flushed = pc.FlushWrites();
  for (auto &[file, writeOut] : batch) {
    int err = writeOut != 0 || flushed != 0 ? static_cast<int>(DOSERR_WRITE_FAULT) : PutInPlace(pc, *file);
    if (err == 0) noteWritten(file->nDrive);
    errors.push_back(err);
  }
  // A failure here leaves the renames noted, for the next flush to retry.
  pc.FlushWrites();
  return errors;
}

}  // namespace

namespace win16::dos {

Replacement::~Replacement() {
  if (!tempName.empty() && parent && parent->Valid()) host::UnlinkAt(parent->Get(), tempName, false);
}

StagedReplacements::~StagedReplacements() { StopThread(); }

void StagedReplacements::Add(std::unique_ptr<OpenFile> file) {
  CloseWrittenOut(files_.size() - closed_ >= kMostWritingOut);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    fds_.push_back(file->fd.Get());
  }
  files_.push_back(std::move(file));
  if (!thread_.joinable()) {
    fClosing_ = false;
    try {
      thread_ = host::StartQuietThread([this] { WriteOut(); });
      threadOwner_ = host::ProcessId();
    } catch (const std::system_error &) {
      // No thread to be had: the write-out is started here instead.
      std::lock_guard<std::mutex> lock(mutex_);
      results_.push_back(host::StartWriteOut(fds_.back()));
      return;
    }
  }
  // Small files wake the thread a few at a time.
  unwokenBytes_ += static_cast<uint64_t>(files_.back()->writtenEnd);
  if (files_.size() - woken_ >= kWakeFiles || unwokenBytes_ >= kWakeBytes) {
    woken_ = files_.size();
    unwokenBytes_ = 0;
    wake_.notify_one();
  }
}

void StagedReplacements::WriteOut() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return results_.size() < fds_.size() || fClosing_; });
    if (results_.size() == fds_.size()) return;
    int fd = fds_[results_.size()];
    lock.unlock();
    int err = host::StartWriteOut(fd);
    lock.lock();
    results_.push_back(err);
    progress_.notify_one();
  }
}

void StagedReplacements::CloseWrittenOut(bool fWait) {
  size_t started = 0;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    if (fWait && thread_.joinable()) {
      wake_.notify_one();
      progress_.wait(lock, [this] { return fds_.size() - results_.size() < kMostWritingOut; });
    }
    started = results_.size();
  }
  // The thread is done with these: it only ever takes the next one.
  for (; closed_ < started; ++closed_) files_[closed_]->fd.Reset();
}

void StagedReplacements::StopThread() {
  if (!thread_.joinable()) return;
  // A process forked meanwhile has the object, not the thread.
  if (threadOwner_ != host::ProcessId()) {
    thread_.detach();
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    fClosing_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

std::vector<std::pair<std::unique_ptr<OpenFile>, int>> StagedReplacements::Take() {
  StopThread();
  std::vector<std::pair<std::unique_ptr<OpenFile>, int>> batch;
  for (size_t i = 0; i < files_.size(); ++i) batch.emplace_back(std::move(files_[i]), results_[i]);
  files_.clear();
  fds_.clear();
  results_.clear();
  closed_ = 0;
  woken_ = 0;
  unwokenBytes_ = 0;
  return batch;
}

}  // namespace win16::dos

int Win16CreateReplacement(LPCSTR dest) {
  int handle = -1;
  return CrtCall([&](Pc &pc) { return CreateReplacement(pc, dest, handle); }) == 0 ? handle : -1;
}

int Win16StageReplacement(int handle, unsigned attrib, BOOL fOverReadOnly) {
  return CrtCall([&](Pc &pc) { return StageReplacement(pc, handle, attrib, fOverReadOnly != FALSE); });
}

int Win16CommitReplacement(int handle, unsigned attrib) {
  if (Win16StageReplacement(handle, attrib, FALSE) != 0) return -1;
  Pc *pc = Pc::Get();
  if (pc == nullptr) return FailCrt(DOSERR_INVALID_HANDLE);
  // This file is the last one staged: its result is the batch's last.
  std::vector<int> errors = CommitStaged(*pc, -1);
  return errors.empty() || errors.back() == 0 ? 0 : FailCrt(errors.back());
}

UINT Win16CommitStaged(int hJournal, int *pErrors, UINT cMax) {
  Pc *pc = Pc::Get();
  if (pc == nullptr) return 0;
  std::vector<int> errors = CommitStaged(*pc, hJournal);
  for (size_t i = 0; i < errors.size() && i < cMax; ++i) pErrors[i] = errors[i] ? ErrnoOfDosError(errors[i]) : 0;
  return static_cast<UINT>(errors.size());
}

void Win16SweepReplacements(LPCSTR dir) {
  CrtCall([&](Pc &pc) {
    Target target;
    if (int err = Locate(pc, dir, false, target)) return err;
    if (!target.IsDir()) return static_cast<int>(DOSERR_PATH_NOT_FOUND);
    host::UniqueFd dirFd;
    if (int err = host::OpenBeneath(target.drive->RootFd(), target.fRoot ? "." : target.Rel(),
                                    host::kOpenPath | host::kOpenDirectory, 0, dirFd))
      return DosErrorOfHost(err, true);
    host::FileStat dirStat;
    if (host::Stat(dirFd.Get(), dirStat) != 0) return static_cast<int>(DOSERR_PATH_NOT_FOUND);
    RemoveStaleReplacements(pc, *target.drive, target.fRoot ? "" : target.Rel(), dirFd.Get(), dirStat);
    return 0;
  });
}

int Win16FlushWrites(void) {
  Pc *pc = Pc::IfLoaded();
  int err = pc ? pc->FlushWrites() : 0;
  return err ? FailCrt(err) : 0;
}

int _commit(int handle) {
  return CrtCall([&](Pc &pc) {
    OpenFile *file = nullptr;
    if (int err = AccessHandle(pc, handle, file)) return err;
    return host::Fsync(file->fd.Get()) == 0 ? 0 : static_cast<int>(DOSERR_WRITE_FAULT);
  });
}
