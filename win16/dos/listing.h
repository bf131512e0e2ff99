// dos/listing.h - a directory as DOS sees it, and the cache of listings.
//
// A listing holds the DOS-visible entries of one host directory, by DOS
// name.  The cache keeps listings up to date: every listed directory is
// watched with inotify (the watch is set before the directory is read), and
// an event for a named entry reads that entry again, so a listing survives
// anyone else's writes.  A listing is dropped, with every listing below it,
// only for what cannot be applied entry by entry: an event on the directory
// itself, an entry that two host names claim, one that turns into a symlink
// or a file with several links, a lost event queue.  An entry that is
// removed or replaced drops the listings below it.  The events are collected
// at the start of each DOS call by path, so a change made by anyone before
// the call is always seen: the kernel's signal (host::WatchBell) tells
// without a system call that none came, and while the layer makes changes
// of its own, whose events would ring it for each one, the signal is off
// and every look reads the queue (on a removable drive in the same poll as
// its mounts), until looks in a row find it empty.  The entries they name are read again
// when their listing is next looked at, once for any number of events (a
// file being written has one per write).  Listings holding symlinks or files
// with several links are never cached (a change through another path would
// not be reported on this directory), but their watches still drop the
// listings below their entries.
//
// The layer's own creates, renames and deletes change the cached listing in
// place as they are made (Own...), from what the layer knows of the entry:
// the events they cause are expected, recognised when the queue is next
// read and dropped, so that they read nothing again.  Every event of the
// queue is there once the call that caused it returns, so what is expected
// and has not come by the next read never comes: expectations last until
// then.  A name no DOS name reaches that the layer makes for itself (a
// replacement's new file) is its own until it is renamed away or removed.
// The directory's own time is read again only for others' changes.
//
// One inotify instance serves every cache of the process (closing one waits
// for the kernel to retire its watches, milliseconds that a tool loading PC
// after PC would pay each time); a cache removes its own watches when it goes.
//
// A directory is read once (its names, then each entry's stat and DOS
// attributes); in one of thousands of entries those looks are made by a few
// threads at a time, and the listing is then built in order on the
// program's thread, as it would be from one.
//
// Every cached listing has a serial number, never used again in the process
// and replaced whenever the listing changes: while that serial is live,
// nothing in the directory, in an entry of it or in a directory above it has
// changed since it was read.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "dos/names.h"
#include "dos/times.h"
#include "host/host.h"
#include "win16/dos.h"

namespace win16::dos {

// What the host names of the layer's new files begin with
// (".~fendral-PID-NAME"): a leading dot is no DOS name, so DOS never lists
// them.
inline constexpr char kNewFilePrefix[] = ".~fendral-";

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

// An entry as a listing holds it in 32 bytes, with no string of its own:
// its DOS name is its FCB form; its host name lies in the listing's names
// unless it is the DOS name as it stands or in lower case; its device and
// the high half of its inode number are the directory's unless the listing
// holds them apart.
inline constexpr uint8_t kSlotLink = 0x40;  // a host symlink; no _A_ bit is this one
inline constexpr uint32_t kNameAsLower = UINT32_MAX - 1;  // nameAt: its host name is its DOS name in lower case
inline constexpr uint32_t kNameAsDos = UINT32_MAX;        // ... its DOS name as it stands
inline constexpr uint32_t kInoApart = UINT32_MAX;         // ino: the listing holds it apart
struct ListedSlot {
  Fcb fcb;
  uint8_t bits = 0;  // _A_ bits (_A_SUBDIR: a directory, perhaps through a symlink) and kSlotLink
  uint32_t size = 0;
  uint32_t nameAt = kNameAsDos;  // where its host name begins in the names, ended by NUL, or kNameAs...
  uint32_t ino = 0;
  int64_t mtimeNs = 0;
  bool IsDir() const { return (bits & _A_SUBDIR) != 0; }
  bool IsLink() const { return (bits & kSlotLink) != 0; }
  unsigned Attrib() const { return bits & ~unsigned{kSlotLink}; }
  bool NameKept() const { return nameAt >= kNameAsLower; }
};
static_assert(sizeof(ListedSlot) == 32);

// The entries of one directory, kept compactly: slots in FCB order and the
// host names in one buffer.  A listing as read is one chunk of slots; the
// first entry put into it splits that into chunks of a few hundred, so that
// an entry put in the middle moves only its chunk's.
struct Listing {
  // Where an entry stands in the order; End() past the last.
  struct Pos {
    size_t chunk = 0;
    size_t index = 0;
    bool operator==(const Pos &) const = default;
  };
  Pos Begin() const { return {0, 0}; }
  Pos End() const { return {chunks_.size(), 0}; }
  // The first entry not before fcb, or not before nor at it.
  Pos LowerBound(const Fcb &fcb) const;
  Pos UpperBound(const Fcb &fcb) const;
  void Next(Pos &pos) const;
  const ListedSlot &At(Pos pos) const { return chunks_[pos.chunk][pos.index]; }
  std::string HostName(const ListedSlot &slot) const;
  Entry EntryAt(Pos pos) const;
  size_t Size() const { return size_; }

  std::optional<Entry> Find(std::string_view dosName) const;
  const ListedSlot *FindSlot(const Fcb &fcb) const;
  std::optional<Entry> Find(const Fcb &fcb) const;
  // Clusters of cluster bytes that the entries take: each file's, and one
  // per directory; kept as a running count once asked for.
  uint64_t Clusters(uint32_t cluster) const;
  // Puts entry in the place of the one of its DOS name, if any.
  void Put(const Entry &entry);
  // Removes the entry of the DOS name; false when there is none.
  bool Remove(const Fcb &fcb);
  // A listing read from the host: room Reserved for what the directory
  // holds, each entry Added in any order, then Finished, where a DOS name that several hold goes to the first by host
  // name and is a collision.
  void Reserve(size_t cEntries, size_t cbNames);
  void Add(const Entry &entry);
  void Finish();

  std::set<Fcb, FcbLess> collisions;  // DOS names of more than one host entry
  std::set<Fcb, FcbLess> subdirs;     // the entries that are directories, not symlinks
  std::set<std::string> oversized;    // DOS names of files DOS cannot show: over 4 GB - 1 bytes
  std::vector<std::string> newFiles;  // host names beginning with kNewFilePrefix, as read
  int64_t mtimeNs = 0;                // of the directory itself
  DosDateTime stamp{};
  bool fCacheable = true;
  int wd = -1;          // the watch on its directory
  uint64_t serial = 0;  // set once the listing is cached
  uint64_t dev = 0;     // of its entries, but for those held apart
  uint64_t inoHigh = 0;  // the high 32 bits of its entries' inode numbers, but for those held apart

 private:
  static constexpr size_t kChunk = 512;  // a chunk of twice that is split
  ListedSlot MakeSlot(const Entry &entry) const;
  bool IsApart(const Entry &entry, const ListedSlot &slot) const { return entry.dev != dev || slot.ino == kInoApart; }
  // Holds the device and inode number of the entry of slot where the slot
  // does not, or forgets what it held for its name.
  void HoldApart(const ListedSlot &slot, uint64_t entryDev, uint64_t entryIno);
  uint64_t Cost(const ListedSlot &slot) const;
  // The chunk that holds fcb, or would: the first whose last entry is not
  // before it (the last chunk when none is).
  size_t ChunkOf(const Fcb &fcb) const;
  void Normalize(Pos &pos) const;
  void DropName(const ListedSlot &slot);
  // Gives slot entry's host name: a flag, or a place in the names.
  void PutName(ListedSlot &slot, const Entry &entry);

  std::vector<std::vector<ListedSlot>> chunks_;  // none empty
  std::vector<ListedSlot> building_;             // added, not finished yet
  struct ApartWhileBuilding {
    Fcb fcb;
    std::string hostName;  // which of a name's host entries, should several have it
    uint64_t dev, ino;
  };
  std::vector<ApartWhileBuilding> buildingApart_;
  size_t size_ = 0;
  std::string names_;
  size_t garbage_ = 0;  // bytes of names_ that no slot names any more
  std::map<Fcb, uint64_t, FcbLess> otherDevices_;  // devices of the entries on another than dev
  std::map<Fcb, uint64_t, FcbLess> inosApart_;     // inode numbers of 32 bits or more
  mutable uint32_t cluster_ = 0;  // 0: not counted
  mutable uint64_t clusters_ = 0;
};

// The host path of name in the directory rel beneath a drive's root ("" is
// the root).
std::string Join(const std::string &rel, const std::string &name);
// Reads the host directory rel (beneath root) into a new listing.
int ReadListing(int rootFd, const std::string &rel, Listing &out, int inotifyFd, int &wd);
// Fills entry for the host entry hostName as st and its DOS attributes
// describe it; false when DOS does not see the name.
bool DescribeEntry(const std::string &hostName, const host::FileStat &st, unsigned attrib, Entry &entry);
// Gives entry the host name hostName and the DOS name that has; false when
// DOS does not see it.
bool NameEntry(const std::string &hostName, Entry &entry);

class ListingCache {
 public:
  ListingCache();
  ~ListingCache();
  ListingCache(const ListingCache &) = delete;
  ListingCache &operator=(const ListingCache &) = delete;
  // Drops whatever changed since the last call.
  void Poll();
  // The descriptor whose events Poll reads; -1 without one.
  int WatchFd() const { return inotify_; }
  // The listing of rel on drive nDrive, read when it is not cached.
  int Get(int nDrive, int rootFd, const std::string &rel, std::shared_ptr<const Listing> &out);
  void InvalidateDrive(int nDrive);
  // The layer's own changes to the directory rel: entry made or put in the
  // place of the entry of its DOS name, whose events come as kinds
  // (host::WatchKinds); an entry removed or renamed away.
  void OwnPut(int nDrive, const std::string &rel, Entry entry, unsigned kinds);
  void OwnRemove(int nDrive, const std::string &rel, const std::string &hostName, unsigned kinds);
  // A file of rel that the layer wrote and closed, now as st says: its entry
  // takes the size and time, keeps its attributes, and the events of the
  // writes and the close are the layer's own.  Nothing when the listing
  // has no entry of that host name.
  void OwnWritten(int nDrive, const std::string &rel, const std::string &hostName, const host::FileStat &st);
  // A name of rel that no DOS name reaches, made by the layer for itself.
  void OwnName(int nDrive, const std::string &rel, const std::string &hostName);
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
  // Whether the event is one the layer's own changes caused.
  bool IsOwn(const host::WatchEvent &event);
  // The cached listing of key, to change in place (copied when another holds
  // it) with a new serial; null when it is not cached.
  Listing *Changing(const KeyView &key);
  void Expect(int wd, const std::string &hostName, unsigned kinds);
  // The layer makes changes of its own: no signal for their events.
  void Quieten();
  void DropBelow(const Key &key);
  void Reset();
  void RemoveWatches();

  static constexpr size_t kMaxListings = 4096;
  int inotify_;  // the process's instance; -1 without one
  // Its bell, which tells without a system call that nothing came, silent
  // while the layer makes changes of its own (see Poll).
  host::WatchBell &bell_;
  int quietLooks_ = 0;
  std::map<Key, std::shared_ptr<Listing>, KeyLess> listings_;
  // The listing asked for last, as often the next; end() when none.
  std::map<Key, std::shared_ptr<Listing>, KeyLess>::iterator last_ = listings_.end();
  std::unordered_map<int, int> rootFds_;  // drive -> the root its listings were read from
  std::unordered_map<int, std::vector<Key>> watches_;
  std::unordered_set<int> added_;                          // every watch this cache set
  std::unordered_map<uint64_t, Key> live_;                 // serial -> its listing
  std::map<Key, std::set<std::string>, KeyLess> pending_;  // host names that events named
  struct Expected {
    int wd;
    std::string name;
    unsigned kinds;
  };
  std::vector<Expected> expected_;                    // until the queue is next read
  std::set<std::pair<int, std::string>> ownNames_;  // watch and name
};

}  // namespace win16::dos
