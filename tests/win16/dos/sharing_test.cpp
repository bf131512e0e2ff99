// Sharing: a file another process writes, or has locked, opens with EACCES.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "fixture.h"

namespace fendral::test {
namespace {

// Another process that holds a file while the test runs.
class Holder {
 public:
  // how: "dos-write" opens it for writing through the DOS layer, "dos-read"
  // for reading, "lock" takes a POSIX write lock on the host file.
  Holder(const std::string &how, const std::string &dosPath, const std::string &hostPath) {
    int ready[2], release[2];
    if (pipe(ready) != 0 || pipe(release) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      close(release[1]);
      // A process of its own, as if it had been started afresh.
      Win16UnloadPc();
      Win16LoadPc();
      int fd = -1;
      if (how == "lock") {
        fd = open(hostPath.c_str(), O_RDWR);
        struct flock fl = {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        fcntl(fd, F_SETLK, &fl);
      } else {
        fd = _open(dosPath.c_str(), how == "dos-write" ? _O_RDWR : _O_RDONLY);
      }
      char c = fd >= 0 ? 'y' : 'n';
      (void)!write(ready[1], &c, 1);
      (void)!read(release[0], &c, 1);
      _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    char c = 0;
    fOk_ = read(ready[0], &c, 1) == 1 && c == 'y';
    close(ready[0]);
    release_ = release[1];
  }
  ~Holder() {
    close(release_);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
  }
  bool Ok() const { return fOk_; }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  bool fOk_ = false;
};

using SharingTest = DosTest;

struct ShareCase {
  const char *holder;
  int oflag;
  bool fDenied;
};

TEST_F(SharingTest, OpensDeniedWhileAnotherProcessWritesOrLocks) {
  pc.Write("C:\\SHARED.TXT", "data");
  const ShareCase cases[] = {
      {"dos-write", _O_RDONLY, true}, {"dos-write", _O_RDWR, true},   {"lock", _O_RDONLY, true},
      {"lock", _O_WRONLY, true},      {"dos-read", _O_RDONLY, false}, {"dos-read", _O_WRONLY, false},
  };
  for (const auto &c : cases) {
    Holder holder(c.holder, "C:\\SHARED.TXT", pc.Host("C:\\SHARED.TXT"));
    ASSERT_TRUE(holder.Ok()) << c.holder;
    errno = 0;
    int fd = _open("C:\\SHARED.TXT", c.oflag);
    EXPECT_EQ(fd < 0, c.fDenied) << c.holder << " " << c.oflag;
    if (c.fDenied) {
      EXPECT_EQ(errno, EACCES) << c.holder;
    }
    if (fd >= 0) _close(fd);
  }
  // Once the other process is gone the file opens again.
  int fd = _open("C:\\SHARED.TXT", _O_RDWR);
  EXPECT_GE(fd, 0);
  _close(fd);
}

TEST_F(SharingTest, TheOtherProcessIsDeniedWhileThisOneWrites) {
  pc.Write("C:\\SHARED.TXT", "data");
  int fd = _open("C:\\SHARED.TXT", _O_WRONLY);
  ASSERT_GE(fd, 0);
  {
    Holder reader("dos-read", "C:\\SHARED.TXT", "");
    EXPECT_FALSE(reader.Ok());
  }
  // This process's own handles share the file.
  int again = _open("C:\\SHARED.TXT", _O_RDWR);
  EXPECT_GE(again, 0);
  _close(fd);
  {
    Holder reader("dos-read", "C:\\SHARED.TXT", "");
    EXPECT_FALSE(reader.Ok());  // the second handle still writes
  }
  _close(again);
  Holder reader("dos-read", "C:\\SHARED.TXT", "");
  EXPECT_TRUE(reader.Ok());
}

}  // namespace
}  // namespace fendral::test
