// dos/listing.h - a directory as DOS sees it, and the cache of listings.
//
// A listing holds the DOS-visible entries of one host directory, sorted by
// DOS name.  The cache keeps listings while nothing changes: every listed
// directory is watched with inotify (the watch is set before the directory
// is read), and any event on it drops its listing and every listing below
// it.  The events are collected at the start of each DOS call, so a change
// made by anyone before the call is always seen.  Listings holding symlinks
// or files with several links are never cached (a change through another
// path would not be reported on this directory), but their watches still
// drop the listings below them.
//
// One inotify instance serves every cache of the process (closing one waits
// for the kernel to retire its watches, milliseconds that a tool loading PC
// after PC would pay each time); a cache removes its own watches when it goes.
//
// Every cached listing has a serial number of its own, never used again in
// the process: while that serial is live, nothing in the directory, in an
// entry of it or in a directory above it has changed since it was read.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "dos/host.h"
#include "dos/names.h"
#include "dos/times.h"

namespace win16::dos {

struct Entry {
  std::string dosName;   // "README.TXT"
  Fcb fcb;
  std::string hostName;  // "readme.txt"
  bool fDir = false;
  bool fLink = false;    // a host symlink (to something inside the drive)
  uint32_t size = 0;
  uint64_t dev = 0;      // the host file's identity
  uint64_t ino = 0;
  int64_t mtimeNs = 0;
  DosDateTime stamp{};   // mtimeNs as DOS shows it
  int64_t stampSeconds = 0;  // and read back as a host time
  unsigned attrib = 0;   // _A_ bits, _A_SUBDIR included
};

struct Listing {
  std::vector<Entry> entries;  // by DOS name
  int64_t mtimeNs = 0;         // of the directory itself
  DosDateTime stamp{};
  bool fCacheable = true;
  uint64_t serial = 0;  // set once the listing is cached
  const Entry *Find(std::string_view dosName) const;
};

// Reads the host directory rel (beneath root) into a listing.
int ReadListing(int rootFd, const std::string &rel, Listing &out, int inotifyFd, int &wd);

class ListingCache {
 public:
  ListingCache();
  ~ListingCache();
  ListingCache(const ListingCache &) = delete;
  ListingCache &operator=(const ListingCache &) = delete;
  // Drops whatever changed since the last call.
  void Poll();
  // The listing of rel on drive nDrive, read when it is not cached.
  int Get(int nDrive, int rootFd, const std::string &rel, std::shared_ptr<const Listing> &out);
  void InvalidateDrive(int nDrive);
  // Whether the listing of this serial is still cached, and on which drive.
  bool IsLive(uint64_t serial, int &nDrive) const;

 private:
  using Key = std::pair<int, std::string>;
  void DropBelow(const Key &key);
  void Reset();
  void RemoveWatches();

  static constexpr size_t kMaxListings = 4096;
  int inotify_;                       // the process's instance; -1 without one
  std::map<Key, std::shared_ptr<const Listing>> listings_;
  std::unordered_map<int, std::vector<Key>> watches_;
  std::unordered_set<int> added_;     // every watch this cache set
  std::unordered_map<uint64_t, int> live_;  // serial -> drive
};

}  // namespace win16::dos
