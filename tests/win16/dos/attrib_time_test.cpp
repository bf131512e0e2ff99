// DOS attributes on host files and DOS dates and times.
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>

#include "fixture.h"

namespace fendral::test {
namespace {

using AttribTest = DosTest;

// Asks the host directly, so a test sees what was stored and not what the DOS calls make of it. A
// missing attribute, or one longer than 31 bytes, makes getxattr fail and gives an empty string.
std::string HostAttrib(const std::string &path) {
  char text[32] = {};
  ssize_t n = getxattr(path.c_str(), "user.DOSATTRIB", text, sizeof text - 1);
  return n < 0 ? "" : std::string(text, static_cast<size_t>(n));
}

TEST_F(AttribTest, AttributesLiveInTheSambaXattr) {
  pc.Write("C:\\F.TXT", "x");
  // Starts out non-zero so that the 0 expected below can only come from the call.
  unsigned attrib = 0xFF;
  ASSERT_EQ(_dos_getfileattr("C:\\F.TXT", &attrib), 0u);
  EXPECT_EQ(attrib, 0u);  // a plain host file
  ASSERT_EQ(_dos_setfileattr("C:\\F.TXT", _A_HIDDEN | _A_SYSTEM | _A_ARCH), 0u);
  // 0x26 is hidden 0x02, system 0x04 and archive 0x20, stored as hexadecimal text.
  EXPECT_EQ(HostAttrib(pc.Host("C:\\F.TXT")), "0x26");
  ASSERT_EQ(_dos_getfileattr("C:\\F.TXT", &attrib), 0u);
  EXPECT_EQ(attrib, static_cast<unsigned>(_A_HIDDEN | _A_SYSTEM | _A_ARCH));
  // What Samba wrote is read the same way, its binary tail ignored.
  const char samba[] = "0x21\0\x03\x00";
  // The size drops just the literal's own terminator, so seven bytes are stored: the text, the
  // zero after it and two more. The text 0x21 is read-only 0x01 plus archive 0x20.
  setxattr(pc.Host("C:\\F.TXT").c_str(), "user.DOSATTRIB", samba, sizeof samba - 1, 0);
  ASSERT_EQ(_dos_getfileattr("C:\\F.TXT", &attrib), 0u);
  EXPECT_EQ(attrib, static_cast<unsigned>(_A_RDONLY | _A_ARCH));
}

TEST_F(AttribTest, ReadOnlyFollowsTheHostWriteBits) {
  pc.Write("C:\\F.TXT", "x");
  ASSERT_EQ(_dos_setfileattr("C:\\F.TXT", _A_RDONLY), 0u);
  struct stat st;
  ASSERT_EQ(stat(pc.Host("C:\\F.TXT").c_str(), &st), 0);
  // Read-only must take the write bit from owner, group and others alike. The way back, below, is
  // held only to the owner's bit.
  EXPECT_EQ(st.st_mode & 0222, 0u);
  ASSERT_EQ(_dos_setfileattr("C:\\F.TXT", _A_NORMAL), 0u);
  ASSERT_EQ(stat(pc.Host("C:\\F.TXT").c_str(), &st), 0);
  EXPECT_NE(st.st_mode & 0200, 0u);
  // Without the xattr, missing write bits still read as read-only.
  pc.Write("C:\\G.TXT", "x");
  chmod(pc.Host("C:\\G.TXT").c_str(), 0444);
  unsigned attrib = 0;
  ASSERT_EQ(_dos_getfileattr("C:\\G.TXT", &attrib), 0u);
  EXPECT_EQ(attrib, static_cast<unsigned>(_A_RDONLY));
  // _stat has to agree with the attribute call, so the missing host bits must show up in its mode
  // as well.
  struct _stat status;
  ASSERT_EQ(_stat("C:\\G.TXT", &status), 0);
  EXPECT_EQ(status.st_mode & _S_IWRITE, 0);
}

TEST_F(AttribTest, BadAttributeRequestsFail) {
  pc.Write("C:\\F.TXT", "x");
  pc.MkDir("C:\\D");
  // A plain file cannot be turned into a directory or a volume label by setting the bit.
  EXPECT_EQ(_dos_setfileattr("C:\\F.TXT", _A_SUBDIR), static_cast<unsigned>(DOSERR_ACCESS_DENIED));
  EXPECT_EQ(_dos_setfileattr("C:\\F.TXT", _A_VOLID), static_cast<unsigned>(DOSERR_ACCESS_DENIED));
  EXPECT_EQ(_dos_setfileattr("C:\\NONE.TXT", _A_ARCH), static_cast<unsigned>(DOSERR_FILE_NOT_FOUND));
  EXPECT_EQ(errno, ENOENT);
  // On something that already is a directory the same bit is accepted, and the hidden bit beside
  // it takes effect.
  EXPECT_EQ(_dos_setfileattr("C:\\D", _A_SUBDIR | _A_HIDDEN), 0u);
  unsigned attrib = 0;
  ASSERT_EQ(_dos_getfileattr("C:\\D", &attrib), 0u);
  EXPECT_EQ(attrib, static_cast<unsigned>(_A_SUBDIR | _A_HIDDEN));
  // The search asks for directories but not for hidden entries, so D is missing from the result.
  EXPECT_EQ(List("C:\\*.*", _A_SUBDIR), (std::vector<std::string>{"F.TXT", "WINDOWS"}));
}

TEST_F(AttribTest, NewFilesAreMarkedForBackup) {
  int fd;
  // The caller asks for no attributes at all, yet the archive bit must be set on the new file.
  ASSERT_EQ(_dos_creat("C:\\NEW.TXT", _A_NORMAL, &fd), 0u);
  _dos_close(fd);
  unsigned attrib = 0;
  ASSERT_EQ(_dos_getfileattr("C:\\NEW.TXT", &attrib), 0u);
  EXPECT_EQ(attrib, static_cast<unsigned>(_A_ARCH));
}

// The year counts from 1980 in the top seven bits, then come four bits of month and five of day:
// 15 June 1995 is 15 << 9 | 6 << 5 | 15 = 0x1ECF. Seven bits end at 127, the year 2107. The
// arithmetic is unsigned, so an earlier year than 1980 would wrap.
constexpr unsigned Date(unsigned y, unsigned m, unsigned d) { return ((y - 1980) << 9) | (m << 5) | d; }
// Five bits are left for the seconds, so they are halved and an odd one is lost: 31 is stored as
// 15 and reads back as 30.
constexpr unsigned Time(unsigned h, unsigned m, unsigned s) { return (h << 11) | (m << 5) | (s / 2); }

// mktime works in the zone that TZ names at the moment of the call, so expected values must be
// computed after any change of zone. The -1 leaves it to the zone's rules whether daylight saving
// time applies on that day.
time_t Local(int y, int mo, int d, int h, int mi, int s) {
  struct tm tm = {};
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = s;
  tm.tm_isdst = -1;
  return mktime(&tm);
}

// The host stamp goes in, and the other three fields are what must come out. They differ from it
// when DOS cannot hold the stamp: 13:45:31 comes back as 13:45:30, and any moment of 1979 as the
// start of 1980.
struct TimeCase {
  time_t host;
  unsigned date;
  unsigned time;
  time_t back;  // the stamp as _stat shows it
};

TEST_F(AttribTest, DosTimesAreLocalTwoSecondStepsWithinDosYears) {
  const TimeCase cases[] = {
      {Local(1995, 6, 15, 13, 45, 30), Date(1995, 6, 15), Time(13, 45, 30), Local(1995, 6, 15, 13, 45, 30)},
      {Local(1995, 6, 15, 13, 45, 31), Date(1995, 6, 15), Time(13, 45, 30),
       Local(1995, 6, 15, 13, 45, 30)},                                                              // odd seconds drop
      {Local(1979, 12, 31, 23, 0, 0), Date(1980, 1, 1), Time(0, 0, 0), Local(1980, 1, 1, 0, 0, 0)},  // before DOS began
      {Local(1970, 1, 2, 0, 0, 0), Date(1980, 1, 1), Time(0, 0, 0), Local(1980, 1, 1, 0, 0, 0)},
      {Local(2107, 12, 31, 23, 59, 58), Date(2107, 12, 31), Time(23, 59, 58), Local(2107, 12, 31, 23, 59, 58)},
      {Local(2108, 1, 1, 0, 0, 0), Date(2107, 12, 31), Time(23, 59, 58),
       Local(2107, 12, 31, 23, 59, 58)},  // the first moment after it ends
      {Local(2200, 1, 1, 0, 0, 0), Date(2107, 12, 31), Time(23, 59, 58),
       Local(2107, 12, 31, 23, 59, 58)},  // after it ends
  };
  for (const auto &c : cases) {
    pc.Write("C:\\T.TXT", "t");
    // Access and modification time get the same value; the checks below read the modification
    // time.
    struct timespec times[2] = {{c.host, 0}, {c.host, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, pc.Host("C:\\T.TXT").c_str(), times, 0), 0);
    // The stamp is read back in three ways, by search, by _stat and through an open handle, and
    // all must round and clamp alike.
    struct find_t found;
    ASSERT_EQ(_dos_findfirst("C:\\T.TXT", _A_NORMAL, &found), 0u);
    EXPECT_EQ(found.wr_date, c.date) << c.host;
    EXPECT_EQ(found.wr_time, c.time) << c.host;
    struct _stat st;
    ASSERT_EQ(_stat("C:\\T.TXT", &st), 0);
    EXPECT_EQ(st.st_mtime, c.back) << c.host;
    int fd = _open("C:\\T.TXT", _O_RDONLY);
    unsigned date = 0, time = 0;
    ASSERT_EQ(_dos_getftime(fd, &date, &time), 0u);
    EXPECT_EQ(date, c.date);
    EXPECT_EQ(time, c.time);
    _close(fd);
  }
}

// A stamp set on a handle lands where mktime puts that local time, also in
// zones whose offset changes (by an hour, by half an hour), in the hour the
// clocks skip and the hour they show twice, and with fields out of range.
TEST_F(AttribTest, StampsSetOnAHandleAreTheLocalTimeMktimeMakes) {
  struct Zone {
    const char *name;
    int year, month, day;  // a day the offset changes
  };
  const Zone zones[] = {{"Europe/Berlin", 2024, 3, 31},
                        {"Europe/Berlin", 2024, 10, 27},
                        {"Australia/Lord_Howe", 2024, 4, 7},
                        {"Australia/Lord_Howe", 2024, 10, 6},
                        {"America/New_York", 1999, 4, 4}};
  const char *before = getenv("TZ");
  // The text is copied because setenv may invalidate what getenv returned. Afterwards the old
  // pointer serves only to tell whether TZ was set at all.
  std::string saved = before ? before : "";
  for (const Zone &zone : zones) {
    // A host without this zone's data skips the zone, since its local times could not be computed
    // there.
    if (!std::filesystem::exists(std::string("/usr/share/zoneinfo/") + zone.name)) continue;
    setenv("TZ", zone.name, 1);
    // Makes the C library take up the new zone before any time is converted.
    tzset();
    int fd = _creat("C:\\Z.TXT", _S_IWRITE);
    ASSERT_GE(fd, 0);
    // The steps from 0:00 to 4:45 surround the moment of the change. Quarter hours are fine enough
    // to land inside Lord Howe's half-hour shift, and 10 seconds, being even, survive the halving.
    for (unsigned hour = 0; hour < 5; ++hour) {
      for (unsigned minute : {0u, 15u, 30u, 45u}) {
        ASSERT_EQ(_dos_setftime(fd, Date(zone.year, zone.month, zone.day), Time(hour, minute, 10)), 0u);
        struct stat st;
        // The host's own stat is used so that an error in setting the stamp cannot be hidden by
        // the same error in reading it.
        ASSERT_EQ(stat(pc.Host("C:\\Z.TXT").c_str(), &st), 0);
        EXPECT_EQ(st.st_mtim.tv_sec, Local(zone.year, zone.month, zone.day, int(hour), int(minute), 10))
            << zone.name << " " << zone.month << "-" << zone.day << " " << hour << ":" << minute;
      }
    }
    // The 13th month, the 0th day and the 24th hour carry over.
    const unsigned kOutOfRange[][2] = {{(44u << 9) | (13u << 5) | 1u, Time(12, 0, 0)},
                                       {(44u << 9) | (3u << 5) | 0u, Time(12, 0, 0)},
                                       {Date(2024, 10, 26), (24u << 11)}};
    // Matches kOutOfRange by index; 44 there is 2024 - 1980. Month 13 of 2024 becomes January
    // 2025, day 0 of March becomes 29 February in that leap year, and hour 24 of 26 October
    // becomes midnight on the 27th.
    const time_t kCarried[] = {Local(2025, 1, 1, 12, 0, 0), Local(2024, 2, 29, 12, 0, 0), Local(2024, 10, 27, 0, 0, 0)};
    for (size_t i = 0; i < 3; ++i) {
      ASSERT_EQ(_dos_setftime(fd, kOutOfRange[i][0], kOutOfRange[i][1]), 0u);
      struct stat st;
      ASSERT_EQ(stat(pc.Host("C:\\Z.TXT").c_str(), &st), 0);
      EXPECT_EQ(st.st_mtim.tv_sec, kCarried[i]) << zone.name << " case " << i;
    }
    _close(fd);
  }
  if (before)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
  // The zone is process-wide, so the old one has to be in force again for the tests that follow.
  tzset();
}

TEST_F(AttribTest, SetTimesStick) {
  int fd = _creat("C:\\T.TXT", _S_IWRITE);
  ASSERT_GE(fd, 0);
  // The write comes before the stamp, as a later one would move the time. Closing the handle must
  // not replace the stamp either.
  _write(fd, "x", 1);
  ASSERT_EQ(_dos_setftime(fd, Date(1994, 3, 7), Time(8, 9, 10)), 0u);
  _close(fd);
  struct find_t found;
  ASSERT_EQ(_dos_findfirst("C:\\T.TXT", _A_NORMAL, &found), 0u);
  EXPECT_EQ(found.wr_date, Date(1994, 3, 7));
  EXPECT_EQ(found.wr_time, Time(8, 9, 10));
  struct _stat st;
  ASSERT_EQ(_stat("C:\\T.TXT", &st), 0);
  EXPECT_EQ(st.st_mtime, Local(1994, 3, 7, 8, 9, 10));
  // The first member is the access time, which is not checked here.
  struct _utimbuf times = {0, Local(2001, 2, 3, 4, 5, 6)};
  ASSERT_EQ(_utime("C:\\T.TXT", &times), 0);
  ASSERT_EQ(_stat("C:\\T.TXT", &st), 0);
  EXPECT_EQ(st.st_mtime, Local(2001, 2, 3, 4, 5, 6));
  EXPECT_EQ(st.st_size, 1u);
  EXPECT_EQ(st.st_mode & _S_IFMT, _S_IFREG);
  ASSERT_EQ(_stat("C:\\", &st), 0);
  EXPECT_EQ(st.st_mode & _S_IFMT, _S_IFDIR);
  // A trailing backslash asks for a directory, so the name of a plain file must not match.
  EXPECT_EQ(_stat("C:\\T.TXT\\", &st), -1);
}

TEST_F(AttribTest, FilesOfFourGigabytesOrMoreAreInvisible) {
  pc.Write("C:\\BIG.DAT", "");
  pc.Write("C:\\MAX.DAT", "");
  // 0x100000000 is the first size that needs a 33rd bit, and 0xFFFFFFFF the largest that fits in
  // 32. Resizing sets the length without writing data, so a host with sparse files needs no such
  // space.
  std::filesystem::resize_file(pc.Host("C:\\BIG.DAT"), 0x100000000ull);
  std::filesystem::resize_file(pc.Host("C:\\MAX.DAT"), 0xFFFFFFFFull);
  EXPECT_EQ(List("C:\\*.DAT"), std::vector<std::string>{"MAX.DAT"});
  EXPECT_EQ(_open("C:\\BIG.DAT", _O_RDONLY), -1);
  struct _stat st;
  ASSERT_EQ(_stat("C:\\MAX.DAT", &st), 0);
  EXPECT_EQ(st.st_size, 0xFFFFFFFFu);
}

}  // namespace
}  // namespace fendral::test

namespace fendral::test {
namespace {

// A drive on a file system without xattrs (ramfs), mounted in a mount
// namespace of the test's own process, so it goes when the process does.
class NoXattrTest : public DosTest {
 protected:
  void Configure() override {
    pc.Fixed('C').Fixed('D');
    // The order matters: the process first leaves the shared mount namespace, then makes its
    // mounts private so that nothing propagates back, and only then mounts on D:'s directory. The
    // first failure stops the chain and leaves the flag false, which makes the test skip.
    fMounted_ = unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                mount("none", pc.Host("D:\\").c_str(), "ramfs", 0, nullptr) == 0;
  }
  void TearDown() override {
    // A detached unmount works even if something on the drive is still open.
    if (fMounted_) umount2(pc.Host("D:\\").c_str(), MNT_DETACH);
  }
  bool fMounted_ = false;
};

TEST_F(NoXattrTest, OnlyReadOnlySurvives) {
  if (!fMounted_) GTEST_SKIP() << "cannot mount a ramfs here";
  ASSERT_EQ(WriteNew("D:\\F.TXT", "x"), 1);
  // The call succeeds although two of the three bits have nowhere to go. Read-only lives in the
  // host's write bits, which need no xattr.
  ASSERT_EQ(_dos_setfileattr("D:\\F.TXT", _A_RDONLY | _A_HIDDEN | _A_ARCH), 0u);
  unsigned attrib = 0;
  ASSERT_EQ(_dos_getfileattr("D:\\F.TXT", &attrib), 0u);
  EXPECT_EQ(attrib, static_cast<unsigned>(_A_RDONLY));
  EXPECT_EQ(List("D:\\*.*"), std::vector<std::string>{"F.TXT"});  // not hidden after all
  ASSERT_EQ(_dos_setfileattr("D:\\F.TXT", _A_NORMAL), 0u);
  ASSERT_EQ(_dos_getfileattr("D:\\F.TXT", &attrib), 0u);
  EXPECT_EQ(attrib, 0u);
}

}  // namespace
}  // namespace fendral::test
