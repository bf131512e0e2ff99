// The installer's string loader and its routines on paths and numbers.
#include "install_pc.h"

namespace fendral::test {
namespace {

TEST(PathsTest, CatPathJoinsWithOneSeparator) {
  // No separator is added after a backslash, a slash or a colon. A drive and any leading "./" or
  // ".\" are dropped from the added part, so "A:.\SUB" counts as "SUB"; if nothing is left, the
  // path stays as it was.
  struct Case {
    const char *path, *add, *result;
  } cases[] = {
      {"C:\\APP", "SUB", "C:\\APP\\SUB"},
      {"C:\\", "SUB", "C:\\SUB"},
      {"A:", "SUB", "A:SUB"},
      {"C:\\APP/", "SUB", "C:\\APP/SUB"},
      {"C:\\APP", "A:.\\SUB", "C:\\APP\\SUB"},
      {"C:\\APP", "./.\\SUB", "C:\\APP\\SUB"},
      {"C:\\APP", ".", "C:\\APP"},
      {"C:\\APP", "A:", "C:\\APP"},
      {"C:\\APP", "", "C:\\APP"},
      {"", "SUB", "SUB"},  // no directory yet: the name stands alone
      {"", "system", "system"},
  };
  for (const Case &c : cases) {
    char szPath[PATH_SIZE];
    lstrcpy(szPath, c.path);
    CATPATH(szPath, sizeof szPath, c.add);
    EXPECT_STREQ(szPath, c.result) << c.path << " + " << c.add;
  }
}

TEST(PathsTest, CatPathCutsAtTheBuffer) {
  char szPath[PATH_SIZE] = "C:\\";
  std::string longName(200, 'X');
  CATPATH(szPath, sizeof szPath, longName.c_str());
  // Three characters of "C:\", PATH_SIZE - 4 of the name and the terminator fill the buffer
  // exactly.
  EXPECT_EQ(std::string(szPath), "C:\\" + std::string(PATH_SIZE - 4, 'X'));
  // A full path takes no separator it could not follow with a name.
  std::string full(PATH_SIZE - 2, 'Y');
  // One character is free here, and a separator would use it up.
  lstrcpy(szPath, full.c_str());
  CATPATH(szPath, sizeof szPath, "Z");
  EXPECT_EQ(std::string(szPath), full);
}

TEST(PathsTest, FileNameAndStripPathName) {
  struct Case {
    const char *path, *name, *dir;
  } cases[] = {
      {"A:\\DIR\\FILE", "FILE", "A:\\DIR"},
      {"A:\\FILE", "FILE", "A:\\"},
      {"A:FILE", "FILE", "A:"},
      {"FILE", "FILE", ""},
      {"A:/D/F.X", "F.X", "A:/D"},
      {"\\F", "F", "\\"},
      {"A:\\DIR\\", "", "A:\\DIR"},
  };
  for (const Case &c : cases) {
    char szPath[PATH_SIZE];
    lstrcpy(szPath, c.path);
    // FILENAME comes first, while szPath still holds the whole path; STRIPPATHNAME gets the same
    // writable buffer. A root keeps its backslash, so "A:\FILE" leaves "A:\", but "A:\DIR\" loses
    // the last one.
    EXPECT_STREQ(FILENAME(szPath), c.name) << c.path;
    EXPECT_STREQ(STRIPPATHNAME(szPath), c.dir) << c.path;
  }
}

// Unlike the C library's atoi, leading blanks and signs are not skipped and give 0. The last value
// needs more than 16 bits.
TEST(PathsTest, AtoiTakesLeadingDigitsOnly) {
  EXPECT_EQ(ATOI("120K"), 120);
  EXPECT_EQ(ATOI(" 12"), 0);
  EXPECT_EQ(ATOI("-12"), 0);
  EXPECT_EQ(ATOI(""), 0);
  EXPECT_EQ(ATOI("2000000000"), 2000000000);
}

class LoadTest : public InstallPcTest {};

TEST_F(LoadTest, WsLoadSzLoadsIntoTheBufferOrBufTmp) {
  char szBuf[STRING_SIZE];
  EXPECT_EQ(WSLOADSZ(IDS_COPYING, szBuf), szBuf);
  EXPECT_STREQ(szBuf, "Copying %s");
  // Without a buffer the string goes into the shared bufTmp, so a later load of this kind replaces
  // it.
  EXPECT_EQ(WSLOADSZ(IDS_INSTALLERROR, nullptr), bufTmp);
  EXPECT_STREQ(bufTmp, "Install Error");
  // An id with no string gives an empty one.
  EXPECT_STREQ(WSLOADSZ(1, szBuf), "");
}

}  // namespace
}  // namespace fendral::test
