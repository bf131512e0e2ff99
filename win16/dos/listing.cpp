// Directory listings in the DOS name view, and their cache.
#include "dos/listing.h"

#include <algorithm>

#include "dos/attrib.h"

namespace win16::dos {
namespace {

constexpr uint64_t kMaxDosSize = 0xFFFFFFFFull;

// Serials outlive any one cache, so that none is seen live after a reload.
uint64_t g_lastSerial = 0;

// The process's inotify instance, and its bell, rung on the thread that
// made it.
struct Watch {
  host::UniqueFd fd;
  host::WatchBell bell;
};

const Watch &SharedWatch() {
  static const Watch watch = [] {
    Watch made;
    host::WatchInit(made.fd);
    made.bell.Arm(made.fd.Get());
    return made;
  }();
  return watch;
}

std::string Join(const std::string &rel, const std::string &name) { return rel.empty() ? name : rel + "/" + name; }

// Whether the directory rel is dir or lies below it.
bool IsBelow(const std::string &rel, const std::string &dir) {
  return dir.empty() || rel == dir ||
         (rel.size() > dir.size() && rel.compare(0, dir.size(), dir) == 0 && rel[dir.size()] == '/');
}

// Fills entry from the host entry; false when DOS does not see it, with
// fOversized set when that is for its size alone.
bool Describe(int rootFd, int dirFd, const std::string &rel, const host::DirEntry &hostEntry, Entry &entry,
              bool &fCacheable, bool &fOversized) {
  fOversized = false;
  auto dosName = DosNameOfHost(hostEntry.name, &entry.fcb);
  if (!dosName) return false;
  host::FileStat st;
  if (host::StatAt(dirFd, hostEntry.name, st) != 0) return false;
  host::UniqueFd target;
  if (st.IsLink()) {
    // A symlink is seen as what it points to, as long as that is inside the drive.
    fCacheable = false;
    if (host::OpenBeneath(rootFd, Join(rel, hostEntry.name), host::kOpenPath, 0, target) != 0) return false;
    if (host::Stat(target.Get(), st) != 0) return false;
  }
  if (!st.IsDir() && !st.IsReg()) return false;
  if (st.IsReg() && st.size > kMaxDosSize) {
    fOversized = true;
    entry.dosName = std::move(*dosName);
    return false;
  }
  if (st.IsReg() && st.nlink > 1) fCacheable = false;
  entry.dosName = std::move(*dosName);
  entry.hostName = hostEntry.name;
  entry.fDir = st.IsDir();
  entry.fLink = target.Valid();
  entry.size = entry.fDir ? 0 : static_cast<uint32_t>(st.size);
  entry.dev = st.dev;
  entry.ino = st.ino;
  entry.mtimeNs = st.mtimeNs;
  entry.stamp = DosFromUnix(st.mtimeNs / 1000000000LL, entry.stampSeconds);
  entry.attrib = target.Valid() ? ReadAttrib(target.Get(), nullptr, st) : ReadAttrib(dirFd, hostEntry.name.c_str(), st);
  return true;
}

}  // namespace

const Entry *Listing::Find(std::string_view dosName) const {
  auto it = entries.find(ToFcb(dosName));
  return it != entries.end() ? &it->second : nullptr;
}

uint64_t Listing::Cost(const Entry &entry) const {
  return entry.fDir ? 1 : (uint64_t{entry.size} + cluster_ - 1) / cluster_;
}

uint64_t Listing::Clusters(uint32_t cluster) const {
  if (cluster != cluster_) {
    cluster_ = cluster;
    clusters_ = 0;
    for (const auto &[fcb, entry] : entries) clusters_ += Cost(entry);
  }
  return clusters_;
}

void Listing::Put(Entry entry) {
  auto [it, fNew] = entries.try_emplace(entry.fcb, std::move(entry));
  if (!fNew) {
    if (cluster_ != 0) clusters_ -= Cost(it->second);
    it->second = std::move(entry);
  }
  if (cluster_ != 0) clusters_ += Cost(it->second);
  if (it->second.fDir && !it->second.fLink) {
    subdirs.insert(it->first);
  } else if (!fNew) {
    subdirs.erase(it->first);
  }
}

void Listing::Remove(Entries::iterator it) {
  if (cluster_ != 0) clusters_ -= Cost(it->second);
  subdirs.erase(it->first);
  entries.erase(it);
}

int ReadListing(int rootFd, const std::string &rel, Listing &out, int inotifyFd, int &wd) {
  host::UniqueFd dir;
  if (int err = host::OpenBeneath(rootFd, rel, host::kOpenRead | host::kOpenDirectory, 0, dir)) return err;
  wd = inotifyFd >= 0 ? host::WatchAdd(inotifyFd, dir.Get()) : -1;
  std::vector<host::DirEntry> hostEntries;
  if (int err = host::ReadDir(dir.Get(), hostEntries)) return err;
  host::FileStat self;
  if (int err = host::Stat(dir.Get(), self)) return err;
  out.mtimeNs = self.mtimeNs;
  out.stamp = DosFromUnix(self.mtimeNs / 1000000000LL);
  out.fCacheable = wd >= 0;
  for (const auto &hostEntry : hostEntries) {
    Entry entry;
    bool fOversized;
    if (!Describe(rootFd, dir.Get(), rel, hostEntry, entry, out.fCacheable, fOversized)) {
      if (fOversized) out.oversized.insert(entry.dosName);
      continue;
    }
    auto [it, fNew] = out.entries.try_emplace(entry.fcb, std::move(entry));
    if (fNew) continue;
    // Two host names of one DOS name ("a.txt", "A.TXT"): the first by host name wins.
    out.collisions.insert(it->first);
    if (entry.hostName < it->second.hostName) it->second = std::move(entry);
  }
  for (const auto &[fcb, entry] : out.entries) {
    if (entry.fDir && !entry.fLink) out.subdirs.emplace_hint(out.subdirs.end(), fcb);
  }
  return 0;
}

ListingCache::ListingCache() : inotify_(SharedWatch().fd.Get()), bell_(SharedWatch().bell) {}

ListingCache::~ListingCache() { RemoveWatches(); }

void ListingCache::RemoveWatches() {
  for (int wd : added_) host::WatchRemove(inotify_, wd);
  added_.clear();
}

void ListingCache::Poll() {
  // Read even with nothing cached: an event left in the queue would drop a
  // listing read after it.
  if (inotify_ < 0 || !bell_.MayHaveEvents()) return;
  std::vector<host::WatchEvent> events;
  if (host::WatchRead(inotify_, events) != 0) {
    Reset();
    return;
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
      named[event.wd][event.name] |= !event.fSameFile;
      continue;
    }
    // The directory itself changed, went or was moved.
    std::vector<Key> keys = std::move(it->second);
    watches_.erase(it);
    named.erase(event.wd);
    for (const auto &key : keys) DropBelow(key);
  }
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

void ListingCache::ApplyPending(const KeyView &view) {
  auto pending = pending_.find(view);
  if (pending == pending_.end()) return;
  // Each entry is read again once, however many events it had.
  const Key key = pending->first;
  const std::set<std::string> names = std::move(pending->second);
  pending_.erase(pending);
  auto it = listings_.find(key);
  if (it == listings_.end()) return;
  auto root = rootFds_.find(key.first);
  host::UniqueFd dir;
  host::FileStat self;
  if (root == rootFds_.end() ||
      host::OpenBeneath(root->second, key.second, host::kOpenRead | host::kOpenDirectory, 0, dir) != 0 ||
      host::Stat(dir.Get(), self) != 0) {
    DropBelow(key);
    return;
  }
  // Whoever holds the listing now keeps it as it was.
  if (it->second.use_count() > 1) it->second = std::make_shared<Listing>(*it->second);
  Listing &listing = *it->second;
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
    auto old = listing.entries.find(fcb);
    bool fOtherName = old != listing.entries.end() && old->second.hostName != name;
    if (!fCacheable || listing.collisions.count(fcb) != 0 || (fSeen && fOtherName)) {
      DropBelow(key);
      return;
    }
    if (fSeen) {
      listing.Put(std::move(entry));
    } else if (old != listing.entries.end() && !fOtherName) {
      listing.Remove(old);
    }
  }
  listing.mtimeNs = self.mtimeNs;
  listing.stamp = DosFromUnix(self.mtimeNs / 1000000000LL);
  live_.erase(listing.serial);
  listing.serial = ++g_lastSerial;
  live_.emplace(listing.serial, key);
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
    if (key.first == it->second.first && IsBelow(it->second.second, key.second)) return false;
  }
  return true;
}

bool ListingCache::IsLive(uint64_t serial, int &nDrive) const {
  auto it = live_.find(serial);
  if (it == live_.end() || pending_.count(it->second) != 0) return false;
  nDrive = it->second.first;
  return true;
}

void ListingCache::DropBelow(const Key &key) {
  // Keys of one drive sort with every "rel/..." right after "rel".
  for (auto it = listings_.lower_bound(key); it != listings_.end() && it->first.first == key.first;) {
    const std::string &rel = it->first.second;
    if (!IsBelow(rel, key.second)) {
      if (rel.compare(0, key.second.size(), key.second) != 0) break;
      ++it;
      continue;
    }
    live_.erase(it->second->serial);
    pending_.erase(it->first);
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
  RemoveWatches();
}

}  // namespace win16::dos
