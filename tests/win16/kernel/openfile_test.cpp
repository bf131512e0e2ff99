#include <gtest/gtest.h>

#include <string>

#include "support/pc.h"
#include "win16.h"

namespace {

using fendral::test::TestPc;

TEST(OpenFile, ANameWithoutAPathIsSearchedForAlongTheSystemsPath) {
  TestPc pc;
  pc.System("cwd", "C:\\DISK").System("path", "C:\\BIN;C:\\TOOLS").Load();
  pc.Write("C:\\DISK\\HERE.INF", "1");
  pc.Write("C:\\WINDOWS\\WIN.INF", "2");
  pc.Write("C:\\WINDOWS\\SYSTEM\\SYS.INF", "3");
  pc.Write("C:\\TOOLS\\fendral.inf", "4");
  pc.Write("C:\\WINDOWS\\HERE.INF", "shadowed by the current directory");
  struct Case {
    const char *name;
    const char *found;  // null: not found
  } cases[] = {
      {"here.inf", "C:\\DISK\\HERE.INF"},
      {"WIN.INF", "C:\\WINDOWS\\WIN.INF"},
      {"sys.inf", "C:\\WINDOWS\\SYSTEM\\SYS.INF"},
      {"fendral.inf", "C:\\TOOLS\\FENDRAL.INF"},
      {"C:\\TOOLS\\FENDRAL.INF", "C:\\TOOLS\\FENDRAL.INF"},
      {"C:\\DISK\\WIN.INF", nullptr},
      {"missing.inf", nullptr},
  };
  for (const Case &c : cases) {
    OFSTRUCT of;
    HFILE h = OpenFile(c.name, &of, OF_EXIST);
    if (c.found == nullptr) {
      EXPECT_EQ(h, HFILE_ERROR) << c.name;
      EXPECT_EQ(of.nErrCode, DOSERR_FILE_NOT_FOUND);
    } else {
      EXPECT_NE(h, HFILE_ERROR) << c.name;
      EXPECT_STREQ(of.szPathName, c.found);
      EXPECT_TRUE(of.fFixedDisk);
    }
  }
}

TEST(OpenFile, ReadCreateDeleteAndParse) {
  TestPc pc;
  pc.Load();
  OFSTRUCT of;
  HFILE h = OpenFile("C:\\NEW.TXT", &of, OF_CREATE | OF_WRITE);
  ASSERT_NE(h, HFILE_ERROR);
  EXPECT_EQ(_write(h, "abc", 3), 3);
  _close(h);
  h = OpenFile("C:\\NEW.TXT", &of, OF_READ);
  ASSERT_NE(h, HFILE_ERROR);
  char buf[8] = {};
  EXPECT_EQ(_read(h, buf, sizeof buf), 3);
  EXPECT_STREQ(buf, "abc");
  _close(h);
  EXPECT_EQ(OpenFile(nullptr, &of, OF_REOPEN | OF_EXIST) != HFILE_ERROR, true);
  EXPECT_EQ(OpenFile("C:\\NEW.TXT", &of, OF_DELETE), 1);
  EXPECT_FALSE(pc.Exists("C:\\NEW.TXT"));
  EXPECT_EQ(OpenFile("C:\\NEW.TXT", &of, OF_DELETE), HFILE_ERROR);
  EXPECT_EQ(OpenFile("c:\\a\\.\\b\\..\\x.txt", &of, OF_PARSE), 0);
  EXPECT_STREQ(of.szPathName, "C:\\A\\X.TXT");
}

int CheckWinMainArguments(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow) {
  EXPECT_NE(hInstance, 0);
  EXPECT_EQ(hPrevInstance, 0);
  EXPECT_STREQ(lpCmdLine, "");
  EXPECT_EQ(nCmdShow, 1);
  WritePrivateProfileString("update.settings", "From", "A:", "C:\\FENDRAL\\FENDRAL.INI");
  return 7;
}

const ModuleResources kModule = {"Update", 20000, 25000, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0};

TEST(Win16RunHeadless, StartsWinMainInTheProgramsDirectoryAndWritesProfilesAtTheEnd) {
  TestPc pc;
  pc.System("cwd", "C:\\FENDRAL").Load();
  pc.MkDir("C:\\FENDRAL");
  char arg0[] = "update";
  char *argv[] = {arg0, nullptr};
  EXPECT_EQ(Win16RunHeadless(1, argv, &kModule, CheckWinMainArguments), 7);
  EXPECT_EQ(pc.Read("C:\\FENDRAL\\FENDRAL.INI"), "[update.settings]\r\nFrom=A:\r\n");
  char path[80];
  GetModuleFileName(GetModuleHandle("Update"), path, sizeof path);
  EXPECT_STREQ(path, "C:\\FENDRAL\\UPDATE.EXE");
}

}  // namespace
