// child.h - what the benchmarks that run whole programs share: a program run
// as a child process, timed from fork to exit, with its peak memory
// (ru_maxrss from wait4), the median of several runs, and the bench line
// with both sides' figures.
//
// Every run starts from a launcher, a process forked before the benchmark
// made anything (StartLauncher, first thing in main): a run forked from the
// benchmark itself would count the benchmark's own pages in its peak
// memory, since the kernel keeps across exec the largest resident size the
// process had.  The launcher writes the host's dirty pages out before each
// run, so that no run pays for another's writes.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace bench {

struct ChildRun {
  double seconds = 0;
  long maxRssKb = 0;
  bool fOk = false;  // exited with 0
};

namespace detail {

inline int g_launcher = -1;  // our end of the launcher's socket

struct Reply {
  ChildRun run;
  int status;
};

inline ChildRun RunHere(char *const *argv, int fdStderr, int &status) {
  sync();
  ChildRun run;
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid < 0) return run;
  if (pid == 0) {
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    if (fdStderr >= 0) dup2(fdStderr, 2);
    execvp(argv[0], argv);
    _exit(127);
  }
  struct rusage usage {};
  if (wait4(pid, &status, 0, &usage) != pid) return run;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.maxRssKb = usage.ru_maxrss;
  run.fOk = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
}

// The launcher: one request a message (the arguments, each ended by NUL;
// the descriptor for the run's stderr alongside), one Reply each; it ends
// when the socket closes.
[[noreturn]] inline void Serve(int sock) {
  static char buffer[1 << 16];
  for (;;) {
    char control[CMSG_SPACE(sizeof(int))] = {};
    iovec iov{buffer, sizeof buffer};
    msghdr msg{};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    ssize_t n = recvmsg(sock, &msg, 0);
    if (n <= 0 || buffer[n - 1] != '\0') _exit(0);
    int fdStderr = -1;
    if (cmsghdr *c = CMSG_FIRSTHDR(&msg); c && c->cmsg_type == SCM_RIGHTS) std::memcpy(&fdStderr, CMSG_DATA(c), sizeof fdStderr);
    std::vector<char *> argv;
    for (ssize_t at = 0; at < n; at += static_cast<ssize_t>(std::strlen(buffer + at)) + 1) argv.push_back(buffer + at);
    argv.push_back(nullptr);
    Reply reply{};
    reply.run = RunHere(argv.data(), fdStderr, reply.status);
    if (fdStderr >= 0) close(fdStderr);
    if (write(sock, &reply, sizeof reply) != static_cast<ssize_t>(sizeof reply)) _exit(1);
  }
}

}  // namespace detail

// Forks the launcher; first thing in main (else the first run forks it).
inline void StartLauncher() {
  int fds[2];
  if (detail::g_launcher >= 0 || socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds) != 0) return;
  fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    // It holds none of the benchmark's descriptors (a terminal's end kept
    // open would never let the other end see its last writer go).
    close_range(3, static_cast<unsigned>(fds[1]) - 1, 0);
    close_range(static_cast<unsigned>(fds[1]) + 1, ~0u, 0);
    detail::Serve(fds[1]);
  }
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    return;
  }
  detail::g_launcher = fds[0];
}

// Runs argv[0] (searched in PATH) with stdin and stdout on /dev/null and
// stderr on fdStderr (-1: this process's).
inline ChildRun Run(const std::vector<std::string> &argv, int fdStderr = -1) {
  StartLauncher();
  std::string request;
  for (const std::string &arg : argv) request += arg + '\0';
  int fd = fdStderr >= 0 ? fdStderr : 2;
  char control[CMSG_SPACE(sizeof(int))] = {};
  iovec iov{request.data(), request.size()};
  msghdr msg{};
  msg.msg_iov = &iov;
  msg.msg_iovlen = 1;
  msg.msg_control = control;
  msg.msg_controllen = sizeof control;
  cmsghdr *c = CMSG_FIRSTHDR(&msg);
  c->cmsg_level = SOL_SOCKET;
  c->cmsg_type = SCM_RIGHTS;
  c->cmsg_len = CMSG_LEN(sizeof fd);
  std::memcpy(CMSG_DATA(c), &fd, sizeof fd);
  detail::Reply reply{};
  if (detail::g_launcher < 0 || sendmsg(detail::g_launcher, &msg, 0) < 0 ||
      read(detail::g_launcher, &reply, sizeof reply) != static_cast<ssize_t>(sizeof reply)) {
    fprintf(stderr, "bench: the launcher is gone\n");
    exit(1);
  }
  if (!reply.run.fOk) fprintf(stderr, "bench: %s failed (status %d)\n", argv[0].c_str(), reply.status);
  return reply.run;
}

// Drops the host's page, dentry and inode caches; false where this user
// may not.
inline bool DropCaches() {
  int fd = open("/proc/sys/vm/drop_caches", O_WRONLY | O_CLOEXEC);
  bool fDone = fd >= 0 && write(fd, "3", 1) == 1;
  if (fd >= 0) close(fd);
  return fDone;
}

// A run of a program followed by `sync -f` on what it wrote, timed as one:
// the peer made as durable as a run of ours that says it is done.
inline ChildRun RunSynced(const std::vector<std::string> &argv, const std::string &dest) {
  std::vector<std::string> shell = {"sh", "-c", "\"$@\" && exec sync -f \"$0\"", dest};
  shell.insert(shell.end(), argv.begin(), argv.end());
  return Run(shell);
}

// The runs of one side: the median time, and the most memory any run took.
struct Runs {
  std::vector<double> seconds;
  long maxRssKb = 0;
  bool fOk = true;
  void Add(const ChildRun &run) {
    seconds.push_back(run.seconds);
    maxRssKb = std::max(maxRssKb, run.maxRssKb);
    fOk = fOk && run.fOk;
  }
  double Median() const {
    if (seconds.empty()) return 0;
    std::vector<double> sorted = seconds;
    std::sort(sorted.begin(), sorted.end());
    size_t n = sorted.size();
    return n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
  }
  double Min() const { return seconds.empty() ? 0 : *std::min_element(seconds.begin(), seconds.end()); }
};

// bench NAME: ratio=R ours=T1 PEER=T2 goal=G min_ratio=R2 ours_rss=M1 PEER_rss=M2 (medians)
inline void Print(const char *pszName, const Runs &ours, const char *pszPeer, const Runs &peer, const char *pszGoal) {
  printf("bench %s: ratio=%.2f ours=%.3fs %s=%.3fs goal%s min_ratio=%.2f ours_rss=%.1fMB %s_rss=%.1fMB runs=%zu\n",
         pszName, ours.Median() / peer.Median(), ours.Median(), pszPeer, peer.Median(), pszGoal,
         ours.Min() / peer.Min(), ours.maxRssKb / 1024.0, pszPeer, peer.maxRssKb / 1024.0, ours.seconds.size());
  fflush(stdout);
}

// bench NAME: ratio=R ours=M1MB PEER=M2MB goal=G, peak memory
inline void PrintMemory(const char *pszName, const Runs &ours, const char *pszPeer, const Runs &peer,
                        const char *pszGoal) {
  printf("bench %s: ratio=%.2f ours=%.1fMB %s=%.1fMB goal%s\n", pszName,
         static_cast<double>(ours.maxRssKb) / static_cast<double>(peer.maxRssKb), ours.maxRssKb / 1024.0, pszPeer,
         peer.maxRssKb / 1024.0, pszGoal);
  fflush(stdout);
}

}  // namespace bench
