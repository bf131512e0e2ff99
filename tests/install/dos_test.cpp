// The installer's DOS services and their exact results.
#include "dos/dos.h"
#include "install_pc.h"

namespace fendral::test {
namespace {

// The drives, directories and single file every case here starts from. The checks go through DOS
// calls on the emulated PC, so what matters is the current drive and directory each test sets
// first.
class DosTest : public InstallPcTest {
 protected:
  // Replaces the base SetUp without calling it, so no installer instance is created and hInstWS is
  // not set up here.
  void SetUp() override {
    pc.Removable('A').Fixed('C').Fixed('D', "capacity=1457664, cluster=512");
    pc.MkDir("C:\\APP\\SUB");
    pc.MkDir("D:\\OTHER");
    pc.Write("C:\\APP\\FILE.TXT", "x");
    pc.Load();
  }
  static std::string Cwd() {
    char szCwd[DOSCWD_SIZE];
    EXPECT_EQ(DOSCWD(szCwd), 0);
    return szCwd;
  }
};

TEST_F(DosTest, CurrentDirectoryHasNoTrailingBackSlashBelowTheRoot) {
  EXPECT_EQ(Cwd(), "C:\\");
  // Drives count from 0 here, so A: is 0 and C: is 2. DOSDISKFREESPACE counts from 1 instead.
  EXPECT_EQ(GetCurrentDrive(), 2);
  EXPECT_EQ(DosChDir("C:\\APP\\SUB"), 0);
  EXPECT_EQ(Cwd(), "C:\\APP\\SUB");
  // The drive changes even when the directory does not.
  EXPECT_EQ(DosChDir("D:\\NONE"), DOSERR_PATH_NOT_FOUND);
  EXPECT_EQ(GetCurrentDrive(), 3);
  EXPECT_EQ(SetCurrentDrive(0), 4);  // the logical drives, A: to D:
  EXPECT_EQ(GetCurrentDrive(), 0);
}

TEST_F(DosTest, ValidDirLeavesTheCurrentDriveAndDirectory) {
  // The relative case "SUB" is valid only because C:\APP is current.
  ASSERT_EQ(DosChDir("C:\\APP"), 0);
  struct Case {
    const char *path;
    int nValid;
  } cases[] = {{"C:\\APP\\SUB", 1}, {"SUB", 1},       {"C:\\APP\\FILE.TXT", 0},
               {"C:\\NONE", 0},     {"D:\\OTHER", 1}, {"Q:\\", 0}};
  for (const Case &c : cases) {
    EXPECT_EQ(DOSVALIDDIR(c.path), c.nValid) << c.path;
    EXPECT_EQ(Cwd(), "C:\\APP") << c.path;
  }
  // The other drive keeps the tested directory as its own current one.
  ASSERT_EQ(DosChDir("D:"), 0);
  EXPECT_EQ(Cwd(), "D:\\OTHER");
}

TEST_F(DosTest, MkDirGivesDosErrors) {
  EXPECT_EQ(DOSMKDIR("C:\\NEW"), 0);
  EXPECT_TRUE(DOSVALIDDIR("C:\\NEW"));
  EXPECT_EQ(DOSMKDIR("C:\\NONE\\NEW"), DOSERR_PATH_NOT_FOUND);
  EXPECT_EQ(DOSMKDIR("C:\\APP"), DOSERR_ACCESS_DENIED);
}

TEST_F(DosTest, FreeSpaceCountsDrivesFromOne) {
  // 4 is D:. 1457664 - 512 leaves 1457152 bytes.
  EXPECT_EQ(DOSDISKFREESPACE(4), 1457664UL - 512);  // D:\\OTHER takes a cluster
  EXPECT_EQ((LONG)DOSDISKFREESPACE(17), -1L);
  EXPECT_EQ((LONG)DOSDISKFREESPACE(1), -1L);  // the empty floppy drive
  // Drive 0 means the current one, so D: must be made current first.
  ASSERT_EQ(DosChDir("D:\\"), 0);
  EXPECT_EQ(DOSDISKFREESPACE(0), 1457664UL - 512);
}

TEST_F(DosTest, SearchesInterleaveWithTheirOwnBlocks) {
  pc.Write("C:\\APP\\B.TXT", "b");
  pc.Write("C:\\APP\\SUB\\S.TXT", "s");
  FINDDATA fdApp, fdSub;
  ASSERT_EQ(DOSFINDFIRST(&fdApp, "C:\\APP\\*.TXT", 0), 1);
  EXPECT_STREQ(FINDDATA_NAME(&fdApp), "B.TXT");
  ASSERT_EQ(DOSFINDFIRST(&fdSub, "C:\\APP\\SUB\\*.*", 0), 1);
  EXPECT_STREQ(FINDDATA_NAME(&fdSub), "S.TXT");
  // The search in SUB began in between, yet this one goes on to its own second match: the position
  // lives in the FINDDATA block.
  ASSERT_EQ(DOSFINDNEXT(&fdApp), 1);
  EXPECT_STREQ(FINDDATA_NAME(&fdApp), "FILE.TXT");
  EXPECT_EQ(DOSFINDNEXT(&fdApp), 0);
  EXPECT_EQ(DOSFINDNEXT(&fdSub), 0);
  EXPECT_EQ(DOSFINDFIRST(&fdApp, "C:\\NONE\\*.*", 0), 0);
}

}  // namespace
}  // namespace fendral::test
