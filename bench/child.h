// child.h - what the benchmarks that run whole programs share: a program run
// as a child process, timed from fork to exit, with its peak memory
// (ru_maxrss from wait4), and the bench line with both runs' figures.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace bench {

struct ChildRun {
  double seconds = 0;
  long maxRssKb = 0;
  bool fOk = false;  // exited with 0
};

// Runs argv[0] (searched in PATH) with stdin and stdout on /dev/null and
// stderr on fdStderr (-1: this process's).  The host's dirty pages are
// written out first, so that no run pays for another's writes.
inline ChildRun Run(const std::vector<std::string> &argv, int fdStderr = -1) {
  sync();
  std::vector<char *> args;
  for (const std::string &arg : argv) args.push_back(const_cast<char *>(arg.c_str()));
  args.push_back(nullptr);
  ChildRun run;
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid < 0) return run;
  if (pid == 0) {
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    if (fdStderr >= 0) dup2(fdStderr, 2);
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  if (wait4(pid, &status, 0, &usage) != pid) return run;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.maxRssKb = usage.ru_maxrss;
  run.fOk = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (!run.fOk) fprintf(stderr, "bench: %s failed (status %d)\n", argv[0].c_str(), status);
  return run;
}

// The best of several runs: least time, and the most memory any run took.
struct Best {
  double seconds = 1e9;
  long maxRssKb = 0;
  bool fOk = true;
  void Add(const ChildRun &run) {
    seconds = std::min(seconds, run.seconds);
    maxRssKb = std::max(maxRssKb, run.maxRssKb);
    fOk = fOk && run.fOk;
  }
};

// bench NAME: ratio=R ours=T1 PEER=T2 goal=G ours_rss=M1 PEER_rss=M2
inline void Print(const char *pszName, const Best &ours, const char *pszPeer, const Best &peer, const char *pszGoal) {
  printf("bench %s: ratio=%.2f ours=%.3fs %s=%.3fs goal%s ours_rss=%.1fMB %s_rss=%.1fMB\n", pszName,
         ours.seconds / peer.seconds, ours.seconds, pszPeer, peer.seconds, pszGoal, ours.maxRssKb / 1024.0, pszPeer,
         peer.maxRssKb / 1024.0);
  fflush(stdout);
}

}  // namespace bench
