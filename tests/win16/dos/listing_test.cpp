// The listing cache under changes made from outside: an event that names an
// entry updates that entry of the cached listing; what cannot be applied
// entry by entry drops the listing, and the next call reads it again.
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <thread>

#include "dos/pc.h"
#include "dos/resolve.h"
#include "fixture.h"
#include "host/system_calls.h"

namespace fendral::test {
namespace {

namespace fs = std::filesystem;
using win16::dos::Entry;
using win16::dos::Listing;
using win16::dos::Pc;

class ListingTest : public DosTest {
 protected:
  // C:\DIR's listing, as the next DOS call finds it.
  static std::shared_ptr<const Listing> DirListing() {
    Pc &dos = *Pc::Get();
    win16::dos::Drive &drive = *dos.DriveAt(2);
    std::shared_ptr<const Listing> listing;
    EXPECT_EQ(dos.Access(drive, false), 0);
    EXPECT_EQ(win16::dos::ListDir(dos, drive, "DIR", listing), 0);
    return listing;
  }
};

struct CacheCase {
  const char *name;
  std::function<void(TestPc &)> change;
  bool fKept;  // the cached listing is updated in place, not read again
  std::function<void(const Listing &)> check;
};

void Absent(const Listing &listing, const char *dosName) { EXPECT_FALSE(listing.Find(dosName)) << dosName; }

Entry Present(const Listing &listing, const char *dosName) {
  std::optional<Entry> entry = listing.Find(dosName);
  EXPECT_TRUE(entry) << dosName;
  return entry.value_or(Entry{});
}

TEST_F(ListingTest, AnEntryEventUpdatesTheEntryAndWhatCannotBeAppliedDropsTheListing) {
  const CacheCase cases[] = {
      {"a file made", [](TestPc &p) { p.Write("C:\\DIR\\NEW.TXT", "12345"); }, true,
       [](const Listing &l) { EXPECT_EQ(Present(l, "NEW.TXT").size, 5u); }},
      {"a file deleted", [](TestPc &p) { fs::remove(p.Host("C:\\DIR\\OLD.TXT")); }, true,
       [](const Listing &l) { Absent(l, "OLD.TXT"); }},
      {"a file renamed", [](TestPc &p) { fs::rename(p.Host("C:\\DIR\\OLD.TXT"), p.Host("C:\\DIR\\NEW.TXT")); }, true,
       [](const Listing &l) {
         Absent(l, "OLD.TXT");
         EXPECT_EQ(Present(l, "NEW.TXT").size, 3u);
       }},
      {"a file written", [](TestPc &p) { p.Write("C:\\DIR\\OLD.TXT", "longer"); }, true,
       [](const Listing &l) { EXPECT_EQ(Present(l, "OLD.TXT").size, 6u); }},
      {"its attributes", [](TestPc &p) { setxattr(p.Host("C:\\DIR\\OLD.TXT").c_str(), "user.DOSATTRIB", "0x2", 3, 0); },
       true, [](const Listing &l) { EXPECT_EQ(Present(l, "OLD.TXT").attrib & _A_HIDDEN, unsigned{_A_HIDDEN}); }},
      {"its mode", [](TestPc &p) { chmod(p.Host("C:\\DIR\\OLD.TXT").c_str(), 0444); }, true,
       [](const Listing &l) { EXPECT_EQ(Present(l, "OLD.TXT").attrib & _A_RDONLY, unsigned{_A_RDONLY}); }},
      {"a name DOS does not see", [](TestPc &p) { p.Write("C:\\DIR\\a long name.txt", "x"); }, true,
       [](const Listing &l) { EXPECT_EQ(l.Size(), 2u); }},
      // The first by host name has the DOS name; only a fresh read says which.
      {"a second host name of one DOS name", [](TestPc &p) { p.Write("C:\\DIR\\old.txt", "other"); }, false,
       [](const Listing &l) { EXPECT_EQ(Present(l, "OLD.TXT").hostName, "OLD.TXT"); }},
      {"a symlink made", [](TestPc &p) { fs::create_symlink("OLD.TXT", p.Host("C:\\DIR\\LINK.TXT")); }, false,
       [](const Listing &l) { EXPECT_EQ(Present(l, "LINK.TXT").size, 3u); }},
      {"a second link",
       [](TestPc &p) { fs::create_hard_link(p.Host("C:\\DIR\\OLD.TXT"), p.Host("C:\\DIR\\HARD.TXT")); }, false,
       [](const Listing &l) { Present(l, "HARD.TXT"); }},
      {"the directory itself", [](TestPc &p) { chmod(p.Host("C:\\DIR").c_str(), 0700); }, false,
       [](const Listing &l) { Present(l, "OLD.TXT"); }},
      {"the event queue overflowing",
       [](TestPc &p) {
         // Alike events in a row are merged: these alternate.
         std::string path = p.Host("C:\\DIR\\OLD.TXT");
         for (int i = 0; i < 20000; ++i) {
           chmod(path.c_str(), 0644);
           EXPECT_EQ(truncate(path.c_str(), 3), 0);
         }
       },
       false, [](const Listing &l) { Present(l, "OLD.TXT"); }},
  };
  for (const CacheCase &c : cases) {
    fs::remove_all(pc.Host("C:\\DIR"));
    pc.Write("C:\\DIR\\OLD.TXT", "old");
    pc.MkDir("C:\\DIR\\SUB");
    std::weak_ptr<const Listing> before = DirListing();
    uint64_t serial = DirListing()->serial;
    ASSERT_NE(serial, 0u) << c.name;
    c.change(pc);
    std::shared_ptr<const Listing> after = DirListing();
    EXPECT_EQ(after == before.lock(), c.fKept) << c.name;
    EXPECT_NE(after->serial, serial) << c.name;
    c.check(*after);
  }
}

// A listing of thousands (chunks split, names thrown out): entries put in any order and removed keep the DOS
// order, each with its own name, size and device, also once the names of
// the removed ones have been thrown out; a host name spelt as the DOS name,
// in lower case or mixed, comes back as it was, and a new spelling of an
// entry replaces the old; an inode number of another high half than the
// directory's, or of the low half the listing marks its own by, is kept.
TEST(ListingEntries, ThousandsPutAndRemovedInAnyOrderKeepTheirOrderAndNames) {
  Listing listing;
  listing.dev = 1;
  listing.inoHigh = 3;
  auto inoOf = [](unsigned n) { return (uint64_t{n % 11 == 0 ? 5u : 3u} << 32) + (n % 13 == 0 ? 0xFFFFFFFFu : n); };
  std::map<std::string, std::pair<uint32_t, std::string>> want;  // DOS name -> size, host name
  auto put = [&](unsigned n, const char *pszFormat) {
    char szName[16];
    std::snprintf(szName, sizeof szName, pszFormat, n);
    Entry entry;
    win16::host::FileStat st;
    st.mode = 0100644;
    st.size = n;
    st.dev = n % 7 == 0 ? 2 : 1;
    st.ino = inoOf(n);
    ASSERT_TRUE(win16::dos::DescribeEntry(szName, st, 0, entry));
    listing.Put(entry);
    want[entry.dosName] = {n, szName};
  };
  for (unsigned i = 0; i < 12000; ++i) put((i * 7919) % 12000, "f%05u.dat");
  // The same DOS names under other host names, and half of them removed.
  for (unsigned i = 0; i < 12000; i += 2) put(i, "f%05u.DAT");
  for (unsigned i = 0; i < 12000; i += 5) put(i, "F%05u.DAT");
  for (unsigned i = 0; i < 12000; i += 10) put(i, "F%05u.dat");
  for (unsigned i = 0; i < 12000; i += 3) {
    char szName[16];
    std::snprintf(szName, sizeof szName, "F%05u.DAT", i);
    EXPECT_TRUE(listing.Remove(win16::dos::ToFcb(szName)));
    want.erase(szName);
  }
  ASSERT_EQ(listing.Size(), want.size());
  auto expected = want.begin();
  for (Listing::Pos pos = listing.Begin(); pos != listing.End(); listing.Next(pos), ++expected) {
    Entry entry = listing.EntryAt(pos);
    ASSERT_EQ(entry.dosName, expected->first);
    EXPECT_EQ(entry.size, expected->second.first);
    EXPECT_EQ(entry.dev, expected->second.first % 7 == 0 ? 2u : 1u);
    EXPECT_EQ(entry.ino, inoOf(expected->second.first));
    EXPECT_EQ(entry.hostName, expected->second.second);
  }
  EXPECT_FALSE(listing.Find("F00003.DAT"));
  EXPECT_EQ(listing.Find("F00004.DAT")->hostName, "f00004.DAT");
}

// A listing as read, where two host names give one DOS name: the entry that
// wins keeps its own device and inode number, whichever of them the listing
// holds apart and in whichever order the two were read.
TEST(ListingEntries, TheEntryThatWinsACollisionKeepsItsOwnDeviceAndInode) {
  for (bool fWinnerFirst : {true, false}) {
    Listing listing;
    listing.dev = 1;
    auto add = [&](const char *pszName, uint64_t dev, uint64_t ino) {
      Entry entry;
      win16::host::FileStat st;
      st.mode = 0100644;
      st.dev = dev;
      st.ino = ino;
      ASSERT_TRUE(win16::dos::DescribeEntry(pszName, st, 0, entry));
      listing.Add(entry);
    };
    const uint64_t kWide = uint64_t{7} << 32;
    if (fWinnerFirst) add("A.TXT", 2, kWide + 1);
    add("a.txt", 1, 9);
    add("B.TXT", 1, 10);
    add("b.txt", 3, kWide + 2);
    if (!fWinnerFirst) add("A.TXT", 2, kWide + 1);
    listing.Finish();
    std::optional<Entry> a = listing.Find("A.TXT"), b = listing.Find("B.TXT");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->hostName, "A.TXT");
    EXPECT_EQ(std::pair(a->dev, a->ino), std::pair(uint64_t{2}, kWide + 1)) << fWinnerFirst;
    EXPECT_EQ(b->hostName, "B.TXT");
    EXPECT_EQ(std::pair(b->dev, b->ino), std::pair(uint64_t{1}, uint64_t{10})) << fWinnerFirst;
    EXPECT_EQ(listing.collisions.size(), 2u);
  }
}

TEST_F(ListingTest, ASubdirectoryRenamedOrReplacedTakesTheListingsBelowItAlong) {
  pc.Write("C:\\DIR\\SUB\\X.TXT", "x");
  EXPECT_EQ(List("C:\\DIR\\SUB\\*.*"), (std::vector<std::string>{"X.TXT"}));
  fs::rename(pc.Host("C:\\DIR\\SUB"), pc.Host("C:\\DIR\\GONE"));
  pc.Write("C:\\DIR\\SUB\\Y.TXT", "y");
  EXPECT_EQ(List("C:\\DIR\\SUB\\*.*"), (std::vector<std::string>{"Y.TXT"}));
  EXPECT_EQ(List("C:\\DIR\\GONE\\*.*"), (std::vector<std::string>{"X.TXT"}));
}

// Paths into one directory are looked up part by part only once while
// nothing changes; whatever changes on the way is seen by the next path.
TEST_F(ListingTest, APathIntoTheDirectoryOfTheLastFollowsAChangeOnTheWay) {
  struct WayCase {
    const char *name;
    std::function<void(TestPc &)> change;
  };
  const WayCase cases[] = {
      // "DIR" sorts before "dir": it has the DOS name now.
      {"a second host name for a directory on the way", [](TestPc &p) { p.Write("C:\\DIR\\sub\\x.txt", "longer"); }},
      {"a directory on the way replaced",
       [](TestPc &p) {
         fs::rename(p.Host("C:\\dir"), p.Host("C:\\old"));
         p.Write("C:\\dir\\sub\\x.txt", "longer");
       }},
      {"the directory itself replaced",
       [](TestPc &p) {
         fs::rename(p.Host("C:\\dir\\sub"), p.Host("C:\\dir\\old"));
         p.Write("C:\\dir\\sub\\x.txt", "longer");
       }},
  };
  for (const WayCase &c : cases) {
    for (const char *dir : {"C:\\DIR", "C:\\dir", "C:\\old"}) fs::remove_all(pc.Host(dir));
    pc.Write("C:\\dir\\sub\\x.txt", "x");
    for (const char *path : {"C:\\DIR\\SUB\\X.TXT", "C:\\DIR\\SUB\\Y.TXT", "C:\\DIR\\SUB\\X.TXT"}) {
      struct _stat st;
      _stat(path, &st);
    }
    c.change(pc);
    struct _stat st;
    ASSERT_EQ(_stat("C:\\DIR\\SUB\\X.TXT", &st), 0) << c.name;
    EXPECT_EQ(st.st_size, 6) << c.name;
    struct find_t found;
    ASSERT_EQ(_dos_findfirst("C:\\DIR\\SUB\\X.TXT", _A_NORMAL, &found), 0u) << c.name;
    EXPECT_EQ(found.size, 6u) << c.name;
  }
}

TEST_F(ListingTest, TheProgramsOwnWritesKeepTheListingCached) {
  pc.MkDir("C:\\DIR");
  std::weak_ptr<const Listing> before = DirListing();
  ASSERT_EQ(WriteNew("C:\\DIR\\A.TXT", "abc"), 3);
  ASSERT_EQ(_dos_setfileattr("C:\\DIR\\A.TXT", _A_HIDDEN), 0u);
  ASSERT_EQ(_rename("C:\\DIR\\A.TXT", "C:\\DIR\\B.TXT"), 0);
  std::shared_ptr<const Listing> after = DirListing();
  EXPECT_EQ(after, before.lock());
  Absent(*after, "A.TXT");
  EXPECT_EQ(Present(*after, "B.TXT").attrib & _A_HIDDEN, unsigned{_A_HIDDEN});
  EXPECT_EQ(Present(*after, "B.TXT").size, 3u);
  EXPECT_EQ(List("C:\\DIR\\*.*", _A_HIDDEN), (std::vector<std::string>{"B.TXT"}));
}

// The layer's own creates, writes, renames and deletes read nothing again: their
// events are known for its own when they come.  Another's change in between
// is read all the same.
TEST_F(ListingTest, TheProgramsOwnChangesReadNothingAgain) {
  pc.Write("C:\\DIR\\OLD.TXT", "old");
  ASSERT_EQ(List("C:\\DIR\\*.*"), (std::vector<std::string>{"OLD.TXT"}));
  auto reads = [] {
    return win16::host::CallCount("openat2") + win16::host::CallCount("fstatat") +
           win16::host::CallCount("getxattrat") + win16::host::CallCount("lgetxattr");
  };
  ASSERT_EQ(WriteNew("C:\\DIR\\A.TXT", "abc"), 3);
  int handle = Win16CreateReplacement("C:\\DIR\\OLD.TXT");
  ASSERT_GE(handle, 0);
  ASSERT_EQ(_write(handle, "newer", 5), 5);
  ASSERT_EQ(_dos_setftime(handle, 0x2C21, 0x6000), 0u);
  ASSERT_EQ(Win16CommitReplacement(handle, _A_NORMAL), 0);
  ASSERT_EQ(_mkdir("C:\\DIR\\SUB"), 0);
  ASSERT_EQ(_rename("C:\\DIR\\A.TXT", "C:\\DIR\\B.TXT"), 0);
  int made = _open("C:\\DIR\\MADE.TXT", _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
  ASSERT_GE(made, 0);
  ASSERT_EQ(_write(made, "made here", 9), 9);
  ASSERT_EQ(_dos_setftime(made, 0x2C22, 0x6000), 0u);
  ASSERT_EQ(_close(made), 0);
  win16::host::ResetCallCounts();
  EXPECT_EQ(List("C:\\DIR\\*.*", _A_SUBDIR),
            (std::vector<std::string>{".", "..", "B.TXT", "MADE.TXT", "OLD.TXT", "SUB"}));
  EXPECT_EQ(reads(), 0u);
  struct find_t found;
  ASSERT_EQ(_dos_findfirst("C:\\DIR\\OLD.TXT", _A_NORMAL, &found), 0u);
  EXPECT_EQ(found.size, 5u);
  EXPECT_EQ(found.wr_date, 0x2C21u);
  ASSERT_EQ(_dos_findfirst("C:\\DIR\\MADE.TXT", _A_NORMAL, &found), 0u);
  EXPECT_EQ(found.size, 9u);
  EXPECT_EQ(found.wr_date, 0x2C22u);
  EXPECT_EQ(found.attrib, unsigned{_A_ARCH});
  ASSERT_EQ(_unlink("C:\\DIR\\B.TXT"), 0);
  ASSERT_EQ(_unlink("C:\\DIR\\MADE.TXT"), 0);
  ASSERT_EQ(_rmdir("C:\\DIR\\SUB"), 0);
  pc.Write("C:\\DIR\\THEIRS.TXT", "theirs");
  win16::host::ResetCallCounts();
  EXPECT_EQ(List("C:\\DIR\\*.*", _A_SUBDIR), (std::vector<std::string>{".", "..", "OLD.TXT", "THEIRS.TXT"}));
  EXPECT_GT(reads(), 0u);
}

// The cache reads its event queue only when the kernel's signal says events
// came: a change made on any thread or by any process is seen all the same,
// and so is one seen by a call on a thread the signal does not go to.
TEST_F(ListingTest, AChangeFromAnotherThreadOrProcessIsSeenByTheNextCall) {
  struct WhereCase {
    const char *name;
    std::function<void(const std::function<void()> &)> run;
  };
  const WhereCase cases[] = {
      {"this thread", [](const std::function<void()> &f) { f(); }},
      {"another thread", [](const std::function<void()> &f) { std::thread(f).join(); }},
      {"another process",
       [](const std::function<void()> &f) {
         pid_t pid = fork();
         if (pid == 0) {
           f();
           _exit(0);
         }
         int status = 0;
         ASSERT_EQ(waitpid(pid, &status, 0), pid);
       }},
  };
  for (const WhereCase &c : cases) {
    fs::remove_all(pc.Host("C:\\DIR"));
    pc.Write("C:\\DIR\\OLD.TXT", "old");
    ASSERT_EQ(List("C:\\DIR\\*.*"), (std::vector<std::string>{"OLD.TXT"})) << c.name;
    c.run([&] { pc.Write("C:\\DIR\\NEW.TXT", "new"); });
    EXPECT_EQ(List("C:\\DIR\\*.*"), (std::vector<std::string>{"NEW.TXT", "OLD.TXT"})) << c.name;
    c.run([&] { fs::remove(pc.Host("C:\\DIR\\OLD.TXT")); });
    std::vector<std::string> names;
    std::thread([&] { names = List("C:\\DIR\\*.*"); }).join();
    EXPECT_EQ(names, (std::vector<std::string>{"NEW.TXT"})) << c.name;
  }
}

// A file of 4 GB or more is in no search, but named as too big for DOS,
// and no create or replacement of its name destroys it unseen; once it
// shrinks (an event on the cached listing) DOS sees it again.
TEST_F(ListingTest, AFileTooBigForDosIsNamedAndNeverReplacedUnseen) {
  pc.MkDir("C:\\DIR");
  pc.Write("C:\\DIR\\SMALL.TXT", "s");
  std::string host = pc.Host("C:\\DIR") + "/HUGE.ISO";
  { std::ofstream(host) << 'x'; }
  fs::resize_file(host, 4500000000u);
  EXPECT_EQ(List("C:\\DIR\\*.*"), std::vector<std::string>{"SMALL.TXT"});
  char szName[13];
  ASSERT_TRUE(Win16FindOversizeFile("C:\\DIR", 0, szName));
  EXPECT_STREQ(szName, "HUGE.ISO");
  EXPECT_FALSE(Win16FindOversizeFile("C:\\DIR", 1, szName));
  EXPECT_FALSE(Win16FindOversizeFile("C:\\", 0, szName));
  EXPECT_EQ(_creat("C:\\DIR\\HUGE.ISO", _S_IWRITE), -1);
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(Win16CreateReplacement("C:\\DIR\\HUGE.ISO"), -1);
  EXPECT_EQ(fs::file_size(host), 4500000000u);
  fs::resize_file(host, 10);
  EXPECT_EQ(List("C:\\DIR\\*.*"), (std::vector<std::string>{"HUGE.ISO", "SMALL.TXT"}));
  EXPECT_FALSE(Win16FindOversizeFile("C:\\DIR", 0, szName));
}

// A directory of thousands of entries, whose entries are looked at several
// at a time, reads as each entry alone would: attributes from the xattr and
// the mode, subdirectories, a symlink (which keeps the listing out of the
// cache), a name DOS cannot show and a file too big for it left out, and
// every entry in DOS order.
TEST_F(ListingTest, AThousandsOfEntriesDirectoryReadsAsEachEntryAlone) {
  pc.MkDir("C:\\DIR");
  const std::string host = pc.Host("C:\\DIR");
  std::map<std::string, unsigned> want;  // DOS name -> attributes
  for (int i = 0; i < 3000; ++i) {
    char szName[16];
    std::snprintf(szName, sizeof szName, i % 2 ? "F%04d.DAT" : "f%04d.dat", i);
    std::string path = host + "/" + szName, dosName = szName;
    for (char &ch : dosName) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    unsigned attrib = 0;
    if (i % 13 == 0) {
      fs::create_directory(path);
      attrib = _A_SUBDIR;
    } else {
      std::ofstream(path) << i;
    }
    if (i % 7 == 0) {
      ASSERT_EQ(setxattr(path.c_str(), "user.DOSATTRIB", "0x22", 4, 0), 0);
      attrib |= _A_HIDDEN | _A_ARCH;
    }
    if (i % 11 == 0 && i % 13 != 0) {
      chmod(path.c_str(), 0444);
      attrib |= _A_RDONLY;
    }
    want[dosName] = attrib;
  }
  std::ofstream(host + "/not a dos name.text") << "x";
  std::ofstream(host + "/HUGE.ISO") << 'x';
  fs::resize_file(host + "/HUGE.ISO", 4500000000u);
  fs::create_symlink("F0001.DAT", host + "/LINK.DAT");
  want["LINK.DAT"] = 0;

  std::shared_ptr<const Listing> listing = DirListing();
  EXPECT_FALSE(listing->fCacheable);
  EXPECT_EQ(listing->oversized, std::set<std::string>{"HUGE.ISO"});
  ASSERT_EQ(listing->Size(), want.size());
  auto expected = want.begin();
  for (Listing::Pos pos = listing->Begin(); pos != listing->End(); listing->Next(pos), ++expected) {
    Entry entry = listing->EntryAt(pos);
    ASSERT_EQ(entry.dosName, expected->first);
    EXPECT_EQ(entry.attrib, expected->second) << entry.dosName;
  }
  EXPECT_TRUE(listing->Find("LINK.DAT")->fLink);
  EXPECT_EQ(listing->Find("LINK.DAT")->size, 1u);
}

}  // namespace
}  // namespace fendral::test
