// This process, its children and the programs it starts.
#include "host/processes.h"

#include <pthread.h>

#include <string>
#include <vector>

#include "host/seam.h"
#include "host/system_call_table.h"

namespace win16::host {

namespace {

int g_processId = 0;  // 0: not asked yet in this process

}  // namespace

int ProcessId() {
  static const bool fForgetsOnFork = pthread_atfork(nullptr, nullptr, [] { g_processId = 0; }) == 0;
  if (g_processId == 0 || !fForgetsOnFork) g_processId = sys::getpid();
  return g_processId;
}

uint32_t EffectiveUid() { return sys::geteuid(); }

int Fork() {
  pid_t pid = sys::fork();
  return pid < 0 ? Errno() : pid;
}

int WaitChild(int pid, bool fWait, int &exitCode) {
  int status = 0;
  pid_t got;
  do {
    got = sys::waitpid(pid, &status, fWait ? 0 : WNOHANG);
  } while (got < 0 && errno == EINTR);
  if (got < 0) return Errno();
  if (got == 0) return 0;
  exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return 1;
}

int KillChild(int pid) { return sys::kill(pid, SIGKILL) == 0 ? 0 : Errno(); }

bool ProcessExists(int pid) { return pid > 0 && (sys::kill(pid, 0) == 0 || errno == EPERM); }

void ExitNow(int code) {
  sys::_exit(code);
  // Only a test's stand-in returns; the process ends all the same.
  std::abort();
}

namespace {

std::vector<char *> CStrings(const std::vector<std::string> &strings) {
  std::vector<char *> pointers;
  for (const std::string &s : strings) pointers.push_back(const_cast<char *>(s.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

// Reports a failed step's errno through the pipe; safe after fork.
void ReportErrno(int reportFd) {
  int err = errno;
  ssize_t written = sys::write(reportFd, &err, sizeof err);
  (void)written;
}

}  // namespace

int Spawn(const std::string &path, const std::vector<std::string> &argv, const std::vector<std::string> &env,
          const std::string &cwd) {
  std::vector<char *> args = CStrings(argv);
  std::vector<char *> envp = CStrings(env);
  int report[2];
  if (sys::pipe2(report, O_CLOEXEC) != 0) return Errno();
  // The program runs as a grandchild, so that it is nobody's child here to
  // wait for: the child that starts it ends at once.  After fork only calls
  // that are safe there.
  pid_t child = sys::fork();
  if (child == 0) {
    sys::close(report[0]);
    pid_t program = sys::fork();
    if (program == 0) {
      if (sys::chdir(cwd.c_str()) == 0) sys::execve(path.c_str(), args.data(), envp.data());
      ReportErrno(report[1]);
      sys::_exit(127);
    }
    if (program < 0) ReportErrno(report[1]);
    sys::_exit(0);
  }
  int err = child < 0 ? Errno() : 0;
  sys::close(report[1]);
  if (child > 0) {
    while (sys::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    // The pipe closes without a word when the exec succeeded.
    int reported = 0;
    ssize_t got;
    do {
      got = sys::read(report[0], &reported, sizeof reported);
    } while (got < 0 && errno == EINTR);
    if (got == static_cast<ssize_t>(sizeof reported)) err = -reported;
  }
  sys::close(report[0]);
  return err;
}

std::vector<std::string> Environment() {
  std::vector<std::string> env;
  for (char **pp = environ; *pp != nullptr; ++pp) env.emplace_back(*pp);
  return env;
}

}  // namespace win16::host
