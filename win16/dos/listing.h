// dos/listing.h - a directory as DOS sees it, and the cache of listings.
//
// A listing holds the DOS-visible entries of one host directory, by DOS
// name.  The cache keeps listings up to date: every listed directory is
// watched with inotify (the watch is set before the directory is read), and
// an event for a named entry reads that entry again, so a listing survives
// the program's own writes as well as anyone else's.  A listing is dropped,
// with every listing below it, only for what cannot be applied entry by
// entry: an event on the directory itself, an entry that two host names
// claim, one that turns into a symlink or a file with several links, a lost
// event queue.  An entry that is removed or replaced drops the listings
// below it.  The events are collected at the start of each DOS call, so a
// change made by anyone before the call is always seen; the queue is read
// only when the kernel's signal says events came (host::WatchBell).  The
// entries they name are read again when their listing is next looked at,
// once for any number of events (a file being written has one per write).
// Listings holding symlinks or files with several links are never cached (a
// change through another path would not be reported on this directory), but
// their watches still drop the listings below their entries.
//
// One inotify instance serves every cache of the process (closing one waits
// for the kernel to retire its watches, milliseconds that a tool loading PC
// after PC would pay each time); a cache removes its own watches when it goes.
//
// Every cached listing has a serial number, never used again in the process
// and replaced whenever the listing changes: while that serial is live,
// nothing in the directory, in an entry of it or in a directory above it has
// changed since it was read.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "dos/names.h"
#include "dos/times.h"
#include "host/host.h"

namespace win16::dos {

struct Entry {
  std::string dosName;  // "README.TXT"
  Fcb fcb;
  std::string hostName;  // "readme.txt"
  bool fDir = false;
  bool fLink = false;  // a host symlink (to something inside the drive)
  uint32_t size = 0;
  uint64_t dev = 0;  // the host file's identity
  uint64_t ino = 0;
  int64_t mtimeNs = 0;
  DosDateTime stamp{};       // mtimeNs as DOS shows it
  int64_t stampSeconds = 0;  // and read back as a host time
  unsigned attrib = 0;       // _A_ bits, _A_SUBDIR included
};

struct Listing {
  using Entries = std::map<Fcb, Entry, FcbLess>;
  Entries entries;                    // by DOS name
  std::set<Fcb, FcbLess> collisions;  // DOS names of more than one host entry
  std::set<Fcb, FcbLess> subdirs;     // the entries that are directories, not symlinks
  std::set<std::string> oversized;    // DOS names of files DOS cannot show: over 4 GB - 1 bytes
  int64_t mtimeNs = 0;                // of the directory itself
  DosDateTime stamp{};
  bool fCacheable = true;
  uint64_t serial = 0;  // set once the listing is cached
  const Entry *Find(std::string_view dosName) const;
  // Clusters of cluster bytes that the entries take: each file's, and one
  // per directory; kept as a running count once asked for.
  uint64_t Clusters(uint32_t cluster) const;
  void Put(Entry entry);
  void Remove(Entries::iterator it);

 private:
  uint64_t Cost(const Entry &entry) const;
  mutable uint32_t cluster_ = 0;  // 0: not counted
  mutable uint64_t clusters_ = 0;
};

// Reads the host directory rel (beneath root) into a new listing.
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
  // Whether the listing of this serial is still cached and unchanged, and
  // on which drive.
  bool IsLive(uint64_t serial, int &nDrive) const;
  // Whether, besides, no event waits to be applied to its listing or to one
  // above it: then whatever was looked up on the way to it holds as well.
  bool IsSettled(uint64_t serial) const;

 private:
  using Key = std::pair<int, std::string>;
  using KeyView = std::pair<int, std::string_view>;
  // Keys compare by drive, then by path; a lookup needs no copy of the path.
  struct KeyLess {
    using is_transparent = void;
    template <typename A, typename B>
    bool operator()(const A &a, const B &b) const {
      return a.first != b.first ? a.first < b.first : std::string_view(a.second) < std::string_view(b.second);
    }
  };
  // Reads again the entries of key's directory that events named since.
  void ApplyPending(const KeyView &key);
  void DropBelow(const Key &key);
  void Reset();
  void RemoveWatches();

  static constexpr size_t kMaxListings = 4096;
  int inotify_;  // the process's instance; -1 without one
  host::WatchBell bell_;
  std::map<Key, std::shared_ptr<Listing>, KeyLess> listings_;
  // The listing asked for last, as often the next; end() when none.
  std::map<Key, std::shared_ptr<Listing>, KeyLess>::iterator last_ = listings_.end();
  std::unordered_map<int, int> rootFds_;  // drive -> the root its listings were read from
  std::unordered_map<int, std::vector<Key>> watches_;
  std::unordered_set<int> added_;                          // every watch this cache set
  std::unordered_map<uint64_t, Key> live_;                 // serial -> its listing
  std::map<Key, std::set<std::string>, KeyLess> pending_;  // host names that events named
};

}  // namespace win16::dos
