// host/system_call_table.h - the system calls of the layer, one entry each,
// for the host seam's own files only.  Every call goes through sys::NAME,
// which counts it, fails it when a test asked for that, and calls whatever
// the table holds for it now (the real call unless a test replaced it).
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/timerfd.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <ctime>

#include "host/system_calls.h"

// getxattrat's number is the same on every architecture; older headers
// lack it.
inline constexpr long kSysGetxattrat = 464;

// X(name, result, parameters, arguments, the real call, the result of a failed call)
// The watch descriptor is read as "inotify_read", so that the calls named
// "read" are the reads of files alone; its signal is set up as
// "fcntl_signal" and "fcntl_owner", so that "fcntl" is locks alone.
// "clock_gettime" is the monotonic clock (the wall clock is "time"), and
// the layer's diagnostics go out as "write_stderr", apart from "write".
#define WIN16_HOST_SYSTEM_CALLS(X)                                                                                     \
  X(openat2, long, (int d, const char *p, struct open_how *h, size_t n), (d, p, h, n),                                 \
    ::syscall(SYS_openat2, d, p, h, n), -1)                                                                            \
  X(open, int, (const char *p, int f, mode_t m), (p, f, m), ::open(p, f, m), -1)                                       \
  X(openat, int, (int d, const char *p, int f, mode_t m), (d, p, f, m), ::openat(d, p, f, m), -1)                      \
  X(close, int, (int fd), (fd), ::close(fd), -1)                                                                       \
  X(read, ssize_t, (int fd, void *b, size_t n), (fd, b, n), ::read(fd, b, n), -1)                                      \
  X(write, ssize_t, (int fd, const void *b, size_t n), (fd, b, n), ::write(fd, b, n), -1)                              \
  X(lseek, off_t, (int fd, off_t o, int w), (fd, o, w), ::lseek(fd, o, w), -1)                                         \
  X(ftruncate, int, (int fd, off_t n), (fd, n), ::ftruncate(fd, n), -1)                                                \
  X(fsync, int, (int fd), (fd), ::fsync(fd), -1)                                                                       \
  X(sync_file_range, int, (int fd, off_t o, off_t n, unsigned f), (fd, o, n, f), ::sync_file_range(fd, o, n, f), -1)   \
  X(syncfs, int, (int fd), (fd), ::syncfs(fd), -1)                                                                     \
  X(fstat, int, (int fd, struct stat *s), (fd, s), ::fstat(fd, s), -1)                                                 \
  X(fstatat, int, (int d, const char *p, struct stat *s, int f), (d, p, s, f), ::fstatat(d, p, s, f), -1)              \
  X(stat, int, (const char *p, struct stat *s), (p, s), ::stat(p, s), -1)                                              \
  X(lstat, int, (const char *p, struct stat *s), (p, s), ::lstat(p, s), -1)                                            \
  X(readlink, ssize_t, (const char *p, char *b, size_t n), (p, b, n), ::readlink(p, b, n), -1)                         \
  X(fstatvfs, int, (int fd, struct statvfs *s), (fd, s), ::fstatvfs(fd, s), -1)                                        \
  X(access, int, (const char *p, int m), (p, m), ::access(p, m), -1)                                                   \
  X(getdents64, ssize_t, (int fd, void *b, size_t n), (fd, b, n), ::getdents64(fd, b, n), -1)                          \
  X(getxattr, ssize_t, (const char *p, const char *n, void *v, size_t c), (p, n, v, c), ::getxattr(p, n, v, c), -1)    \
  X(getxattrat, long, (int d, const char *p, unsigned f, const char *n, void *a, size_t c), (d, p, f, n, a, c),        \
    ::syscall(kSysGetxattrat, d, p, f, n, a, c), -1)                                                                   \
  X(lgetxattr, ssize_t, (const char *p, const char *n, void *v, size_t c), (p, n, v, c), ::lgetxattr(p, n, v, c), -1)  \
  X(setxattr, int, (const char *p, const char *n, const void *v, size_t c, int f), (p, n, v, c, f),                    \
    ::setxattr(p, n, v, c, f), -1)                                                                                     \
  X(lsetxattr, int, (const char *p, const char *n, const void *v, size_t c, int f), (p, n, v, c, f),                   \
    ::lsetxattr(p, n, v, c, f), -1)                                                                                    \
  X(mkdir, int, (const char *p, mode_t m), (p, m), ::mkdir(p, m), -1)                                                  \
  X(mkdirat, int, (int d, const char *p, mode_t m), (d, p, m), ::mkdirat(d, p, m), -1)                                 \
  X(unlink, int, (const char *p), (p), ::unlink(p), -1)                                                                \
  X(unlinkat, int, (int d, const char *p, int f), (d, p, f), ::unlinkat(d, p, f), -1)                                  \
  X(renameat, int, (int d1, const char *p1, int d2, const char *p2), (d1, p1, d2, p2), ::renameat(d1, p1, d2, p2), -1) \
  X(symlink, int, (const char *t, const char *p), (t, p), ::symlink(t, p), -1)                                         \
  X(chmod, int, (const char *p, mode_t m), (p, m), ::chmod(p, m), -1)                                                  \
  X(fchmodat, int, (int d, const char *p, mode_t m, int f), (d, p, m, f), ::fchmodat(d, p, m, f), -1)                  \
  X(utimensat, int, (int d, const char *p, const struct timespec *t, int f), (d, p, t, f), ::utimensat(d, p, t, f),    \
    -1)                                                                                                                \
  X(fcntl, int, (int fd, int c, struct flock *l), (fd, c, l), ::fcntl(fd, c, l), -1)                                   \
  X(dup, int, (int fd), (fd), ::fcntl(fd, F_DUPFD_CLOEXEC, 0), -1)                                                     \
  X(flock, int, (int fd, int op), (fd, op), ::flock(fd, op), -1)                                                       \
  X(timerfd_create, int, (int c, int f), (c, f), ::timerfd_create(c, f), -1)                                           \
  X(timerfd_settime, int, (int fd, int f, const struct itimerspec *n, struct itimerspec *o), (fd, f, n, o),            \
    ::timerfd_settime(fd, f, n, o), -1)                                                                                \
  X(inotify_init1, int, (int f), (f), ::inotify_init1(f), -1)                                                          \
  X(inotify_read, ssize_t, (int fd, void *b, size_t n), (fd, b, n), ::read(fd, b, n), -1)                              \
  X(inotify_add_watch, int, (int fd, const char *p, uint32_t m), (fd, p, m), ::inotify_add_watch(fd, p, m), -1)        \
  X(inotify_rm_watch, int, (int fd, int wd), (fd, wd), ::inotify_rm_watch(fd, wd), -1)                                 \
  X(fcntl_signal, int, (int fd, int c, long a), (fd, c, a), ::fcntl(fd, c, a), -1)                                     \
  X(fcntl_owner, int, (int fd, const struct f_owner_ex *o), (fd, o), ::fcntl(fd, F_SETOWN_EX, o), -1)                  \
  X(gettid, pid_t, (), (), ::gettid(), -1)                                                                             \
  X(getcwd, char *, (char *b, size_t n), (b, n), ::getcwd(b, n), nullptr)                                              \
  X(realpath, char *, (const char *p, char *b), (p, b), ::realpath(p, b), nullptr)                                     \
  X(time, time_t, (time_t * t), (t), ::time(t), -1)                                                                    \
  X(clock_gettime, int, (struct timespec * t), (t), ::clock_gettime(CLOCK_MONOTONIC, t), -1)                            \
  X(nanosleep, int, (const struct timespec *t, struct timespec *r), (t, r), ::nanosleep(t, r), -1)                     \
  X(localtime_r, struct tm *, (const time_t *t, struct tm *o), (t, o), ::localtime_r(t, o), nullptr)                   \
  X(getenv, char *, (const char *n), (n), ::getenv(n), nullptr)                                                        \
  X(atexit, int, (void (*f)()), (f), ::atexit(f), -1)                                                                  \
  X(setlocale, char *, (int c, const char *l), (c, l), ::setlocale(c, l), nullptr)                                     \
  X(write_stderr, ssize_t, (const void *b, size_t n), (b, n), ::write(STDERR_FILENO, b, n), -1)                        \
  X(getpid, pid_t, (), (), ::getpid(), -1)                                                                             \
  X(geteuid, uid_t, (), (), ::geteuid(), uid_t(-1))                                                                    \
  X(umask, mode_t, (mode_t m), (m), ::umask(m), mode_t(0))                                                             \
  X(socket, int, (int d, int t, int p), (d, t, p), ::socket(d, t, p), -1)                                              \
  X(socketpair, int, (int d, int t, int p, int *s), (d, t, p, s), ::socketpair(d, t, p, s), -1)                        \
  X(connect, int, (int fd, const struct sockaddr *a, socklen_t n), (fd, a, n), ::connect(fd, a, n), -1)                \
  X(bind, int, (int fd, const struct sockaddr *a, socklen_t n), (fd, a, n), ::bind(fd, a, n), -1)                      \
  X(listen, int, (int fd, int n), (fd, n), ::listen(fd, n), -1)                                                        \
  X(accept4, int, (int fd, struct sockaddr *a, socklen_t *n, int f), (fd, a, n, f), ::accept4(fd, a, n, f), -1)        \
  X(getsockopt, int, (int fd, int l, int o, void *v, socklen_t *n), (fd, l, o, v, n), ::getsockopt(fd, l, o, v, n),    \
    -1)                                                                                                                \
  X(setsockopt, int, (int fd, int l, int o, const void *v, socklen_t n), (fd, l, o, v, n),                             \
    ::setsockopt(fd, l, o, v, n), -1)                                                                                  \
  X(poll, int, (struct pollfd * f, nfds_t n, int t), (f, n, t), ::poll(f, n, t), -1)                                   \
  X(fork, pid_t, (), (), ::fork(), -1)                                                                                 \
  X(pipe2, int, (int *f, int o), (f, o), ::pipe2(f, o), -1)                                                            \
  X(chdir, int, (const char *p), (p), ::chdir(p), -1)                                                                  \
  X(execve, int, (const char *p, char *const *a, char *const *e), (p, a, e), ::execve(p, a, e), -1)                    \
  X(waitpid, pid_t, (pid_t p, int *s, int o), (p, s, o), ::waitpid(p, s, o), -1)                                       \
  X(kill, int, (pid_t p, int s), (p, s), ::kill(p, s), -1)                                                             \
  X(_exit, void, (int s), (s), ::_exit(s), 0)                                                                          \
  X(sigaction, int, (int s, const struct sigaction *a, struct sigaction *o), (s, a, o), ::sigaction(s, a, o), -1)      \
  X(raise, int, (int s), (s), ::raise(s), -1)                                                                          \
  X(isatty, int, (int fd), (fd), ::isatty(fd), 0)                                                                      \
  X(tcgetattr, int, (int fd, struct termios *t), (fd, t), ::tcgetattr(fd, t), -1)                                      \
  X(tcsetattr, int, (int fd, int a, const struct termios *t), (fd, a, t), ::tcsetattr(fd, a, t), -1)

namespace win16::host {

struct SystemCallEntry {
  const char *pszName;
  SystemCall current;
  SystemCall real;
  CallFault fault;
};

namespace sys {

enum Index : int {
#define WIN16_HOST_INDEX(name, result, params, args, call, failed) k_##name,
  WIN16_HOST_SYSTEM_CALLS(WIN16_HOST_INDEX)
#undef WIN16_HOST_INDEX
      kCount
};

extern SystemCallEntry g_table[kCount];

#define WIN16_HOST_CALL(name, result, params, args, call, failed)  \
  inline result name params {                                      \
    SystemCallEntry &entry = g_table[k_##name];                    \
    if (int err = entry.fault.Take()) {                            \
      errno = err;                                                 \
      return static_cast<result>(failed);                          \
    }                                                              \
    return reinterpret_cast<result(*) params>(entry.current) args; \
  }
WIN16_HOST_SYSTEM_CALLS(WIN16_HOST_CALL)
#undef WIN16_HOST_CALL

}  // namespace sys
}  // namespace win16::host
