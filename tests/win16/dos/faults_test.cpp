// Fault injection and the PC's loading.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "fixture.h"

namespace fendral::test {
namespace {

using FaultsTest = DosTest;

TEST_F(FaultsTest, ACallFailsWhenItsTurnComes) {
  pc.Write("C:\\F.TXT", "abc");
  Win16InjectFault(WIN16_FAULT_READ, 1, EACCES);
  int fd = _open("C:\\F.TXT", _O_RDONLY);
  char c;
  EXPECT_EQ(_read(fd, &c, 1), 1);
  EXPECT_EQ(_read(fd, &c, 1), -1);
  EXPECT_EQ(errno, EACCES);
  EXPECT_EQ(_read(fd, &c, 1), 1);  // once only
  _close(fd);
  Win16InjectFault(WIN16_FAULT_OPEN, 0, ENOENT);
  EXPECT_EQ(_open("C:\\F.TXT", _O_RDONLY), -1);
  EXPECT_EQ(errno, ENOENT);
  Win16InjectFault(WIN16_FAULT_WRITE, 0, ENOSPC);
  fd = _open("C:\\F.TXT", _O_WRONLY);
  EXPECT_EQ(_write(fd, "x", 1), -1);
  EXPECT_EQ(errno, ENOSPC);
  _close(fd);
  Win16InjectFault(WIN16_FAULT_QUERY, 0, EINVAL);
  struct diskfree_t space;
  EXPECT_NE(_dos_getdiskfree(3, &space), 0u);
  EXPECT_EQ(errno, EINVAL);
  EXPECT_EQ(pc.Read("C:\\F.TXT"), "abc");
}

TEST_F(FaultsTest, ADriveGoesNotReadyOrFullAtAChosenMoment) {
  SetErrorMode(SEM_FAILCRITICALERRORS);
  pc.Write("C:\\F.TXT", "abc");
  int fd = _open("C:\\F.TXT", _O_RDWR);
  Win16InjectDriveFault(2, WIN16_DRIVE_NOT_READY, 2);
  char c;
  EXPECT_EQ(_read(fd, &c, 1), 1);
  EXPECT_EQ(_read(fd, &c, 1), 1);
  EXPECT_EQ(_read(fd, &c, 1), -1);
  Win16ClearFaults();
  EXPECT_EQ(_read(fd, &c, 1), 1);
  Win16InjectDriveFault(2, WIN16_DRIVE_FULL, 0);
  EXPECT_EQ(_write(fd, "xyz", 3), 3);  // the file's last cluster has room
  EXPECT_EQ(_lseek(fd, 0, SEEK_END), 6);
  std::string block(200000, 'b');  // more than the largest cluster
  int n = _write(fd, block.data(), 200000);
  EXPECT_GT(n, 0);
  EXPECT_LT(n, 200000);  // up to the end of the cluster
  EXPECT_EQ(_write(fd, block.data(), 200000), -1);
  EXPECT_EQ(errno, ENOSPC);
  struct diskfree_t space;
  ASSERT_EQ(_dos_getdiskfree(3, &space), 0u);
  EXPECT_EQ(space.avail_clusters, 0u);
  _close(fd);
}

TEST(PcLoadTest, MakesADefaultPcAndSaysWhere) {
  TestPc scratch;  // only for its temporary directory
  unsetenv("FENDRAL_PC");
  setenv("XDG_CONFIG_HOME", (scratch.Root() + "/config").c_str(), 1);
  setenv("XDG_DATA_HOME", (scratch.Root() + "/data").c_str(), 1);
  Win16UnloadPc();
  testing::internal::CaptureStderr();
  ASSERT_TRUE(Win16LoadPc());
  ASSERT_TRUE(Win16LoadPc());  // once loaded it stays
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find(scratch.Root() + "/data/fendral/pc"), std::string::npos) << said;
  EXPECT_TRUE(std::filesystem::exists(scratch.Root() + "/config/fendral/pc.ini"));
  EXPECT_EQ(GetDriveType(0), static_cast<UINT>(DRIVE_REMOVABLE));
  EXPECT_EQ(GetDriveType(2), static_cast<UINT>(DRIVE_FIXED));
  char dir[_MAX_PATH];
  EXPECT_STREQ(_getcwd(dir, sizeof dir), "C:\\FENDRAL");
  EXPECT_EQ(GetWindowsDirectory(dir, sizeof dir), 10u);
  EXPECT_STREQ(dir, "C:\\WINDOWS");
  EXPECT_EQ(GetSystemDirectory(dir, 5), 18u);  // too short: the size needed
  EXPECT_STREQ(GetDOSEnvironment(), "PATH=C:\\WINDOWS;C:\\FENDRAL");
  // The second start finds the PC made by the first.
  Win16UnloadPc();
  testing::internal::CaptureStderr();
  ASSERT_TRUE(Win16LoadPc());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(PcLoadTest, ReadsWhatMakesSenseInAJunkPcIni) {
  TestPc scratch;
  std::filesystem::create_directories(scratch.Root() + "/c");
  std::string junk = "\x01\x02\n[drives]\n\xff\xfe garbage\nno equals sign\n" + std::string(100000, 'x') +
                     "\nC = fixed, c\nB = floppy, b\nAB = fixed, c\n% = fixed, c\nD = fixed\n"
                     "E = fixed, c, capacity=lots\n[system]\ncwd = Q:\\NOWHERE\n";
  {
    std::ofstream ini(scratch.IniPath(), std::ios::binary);
    ini.write(junk.data(), static_cast<std::streamsize>(junk.size()));
  }
  setenv("FENDRAL_PC", scratch.IniPath().c_str(), 1);
  Win16UnloadPc();
  testing::internal::CaptureStderr();
  ASSERT_TRUE(Win16LoadPc());
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("unknown drive kind floppy"), std::string::npos) << said;
  EXPECT_EQ(GetDriveType(2), static_cast<UINT>(DRIVE_FIXED));
  EXPECT_EQ(GetDriveType(1), 0u);
  EXPECT_EQ(GetDriveType(3), 0u);
  EXPECT_EQ(GetDriveType(4), static_cast<UINT>(DRIVE_FIXED));
  EXPECT_EQ(_getdrive(), 3);  // cwd names no drive there is: the first fixed one
  // Without a single drive there is no PC.
  std::ofstream(scratch.IniPath()) << "[drives]\n[system]\n";
  Win16UnloadPc();
  testing::internal::CaptureStderr();
  EXPECT_FALSE(Win16LoadPc());
  testing::internal::GetCapturedStderr();
}

class CwdTest : public DosTest {
 protected:
  void SetUp() override {
    Configure();
    pc.Write("C:\\WORK\\SUB\\X.TXT", "x");
    saved_ = std::filesystem::current_path();
    std::filesystem::current_path(pc.Host("C:\\WORK\\SUB"));
    pc.Load();
  }
  void TearDown() override { std::filesystem::current_path(saved_); }
  std::filesystem::path saved_;
};

TEST_F(CwdTest, StartsInTheHostWorkingDirectoryWhenItIsOnADrive) {
  char dir[_MAX_PATH];
  EXPECT_STREQ(_getcwd(dir, sizeof dir), "C:\\WORK\\SUB");
  EXPECT_EQ(ReadAll("X.TXT"), "x");
}

TEST_F(FaultsTest, PathsAndTheEnvironmentSearch) {
  char drive[_MAX_DRIVE], dir[_MAX_DIR], fname[_MAX_FNAME], ext[_MAX_EXT];
  _splitpath("C:\\WINDOWS\\SYSTEM\\WIN.INI", drive, dir, fname, ext);
  EXPECT_STREQ(drive, "C:");
  EXPECT_STREQ(dir, "\\WINDOWS\\SYSTEM\\");
  EXPECT_STREQ(fname, "WIN");
  EXPECT_STREQ(ext, ".INI");
  _splitpath("NAME", drive, dir, fname, ext);
  EXPECT_STREQ(drive, "");
  EXPECT_STREQ(dir, "");
  EXPECT_STREQ(fname, "NAME");
  std::string huge(300, 'x');
  _splitpath(huge.c_str(), drive, dir, fname, ext);  // parts are cut to their buffers
  EXPECT_STREQ(fname, "xxxxxxxx");
  pc.Write("C:\\WINDOWS\\FIND.ME", "f");
  char found[_MAX_PATH];
  _searchenv("FIND.ME", "PATH", found);
  EXPECT_STREQ(found, "C:\\WINDOWS\\FIND.ME");
  _searchenv("NONE.XX", "PATH", found);
  EXPECT_STREQ(found, "");
}

}  // namespace
}  // namespace fendral::test
