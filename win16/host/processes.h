// host/processes.h - this process, its children and the programs it starts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace win16::host {

int ProcessId();
uint32_t EffectiveUid();
// A child that runs on from here (0 in the child, its id in the parent),
// or a negative errno.
int Fork();
// Whether the child has ended (1, with its exit code or -1 when a signal
// ended it), is still running (0, only without fWait), or an errno.
int WaitChild(int pid, bool fWait, int &exitCode);
int KillChild(int pid);
// Whether a process of that id runs on this host.
bool ProcessExists(int pid);
[[noreturn]] void ExitNow(int code);
// Starts the program file at path as a process of its own, detached from
// this one (nobody waits for it), with the arguments (argv[0] included), the
// environment (NAME=value) and the working directory cwd.  0 once the
// program runs, or the negative errno of a failed start (its exec included).
int Spawn(const std::string &path, const std::vector<std::string> &argv, const std::vector<std::string> &env,
          const std::string &cwd);
// This process's environment, NAME=value each.
std::vector<std::string> Environment();

}  // namespace win16::host
