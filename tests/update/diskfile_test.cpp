// Free space, path cutting, directory creation, attributes and the
// compressed-member test.
#include <string>

#include "engine/engine.h"
#include "expand/expand.h"
#include "update_pc.h"
#include "win16/faults.h"

namespace fendral::test {
namespace {

class DiskFileTest : public UpdatePcTest {
 protected:
  void SetUp() override {
    pc.Removable('A').Fixed('C').Fixed('D', "capacity=1457664, cluster=512");
    pc.Disk("floppy", "writeprotect=1");
    pc.Load();
  }

  unsigned Attrib(const char *path) {
    unsigned uAttrib = 0xFFFF;
    _dos_getfileattr(path, &uAttrib);
    return uAttrib;
  }
};

TEST_F(DiskFileTest, FreeBytesOfMissingDriveFailsWithEinval) {
  errno = 0;
  EXPECT_EQ(GetFreeBytes(26), -1);
  EXPECT_EQ(errno, EINVAL);
  errno = 0;
  EXPECT_EQ(GetDiskBytes(1), -1);  // A: holds no disk
  EXPECT_EQ(errno, EINVAL);
}

TEST_F(DiskFileTest, DriveFiguresFollowItsGeometry) {
  EXPECT_EQ(GetDiskBytes(4), 1457664);
  EXPECT_EQ(GetFreeBytes(4), 1457664);
  pc.Write("D:\\ONE.DAT", std::string(1000, 'x'));
  EXPECT_EQ(GetFreeBytes(4), 1457664 - 1024);  // two clusters of 512
  Win16InjectDriveFault(3, WIN16_DRIVE_FULL, 0);
  EXPECT_EQ(GetFreeBytes(4), 0);
}

TEST_F(DiskFileTest, CutToDirectoryKeepsTheLastBackslash) {
  struct Case {
    const char *path, *expected;
  } cases[] = {
      {"C:\\DIR\\FILE.EXT", "C:\\DIR\\"},
      {"C:\\DIR\\", "C:\\DIR\\"},
      {"C:\\FILE.EXT", "C:\\"},
      {"C:\\A\\B\\C\\D.TXT", "C:\\A\\B\\C\\"},
  };
  for (const Case &c : cases) {
    char path[PATH_SIZE];
    lstrcpyn(path, c.path, sizeof path);
    CutToDirectory(path);
    EXPECT_STREQ(path, c.expected) << c.path;
  }
}

TEST_F(DiskFileTest, CreateDirPathMakesMissingParentsWithSourceAttributes) {
  pc.MkDir("C:\\A");
  pc.Disk("src");
  pc.Insert('A', "src");
  pc.MkDir("A:\\A\\B\\C");
  _dos_setfileattr("A:\\A\\B", _A_HIDDEN);
  EXPECT_EQ(CreateDirPath("C:\\A\\B\\C", "A:\\A\\B\\C", 0), 1);
  EXPECT_EQ(Attrib("C:\\A\\B"), (unsigned)(_A_SUBDIR | _A_HIDDEN));
  EXPECT_EQ(Attrib("C:\\A\\B\\C") & _A_SUBDIR, (unsigned)_A_SUBDIR);
  EXPECT_EQ(CreateDirPath("C:\\A\\B\\C", "A:\\A\\B\\C", 0), 1);  // there already
}

TEST_F(DiskFileTest, CreateDirPathFailsBelowARootThatCannotTakeIt) {
  pc.Insert('A', "floppy");
  struct Case {
    const char *dest, *source;
    int expected;
  } cases[] = {
      {"A:\\", "C:\\", 0},
      {"A:\\NEW", "C:\\NEW", 0},
      {"A:\\NEW\\SUB", "C:\\NEW\\SUB", 0},
      {"A:\\NEW\\SUB\\DEEP", "C:\\X", 0},
  };
  for (const Case &c : cases) EXPECT_EQ(CreateDirPath(c.dest, c.source, 0), c.expected) << c.dest;
}

TEST_F(DiskFileTest, CreateDirPathBlockedByAFileReturnsAndLeavesTheFile) {
  pc.Write("C:\\A\\F", "a file where a directory should be");
  EXPECT_EQ(CreateDirPath("C:\\A\\F\\SUB", "A:\\A\\F\\SUB", 0), 1);
  EXPECT_EQ(pc.Read("C:\\A\\F"), "a file where a directory should be");
}

TEST_F(DiskFileTest, SetFileAttribNeverSetsDirectoryOrLabelBits) {
  pc.Write("C:\\X.TXT", "x");
  EXPECT_EQ(SetFileAttrib("C:\\X.TXT", 0xFF), 0u);
  EXPECT_EQ(Attrib("C:\\X.TXT"), 0x27u);
  EXPECT_NE(SetFileAttrib("C:\\MISSING.TXT", _A_HIDDEN), 0u);
}

TEST_F(DiskFileTest, CompressedMemberIsToldByItsFullSignature) {
  std::string signature(reinterpret_cast<const char *>(MemberSignature), MEMBER_SIGNATURE_SIZE);
  struct Case {
    std::string content;
    int expected;
  } cases[] = {
      {signature, 1},
      {signature + "compressed stream", 1},
      {signature.substr(0, 9), 0},
      {"SZMVL" + std::string(5, '\0') + "rest", 0},
      {"plain text of a plain member", 0},
      {"", 0},
  };
  for (const Case &c : cases) {
    pc.Write("C:\\M.DAT", c.content);
    EXPECT_EQ(IsCompressedMember("C:\\M.DAT"), c.expected) << c.content.size() << " bytes";
  }
  EXPECT_EQ(IsCompressedMember("C:\\NONE.DAT"), MEMBER_NOT_OPENED);
}

TEST_F(DiskFileTest, RenamedFilesFormAListInOrder) {
  HGLOBAL hFirst = AddRenamedFile("C:\\DATA\\NEW1.TXT", 0x18CF6DAF);
  HGLOBAL hSecond = AddRenamedFile(std::string(100, 'L').c_str(), -5);
  ASSERT_NE(hFirst, 0);
  ASSERT_NE(hSecond, 0);
  EXPECT_EQ(hRenamedFirst, hFirst);
  EXPECT_EQ(hRenamedLast, hSecond);
  auto *pFirst = static_cast<RenamedFile *>(GlobalLock(hFirst));
  EXPECT_STREQ(pFirst->szPath, "C:\\DATA\\NEW1.TXT");
  EXPECT_EQ(pFirst->tsStamp, 0x18CF6DAF);
  EXPECT_EQ(pFirst->hNext, hSecond);
  GlobalUnlock(hFirst);
  auto *pSecond = static_cast<RenamedFile *>(GlobalLock(hSecond));
  EXPECT_EQ(std::string(pSecond->szPath), std::string(PATH_SIZE - 1, 'L'));
  EXPECT_EQ(pSecond->hNext, 0);
  GlobalUnlock(hSecond);
}

}  // namespace
}  // namespace fendral::test
