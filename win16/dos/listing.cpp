// Directory listings in the DOS name view, and their cache.
#include "dos/listing.h"

#include <fcntl.h>

#include <algorithm>

#include "dos/attrib.h"

namespace win16::dos {
namespace {

constexpr uint64_t kMaxDosSize = 0xFFFFFFFFull;

// Serials outlive any one cache, so that none is seen live after a reload.
uint64_t g_lastSerial = 0;

bool FcbLess(const Entry &a, const Entry &b) {
  if (a.fcb != b.fcb) return a.fcb < b.fcb;
  return a.hostName < b.hostName;
}

int SharedInotify() {
  static const host::UniqueFd fd = [] {
    host::UniqueFd made;
    host::WatchInit(made);
    return made;
  }();
  return fd.Get();
}

std::string Join(const std::string &rel, const std::string &name) { return rel.empty() ? name : rel + "/" + name; }

// Fills entry from the host entry; false when DOS does not see it.
bool Describe(int rootFd, int dirFd, const std::string &rel, const host::DirEntry &hostEntry, Entry &entry,
              bool &fCacheable) {
  auto dosName = DosNameOfHost(hostEntry.name);
  if (!dosName) return false;
  host::FileStat st;
  if (host::StatAt(dirFd, hostEntry.name, st) != 0) return false;
  host::UniqueFd target;
  if (st.IsLink()) {
    // A symlink is seen as what it points to, as long as that is inside the drive.
    fCacheable = false;
    if (host::OpenBeneath(rootFd, Join(rel, hostEntry.name), O_PATH, 0, target) != 0) return false;
    if (host::Stat(target.Get(), st) != 0) return false;
  }
  if (!st.IsDir() && !st.IsReg()) return false;
  if (st.IsReg() && st.size > kMaxDosSize) return false;
  if (st.IsReg() && st.nlink > 1) fCacheable = false;
  entry.dosName = *dosName;
  entry.fcb = ToFcb(entry.dosName);
  entry.hostName = hostEntry.name;
  entry.fDir = st.IsDir();
  entry.fLink = target.Valid();
  entry.size = entry.fDir ? 0 : static_cast<uint32_t>(st.size);
  entry.dev = st.dev;
  entry.ino = st.ino;
  entry.mtimeNs = st.mtimeNs;
  entry.stamp = DosFromUnix(st.mtimeNs / 1000000000LL);
  entry.stampSeconds = UnixFromDos(entry.stamp.date, entry.stamp.time);
  entry.attrib = target.Valid() ? ReadAttrib(target.Get(), nullptr, st) : ReadAttrib(dirFd, hostEntry.name.c_str(), st);
  return true;
}

}  // namespace

const Entry *Listing::Find(std::string_view dosName) const {
  Fcb fcb = ToFcb(dosName);
  auto it = std::lower_bound(entries.begin(), entries.end(), fcb,
                             [](const Entry &entry, const Fcb &key) { return entry.fcb < key; });
  return (it != entries.end() && it->fcb == fcb) ? &*it : nullptr;
}

int ReadListing(int rootFd, const std::string &rel, Listing &out, int inotifyFd, int &wd) {
  host::UniqueFd dir;
  if (int err = host::OpenBeneath(rootFd, rel, O_RDONLY | O_DIRECTORY, 0, dir)) return err;
  wd = inotifyFd >= 0 ? host::WatchAdd(inotifyFd, dir.Get()) : -1;
  std::vector<host::DirEntry> hostEntries;
  if (int err = host::ReadDir(dir.Get(), hostEntries)) return err;
  host::FileStat self;
  if (int err = host::Stat(dir.Get(), self)) return err;
  out.mtimeNs = self.mtimeNs;
  out.stamp = DosFromUnix(self.mtimeNs / 1000000000LL);
  out.fCacheable = wd >= 0;
  out.entries.clear();
  for (const auto &hostEntry : hostEntries) {
    Entry entry;
    if (Describe(rootFd, dir.Get(), rel, hostEntry, entry, out.fCacheable)) out.entries.push_back(std::move(entry));
  }
  std::sort(out.entries.begin(), out.entries.end(), FcbLess);
  // Two host names of one DOS name ("a.txt", "A.TXT"): the first in host order wins.
  out.entries.erase(std::unique(out.entries.begin(), out.entries.end(),
                                [](const Entry &a, const Entry &b) { return a.fcb == b.fcb; }),
                    out.entries.end());
  return 0;
}

ListingCache::ListingCache() : inotify_(SharedInotify()) {}

ListingCache::~ListingCache() { RemoveWatches(); }

void ListingCache::RemoveWatches() {
  for (int wd : added_) host::WatchRemove(inotify_, wd);
  added_.clear();
}

void ListingCache::Poll() {
  // Read even with nothing cached: an event left in the queue would drop a
  // listing read after it.
  if (inotify_ < 0) return;
  std::vector<host::WatchEvent> events;
  if (host::WatchRead(inotify_, events) != 0) {
    Reset();
    return;
  }
  for (const auto &event : events) {
    if (event.fOverflow) {
      Reset();
      return;
    }
    auto it = watches_.find(event.wd);
    if (it == watches_.end()) continue;
    std::vector<Key> keys = std::move(it->second);
    watches_.erase(it);
    for (const auto &key : keys) DropBelow(key);
  }
}

int ListingCache::Get(int nDrive, int rootFd, const std::string &rel, std::shared_ptr<const Listing> &out) {
  Key key(nDrive, rel);
  if (auto it = listings_.find(key); it != listings_.end()) {
    out = it->second;
    return 0;
  }
  if (listings_.size() >= kMaxListings) Reset();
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
    live_.emplace(listing->serial, nDrive);
    listings_[key] = listing;
  }
  out = std::move(listing);
  return 0;
}

void ListingCache::InvalidateDrive(int nDrive) { DropBelow(Key(nDrive, "")); }

bool ListingCache::IsLive(uint64_t serial, int &nDrive) const {
  auto it = live_.find(serial);
  if (it == live_.end()) return false;
  nDrive = it->second;
  return true;
}

void ListingCache::DropBelow(const Key &key) {
  // Keys of one drive sort with every "rel/..." right after "rel".
  for (auto it = listings_.lower_bound(key); it != listings_.end() && it->first.first == key.first;) {
    const std::string &rel = it->first.second;
    bool fBelow = key.second.empty() || rel == key.second ||
                  (rel.size() > key.second.size() && rel.compare(0, key.second.size(), key.second) == 0 &&
                   rel[key.second.size()] == '/');
    if (!fBelow) {
      if (rel.compare(0, key.second.size(), key.second) != 0) break;
      ++it;
      continue;
    }
    live_.erase(it->second->serial);
    it = listings_.erase(it);
  }
}

void ListingCache::Reset() {
  listings_.clear();
  watches_.clear();
  live_.clear();
  RemoveWatches();
}

}  // namespace win16::dos
