// Opening, reading, writing and closing; deleting, renaming, directories.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "fixture.h"

namespace fendral::test {
namespace {

namespace fs = std::filesystem;
using FilesTest = DosTest;

TEST_F(FilesTest, WritesReadsAndSeeks) {
  int fd = _open("C:\\F.DAT", _O_CREAT | _O_RDWR | _O_BINARY, _S_IREAD | _S_IWRITE);
  ASSERT_GE(fd, 5);  // 0 to 4 are DOS's standard handles
  EXPECT_EQ(_write(fd, "hello world", 11), 11);
  EXPECT_EQ(_lseek(fd, 6, SEEK_SET), 6);
  char buffer[16] = {};
  EXPECT_EQ(_read(fd, buffer, sizeof buffer), 5);
  EXPECT_STREQ(buffer, "world");
  EXPECT_EQ(_lseek(fd, -5, SEEK_END), 6);
  EXPECT_EQ(_lseek(fd, -1, SEEK_SET), -1);
  EXPECT_EQ(errno, EINVAL);
  EXPECT_EQ(_filelength(fd), 11);
  EXPECT_EQ(_close(fd), 0);
  EXPECT_EQ(_close(fd), -1);
  EXPECT_EQ(errno, EBADF);
  EXPECT_EQ(pc.Read("C:\\F.DAT"), "hello world");
}

TEST_F(FilesTest, TheCurrentPositionFollowsReadsWritesAndAppends) {
  pc.Write("C:\\POS.DAT", "0123456789");
  int fd = _open("C:\\POS.DAT", _O_RDWR | _O_BINARY);
  ASSERT_GE(fd, 0);
  char buffer[4];
  EXPECT_EQ(_read(fd, buffer, 4), 4);
  EXPECT_EQ(_lseek(fd, 0, SEEK_CUR), 4);
  EXPECT_EQ(_write(fd, "ab", 2), 2);
  EXPECT_EQ(_lseek(fd, 1, SEEK_CUR), 7);
  EXPECT_EQ(_read(fd, buffer, sizeof buffer), 3);  // the end: only what is left
  EXPECT_EQ(_lseek(fd, 0, SEEK_CUR), 10);
  EXPECT_EQ(_lseek(fd, -3, SEEK_CUR), 7);
  _close(fd);
  fd = _open("C:\\POS.DAT", _O_WRONLY | _O_APPEND);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(_lseek(fd, 2, SEEK_SET), 2);
  EXPECT_EQ(_write(fd, "+", 1), 1);
  EXPECT_EQ(_lseek(fd, 0, SEEK_CUR), 11);
  _close(fd);
  EXPECT_EQ(pc.Read("C:\\POS.DAT"), "0123ab6789+");
}

TEST_F(FilesTest, OpenFlagsBehaveAsTheRunTimeSays) {
  pc.Write("C:\\OLD.TXT", "old");
  EXPECT_EQ(_open("C:\\OLD.TXT", _O_CREAT | _O_EXCL | _O_WRONLY, _S_IWRITE), -1);
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(_open("C:\\NONE.TXT", _O_RDONLY), -1);
  EXPECT_EQ(errno, ENOENT);
  int fd = _open("C:\\OLD.TXT", _O_WRONLY | _O_APPEND);
  ASSERT_GE(fd, 0);
  _lseek(fd, 0, SEEK_SET);
  EXPECT_EQ(_write(fd, "+", 1), 1);
  char c;
  EXPECT_EQ(_read(fd, &c, 1), -1);  // not open for reading
  EXPECT_EQ(errno, EBADF);
  _close(fd);
  EXPECT_EQ(pc.Read("C:\\OLD.TXT"), "old+");
  fd = _creat("C:\\OLD.TXT", _S_IWRITE);
  ASSERT_GE(fd, 0);
  _close(fd);
  EXPECT_EQ(pc.Read("C:\\OLD.TXT"), "");
  EXPECT_EQ(_open("C:\\", _O_RDONLY), -1);
  EXPECT_EQ(errno, EACCES);
  EXPECT_EQ(_open("C:\\WINDOWS", _O_RDONLY), -1);
  EXPECT_EQ(errno, EACCES);
}

TEST_F(FilesTest, ReadOnlyFilesCannotBeWrittenOrDeleted) {
  int fd = _creat("C:\\RO.TXT", _S_IREAD);  // read-only once made
  ASSERT_GE(fd, 0);
  EXPECT_EQ(_write(fd, "x", 1), 1);  // the handle that made it may write
  _close(fd);
  EXPECT_EQ(_open("C:\\RO.TXT", _O_WRONLY), -1);
  EXPECT_EQ(errno, EACCES);
  EXPECT_EQ(_unlink("C:\\RO.TXT"), -1);
  EXPECT_EQ(errno, EACCES);
  EXPECT_GE(_open("C:\\RO.TXT", _O_RDONLY), 0);
  struct stat st;
  ASSERT_EQ(stat(pc.Host("C:\\RO.TXT").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0222, 0u);
}

TEST_F(FilesTest, AProcessHoldsAtMostTwentyHandles) {
  pc.Write("C:\\F.TXT", "f");
  std::vector<int> handles;
  for (int fd; (fd = _open("C:\\F.TXT", _O_RDONLY)) >= 0;) handles.push_back(fd);
  EXPECT_EQ(errno, EMFILE);
  EXPECT_EQ(handles.size(), static_cast<size_t>(WIN16_MAX_HANDLES - 5));
  EXPECT_EQ(handles.front(), 5);
  _close(handles[3]);
  EXPECT_EQ(_open("C:\\F.TXT", _O_RDONLY), handles[3]);
}

struct Case {
  const char *what;
  int (*call)();
  int err;  // 0 for success
};

TEST_F(FilesTest, DirectoriesDeletesAndRenamesGiveDosErrors) {
  pc.Write("C:\\D\\FILE.TXT", "f");
  pc.Write("C:\\D\\OTHER.TXT", "o");
  pc.MkDir("C:\\EMPTY");
  pc.Write("C:\\FULL\\.hidden", "invisible to DOS, yet there");
  const Case cases[] = {
      {"mkdir existing", [] { return _mkdir("C:\\D"); }, EACCES},
      {"mkdir without parent", [] { return _mkdir("C:\\NO\\NEW"); }, ENOENT},
      {"mkdir", [] { return _mkdir("C:\\D\\NEW"); }, 0},
      {"rmdir not empty", [] { return _rmdir("C:\\D"); }, EACCES},
      {"rmdir with host-only entries", [] { return _rmdir("C:\\FULL"); }, EACCES},
      {"rmdir missing", [] { return _rmdir("C:\\NONE"); }, ENOENT},
      {"rmdir file", [] { return _rmdir("C:\\D\\FILE.TXT"); }, ENOENT},
      {"rmdir", [] { return _rmdir("C:\\EMPTY"); }, 0},
      {"unlink missing", [] { return _unlink("C:\\D\\NONE.TXT"); }, ENOENT},
      {"unlink directory", [] { return _unlink("C:\\D\\NEW"); }, EACCES},
      {"rename onto existing", [] { return _rename("C:\\D\\FILE.TXT", "C:\\D\\OTHER.TXT"); }, EACCES},
      {"rename missing", [] { return _rename("C:\\D\\NONE.TXT", "C:\\D\\X.TXT"); }, ENOENT},
      {"rename across drives", [] { return _rename("C:\\D\\FILE.TXT", "A:\\X.TXT"); }, ENOENT},
      {"rename into another directory", [] { return _rename("C:\\D\\FILE.TXT", "C:\\MOVED.TXT"); }, 0},
      {"rename directory elsewhere", [] { return _rename("C:\\D\\NEW", "C:\\WINDOWS\\NEW"); }, EACCES},
      {"rename directory", [] { return _rename("C:\\D\\NEW", "C:\\D\\RENAMED"); }, 0},
      {"unlink", [] { return _unlink("C:\\D\\OTHER.TXT"); }, 0},
  };
  for (const auto &c : cases) {
    errno = 0;
    int rc = c.call();
    EXPECT_EQ(rc, c.err ? -1 : 0) << c.what;
    if (c.err) {
      EXPECT_EQ(errno, c.err) << c.what;
    }
  }
  EXPECT_EQ(pc.Read("C:\\MOVED.TXT"), "f");
  EXPECT_TRUE(fs::is_directory(pc.Host("C:\\D\\RENAMED")));
  EXPECT_FALSE(fs::exists(pc.Host("C:\\D\\OTHER.TXT")));
}

TEST_F(FilesTest, CurrentDriveAndDirectory) {
  EXPECT_EQ(_getdrive(), 3);  // C:, from pc.ini's cwd
  pc.MkDir("C:\\APP");
  EXPECT_EQ(_chdir("C:\\NOPE"), -1);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(_chdir("C:\\APP\\"), 0);
  char cwd[_MAX_PATH];
  EXPECT_STREQ(_getcwd(cwd, sizeof cwd), "C:\\APP");
  EXPECT_EQ(_rmdir("C:\\APP"), -1);  // the current directory stays
  EXPECT_EQ(errno, EACCES);
  EXPECT_EQ(_chdrive(1), 0);  // A: exists even without a disk
  EXPECT_EQ(_getdrive(), 1);
  EXPECT_STREQ(_getcwd(cwd, sizeof cwd), "A:\\");
  EXPECT_EQ(_chdrive(4), -1);  // no D:
  EXPECT_EQ(_getdrive(), 1);
  EXPECT_EQ(_chdrive(3), 0);
  EXPECT_STREQ(_getcwd(cwd, sizeof cwd), "C:\\APP");
}

TEST_F(FilesTest, ReplaceFileSwapsInOneStep) {
  pc.Write("C:\\WINDOWS\\WIN.INI", "old");
  ASSERT_EQ(WriteNew("C:\\WINDOWS\\WIN.TMP", "new"), 3);
  Win16FileVersion before, after;
  ASSERT_TRUE(Win16GetFileVersion("C:\\WINDOWS\\WIN.INI", &before));
  ASSERT_EQ(Win16ReplaceFile("C:\\WINDOWS\\WIN.TMP", "C:\\WINDOWS\\WIN.INI"), 0);
  ASSERT_TRUE(Win16GetFileVersion("C:\\WINDOWS\\WIN.INI", &after));
  EXPECT_EQ(pc.Read("C:\\WINDOWS\\WIN.INI"), "new");
  EXPECT_FALSE(pc.Exists("C:\\WINDOWS\\WIN.TMP"));
  EXPECT_NE(before.ino, after.ino);
  // A change from outside, even of the same size, shows.
  pc.Write("C:\\WINDOWS\\WIN.INI", "NEW");
  Win16FileVersion changed;
  ASSERT_TRUE(Win16GetFileVersion("C:\\WINDOWS\\WIN.INI", &changed));
  EXPECT_TRUE(changed.mtimeNs != after.mtimeNs || changed.ino != after.ino);
  EXPECT_FALSE(Win16GetFileVersion("C:\\WINDOWS\\WIN.TMP", &after));
  EXPECT_EQ(errno, ENOENT);
}

// A replacement takes the attributes it is staged with, and a file staged
// with none carries no stored attributes at all.
TEST_F(FilesTest, AReplacementTakesTheAttributesItIsStagedWith) {
  const unsigned kAttribs[] = {_A_NORMAL, _A_HIDDEN | _A_ARCH, _A_RDONLY};
  for (unsigned attrib : kAttribs) {
    pc.Write("C:\\NEW.DAT", "old");
    int fd = Win16CreateReplacement("C:\\NEW.DAT");
    ASSERT_GE(fd, 0);
    EXPECT_EQ(_write(fd, "new", 3), 3);
    ASSERT_EQ(Win16StageReplacement(fd, attrib, FALSE), 0);
    EXPECT_EQ(pc.Read("C:\\NEW.DAT"), "old") << "in place before the commit";
    int err = -1;
    ASSERT_EQ(Win16CommitStaged(-1, &err, 1), 1u);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(pc.Read("C:\\NEW.DAT"), "new");
    unsigned got = 0xFF;
    ASSERT_EQ(_dos_getfileattr("C:\\NEW.DAT", &got), 0u);
    EXPECT_EQ(got, attrib);
    char text[16];
    EXPECT_EQ(getxattr(pc.Host("C:\\NEW.DAT").c_str(), "user.DOSATTRIB", text, sizeof text) < 0, attrib == _A_NORMAL)
        << attrib;
    _dos_setfileattr("C:\\NEW.DAT", _A_NORMAL);
  }
}

// A whole batch of replacements fits in a process that may hold only a few
// hundred descriptors, and every file of it, with its time, is in place
// after the commit.
TEST_F(FilesTest, AWholeBatchOfReplacementsHoldsFewDescriptors) {
  struct rlimit limit = {};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
  struct rlimit few = {256, limit.rlim_max};
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &few), 0);
  ASSERT_EQ(_mkdir("C:\\MANY"), 0);
  for (int i = 0; i < WIN16_MOST_STAGED; ++i) {
    char szName[32];
    snprintf(szName, sizeof szName, "C:\\MANY\\F%04d.DAT", i);
    int fd = Win16CreateReplacement(szName);
    ASSERT_GE(fd, 0) << szName << ": errno " << errno;
    ASSERT_EQ(_write(fd, szName, 4), 4);
    ASSERT_EQ(_dos_setftime(fd, 0x5A21, 0x6000), 0u);
    ASSERT_EQ(Win16StageReplacement(fd, _A_ARCH, FALSE), 0) << szName;
  }
  std::vector<int> errors(WIN16_MOST_STAGED, -1);
  ASSERT_EQ(Win16CommitStaged(-1, errors.data(), WIN16_MOST_STAGED), UINT(WIN16_MOST_STAGED));
  setrlimit(RLIMIT_NOFILE, &limit);
  EXPECT_EQ(std::count(errors.begin(), errors.end(), 0), WIN16_MOST_STAGED);
  unsigned date = 0, time = 0;
  char szLast[32];
  snprintf(szLast, sizeof szLast, "C:\\MANY\\F%04d.DAT", WIN16_MOST_STAGED - 1);
  int fd = _open(szLast, _O_RDONLY);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(_dos_getftime(fd, &date, &time), 0u);
  EXPECT_EQ(date, 0x5A21u);
  EXPECT_EQ(time, 0x6000u);
  _close(fd);
  EXPECT_EQ(pc.Read("C:\\MANY\\F0000.DAT"), "C:\\M");
}

// A directory made read-only from outside after a replacement was made in
// it takes no further one, though the layer holds it open.
TEST_F(FilesTest, ADirectoryMadeReadOnlyMeanwhileRefusesTheNextReplacement) {
  ASSERT_EQ(_mkdir("C:\\RO"), 0);
  int first = Win16CreateReplacement("C:\\RO\\ONE.DAT");
  ASSERT_GE(first, 0);
  ASSERT_EQ(chmod(pc.Host("C:\\RO").c_str(), 0555), 0);
  EXPECT_EQ(Win16CreateReplacement("C:\\RO\\TWO.DAT"), -1);
  EXPECT_EQ(errno, EACCES);
  chmod(pc.Host("C:\\RO").c_str(), 0755);
  _close(first);
}

// A program file (an ELF header) runs from a shell once it is in place:
// its read bits become execute bits too.  Other files stay unexecutable.
TEST_F(FilesTest, AReplacementThatIsAProgramGetsExecuteBits) {
  struct ProgramCase {
    std::string content;
    unsigned attrib;
    mode_t exec;
    size_t split = 0;  // written from here first, then from the start
  } cases[] = {{std::string("\x7F"
                            "ELF\x02\x01",
                            6),
                _A_NORMAL, 0111},
               {std::string("\x7F"
                            "ELF\x02\x01",
                            6),
                _A_NORMAL, 0111, 2},
               {"#!/bin/sh\n", _A_NORMAL, 0, 1},
               {std::string("\x7F"
                            "ELF",
                            4),
                _A_RDONLY, 0111},
               {"#!/bin/sh\n", _A_NORMAL, 0},
               {"\x7F"
                "EL",
                _A_NORMAL, 0}};
  for (const ProgramCase &c : cases) {
    int fd = Win16CreateReplacement("C:\\UPDATE.EXE");
    ASSERT_GE(fd, 0);
    std::string tail = c.content.substr(c.split);
    ASSERT_EQ(_lseek(fd, long(c.split), SEEK_SET), long(c.split));
    EXPECT_EQ(_write(fd, tail.data(), unsigned(tail.size())), int(tail.size()));
    if (c.split > 0) {
      ASSERT_EQ(_lseek(fd, 0, SEEK_SET), 0);
      EXPECT_EQ(_write(fd, c.content.data(), unsigned(c.split)), int(c.split));
    }
    ASSERT_EQ(Win16CommitReplacement(fd, c.attrib), 0);
    struct stat st {};
    ASSERT_EQ(stat(pc.Host("C:\\UPDATE.EXE").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0111, c.exec) << c.content;
    _dos_setfileattr("C:\\UPDATE.EXE", _A_NORMAL);
  }
}

}  // namespace
}  // namespace fendral::test
