// Drives and disks: geometry and short writes, empty drives, the
// critical-error box, write protection, changing disks.
#include <fcntl.h>
#include <poll.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "fixture.h"
#include "host/system_calls.h"

namespace fendral::test {
namespace {

namespace fs = std::filesystem;

class DiskTest : public DosTest {
 protected:
  void Configure() override {
    pc.Removable('A').Fixed('C').Fixed('D', "capacity=10240, cluster=1024").Media('A', {"one", "two"});
    pc.Fixed('E', "capacity=8589934592, cluster=32768");  // 8 GB
    pc.Disk("one", "label=ONE");
    pc.Disk("two", "capacity=4096, cluster=512");
  }
  // What DOS finds in A:\ now.
  static std::vector<std::string> InA() { return List("A:\\*.*"); }
  static int s_calls;
  static int s_lastDrive;
  static int s_lastError;
  static int s_retries;  // Retry answers left, then Cancel
  static TestPc *s_pc;
  static int Box(int nDrive, int nError) {
    ++s_calls;
    s_lastDrive = nDrive;
    s_lastError = nError;
    if (s_retries == 0) return IDCANCEL;
    --s_retries;
    s_pc->Insert('A', "one");  // the user puts the disk in, then presses Retry
    return IDRETRY;
  }
  void SetUp() override {
    DosTest::SetUp();
    s_calls = s_lastDrive = s_lastError = s_retries = 0;
    s_pc = &pc;
  }
};
int DiskTest::s_calls, DiskTest::s_lastDrive, DiskTest::s_lastError, DiskTest::s_retries;
TestPc *DiskTest::s_pc;

TEST_F(DiskTest, GeometryGivesTheFiguresAndHoldsWrites) {
  struct diskfree_t space;
  ASSERT_EQ(_dos_getdiskfree(4, &space), 0u);
  EXPECT_EQ(space.total_clusters, 10u);
  EXPECT_EQ(space.avail_clusters, 10u);
  EXPECT_EQ(space.sectors_per_cluster, 2u);
  EXPECT_EQ(space.bytes_per_sector, 512u);
  pc.Write("D:\\A.TXT", std::string(1500, 'a'));  // two clusters
  pc.MkDir("D:\\DIR");                            // one
  ASSERT_EQ(_dos_getdiskfree(4, &space), 0u);
  EXPECT_EQ(space.avail_clusters, 7u);
  int fd = _creat("D:\\B.TXT", _S_IWRITE);
  std::string big(8000, 'b');
  EXPECT_EQ(_write(fd, big.data(), 8000), 7 * 1024);  // what fits
  EXPECT_EQ(_write(fd, big.data(), 10), -1);          // nothing fits
  EXPECT_EQ(errno, ENOSPC);
  unsigned written = 99;
  EXPECT_EQ(_dos_write(fd, big.data(), 10, &written), 0u);
  EXPECT_EQ(written, 0u);
  _close(fd);
  EXPECT_EQ(fs::file_size(pc.Host("D:\\B.TXT")), 7u * 1024);
  ASSERT_EQ(_dos_getdiskfree(4, &space), 0u);
  EXPECT_EQ(space.avail_clusters, 0u);
  // Overwriting inside the clusters a file has needs no room.
  fd = _open("D:\\A.TXT", _O_WRONLY);
  EXPECT_EQ(_write(fd, big.data(), 2048), 2048);
  _close(fd);
}

// New files waiting to be put in place hold their room, open or staged:
// what does not fit next to them is refused.
TEST_F(DiskTest, StagedReplacementsHoldTheirRoom) {
  std::string data(3 * 1024, 'r');
  int fd = Win16CreateReplacement("D:\\ONE.DAT");
  ASSERT_GE(fd, 0);
  ASSERT_EQ(_write(fd, data.data(), 3 * 1024), 3 * 1024);
  ASSERT_EQ(Win16StageReplacement(fd, _A_ARCH, FALSE), 0);
  fd = Win16CreateReplacement("D:\\TWO.DAT");
  ASSERT_GE(fd, 0);
  ASSERT_EQ(_write(fd, data.data(), 3 * 1024), 3 * 1024);
  struct diskfree_t space;
  ASSERT_EQ(_dos_getdiskfree(4, &space), 0u);
  EXPECT_EQ(space.avail_clusters, 4u);
  std::string big(8000, 'b');
  EXPECT_EQ(_write(fd, big.data(), 8000), 4 * 1024);  // what fits beside ONE.DAT
  ASSERT_EQ(Win16StageReplacement(fd, _A_ARCH, FALSE), 0);
  int errors[2] = {-1, -1};
  ASSERT_EQ(Win16CommitStaged(-1, errors, 2), 2u);
  EXPECT_EQ(errors[0], 0);
  EXPECT_EQ(errors[1], 0);
  ASSERT_EQ(_dos_getdiskfree(4, &space), 0u);
  EXPECT_EQ(space.avail_clusters, 0u);
  EXPECT_EQ(fs::file_size(pc.Host("D:\\TWO.DAT")), 7u * 1024);
}

TEST_F(DiskTest, TheRunTimeGivesRealFiguresAndTheRegistersClampThem) {
  struct diskfree_t space;
  ASSERT_EQ(_dos_getdiskfree(3, &space), 0u);
  EXPECT_LE(space.avail_clusters, space.total_clusters);
  EXPECT_LE(space.sectors_per_cluster, 64u);
  EXPECT_LE(space.sectors_per_cluster * space.bytes_per_sector, 0xFFFFu);
  EXPECT_EQ(space.bytes_per_sector, 512u);
  EXPECT_GT(space.avail_clusters, 0u);
  // The host's own free bytes, to within what others write meanwhile.
  struct statvfs host;
  ASSERT_EQ(statvfs(pc.Host("C:\\").c_str(), &host), 0);
  double dHost = static_cast<double>(host.f_bavail) * host.f_frsize;
  double dDos = static_cast<double>(space.avail_clusters) * space.sectors_per_cluster * space.bytes_per_sector;
  EXPECT_NEAR(dDos, dHost, dHost * 0.01 + 1e6);
  ASSERT_EQ(_dos_getdiskfree(0, &space), 0u);  // the current drive, C:
  EXPECT_EQ(_dos_getdiskfree(6, &space), static_cast<unsigned>(DOSERR_INVALID_DRIVE));
  EXPECT_EQ(errno, EINVAL);

  // 8 GB: all of it through the run time, 2 GB in INT 21h's 16-bit registers.
  ASSERT_EQ(_dos_getdiskfree(5, &space), 0u);
  EXPECT_EQ(space.total_clusters, 262144u);
  EXPECT_EQ(space.avail_clusters, 262144u);
  EXPECT_EQ(space.sectors_per_cluster, 64u);
  DOSREGS regs = {};
  regs.ax = 0x3600;
  regs.dx = 5;
  DOS3Call(&regs);
  EXPECT_EQ(regs.ax, 64u);
  EXPECT_EQ(regs.bx, 65535u);
  EXPECT_EQ(regs.cx, 512u);
  EXPECT_EQ(regs.dx, 65535u);
}

TEST_F(DiskTest, AnEmptyDriveIsNotReady) {
  SetErrorMode(SEM_FAILCRITICALERRORS);
  EXPECT_EQ(_open("A:\\X.TXT", _O_RDONLY), -1);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(_creat("A:\\X.TXT", _S_IWRITE), -1);
  EXPECT_EQ(errno, ENOENT);
  struct diskfree_t space;
  EXPECT_NE(_dos_getdiskfree(1, &space), 0u);
  EXPECT_EQ(errno, EINVAL);
  // A slot that is a plain file holds no disk either.
  std::ofstream(pc.Root() + "/slots/a") << "not a disk";
  EXPECT_NE(_dos_getdiskfree(1, &space), 0u);
  EXPECT_EQ(errno, EINVAL);
  EXPECT_EQ(List("A:\\*.*"), std::vector<std::string>{});
  EXPECT_EQ(s_calls, 0);
  std::ifstream slot(pc.Root() + "/slots/a");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(slot), {}), "not a disk");
  EXPECT_FALSE(Win16InsertDisk(0, 0));  // not a slot to re-point
}

TEST_F(DiskTest, WithErrorModeZeroTheCriticalErrorBoxIsAsked) {
  EXPECT_EQ(SetErrorMode(0), 0u);
  Win16SetCriticalErrorProc(Box);
  struct diskfree_t space;
  EXPECT_NE(_dos_getdiskfree(1, &space), 0u);  // Cancel
  EXPECT_EQ(errno, EINVAL);
  EXPECT_EQ(s_calls, 1);
  EXPECT_EQ(s_lastDrive, 0);
  EXPECT_EQ(s_lastError, DOSERR_NOT_READY);
  s_retries = 1;
  EXPECT_EQ(_dos_getdiskfree(1, &space), 0u);  // Retry with the disk in
  EXPECT_EQ(s_calls, 2);
  EXPECT_EQ(SetErrorMode(SEM_FAILCRITICALERRORS), 0u);
  pc.Eject('A');
  EXPECT_NE(_dos_getdiskfree(1, &space), 0u);
  EXPECT_EQ(s_calls, 2);  // errors fail at once
  EXPECT_EQ(SetErrorMode(0), static_cast<UINT>(SEM_FAILCRITICALERRORS));
  Win16SetCriticalErrorProc(nullptr);  // the default answers Cancel
  EXPECT_EQ(_open("A:\\X.TXT", _O_RDONLY), -1);
}

TEST_F(DiskTest, WriteProtectedDisksRefuseChanges) {
  pc.Disk("locked", "writeprotect=1");
  pc.Write("C:\\X", "");  // make sure C: is fine
  pc.Insert('A', "locked");
  pc.Write("A:\\IN.TXT", "in");
  SetErrorMode(SEM_FAILCRITICALERRORS);
  EXPECT_EQ(ReadAll("A:\\IN.TXT"), "in");
  EXPECT_EQ(_creat("A:\\NEW.TXT", _S_IWRITE), -1);
  EXPECT_EQ(errno, EACCES);
  EXPECT_EQ(_open("A:\\IN.TXT", _O_WRONLY), -1);
  EXPECT_EQ(errno, EACCES);
  EXPECT_EQ(_unlink("A:\\IN.TXT"), -1);
  EXPECT_EQ(_mkdir("A:\\DIR"), -1);
  EXPECT_EQ(errno, EACCES);
  // A read-only disk directory is write-protected too, from the moment it is.
  std::string ro = pc.Disk("rodir");
  pc.Insert('A', "rodir");
  int fd = _creat("A:\\FIRST.TXT", _S_IWRITE);
  EXPECT_GE(fd, 0);
  _close(fd);
  chmod(ro.c_str(), 0555);
  EXPECT_EQ(_creat("A:\\NEW.TXT", _S_IWRITE), -1);
  EXPECT_EQ(errno, EACCES);
  DOSREGS regs = {};
  regs.ax = 0x3900;
  regs.ds = const_cast<char *>("A:\\DIR");
  DOS3Call(&regs);
  EXPECT_EQ(regs.cflag, 1);
  EXPECT_EQ(regs.ax, DOSERR_WRITE_PROTECT);
}

TEST_F(DiskTest, ADiskChangeIsSeenAndCountsUpTheGeneration) {
  pc.Insert('A', "one");
  pc.Write("A:\\ONE.TXT", "1");
  Win16FileVersion v1, v2;
  ASSERT_TRUE(Win16GetFileVersion("A:\\ONE.TXT", &v1));
  EXPECT_TRUE(Win16IsRemovablePath("A:\\ONE.TXT"));
  EXPECT_FALSE(Win16IsRemovablePath("C:\\X"));
  ASSERT_EQ(_chdir("A:\\"), 0);
  pc.Insert('A', "two");
  EXPECT_FALSE(Win16GetFileVersion("A:\\ONE.TXT", &v2));
  struct diskfree_t space;
  ASSERT_EQ(_dos_getdiskfree(1, &space), 0u);
  EXPECT_EQ(space.total_clusters, 8u);  // the second disk's own geometry
  pc.Insert('A', "one");
  ASSERT_TRUE(Win16GetFileVersion("A:\\ONE.TXT", &v2));
  EXPECT_NE(v1.mediumGeneration, v2.mediumGeneration);
  EXPECT_EQ(v1.ino, v2.ino);
}

TEST_F(DiskTest, AnyChangeOnTheWayToTheDiskIsSeenAtTheNextCallAndNothingElseLooksAtTheSlot) {
  const std::string root = pc.Root();
  pc.Write("C:\\X", "");
  struct Case {
    const char *name;
    std::function<void()> change;
    std::vector<std::string> seen;  // in A: after the change
  };
  auto disk = [&](const char *name, const char *file) {
    fs::remove_all(root + "/" + name);
    fs::create_directories(root + "/" + name);
    std::ofstream(root + "/" + name + "/" + file) << file;
  };
  auto relink = [&](const std::string &target, const std::string &link) {
    fs::create_directory_symlink(target, link + ".new");
    fs::rename(link + ".new", link);  // as ln -sfn does
  };
  const Case cases[] = {
      {"the slot re-pointed", [&] { relink("../disks/two", root + "/slots/a"); }, {"TWO.TXT"}},
      {"the disk it points at replaced",
       [&] {
         fs::rename(root + "/disks/two", root + "/disks/two.old");
         disk("disks/two", "OTHER.TXT");
       },
       {"OTHER.TXT"}},
      {"a directory on the way renamed",
       [&] {
         fs::rename(root + "/disks", root + "/disks.old");
         disk("disks/two", "THIRD.TXT");
       },
       {"THIRD.TXT"}},
      {"a link further on re-pointed",
       [&] {
         fs::create_directories(root + "/shelf/box");
         relink("../shelf/box", root + "/disks/boxed");
         relink("../disks/boxed", root + "/slots/a");
         InA();
         disk("shelf/other", "BOXED.TXT");
         relink("../shelf/other", root + "/disks/boxed");
       },
       {"BOXED.TXT"}},
      {"the slot emptied", [&] { fs::remove(root + "/slots/a"); }, {}},
  };
  SetErrorMode(SEM_FAILCRITICALERRORS);
  disk("disks/two", "TWO.TXT");
  disk("disks/one", "ONE.TXT");
  pc.Insert('A', "one");
  ASSERT_EQ(InA(), std::vector<std::string>{"ONE.TXT"});
  for (const Case &c : cases) {
    // A mount anywhere (another test's, say) is a change too: the quiet
    // spell is tried again after one.
    unsigned long cLooks = 0;
    for (int tries = 0; tries < 5; ++tries) {
      int mounts = open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
      InA();  // takes in whatever was mounted before
      win16::host::ResetCallCounts();
      for (int i = 0; i < 10; ++i) InA();
      // Entries off the way to the disk come and go.
      fs::create_directories(root + "/disks/three");
      fs::create_directory_symlink("../disks/three", root + "/slots/b");
      fs::remove(root + "/slots/b");
      fs::remove(root + "/disks/three");
      for (int i = 0; i < 10; ++i) InA();
      cLooks = win16::host::CallCount("stat");
      struct pollfd changed = {mounts, POLLPRI, 0};
      bool fMounted = poll(&changed, 1, 0) != 0;
      close(mounts);
      if (!fMounted) break;
    }
    EXPECT_EQ(cLooks, 0u) << c.name << ": the slot looked at while nothing changed";
    c.change();
    EXPECT_EQ(InA(), c.seen) << c.name;
  }
}

TEST_F(DiskTest, ADiskMountedOnTheSlotIsSeenAtTheNextCall) {
  pc.Write("C:\\X", "");
  std::string slot = pc.Root() + "/slots/a";
  fs::create_directories(slot);
  std::ofstream(slot + "/UNDER.TXT") << "under";
  EXPECT_EQ(InA(), std::vector<std::string>{"UNDER.TXT"});
  InA();
  if (mount("fendral-test", slot.c_str(), "tmpfs", 0, nullptr) != 0) GTEST_SKIP() << "cannot mount here";
  std::ofstream(slot + "/STICK.TXT") << "stick";
  std::vector<std::string> seen = InA();
  umount2(slot.c_str(), MNT_DETACH);  // as a stick pulled out: the drive still holds it
  EXPECT_EQ(seen, std::vector<std::string>{"STICK.TXT"});
  EXPECT_EQ(InA(), std::vector<std::string>{"UNDER.TXT"});
}

TEST_F(DiskTest, AnOpenFileOnARemovedDiskIsNotReady) {
  pc.Insert('A', "one");
  pc.Write("A:\\ONE.TXT", "1");
  SetErrorMode(SEM_FAILCRITICALERRORS);
  int fd = _open("A:\\ONE.TXT", _O_RDONLY);
  ASSERT_GE(fd, 0);
  pc.Insert('A', "two");
  char c;
  EXPECT_EQ(_read(fd, &c, 1), -1);
  pc.Insert('A', "one");
  EXPECT_EQ(_read(fd, &c, 1), 1);
}

TEST_F(DiskTest, TheDrivesMenuListsAndChangesDisks) {
  EXPECT_EQ(GetDriveType(0), static_cast<UINT>(DRIVE_REMOVABLE));
  EXPECT_EQ(GetDriveType(2), static_cast<UINT>(DRIVE_FIXED));
  EXPECT_EQ(GetDriveType(1), 0u);
  EXPECT_EQ(GetDriveType(26), 0u);
  Win16DriveInfo info;
  ASSERT_TRUE(Win16GetDriveInfo(0, &info));
  EXPECT_EQ(info.letter, 'A');
  EXPECT_EQ(info.nMedia, 2);
  EXPECT_STREQ(info.szMedium[1], "disks/two");
  EXPECT_FALSE(info.fReady);
  EXPECT_EQ(info.nInserted, -1);
  ASSERT_TRUE(Win16InsertDisk(0, 1));
  ASSERT_TRUE(Win16GetDriveInfo(0, &info));
  EXPECT_TRUE(info.fReady);
  EXPECT_EQ(info.nInserted, 1);
  EXPECT_FALSE(Win16InsertDisk(0, 2));
  EXPECT_FALSE(Win16InsertDisk(2, 0));  // C: is not removable
  ASSERT_TRUE(Win16EjectDisk(0));
  ASSERT_TRUE(Win16GetDriveInfo(0, &info));
  EXPECT_FALSE(info.fReady);
  // A real directory in the slot is not ours to take out.
  fs::create_directory(pc.Root() + "/slots/a");
  EXPECT_FALSE(Win16EjectDisk(0));
  ASSERT_TRUE(Win16GetDriveInfo(0, &info));
  EXPECT_TRUE(info.fSlotFixed);
  EXPECT_TRUE(fs::is_directory(pc.Root() + "/slots/a"));
}

}  // namespace
}  // namespace fendral::test
