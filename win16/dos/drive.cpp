#include "dos/drive.h"

#include <cctype>
#include <charconv>
#include <map>

#include "host/clock.h"
#include "win16/dos.h"

namespace win16::dos {
namespace {

std::string_view Trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

bool ParseNumber(std::string_view text, uint64_t &out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// A handle's reads and writes, and a search's next entries, look at the
// mount table at most this often (every other access looks each time): a
// stick changed under an open file takes longer than that, and the file's
// own descriptor reads what it was.
constexpr uint64_t kHandleMountLookMs = 50;

// Largest cluster DOS has: 64 sectors of 512 bytes.
constexpr uint64_t kMaxCluster = 32768;

// The process's watch on the paths of removable drives' slots, shared by
// every drive of every PC (each removes its own watches), and on the mount
// table.  Its epoch counts up whenever what a slot names may have changed:
// an event for an entry on the way to a disk or for a directory on it
// itself, a lost event or a queue that could not be read, a mount or an
// unmount.  Events for the other entries of those directories (a busy
// /tmp's) do not count.  Where it cannot tell (no inotify instance or mount
// table, another thread, a forked child, which shares the descriptors)
// every ask is a new epoch, so that each access looks at its slot, and it
// sets no watch.
class SlotWatch {
 public:
  static SlotWatch &Get() {
    // Never destroyed: drives of a PC unloaded at exit still remove their watches.
    static SlotWatch *watch = new SlotWatch;
    return *watch;
  }
  // listingFd: another watch descriptor to ask of in the same call, whether
  // events wait there (*pfListingReady; true when it was not asked).
  // fHandle: for a handle's read or write.
  uint64_t Epoch(int listingFd, bool fHandle, bool *pfListingReady) {
    *pfListingReady = true;
    if (!CanTell()) return ++epoch_;
    if (bell_.MayHaveEvents()) {
      std::vector<host::WatchEvent> events;
      bool fCounts = host::WatchRead(inotify_.Get(), events) != 0;
      for (const host::WatchEvent &event : events) fCounts = fCounts || Counts(event);
      if (fCounts) ++epoch_;
    }
    // The listing's own look (its bell) then tells whether events wait there.
    uint64_t nowMs = host::MonotonicMs();
    if (fHandle && nowMs >= lastMountLookMs_ && nowMs - lastMountLookMs_ < kHandleMountLookMs) return epoch_;
    lastMountLookMs_ = nowMs;
    if (host::MountsChanged(mounts_.Get(), listingFd, pfListingReady)) ++epoch_;
    return epoch_;
  }
  // False (with what was set in watches) when not every directory could be watched.
  bool Watch(const std::string &path, std::vector<host::PathWatch> &watches) {
    if (!CanTell()) return false;
    size_t cBefore = watches.size();
    bool fWatched = host::WatchPath(inotify_.Get(), path, watches);
    for (size_t i = cBefore; i < watches.size(); ++i) ++entries_[watches[i].wd][watches[i].entry];
    return fWatched;
  }
  void Unwatch(std::vector<host::PathWatch> &watches) {
    for (const host::PathWatch &watch : watches) {
      auto dir = CanTell() ? entries_.find(watch.wd) : entries_.end();
      if (dir == entries_.end()) continue;
      auto entry = dir->second.find(watch.entry);
      if (entry != dir->second.end() && --entry->second == 0) dir->second.erase(entry);
      if (!dir->second.empty()) continue;
      host::WatchRemove(inotify_.Get(), watch.wd);
      entries_.erase(dir);
    }
    watches.clear();
  }

 private:
  SlotWatch() {
    fWorks_ = host::WatchInit(inotify_) == 0 && host::MountsInit(mounts_) == 0;
    if (fWorks_) bell_.Arm(inotify_.Get());
  }
  bool CanTell() { return fWorks_ && bell_.CanTell(); }
  // An event for a watched entry, or one of a watched directory itself.
  bool Counts(const host::WatchEvent &event) const {
    if (event.fOverflow) return true;
    auto dir = entries_.find(event.wd);
    return dir != entries_.end() && (event.name.empty() || dir->second.count(event.name) != 0);
  }

  bool fWorks_ = false;
  host::UniqueFd inotify_;
  host::WatchBell bell_;
  host::UniqueFd mounts_;
  uint64_t epoch_ = 1;
  uint64_t lastMountLookMs_ = 0;
  // watch -> the entries of its directory that count, with how many of the
  // drives' watches count each
  std::map<int, std::map<std::string, int>> entries_;
};

}  // namespace

bool ParseMediumOptions(std::string_view text, MediumOptions &out) {
  bool ok = true;
  while (!text.empty()) {
    size_t end = text.find_first_of(",\n");
    std::string_view item = Trim(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (item.empty() || item.front() == ';' || item.front() == '#') continue;
    size_t eq = item.find('=');
    std::string_view key = Trim(item.substr(0, eq));
    std::string_view value = eq == std::string_view::npos ? std::string_view("1") : Trim(item.substr(eq + 1));
    uint64_t number = 0;
    if (EqualsNoCase(key, "capacity")) {
      ok = ParseNumber(value, number) && ok;
      out.geometry.capacity = number;
    } else if (EqualsNoCase(key, "cluster")) {
      ok = ParseNumber(value, number) && number > 0 && number <= kMaxCluster && ok;
      if (number > 0 && number <= kMaxCluster) out.geometry.cluster = static_cast<uint32_t>(number);
    } else if (EqualsNoCase(key, "writeprotect")) {
      out.fWriteProtect = value == "1" || EqualsNoCase(value, "yes") || EqualsNoCase(value, "true");
    } else if (EqualsNoCase(key, "label")) {
      out.label = std::string(value.substr(0, 11));
    } else {
      ok = false;
    }
  }
  return ok;
}

Drive::Drive(int nIndex, DriveKind kind, std::string hostDir, MediumOptions options)
    : index_(nIndex), kind_(kind), hostDir_(std::move(hostDir)), options_(std::move(options)), medium_(options_) {}

Drive::~Drive() { UnwatchSlot(); }

int Drive::Refresh(bool *pfChanged, int listingFd, bool *pfListingReady, bool fThroughHandle) {
  *pfChanged = false;
  bool fListingReady = true;
  if (pfListingReady) *pfListingReady = true;
  host::FileStat st;
  if (root_.Valid() && kind_ != DriveKind::Removable) return 0;
  // The epoch is read before the look, so that a change after it is a new one.
  uint64_t epoch = kind_ == DriveKind::Removable ? SlotWatch::Get().Epoch(listingFd, fThroughHandle, &fListingReady) : 0;
  if (pfListingReady) *pfListingReady = fListingReady;
  if (root_.Valid() && fSlotWatched_ && slotEpoch_ == epoch) return 0;
  if (host::StatHost(hostDir_, true, st) != 0 || !st.IsDir()) {
    if (root_.Valid()) *pfChanged = true;
    Unmount();
    return DOSERR_NOT_READY;
  }
  if (root_.Valid() && st.dev == rootDev_ && st.ino == rootIno_) {
    // A disk found with the watches in place stays found until they ring.
    if (fSlotWatched_) {
      slotEpoch_ = epoch;
    } else {
      WatchSlot();
    }
    return 0;
  }
  host::UniqueFd root;
  if (host::OpenHost(hostDir_, host::kOpenPath | host::kOpenDirectory, root) != 0 || host::Stat(root.Get(), st) != 0) {
    Unmount();
    return DOSERR_NOT_READY;
  }
  root_ = std::move(root);
  rootDev_ = st.dev;
  rootIno_ = st.ino;
  // The way to the new disk is watched; the next access looks again.
  UnwatchSlot();
  if (kind_ == DriveKind::Removable) WatchSlot();
  ++generation_;
  *pfChanged = true;
  medium_ = options_;
  int err = 0;
  std::string text = host::ReadHostFile(hostDir_ + "/.medium", 4096, err);
  if (err == 0) ParseMediumOptions(text, medium_);
  return 0;
}

int Drive::CheckWritable() const {
  if (medium_.fWriteProtect) return DOSERR_WRITE_PROTECT;
  host::FsSpace space;
  if (host::StatFs(root_.Get(), space) == 0 && space.fReadOnly) return DOSERR_WRITE_PROTECT;
  // The mode bits count even for a superuser, whom the host would let write.
  host::FileStat st;
  if (host::Stat(root_.Get(), st) != 0 || (st.mode & 0222) == 0) return DOSERR_WRITE_PROTECT;
  return host::CanWriteDir(root_.Get()) ? 0 : DOSERR_WRITE_PROTECT;
}

int Drive::FlushWrites() {
  if (!fUnflushed_) return 0;
  host::UniqueFd root;  // the root is held as a path, which syncs nothing
  if (!root_.Valid() || host::OpenBeneath(root_.Get(), ".", host::kOpenRead | host::kOpenDirectory, 0, root) != 0 ||
      host::SyncFileSystem(root.Get()) != 0)
    return DOSERR_WRITE_FAULT;
  fUnflushed_ = false;
  return 0;
}

void Drive::Unmount() {
  FlushWrites();
  fUnflushed_ = false;
  if (root_.Valid()) ++generation_;
  root_.Reset();
  rootDev_ = rootIno_ = 0;
  UnwatchSlot();
}

void Drive::WatchSlot() {
  // A way that cannot be watched is looked at on every access, as long as
  // this disk is in the drive.
  if (fSlotUnwatchable_) return;
  SlotWatch &watch = SlotWatch::Get();
  fSlotWatched_ = watch.Watch(hostDir_, slotWatches_);
  if (!fSlotWatched_) watch.Unwatch(slotWatches_);
  fSlotUnwatchable_ = !fSlotWatched_;
  slotEpoch_ = 0;
}

void Drive::UnwatchSlot() {
  if (!slotWatches_.empty()) SlotWatch::Get().Unwatch(slotWatches_);
  fSlotWatched_ = fSlotUnwatchable_ = false;
}

}  // namespace win16::dos
