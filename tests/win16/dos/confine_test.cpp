// No DOS path reaches outside its drive's directory, whichever way it tries.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "fixture.h"

namespace fendral::test {
namespace {

namespace fs = std::filesystem;

// Surrounds drive C: with files that must stay out of reach and plants links in it that lead to
// them, so a leak shows as a file that opens or as changed contents.
class ConfineTest : public DosTest {
 protected:
  void SetUp() override {
    DosTest::SetUp();
    // Outside C: - beside its directory and above it.
    std::ofstream(pc.Root() + "/drives/SECRET.TXT") << "secret";
    std::ofstream(pc.Root() + "/SECRET.TXT") << "secret";
    fs::create_directories(pc.Root() + "/outside");
    std::ofstream(pc.Root() + "/outside/SECRET.TXT") << "secret";
    pc.MkDir("C:\\IN");
    fs::create_symlink(pc.Root() + "/outside", pc.Host("C:\\OUTDIR"));
    // A relative link resolves from the directory that holds it, so two steps up from C:'s
    // directory lead to the root and on to outside.
    fs::create_symlink("../../outside", pc.Host("C:\\RELOUT"));
    fs::create_symlink(pc.Root() + "/outside/SECRET.TXT", pc.Host("C:\\OUTFILE.TXT"));
    // /proc/self/root leads to the root of the process's own file system, so this link tries to
    // reach the host's /etc.
    fs::create_symlink("/proc/self/root/etc", pc.Host("C:\\PROC"));
    // The relative attempts start one level below the drive's root, so some of their \"..\" steps
    // are legitimate and the rest must have no effect.
    ASSERT_EQ(_chdir("C:\\IN"), 0);
  }
};

TEST_F(ConfineTest, NoPathReadsOutsideTheDrive) {
  const char *attempts[] = {
      "C:\\..\\SECRET.TXT",     "C:\\..\\..\\SECRET.TXT",        "..\\SECRET.TXT",
      "..\\..\\..\\SECRET.TXT", "C:\\IN\\.\\..\\..\\SECRET.TXT", "C:/../SECRET.TXT",
      "C:\\OUTDIR\\SECRET.TXT", "C:\\RELOUT\\SECRET.TXT",        "C:\\OUTFILE.TXT",
      "C:\\PROC\\PASSWD",       "C:..\\..\\SECRET.TXT",
  };
  for (const char *path : attempts) {
    // Cleared for each path so that an ENOENT left by an earlier one cannot satisfy the check.
    errno = 0;
    EXPECT_EQ(_open(path, _O_RDONLY), -1) << path;
    EXPECT_EQ(errno, ENOENT) << path;
    struct _stat st;
    EXPECT_EQ(_stat(path, &st), -1) << path;
  }
  // Nor do searches, directory changes or attribute calls get through.
  for (const char *dir : {"C:\\OUTDIR", "C:\\RELOUT", "C:\\..\\..\\OUTDIR", "C:\\PROC"}) {
    // Hidden and system entries are asked for too, so an empty result cannot be due to the
    // search's filter.
    EXPECT_EQ(List((std::string(dir) + "\\*.*").c_str(), _A_SUBDIR | _A_HIDDEN | _A_SYSTEM), std::vector<std::string>{})
        << dir;
    EXPECT_EQ(_chdir(dir), -1) << dir;
    unsigned attrib;
    EXPECT_NE(_dos_getfileattr((std::string(dir) + "\\SECRET.TXT").c_str(), &attrib), 0u) << dir;
  }
  // The symlinks that lead out are not even listed.
  EXPECT_EQ(List("C:\\*.*", _A_SUBDIR), (std::vector<std::string>{"IN", "WINDOWS"}));
}

TEST_F(ConfineTest, DotDotStopsAtTheRootForWritesToo) {
  // Extra \"..\" steps are not an error: the path shrinks to C:\\EVIL.TXT and the file is created
  // there.
  ASSERT_EQ(WriteNew("C:\\..\\..\\EVIL.TXT", "e"), 1);
  ASSERT_EQ(_mkdir("..\\..\\..\\EVILDIR"), 0);
  EXPECT_TRUE(fs::exists(pc.Host("C:\\EVIL.TXT")));
  EXPECT_TRUE(fs::is_directory(pc.Host("C:\\EVILDIR")));
  EXPECT_FALSE(fs::exists(pc.Root() + "/EVIL.TXT"));
  EXPECT_FALSE(fs::exists(pc.Root() + "/drives/EVIL.TXT"));
  EXPECT_EQ(_unlink("C:\\OUTFILE.TXT"), -1);
  EXPECT_EQ(_rename("C:\\OUTFILE.TXT", "C:\\IN\\X.TXT"), -1);
  // Creating or truncating a file by a link's name writes nothing outside.
  for (const char *path : {"C:\\OUTFILE.TXT", "C:\\OUTDIR\\SECRET.TXT", "C:\\RELOUT\\NEW.TXT"}) {
    int hFile = _creat(path, _S_IREAD | _S_IWRITE);
    // Either outcome of _creat is accepted. If a handle does come back, the byte written through
    // it would show up in the file read at the end.
    if (hFile != -1) {
      _write(hFile, "x", 1);
      _close(hFile);
    }
    hFile = _open(path, _O_WRONLY | _O_TRUNC);
    EXPECT_EQ(hFile, -1) << path;
  }
  // Read through the host: the untouched text shows that the file was neither truncated nor
  // written to.
  std::ifstream secret(pc.Root() + "/outside/SECRET.TXT");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(secret), {}), "secret");
  EXPECT_FALSE(fs::exists(pc.Root() + "/outside/NEW.TXT"));
}

TEST_F(ConfineTest, SymlinksThatStayInsideTheDriveWork) {
  pc.Write("C:\\DATA\\INNER.TXT", "inner");
  // Both links name their targets relative to C:'s own directory, so following them does not leave
  // the drive.
  fs::create_symlink("DATA", pc.Host("C:\\ALIAS"));
  fs::create_symlink("DATA/INNER.TXT", pc.Host("C:\\LINK.TXT"));
  EXPECT_EQ(ReadAll("C:\\ALIAS\\INNER.TXT"), "inner");
  EXPECT_EQ(ReadAll("C:\\LINK.TXT"), "inner");
  // ".." of a linked directory is its DOS parent.
  EXPECT_EQ(ReadAll("C:\\ALIAS\\..\\LINK.TXT"), "inner");
}

}  // namespace
}  // namespace fendral::test
