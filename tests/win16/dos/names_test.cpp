// The DOS name view: which host entries DOS sees, under which names, in
// which order, and how DOS paths are looked up.
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

#include "fixture.h"

namespace fendral::test {
namespace {

using NamesTest = DosTest;

TEST_F(NamesTest, ShowsOnlyEightDotThreeHostNamesUpperCasedAndInOrder) {
  for (const char *name : {"readme.txt", "LongFileName.txt", "a b.txt", "zeta", "Mixed.Txt", "x.html", ".medium",
                           "trail.", "ok_1.c", "\xc3\xa9t\xc3\xa9.txt", "A.B.C", "b{}~!.$$$"}) {
    pc.Write(std::string("C:\\T\\") + name, "x");
  }
  pc.MkDir("C:\\T\\subdir");
  EXPECT_EQ(List("C:\\T\\*.*", _A_SUBDIR),
            (std::vector<std::string>{".", "..", "B{}~!.$$$", "MIXED.TXT", "OK_1.C", "README.TXT", "SUBDIR", "ZETA"}));
}

TEST_F(NamesTest, LooksUpWithoutRegardToCase) {
  pc.Write("C:\\Data\\ReadMe.txt", "hello");
  for (const char *path : {"C:\\DATA\\README.TXT", "c:\\data\\readme.txt", "C:/Data/ReadMe.Txt"})
    EXPECT_EQ(ReadAll(path), "hello") << path;
}

TEST_F(NamesTest, NewFilesAndDirectoriesTakeTheUpperCaseName) {
  ASSERT_EQ(WriteNew("c:\\new.txt", "n"), 1);
  ASSERT_EQ(_mkdir("c:\\newdir"), 0);
  EXPECT_TRUE(std::filesystem::exists(pc.Host("C:\\NEW.TXT")));
  EXPECT_TRUE(std::filesystem::is_directory(pc.Host("C:\\NEWDIR")));
}

TEST_F(NamesTest, OneOfTwoHostNamesOfTheSameDosNameIsSeen) {
  pc.Write("C:\\dup.txt", "lower");
  pc.Write("C:\\DUP.TXT", "upper");
  EXPECT_EQ(List("C:\\*.*"), std::vector<std::string>{"DUP.TXT"});
  EXPECT_EQ(ReadAll("C:\\dup.txt"), "upper");  // the first in host order
}

struct BadPath {
  const char *path;
  int err;
};

TEST_F(NamesTest, BadPathsFailWithTheDosError) {
  pc.Write("C:\\DIR\\FILE.TXT", "x");
  std::string longPath = "C:\\DIR";
  while (longPath.size() < 80) longPath += "\\AAAAAAAA";
  const BadPath cases[] = {
      {"C:\\LONGFILENAME.TXT", ENOENT},  // name longer than 8
      {"C:\\FILE.TEXT", ENOENT},         // extension longer than 3
      {"C:\\DIR\\A B.TXT", ENOENT},      // a blank
      {"C:\\DIR\\*.TXT", ENOENT},        // a mask where a name belongs
      {"C:\\DIR\\\\FILE.TXT", ENOENT},   // an empty part
      {"C:\\DIR\\...\\FILE.TXT", ENOENT}, {"C:\\NODIR\\FILE.TXT", ENOENT},
      {"C:\\DIR\\FILE.TXT\\X", ENOENT},  // a file used as a directory
      {"Q:\\FILE.TXT", ENOENT},          // a drive that is not there
      {"1:\\FILE.TXT", ENOENT},           {"", ENOENT},
      {longPath.c_str(), ENOENT},
  };
  for (const auto &c : cases) {
    errno = 0;
    EXPECT_EQ(_open(c.path, _O_RDONLY), -1) << c.path;
    EXPECT_EQ(errno, c.err) << c.path;
  }
}

TEST_F(NamesTest, PathsUpToSeventyNineCharactersWork) {
  // "C:\" + 9 x "AAAAAAA\" (8 each) + "12345.TXT" = 3 + 72 + ... keep exactly 79.
  std::string dir = "C:";
  for (int i = 0; i < 8; ++i) dir += "\\AAAAAAAA";  // 2 + 72 = 74 characters
  std::string file = dir + "\\X.TX";                // 79 characters
  ASSERT_EQ(file.size(), 79u);
  pc.Write(file, "deep");
  EXPECT_EQ(ReadAll(file.c_str()), "deep");
  EXPECT_EQ(_open((file + "T").c_str(), _O_RDONLY), -1);
}

TEST_F(NamesTest, RelativePathsFollowTheCurrentDirectoryOfEachDrive) {
  pc.Write("C:\\A\\B\\F.TXT", "f");
  pc.Write("C:\\A\\G.TXT", "g");
  ASSERT_EQ(_chdir("C:\\A\\B"), 0);
  EXPECT_EQ(ReadAll("F.TXT"), "f");
  EXPECT_EQ(ReadAll("..\\G.TXT"), "g");
  EXPECT_EQ(ReadAll("C:F.TXT"), "f");
  EXPECT_EQ(ReadAll(".\\..\\.\\B\\F.TXT"), "f");
  EXPECT_EQ(ReadAll("\\A\\G.TXT"), "g");
  char cwd[_MAX_PATH];
  EXPECT_STREQ(_getcwd(cwd, sizeof cwd), "C:\\A\\B");
  EXPECT_EQ(_getcwd(cwd, 6), nullptr);
  EXPECT_EQ(errno, ERANGE);
}

}  // namespace
}  // namespace fendral::test
