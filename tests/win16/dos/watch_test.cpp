// Telling cheaply whether a file changed, and the hook that runs before a
// call reaches a file by its path.
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "fixture.h"

namespace fendral::test {
namespace {

namespace fs = std::filesystem;
using WatchTest = DosTest;

struct ChangeCase {
  const char *name;
  std::function<void(TestPc &)> change;
  bool unchanged;
  std::function<void(TestPc &)> before = [](TestPc &) {};
};

TEST_F(WatchTest, AFileIsUnchangedUntilItsDirectoryOrOneAboveChanges) {
  const ChangeCase cases[] = {
      {"nothing", [](TestPc &) {}, true},
      {"another directory", [](TestPc &p) { p.Write("C:\\OTHER\\Y.TXT", "y"); }, true,
       [](TestPc &p) { p.MkDir("C:\\OTHER"); }},
      {"the file, same size", [](TestPc &p) { p.Write("C:\\A\\B\\X.INI", "X"); }, false},
      {"its mode", [](TestPc &p) { chmod(p.Host("C:\\A\\B\\X.INI").c_str(), 0444); }, false},
      {"a new file beside it", [](TestPc &p) { p.Write("C:\\A\\B\\NEW.TXT", ""); }, false},
      {"a directory above renamed",
       [](TestPc &p) {
         fs::rename(p.Host("C:\\A"), p.Host("C:\\Z"));
         p.Write("C:\\A\\B\\X.INI", "x");
       },
       false},
      // Links make the directories above uncached; their watches still count.
      {"a directory above renamed, links beside it",
       [](TestPc &p) {
         fs::rename(p.Host("C:\\A"), p.Host("C:\\Z"));
         p.Write("C:\\A\\B\\X.INI", "x");
       },
       false,
       [](TestPc &p) {
         fs::create_directory_symlink("A", p.Host("C:\\LINK"));
         fs::create_directory_symlink("B", p.Host("C:\\A\\LINK"));
       }},
  };
  for (const ChangeCase &c : cases) {
    fs::remove_all(pc.Host("C:\\A"));
    fs::remove_all(pc.Host("C:\\Z"));
    fs::remove(pc.Host("C:\\LINK"));
    pc.Write("C:\\A\\B\\X.INI", "x");
    c.before(pc);
    Win16FileVersion version{};
    ASSERT_TRUE(Win16GetFileVersion("C:\\A\\B\\X.INI", &version)) << c.name;
    EXPECT_NE(version.watch, 0u) << c.name;
    EXPECT_TRUE(Win16FileUnchanged(&version)) << c.name;
    c.change(pc);
    EXPECT_EQ(Win16FileUnchanged(&version), c.unchanged ? TRUE : FALSE) << c.name;
  }
}

TEST_F(WatchTest, AFileOnARemovableDiskIsNeverTakenAsUnchanged) {
  pc.Disk("one");
  pc.Insert('A', "one");
  pc.Write("A:\\CTRL.INI", "x");
  Win16FileVersion version{};
  ASSERT_TRUE(Win16GetFileVersion("A:\\CTRL.INI", &version));
  EXPECT_FALSE(Win16FileUnchanged(&version));
  version.watch = 0;
  EXPECT_FALSE(Win16FileUnchanged(&version));
}

std::vector<std::string> g_touched;
void RecordTouched(LPCSTR lpszDosPath) { g_touched.emplace_back(lpszDosPath ? lpszDosPath : "<pc>"); }

TEST_F(WatchTest, TheAccessHookGetsEveryPathACallReaches) {
  pc.Write("C:\\DATA\\X.TXT", "x");
  Win16SetFileAccessHook(RecordTouched);
  int fd = _open("c:\\data\\x.txt", _O_RDONLY);
  char ch;
  _read(fd, &ch, 1);  // by handle: no path
  _close(fd);
  _rename("C:\\DATA\\X.TXT", "\\DATA\\..\\DATA\\Y.TXT");
  List("C:\\DATA\\*.TXT");
  struct _stat st;
  _stat("C:\\NONE\\Z.TXT", &st);
  Win16UnloadPc();
  Win16SetFileAccessHook(nullptr);
  EXPECT_EQ(g_touched, (std::vector<std::string>{"C:\\DATA\\X.TXT", "C:\\DATA\\X.TXT", "C:\\DATA\\Y.TXT", "C:\\DATA",
                                                 "C:\\NONE\\Z.TXT", "<pc>"}));
}

// A hook that reaches files itself, as the profile code's does.
int g_hookOpens = 0;
void OpeningHook(LPCSTR) {
  int fd = _open("C:\\HOOK.TXT", _O_RDONLY);
  g_hookOpens += fd >= 0 ? 1 : 0;
  _close(fd);
  _open("C:\\NONE.TXT", _O_RDONLY);
}

TEST_F(WatchTest, TheHooksOwnCallsNeitherRecurseNorTakeTheProgramsFaultsOrErrors) {
  pc.Write("C:\\HOOK.TXT", "h");
  pc.Write("C:\\MINE.TXT", "m");
  Win16SetFileAccessHook(OpeningHook);
  Win16InjectFault(WIN16_FAULT_OPEN, 1, EACCES);  // the program's second open fails
  unsigned attrib = 0;
  EXPECT_EQ(_dos_getfileattr("C:\\MINE.TXT", &attrib), 0u);
  EXPECT_NE(errno, ENOENT);  // the hook's own failure stays its own
  EXPECT_EQ(g_hookOpens, 1);
  int fd = _open("C:\\MINE.TXT", _O_RDONLY);
  EXPECT_GE(fd, 0);
  _close(fd);
  EXPECT_EQ(_open("C:\\MINE.TXT", _O_RDONLY), -1);
  EXPECT_EQ(errno, EACCES);
  EXPECT_EQ(g_hookOpens, 2);
  Win16SetFileAccessHook(nullptr);
}

// The change watch outlives a PC: a PC loaded after another sees every
// change to the directories both listed.
TEST_F(WatchTest, APcLoadedAgainSeesChanges) {
  pc.Write("C:\\D\\X.TXT", "x");
  for (int load = 0; load < 3; ++load) {
    EXPECT_EQ(List("C:\\D\\*.*"), std::vector<std::string>{"X.TXT"}) << load;
    Win16UnloadPc();
    ASSERT_TRUE(Win16LoadPc());
  }
  EXPECT_EQ(List("C:\\D\\*.*"), std::vector<std::string>{"X.TXT"});
  pc.Write("C:\\D\\Y.TXT", "y");
  EXPECT_EQ(List("C:\\D\\*.*"), (std::vector<std::string>{"X.TXT", "Y.TXT"}));
}

}  // namespace
}  // namespace fendral::test
