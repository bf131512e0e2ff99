// Directory listings in the DOS name view, and their cache.
#include "dos/listing.h"

#include <algorithm>
#include <cstring>
#include <system_error>
#include <thread>

#include "dos/attrib.h"
#include "host/ascii.h"
#include "host/signals.h"

namespace win16::dos {
namespace {

// Builds directory listings keyed by DOS name and keeps them current through inotify. Poll turns
// events into dropped listings or into names waiting in pending_, and Get applies those names
// before it answers from the cache or calls ReadListing. Poll therefore has to run before Get for
// outside changes to show. Each cached listing carries a serial recorded in live_, and a changed
// listing gets a new one, so a holder can tell that its copy is out of date.
constexpr uint64_t kMaxDosSize = 0xFFFFFFFFull;

// Serials outlive any one cache, so that none is seen live after a reload.
uint64_t g_lastSerial = 0;

// The process's inotify instance, and its bell, rung on the thread that
// made it.
struct Watch {
  host::UniqueFd fd;
  host::WatchBell bell;
};

Watch &SharedWatch() {
  static Watch watch = [] {
    Watch made;
    host::WatchInit(made.fd);
    made.bell.Arm(made.fd.Get());
    return made;
  }();
  return watch;
}

// Looks in a row that found the queue empty, with none of the layer's own
// changes since, before the bell is armed again.
constexpr int kQuietLooks = 64;


// Whether the directory rel is dir or lies below it.
bool IsBelow(const std::string &rel, const std::string &dir) {
  // The slash test keeps siblings apart: "GAMES2" starts with "GAMES" but is not below it. An
  // empty dir is the drive's root and contains everything.
  return dir.empty() || rel == dir ||
         (rel.size() > dir.size() && rel.compare(0, dir.size(), dir) == 0 && rel[dir.size()] == '/');
}

void Fill(std::string dosName, const std::string &hostName, const host::FileStat &st, unsigned attrib, Entry &entry) {
  entry.dosName = std::move(dosName);
  entry.hostName = hostName;
  entry.fDir = st.IsDir();
  entry.fLink = false;
  entry.size = entry.fDir ? 0 : static_cast<uint32_t>(std::min<uint64_t>(st.size, kMaxDosSize));
  entry.dev = st.dev;
  entry.ino = st.ino;
  entry.mtimeNs = st.mtimeNs;
  entry.stamp = DosFromUnix(st.mtimeNs / 1000000000LL, entry.stampSeconds);
  entry.attrib = attrib;
}

// What the host says of an entry: its stat (a symlink's, that of what it
// points to inside the drive) and its DOS attributes.  System calls alone,
// so that the entries of a large directory can be looked at on several
// threads.
struct HostLook {
  host::FileStat st;
  unsigned attrib = 0;
  bool fSeen = false;         // a file or directory that DOS shows
  bool fOversized = false;    // a file too large for DOS
  bool fLink = false;         // seen through a symlink
  bool fUncacheable = false;  // a symlink, or a file of several links
};

void LookAt(int rootFd, int dirFd, const std::string &rel, const std::string &name, HostLook &look) {
  look = HostLook();
  if (host::StatAt(dirFd, name, look.st) != 0) return;
  host::UniqueFd target;
  if (look.st.IsLink()) {
    // A symlink is seen as what it points to, as long as that is inside the drive.
    look.fUncacheable = true;
    if (host::OpenBeneath(rootFd, Join(rel, name), host::kOpenPath, 0, target) != 0) return;
    if (host::Stat(target.Get(), look.st) != 0) return;
  }
  const host::FileStat &st = look.st;
  if (!st.IsDir() && !st.IsReg()) return;
  if (st.IsReg() && st.size > kMaxDosSize) {
    look.fOversized = true;
    return;
  }
  if (st.IsReg() && st.nlink > 1) look.fUncacheable = true;
  look.attrib = target.Valid() ? ReadAttrib(target.Get(), nullptr, st) : ReadAttrib(dirFd, name.c_str(), st);
  look.fLink = target.Valid();
  look.fSeen = true;
}

// Fills entry (its FCB given) from what the host says of hostName; false
// when DOS does not see it, with fOversized set when that is for its size
// alone.
bool DescribeLooked(std::string dosName, const std::string &hostName, const HostLook &look, Entry &entry,
                    bool &fCacheable, bool &fOversized) {
  if (look.fUncacheable) fCacheable = false;
  fOversized = look.fOversized;
  if (!look.fSeen) {
    if (fOversized) entry.dosName = std::move(dosName);
    return false;
  }
  Fill(std::move(dosName), hostName, look.st, look.attrib, entry);
  entry.fLink = look.fLink;
  return true;
}

// Fills entry from the host entry, as DescribeLooked.
bool Describe(int rootFd, int dirFd, const std::string &rel, const host::DirEntry &hostEntry, Entry &entry,
              bool &fCacheable, bool &fOversized) {
  fOversized = false;
  auto dosName = DosNameOfHost(hostEntry.name, &entry.fcb);
  if (!dosName) return false;
  HostLook look;
  LookAt(rootFd, dirFd, rel, hostEntry.name, look);
  return DescribeLooked(std::move(*dosName), hostEntry.name, look, entry, fCacheable, fOversized);
}

// A directory of this many entries or more is looked at on several threads,
// in rounds of kLookRound names.
constexpr size_t kLookTogetherFrom = 2048;
constexpr size_t kLookRound = 2048;
constexpr unsigned kMostLookers = 8;

// Looks at the names of a round on threads of their own while the caller
// describes the round before: Start hands them a round, Finish waits for it.
// A slice that no thread could be had for, or whose thread met an
// exception, is looked at in Finish on the caller's thread, as is every
// name where one thread is asked for.
class Lookers {
 public:
  Lookers(int rootFd, int dirFd, const std::string &rel, unsigned cThreads)
      : rootFd_(rootFd), dirFd_(dirFd), rel_(rel), cThreads_(std::max(cThreads, 1u)) {}
  ~Lookers() { Join(); }
  Lookers(const Lookers &) = delete;
  Lookers &operator=(const Lookers &) = delete;

  // Looks at names[i] into looks[i] for each i, both left alone until Finish.
  void Start(const std::vector<std::string> &names, std::vector<HostLook> &looks) {
    names_ = &names;
    looks_ = &looks;
    looks.resize(names.size());
    slices_.clear();
    size_t cSlice = (names.size() + cThreads_ - 1) / cThreads_;
    for (size_t from = 0; from < names.size(); from += cSlice)
      slices_.emplace_back(from, std::min(from + cSlice, names.size()));
    looked_.assign(slices_.size(), 0);
    for (size_t k = 0; cThreads_ > 1 && k < slices_.size(); ++k) {
      try {
        threads_.push_back(host::StartQuietThread([this, k] {
          try {
            LookAtSlice(k);
            looked_[k] = 1;
          } catch (...) {
            // Left unlooked: Finish looks at the slice again.
          }
        }));
      } catch (const std::system_error &) {
        break;
      }
    }
  }

  void Finish() {
    Join();
    for (size_t k = 0; k < slices_.size(); ++k) {
      if (!looked_[k]) LookAtSlice(k);
    }
    slices_.clear();
  }

 private:
  void LookAtSlice(size_t k) {
    for (size_t i = slices_[k].first; i < slices_[k].second; ++i)
      LookAt(rootFd_, dirFd_, rel_, (*names_)[i], (*looks_)[i]);
  }
  void Join() {
    for (std::thread &thread : threads_) thread.join();
    threads_.clear();
  }

  int rootFd_;
  int dirFd_;
  const std::string &rel_;
  unsigned cThreads_;
  const std::vector<std::string> *names_ = nullptr;
  std::vector<HostLook> *looks_ = nullptr;
  std::vector<std::pair<size_t, size_t>> slices_;
  std::vector<char> looked_;  // each written by its slice's thread alone
  std::vector<std::thread> threads_;
};

}  // namespace

std::string Join(const std::string &rel, const std::string &name) { return rel.empty() ? name : rel + "/" + name; }

bool DescribeEntry(const std::string &hostName, const host::FileStat &st, unsigned attrib, Entry &entry) {
  auto dosName = DosNameOfHost(hostName, &entry.fcb);
  if (!dosName) return false;
  Fill(std::move(*dosName), hostName, st, attrib, entry);
  return true;
}

bool NameEntry(const std::string &hostName, Entry &entry) {
  auto dosName = DosNameOfHost(hostName, &entry.fcb);
  if (!dosName) return false;
  entry.dosName = std::move(*dosName);
  entry.hostName = hostName;
  return true;
}

namespace {

// "NAME.EXT" of "NAME    EXT".
std::string NameOfFcb(const Fcb &fcb) {
  std::string name;
  name.reserve(12);
  for (size_t i = 0; i < 8 && fcb[i] != ' '; ++i) name += fcb[i];
  if (fcb[8] != ' ') name += '.';
  for (size_t i = 8; i < 11 && fcb[i] != ' '; ++i) name += fcb[i];
  return name;
}

bool SlotLess(const ListedSlot &a, const ListedSlot &b) { return FcbLess()(a.fcb, b.fcb); }

}  // namespace

size_t Listing::ChunkOf(const Fcb &fcb) const {
  auto it = std::partition_point(chunks_.begin(), chunks_.end(),
                                 [&fcb](const std::vector<ListedSlot> &chunk) { return FcbLess()(chunk.back().fcb, fcb); });
  return static_cast<size_t>(it - chunks_.begin());
}

void Listing::Normalize(Pos &pos) const {
  if (pos.chunk < chunks_.size() && pos.index >= chunks_[pos.chunk].size()) pos = {pos.chunk + 1, 0};
}

Listing::Pos Listing::LowerBound(const Fcb &fcb) const {
  size_t c = ChunkOf(fcb);
  if (c == chunks_.size()) return End();
  const auto &chunk = chunks_[c];
  ListedSlot key;
  key.fcb = fcb;
  return {c, static_cast<size_t>(std::lower_bound(chunk.begin(), chunk.end(), key, SlotLess) - chunk.begin())};
}

Listing::Pos Listing::UpperBound(const Fcb &fcb) const {
  Pos pos = LowerBound(fcb);
  if (pos != End() && At(pos).fcb == fcb) Next(pos);
  return pos;
}

void Listing::Next(Pos &pos) const {
  ++pos.index;
  Normalize(pos);
}

Entry Listing::EntryAt(Pos pos) const {
  const ListedSlot &slot = At(pos);
  Entry entry;
  entry.fcb = slot.fcb;
  entry.dosName = NameOfFcb(slot.fcb);
  entry.hostName = HostName(slot);
  entry.fDir = slot.IsDir();
  entry.fLink = slot.IsLink();
  entry.size = slot.size;
  entry.dev = dev;
  if (!otherDevices_.empty()) {
    auto other = otherDevices_.find(slot.fcb);
    if (other != otherDevices_.end()) entry.dev = other->second;
  }
  entry.ino = slot.ino != kInoApart ? inoHigh << 32 | slot.ino : inosApart_.at(slot.fcb);
  entry.mtimeNs = slot.mtimeNs;
  entry.stamp = DosFromUnix(slot.mtimeNs / 1000000000LL, entry.stampSeconds);
  entry.attrib = slot.Attrib();
  return entry;
}

const ListedSlot *Listing::FindSlot(const Fcb &fcb) const {
  Pos pos = LowerBound(fcb);
  return pos == End() || At(pos).fcb != fcb ? nullptr : &At(pos);
}

std::optional<Entry> Listing::Find(const Fcb &fcb) const {
  Pos pos = LowerBound(fcb);
  if (pos == End() || At(pos).fcb != fcb) return std::nullopt;
  return EntryAt(pos);
}

std::optional<Entry> Listing::Find(std::string_view dosName) const { return Find(ToFcb(dosName)); }

uint64_t Listing::Cost(const ListedSlot &slot) const {
  return slot.IsDir() ? 1 : (uint64_t{slot.size} + cluster_ - 1) / cluster_;
}

uint64_t Listing::Clusters(uint32_t cluster) const {
  if (cluster != cluster_) {
    cluster_ = cluster;
    clusters_ = 0;
    for (const auto &chunk : chunks_) {
      for (const ListedSlot &slot : chunk) clusters_ += Cost(slot);
    }
  }
  return clusters_;
}

std::string Listing::HostName(const ListedSlot &slot) const {
  if (!slot.NameKept()) return names_.c_str() + slot.nameAt;
  std::string name = NameOfFcb(slot.fcb);
  if (slot.nameAt == kNameAsLower) {
    for (char &ch : name) ch = static_cast<char>(ascii::Lower(static_cast<unsigned char>(ch)));
  }
  return name;
}

void Listing::PutName(ListedSlot &slot, const Entry &entry) {
  const std::string dosName = NameOfFcb(entry.fcb);
  if (entry.hostName == dosName) {
    slot.nameAt = kNameAsDos;
    return;
  }
  auto lower = [](char host, char dos) {
    return ascii::Lower(static_cast<unsigned char>(dos)) == static_cast<unsigned char>(host);
  };
  if (std::equal(entry.hostName.begin(), entry.hostName.end(), dosName.begin(), dosName.end(), lower)) {
    slot.nameAt = kNameAsLower;
    return;
  }
  slot.nameAt = static_cast<uint32_t>(names_.size());
  names_.append(entry.hostName.c_str(), entry.hostName.size() + 1);
}

ListedSlot Listing::MakeSlot(const Entry &entry) const {
  ListedSlot slot;
  slot.fcb = entry.fcb;
  slot.bits = static_cast<uint8_t>((entry.attrib & kStoredAttribs) | (entry.fDir ? _A_SUBDIR : 0) |
                                   (entry.fLink ? kSlotLink : 0));
  slot.size = entry.size;
  slot.mtimeNs = entry.mtimeNs;
  uint32_t low = static_cast<uint32_t>(entry.ino);
  slot.ino = entry.ino >> 32 == inoHigh && low != kInoApart ? low : kInoApart;
  return slot;
}

void Listing::HoldApart(const ListedSlot &slot, uint64_t entryDev, uint64_t entryIno) {
  if (entryDev != dev) {
    otherDevices_[slot.fcb] = entryDev;
  } else if (!otherDevices_.empty()) {
    otherDevices_.erase(slot.fcb);
  }
  if (slot.ino == kInoApart) {
    inosApart_[slot.fcb] = entryIno;
  } else if (!inosApart_.empty()) {
    inosApart_.erase(slot.fcb);
  }
}

void Listing::DropName(const ListedSlot &slot) {
  // The slot names nothing from here on: it goes, or it is given a new name.
  if (slot.NameKept()) return;
  garbage_ += std::strlen(names_.c_str() + slot.nameAt) + 1;
  if (garbage_ < 65536 || garbage_ < names_.size() / 2) return;
  // Most of the buffer names nothing: the live names alone.
  std::string names;
  names.reserve(names_.size() - garbage_);
  for (auto &chunk : chunks_) {
    for (ListedSlot &each : chunk) {
      if (&each == &slot || each.NameKept()) continue;
      std::string_view name = names_.c_str() + each.nameAt;
      each.nameAt = static_cast<uint32_t>(names.size());
      names.append(name.data(), name.size() + 1);
    }
  }
  names_ = std::move(names);
  garbage_ = 0;
}

void Listing::Put(const Entry &entry) {
  ListedSlot slot = MakeSlot(entry);
  HoldApart(slot, entry.dev, entry.ino);
  size_t c = chunks_.empty() ? 0 : std::min(ChunkOf(entry.fcb), chunks_.size() - 1);
  if (chunks_.empty()) chunks_.emplace_back();
  auto &chunk = chunks_[c];
  auto it = std::lower_bound(chunk.begin(), chunk.end(), slot, SlotLess);
  bool fNew = it == chunk.end() || it->fcb != entry.fcb;
  if (!fNew && HostName(*it) == entry.hostName) {
    slot.nameAt = it->nameAt;
  } else {
    if (!fNew) {
      size_t at = static_cast<size_t>(it - chunk.begin());
      DropName(*it);  // may move the names
      it = chunk.begin() + static_cast<long>(at);
    }
    PutName(slot, entry);
  }
  if (fNew) {
    it = chunk.insert(it, slot);
    ++size_;
  } else {
    if (cluster_ != 0) clusters_ -= Cost(*it);
    *it = slot;
  }
  if (cluster_ != 0) clusters_ += Cost(slot);
  if (entry.fDir && !entry.fLink) {
    subdirs.insert(entry.fcb);
  } else if (!fNew) {
    subdirs.erase(entry.fcb);
  }
  if (chunk.size() > 2 * kChunk) {
    // Into chunks of kChunk (a listing as read is one chunk).
    std::vector<std::vector<ListedSlot>> pieces;
    for (size_t at = 0; at < chunk.size(); at += kChunk)
      pieces.emplace_back(chunk.begin() + static_cast<long>(at),
                          chunk.begin() + static_cast<long>(std::min(at + kChunk, chunk.size())));
    chunks_.erase(chunks_.begin() + static_cast<long>(c));
    chunks_.insert(chunks_.begin() + static_cast<long>(c), std::make_move_iterator(pieces.begin()),
                   std::make_move_iterator(pieces.end()));
  }
}

bool Listing::Remove(const Fcb &fcb) {
  Pos pos = LowerBound(fcb);
  if (pos == End() || At(pos).fcb != fcb) return false;
  auto &chunk = chunks_[pos.chunk];
  const ListedSlot &slot = chunk[pos.index];
  if (cluster_ != 0) clusters_ -= Cost(slot);
  subdirs.erase(fcb);
  otherDevices_.erase(fcb);
  inosApart_.erase(fcb);
  DropName(slot);
  chunk.erase(chunk.begin() + static_cast<long>(pos.index));
  --size_;
  if (chunk.empty()) chunks_.erase(chunks_.begin() + static_cast<long>(pos.chunk));
  return true;
}

void Listing::Reserve(size_t cEntries, size_t cbNames) {
  building_.reserve(cEntries);
  names_.reserve(cbNames);
}

void Listing::Add(const Entry &entry) {
  ListedSlot slot = MakeSlot(entry);
  PutName(slot, entry);
  building_.push_back(slot);
  if (IsApart(entry, slot)) buildingApart_.push_back({entry.fcb, entry.hostName, entry.dev, entry.ino});
}

void Listing::Finish() {
  // Sorted where it stands, and kept as one chunk, which splits at the
  // first entry put into it: a listing only read is never copied.
  std::vector<ListedSlot> slots = std::move(building_);
  building_ = {};
  std::sort(slots.begin(), slots.end(), [this](const ListedSlot &a, const ListedSlot &b) {
    return a.fcb != b.fcb ? FcbLess()(a.fcb, b.fcb) : HostName(a) < HostName(b);
  });
  size_t kept = 0;
  for (size_t i = 0; i < slots.size(); ++i) {
    const ListedSlot &slot = slots[i];
    // Two host names of one DOS name ("a.txt", "A.TXT"): the first by host name wins.
    if (kept > 0 && slots[kept - 1].fcb == slot.fcb) {
      collisions.insert(slot.fcb);
      if (!slot.NameKept()) garbage_ += std::strlen(names_.c_str() + slot.nameAt) + 1;
      continue;
    }
    if (slot.IsDir() && !slot.IsLink()) subdirs.emplace_hint(subdirs.end(), slot.fcb);
    slots[kept++] = slot;
  }
  slots.resize(kept);
  size_ = kept;
  // What the slots do not hold, for the entry of each name that won.
  for (const ApartWhileBuilding &apart : buildingApart_) {
    auto it = std::lower_bound(slots.begin(), slots.end(), apart.fcb,
                               [](const ListedSlot &slot, const Fcb &fcb) { return FcbLess()(slot.fcb, fcb); });
    if (it != slots.end() && it->fcb == apart.fcb && HostName(*it) == apart.hostName)
      HoldApart(*it, apart.dev, apart.ino);
  }
  buildingApart_ = {};
  if (kept > 0) chunks_.push_back(std::move(slots));
}

int ReadListing(int rootFd, const std::string &rel, Listing &out, int inotifyFd, int &wd) {
  host::UniqueFd dir;
  if (int err = host::OpenBeneath(rootFd, rel, host::kOpenRead | host::kOpenDirectory, 0, dir)) return err;
  wd = inotifyFd >= 0 ? host::WatchAdd(inotifyFd, dir.Get()) : -1;
  host::FileStat self;
  if (int err = host::Stat(dir.Get(), self)) return err;
  out.mtimeNs = self.mtimeNs;
  out.stamp = DosFromUnix(self.mtimeNs / 1000000000LL);
  out.dev = self.dev;
  out.inoHigh = self.ino >> 32;
  out.fCacheable = wd >= 0;
  // The directory is read once: its names (each ended by NUL) first, so
  // that the listing takes no more room than it needs, then each one looked
  // at and described.
  std::string names;
  size_t cEntries = 0;
  if (int err = host::ReadDir(dir.Get(), [&](std::string_view name, bool) {
        if (name.starts_with(kNewFilePrefix)) {
          out.newFiles.emplace_back(name);
          return;
        }
        ++cEntries;
        names.append(name.data(), name.size() + 1);
      }))
    return err;
  out.Reserve(cEntries, names.size());
  unsigned cLookers =
      cEntries < kLookTogetherFrom ? 1 : std::clamp(std::thread::hardware_concurrency(), 1u, kMostLookers);
  // Rounds of the names DOS sees: each looked at while the one before is
  // described, in order.
  std::vector<std::string> rounds[2];
  std::vector<HostLook> looks[2];
  Lookers lookers(rootFd, dir.Get(), rel, cLookers);  // joined before the rounds go
  size_t at = 0;
  auto fill = [&](std::vector<std::string> &round) {
    round.clear();
    while (at < names.size() && round.size() < kLookRound) {
      std::string_view name = names.c_str() + at;
      at += name.size() + 1;
      if (DosNameOfHost(name)) round.emplace_back(name);
    }
  };
  fill(rounds[0]);
  lookers.Start(rounds[0], looks[0]);
  Entry entry;
  for (int now = 0; !rounds[now].empty(); now = 1 - now) {
    lookers.Finish();
    fill(rounds[1 - now]);
    if (!rounds[1 - now].empty()) lookers.Start(rounds[1 - now], looks[1 - now]);
    for (size_t i = 0; i < rounds[now].size(); ++i) {
      bool fOversized;
      const std::string &name = rounds[now][i];
      if (DescribeLooked(*DosNameOfHost(name, &entry.fcb), name, looks[now][i], entry, out.fCacheable, fOversized))
        out.Add(entry);
      else if (fOversized)
        out.oversized.insert(entry.dosName);
    }
  }
  out.Finish();
  return 0;
}

ListingCache::ListingCache() : inotify_(SharedWatch().fd.Get()), bell_(SharedWatch().bell) {}

ListingCache::~ListingCache() { RemoveWatches(); }

void ListingCache::RemoveWatches() {
  for (int wd : added_) host::WatchRemove(inotify_, wd);
  added_.clear();
}

bool ListingCache::IsOwn(const host::WatchEvent &event) {
  auto own = ownNames_.find({event.wd, event.name});
  if (own != ownNames_.end()) {
    if (event.kinds & (host::kWatchRemoved | host::kWatchMovedAway)) ownNames_.erase(own);
    return true;
  }
  for (const Expected &expected : expected_) {
    if (expected.wd == event.wd && (event.kinds & ~expected.kinds) == 0 && expected.name == event.name) return true;
  }
  return false;
}

void ListingCache::Poll() {
  // Read even with nothing cached: an event left in the queue would drop a
  // listing read after it.
  if (inotify_ < 0 || (bell_.Armed() && !bell_.MayHaveEvents())) return;
  std::vector<host::WatchEvent> events;
  if (host::WatchRead(inotify_, events) != 0) {
    Reset();
    return;
  }
  if (!bell_.Armed()) {
    quietLooks_ = events.empty() ? quietLooks_ + 1 : 0;
    if (quietLooks_ >= kQuietLooks && ownNames_.empty()) bell_.Arm(inotify_);
  }
  // Each entry's names, and whether it may now be another file.
  std::map<int, std::map<std::string, bool>> named;
  for (const auto &event : events) {
    if (event.fOverflow) {
      Reset();
      return;
    }
    auto it = watches_.find(event.wd);
    if (it == watches_.end()) continue;
    if (!event.name.empty()) {
      if (!IsOwn(event)) named[event.wd][event.name] |= !event.fSameFile;
      continue;
    }
    // The directory itself changed, went or was moved.
    std::vector<Key> keys = std::move(it->second);
    watches_.erase(it);
    named.erase(event.wd);
    for (const auto &key : keys) DropBelow(key);
  }
  // What was expected and did not come will not.
  expected_.clear();
  for (const auto &[wd, names] : named) {
    auto it = watches_.find(wd);
    if (it == watches_.end()) continue;
    const std::vector<Key> keys = it->second;
    for (const auto &key : keys) {
      // An entry that may now be another file takes what was below it along.
      for (const auto &[name, fOtherFile] : names) {
        if (fOtherFile) DropBelow(Key(key.first, Join(key.second, name)));
      }
      if (listings_.count(key) == 0) continue;
      auto &pending = pending_[key];
      for (const auto &entryName : names) pending.insert(entryName.first);
    }
  }
}

Listing *ListingCache::Changing(const KeyView &view) {
  auto it = listings_.find(view);
  if (it == listings_.end()) return nullptr;
  // Whoever holds the listing now keeps it as it was.
  if (it->second.use_count() > 1) it->second = std::make_shared<Listing>(*it->second);
  Listing &listing = *it->second;
  live_.erase(listing.serial);
  listing.serial = ++g_lastSerial;
  live_.emplace(listing.serial, it->first);
  return &listing;
}

void ListingCache::Quieten() {
  bell_.Disarm();
  quietLooks_ = 0;
}

void ListingCache::Expect(int wd, const std::string &hostName, unsigned kinds) {
  if (wd < 0) return;
  Quieten();
  expected_.push_back({wd, hostName, kinds});
}

void ListingCache::OwnPut(int nDrive, const std::string &rel, Entry entry, unsigned kinds) {
  const KeyView view(nDrive, rel);
  Listing *listing = Changing(view);
  if (!listing) return;
  const ListedSlot *old = listing->FindSlot(entry.fcb);
  // Two host names of the DOS name: a fresh read says which one it has.
  if (listing->collisions.count(entry.fcb) != 0 || (old && listing->HostName(*old) != entry.hostName)) {
    DropBelow(Key(view));
    return;
  }
  Expect(listing->wd, entry.hostName, kinds);
  // What stood under the name, had it been a directory, is gone.
  if (old && old->IsDir()) DropBelow(Key(nDrive, Join(rel, entry.hostName)));
  listing->Put(entry);
}

void ListingCache::OwnRemove(int nDrive, const std::string &rel, const std::string &hostName, unsigned kinds) {
  DropBelow(Key(nDrive, Join(rel, hostName)));
  const KeyView view(nDrive, rel);
  Listing *listing = Changing(view);
  if (!listing) return;
  Expect(listing->wd, hostName, kinds);
  auto dosName = DosNameOfHost(hostName);
  if (!dosName) return;
  Fcb fcb = ToFcb(*dosName);
  const ListedSlot *slot = listing->FindSlot(fcb);
  if (slot && listing->HostName(*slot) == hostName) listing->Remove(fcb);
}

void ListingCache::OwnWritten(int nDrive, const std::string &rel, const std::string &hostName,
                              const host::FileStat &st) {
  auto it = listings_.find(KeyView(nDrive, rel));
  auto dosName = DosNameOfHost(hostName);
  if (it == listings_.end() || !dosName) return;
  Fcb fcb = ToFcb(*dosName);
  const ListedSlot *slot = it->second->FindSlot(fcb);
  if (!slot || it->second->HostName(*slot) != hostName) return;
  std::optional<Entry> listed = it->second->Find(fcb);
  Entry entry;
  if (!listed || !DescribeEntry(hostName, st, listed->attrib, entry)) return;
  OwnPut(nDrive, rel, std::move(entry), host::kWatchWritten | host::kWatchAttributes | host::kWatchClosed);
}

void ListingCache::OwnName(int nDrive, const std::string &rel, const std::string &hostName) {
  auto it = listings_.find(KeyView(nDrive, rel));
  if (it == listings_.end() || it->second->wd < 0) return;
  Quieten();
  ownNames_.emplace(it->second->wd, hostName);
}

void ListingCache::ApplyPending(const KeyView &view) {
  auto pending = pending_.find(view);
  if (pending == pending_.end()) return;
  // Each entry is read again once, however many events it had.
  const Key key = pending->first;
  const std::set<std::string> names = std::move(pending->second);
  pending_.erase(pending);
  if (listings_.find(key) == listings_.end()) return;
  auto root = rootFds_.find(key.first);
  host::UniqueFd dir;
  host::FileStat self;
  if (root == rootFds_.end() ||
      host::OpenBeneath(root->second, key.second, host::kOpenRead | host::kOpenDirectory, 0, dir) != 0 ||
      host::Stat(dir.Get(), self) != 0) {
    DropBelow(key);
    return;
  }
  Listing &listing = *Changing(key);
  for (const auto &name : names) {
    auto dosName = DosNameOfHost(name);
    if (!dosName) continue;
    Fcb fcb = ToFcb(*dosName);
    Entry entry;
    bool fCacheable = true;
    bool fOversized;
    bool fSeen =
        Describe(root->second, dir.Get(), key.second, host::DirEntry{name, false}, entry, fCacheable, fOversized);
    if (fOversized) {
      listing.oversized.insert(*dosName);
    } else {
      listing.oversized.erase(*dosName);
    }
    const ListedSlot *old = listing.FindSlot(fcb);
    bool fOtherName = old && listing.HostName(*old) != name;
    if (!fCacheable || listing.collisions.count(fcb) != 0 || (fSeen && fOtherName)) {
      DropBelow(key);
      return;
    }
    if (fSeen) {
      listing.Put(entry);
    } else if (old && !fOtherName) {
      listing.Remove(fcb);
    }
  }
  listing.mtimeNs = self.mtimeNs;
  listing.stamp = DosFromUnix(self.mtimeNs / 1000000000LL);
}

int ListingCache::Get(int nDrive, int rootFd, const std::string &rel, std::shared_ptr<const Listing> &out) {
  const KeyView view(nDrive, rel);
  if (!pending_.empty()) ApplyPending(view);
  if (last_ == listings_.end() || KeyLess()(last_->first, view) || KeyLess()(view, last_->first))
    last_ = listings_.find(view);
  if (last_ != listings_.end()) {
    out = last_->second;
    return 0;
  }
  const Key key(nDrive, rel);
  if (listings_.size() >= kMaxListings) Reset();
  rootFds_[nDrive] = rootFd;
  auto listing = std::make_shared<Listing>();
  int wd = -1;
  if (int err = ReadListing(rootFd, rel, *listing, inotify_, wd)) return err;
  listing->wd = wd;
  if (wd >= 0) {
    added_.insert(wd);
    auto &keys = watches_[wd];
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
  }
  if (listing->fCacheable) {
    listing->serial = ++g_lastSerial;
    live_.emplace(listing->serial, key);
    listings_[key] = listing;
  }
  out = std::move(listing);
  return 0;
}

void ListingCache::InvalidateDrive(int nDrive) { DropBelow(Key(nDrive, "")); }

bool ListingCache::IsSettled(uint64_t serial) const {
  auto it = live_.find(serial);
  if (it == live_.end()) return false;
  for (const auto &[key, names] : pending_) {
    // A pending change in a parent also counts, since it may affect the path that leads to this
    // listing.
    if (key.first == it->second.first && IsBelow(it->second.second, key.second)) return false;
  }
  return true;
}

bool ListingCache::IsLive(uint64_t serial, int &nDrive) const {
  auto it = live_.find(serial);
  // Unlike IsSettled, looks only at changes pending for the listing itself. nDrive is written only
  // on success.
  if (it == live_.end() || pending_.count(it->second) != 0) return false;
  nDrive = it->second.first;
  return true;
}

void ListingCache::DropBelow(const Key &key) {
  // Keys of one drive sort with every "rel/..." right after "rel".
  for (auto it = listings_.lower_bound(key); it != listings_.end() && it->first.first == key.first;) {
    const std::string &rel = it->first.second;
    if (!IsBelow(rel, key.second)) {
      // Names such as "A-B" sort between "A" and "A/C", so a sibling sharing the prefix is skipped
      // and the loop ends only once the prefix no longer matches.
      if (rel.compare(0, key.second.size(), key.second) != 0) break;
      ++it;
      continue;
    }
    live_.erase(it->second->serial);
    pending_.erase(it->first);
    // last_ must not keep pointing at an erased element, because Get reads through it.
    if (it == last_) last_ = listings_.end();
    it = listings_.erase(it);
  }
}

void ListingCache::Reset() {
  listings_.clear();
  last_ = listings_.end();
  rootFds_.clear();
  watches_.clear();
  live_.clear();
  pending_.clear();
  expected_.clear();
  ownNames_.clear();
  RemoveWatches();
}

}  // namespace win16::dos
