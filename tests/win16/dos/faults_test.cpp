// Fault injection and the PC's loading.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include <gmock/gmock.h>

#include "dos/pc.h"
#include "dos/programs.h"
#include "fixture.h"
#include "host/system_calls.h"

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

// Each host call a DOS service makes can fail at the first, a middle and
// the last of its calls in a run, and the service then fails too.
TEST_F(FaultsTest, AnyHostCallOfAServiceFailsAtItsFirstAMiddleAndItsLastCall) {
  SetErrorMode(SEM_FAILCRITICALERRORS);
  auto writeThree = [] {
    int fd = _open("C:\\OUT.TXT", _O_CREAT | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
    bool ok = fd >= 0;
    for (int i = 0; ok && i < 3; ++i) ok = _write(fd, "abc", 3) == 3;
    return (fd < 0 || _close(fd) == 0) && ok;
  };
  auto readThree = [] {
    int fd = _open("C:\\F.TXT", _O_RDONLY | _O_BINARY);
    char buffer[2];
    bool ok = fd >= 0;
    for (int i = 0; ok && i < 3; ++i) ok = _read(fd, buffer, 2) == 2;
    return (fd < 0 || _close(fd) == 0) && ok;
  };
  struct _utimbuf times = {315532800 + 86400, 315532800 + 86400};
  struct Case {
    const char *call;
    std::function<bool()> run;
  } cases[] = {
      {"write", writeThree},
      {"read", readThree},
      {"openat2", readThree},
      {"renameat", [] { return _rename("C:\\F.TXT", "C:\\G.TXT") == 0; }},
      {"unlinkat", [] { return _unlink("C:\\F.TXT") == 0; }},
      {"mkdirat", [] { return _mkdir("C:\\D") == 0; }},
      {"unlinkat", [] { return _mkdir("C:\\D") == 0 && _rmdir("C:\\D") == 0; }},
      {"utimensat", [&] { return _utime("C:\\F.TXT", &times) == 0; }},
      {"setxattr", [] { return _dos_setfileattr("C:\\F.TXT", _A_HIDDEN) == 0; }},
      {"chmod", [] { return _dos_setfileattr("C:\\F.TXT", _A_RDONLY) == 0; }},
      {"fstatvfs",
       [] {
         struct diskfree_t space;
         return _dos_getdiskfree(3, &space) == 0;
       }},
  };
  auto fresh = [&] {
    for (const auto &entry : std::filesystem::directory_iterator(pc.Host("C:\\"))) {
      std::filesystem::remove_all(entry.path());
    }
    pc.Write("C:\\F.TXT", "abcdef");
    // The layer takes in the change before the calls are counted, so that
    // only the service's own calls are.
    struct find_t found;
    _dos_findfirst("C:\\*.*", _A_NORMAL, &found);
  };
  for (const Case &c : cases) {
    fresh();
    win16::host::ResetCallCounts();
    ASSERT_TRUE(c.run()) << c.call;
    unsigned long n = win16::host::CallCount(c.call);
    ASSERT_GT(n, 0u) << c.call;
    for (unsigned long k : {1UL, (n + 1) / 2, n}) {
      fresh();
      ASSERT_TRUE(win16::host::FailCall(c.call, k, EIO));
      EXPECT_FALSE(c.run()) << c.call << " failing at call " << k << " of " << n;
      win16::host::ClearCallFaults();
    }
  }
}

TEST(PcLoadTest, MakesADefaultPcAndSaysWhere) {
  TestPc scratch;  // only for its temporary directory
  unsetenv("FENDRAL_PC");
  setenv("XDG_CONFIG_HOME", (scratch.Root() + "/config").c_str(), 1);
  setenv("XDG_DATA_HOME", (scratch.Root() + "/data").c_str(), 1);
  Win16UnloadPc();
  ASSERT_TRUE(Win16LoadPc());
  ASSERT_TRUE(Win16LoadPc());  // once loaded it stays
  EXPECT_THAT(win16::dos::Pc::IfLoaded()->notes,
              testing::ElementsAre("made a default PC in " + scratch.Root() + "/data/fendral/pc, described by " +
                                   scratch.Root() + "/config/fendral/pc.ini"));
  EXPECT_TRUE(std::filesystem::exists(scratch.Root() + "/config/fendral/pc.ini"));
  EXPECT_EQ(GetDriveType(0), static_cast<UINT>(DRIVE_REMOVABLE));
  EXPECT_EQ(GetDriveType(2), static_cast<UINT>(DRIVE_FIXED));
  char dir[_MAX_PATH];
  EXPECT_STREQ(_getcwd(dir, sizeof dir), "C:\\FENDRAL");
  EXPECT_EQ(GetWindowsDirectory(dir, sizeof dir), 10u);
  EXPECT_STREQ(dir, "C:\\WINDOWS");
  EXPECT_EQ(GetSystemDirectory(dir, 5), 18u);  // too short: the size needed
  EXPECT_STREQ(GetDOSEnvironment(), "PATH=C:\\WINDOWS;C:\\FENDRAL");
  win16::dos::ProgramFile help;
  EXPECT_EQ(win16::dos::FindProgramFile("C:\\WINDOWS\\WINHELP.EXE", help), 0) << "its help program is there";
  // The second start finds the PC made by the first, and says nothing.
  Win16UnloadPc();
  ASSERT_TRUE(Win16LoadPc());
  EXPECT_THAT(win16::dos::Pc::IfLoaded()->notes, testing::IsEmpty());
}

TEST(PcLoadTest, ReadsWhatMakesSenseInAJunkPcIni) {
  TestPc scratch;
  std::filesystem::create_directories(scratch.Root() + "/c");
  std::filesystem::create_directories(scratch.Root() + "/c/windows");
  std::string junk = "\x01\x02\n[drives]\n\xff\xfe garbage\nno equals sign\n" + std::string(100000, 'x') +
                     "\nC = fixed, c\nB = floppy, b\nAB = fixed, c\n% = fixed, c\nD = fixed\n"
                     "E = fixed, c, capacity=lots\nF = fixed, f, capacty=1457664\nG = remote, g\n"
                     "[system]\ncwd = Q:\\NOWHERE\ncolours = 2\nwindows = C:\\WINDOWS\n[medai]\nA = x\n";
  {
    std::ofstream ini(scratch.IniPath(), std::ios::binary);
    ini.write(junk.data(), static_cast<std::streamsize>(junk.size()));
  }
  setenv("FENDRAL_PC", scratch.IniPath().c_str(), 1);
  Win16UnloadPc();
  ASSERT_TRUE(Win16LoadPc());
  // Every line that makes no sense, with its number, in the order of the file.
  std::string f = scratch.Root() + "/f", g = scratch.Root() + "/g";
  EXPECT_THAT(
      win16::dos::Pc::IfLoaded()->notes,
      testing::ElementsAre(
          "line 1: neither a [section] nor a key = value", "line 3: neither a [section] nor a key = value",
          "line 4: neither a [section] nor a key = value", "line 5: neither a [section] nor a key = value",
          "line 7: B: unknown drive kind floppy (fixed, removable or remote)", "line 8: not a drive letter: AB",
          "line 9: not a drive letter: %", "line 10: D: needs a kind and a directory",
          "line 11: E: unknown option or bad value capacity=lots "
          "(capacity, cluster, writeprotect, label)",
          "line 12: F: unknown option or bad value capacty=1457664 "
          "(capacity, cluster, writeprotect, label)",
          "line 12: F: its directory " + f + " does not exist", "line 13: G: its directory " + g + " does not exist",
          "line 15: cwd Q:\\NOWHERE is on no drive of this PC", "line 16: unknown key colours in [system]",
          "line 18: unknown section [medai] (drives, media or system)"));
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
