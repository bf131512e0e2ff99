// The main of every test program: each case runs in a process of its own.
//
// The programs keep their state in globals that start as at a real start,
// and no case resets them for the next.  So a test program started by hand
// lists the cases its filter selects and starts itself once per case, with
// that case's exact name as its filter and kChildMarker in its environment;
// it then reports the cases as one run does, and fails if any of them failed.
// CTest already starts one process per case with an exact name: such a run,
// a listing, and a child run in this process without starting another.

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

extern char **environ;

namespace {

constexpr const char *kChildMarker = "FENDRAL_TEST_CHILD";
constexpr std::string_view kFilterFlag = "--gtest_filter=";

// One child's run: what it printed (stdout and stderr together) and how it
// ended, or why it could not be started.
struct ChildRun {
  std::string output;
  int status = 0;      // as waitpid reports it
  int spawnError = 0;  // an errno value when it did not start
};

// Starts this program with `args` (and the child marker) and waits for it.
// Its output goes to a file rather than a pipe, so that a process it leaves
// behind cannot keep the run waiting.
ChildRun RunChild(const std::vector<std::string> &args) {
  ChildRun run;
  FILE *capture = std::tmpfile();
  if (capture == nullptr) {
    run.spawnError = errno;
    return run;
  }
  std::vector<char *> argv;
  for (const std::string &arg : args) argv.push_back(const_cast<char *>(arg.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fileno(capture), STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, fileno(capture), STDERR_FILENO);
  pid_t pid = 0;
  run.spawnError = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (run.spawnError == 0) {
    while (waitpid(pid, &run.status, 0) < 0 && errno == EINTR) {
    }
    std::rewind(capture);
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, capture)) > 0;) run.output.append(buffer, n);
  }
  std::fclose(capture);
  return run;
}

bool Exited(const ChildRun &run) { return WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0; }

std::string HowItEnded(const ChildRun &run) {
  if (WIFSIGNALED(run.status)) return std::string("killed by signal ") + strsignal(WTERMSIG(run.status));
  return "exit status " + std::to_string(WEXITSTATUS(run.status));
}

bool StartsWith(std::string_view line, std::string_view prefix) { return line.substr(0, prefix.size()) == prefix; }

// The full names of the cases a filter selects, in the order they run, read
// from the program's own listing ("Suite." lines, then "  Name" lines, each
// perhaps followed by "  # ..." telling its parameter).
std::vector<std::string> ParseListing(const std::string &listing) {
  std::vector<std::string> names;
  std::string suite;
  std::istringstream lines(listing);
  for (std::string line; std::getline(lines, line);) {
    std::string_view text = line;
    bool fCase = StartsWith(text, "  ");
    if (fCase) text.remove_prefix(2);
    text = text.substr(0, text.find_first_of(" #"));
    if (text.empty()) continue;
    if (!fCase)
      suite = text;
    else if (!suite.empty())
      names.push_back(suite + std::string(text));
  }
  return names;
}

// A filter that names one case exactly: no pattern, no list, no exclusion.
bool NamesOneCase(const std::string &filter) {
  return !filter.empty() && filter.find_first_of("*?:-") == std::string::npos;
}

enum class Outcome { kPassed, kSkipped, kFailed };

// What a child printed for its case, without the frame of a run of its own:
// from "[ RUN      ]" to the line that ends the case.
std::string CaseLines(const std::string &output, const std::string &name) {
  size_t start = output.find("[ RUN      ] " + name + "\n");
  if (start == std::string::npos) return {};
  for (const char *end : {"[       OK ] ", "[  FAILED  ] ", "[  SKIPPED ] "}) {
    size_t at = output.find(end + name + " (", start);
    if (at != std::string::npos) return output.substr(start, output.find('\n', at) + 1 - start);
  }
  return {};
}

Outcome Report(const std::string &name, const ChildRun &run) {
  if (run.spawnError != 0) {
    std::cout << "[  FAILED  ] " << name << " (could not be started: " << std::strerror(run.spawnError) << ")\n";
    return Outcome::kFailed;
  }
  std::string lines = CaseLines(run.output, name);
  bool fRan = run.output.find("[==========] 1 test from 1 test suite ran.") != std::string::npos;
  bool fFailed = lines.find("[  FAILED  ] " + name + " (") != std::string::npos;
  if (fRan && (Exited(run) || fFailed)) {
    std::cout << lines;
    if (fFailed) return Outcome::kFailed;
    return lines.find("[  SKIPPED ] " + name + " (") == std::string::npos ? Outcome::kPassed : Outcome::kSkipped;
  }
  // A crash, an exit in the middle, or a failure after the case: all it said
  // from the case's start on.
  size_t start = run.output.find("[ RUN      ] " + name + "\n");
  if (start == std::string::npos)
    std::cout << "[ RUN      ] " << name << "\n" << run.output;
  else
    std::cout << std::string_view(run.output).substr(start);
  std::cout << "[  FAILED  ] " << name << " (" << (fRan ? "" : "did not finish, ") << HowItEnded(run) << ")\n";
  return Outcome::kFailed;
}

std::string Plural(size_t n, const char *noun) { return std::to_string(n) + " " + noun + (n == 1 ? "" : "s"); }

int RunEachInItsOwnProcess(const std::vector<std::string> &args) {
  std::vector<std::string> listArgs = args;
  listArgs.push_back("--gtest_list_tests");
  ChildRun listing = RunChild(listArgs);
  if (listing.spawnError != 0 || !Exited(listing)) {
    std::cerr << "The cases could not be listed: "
              << (listing.spawnError != 0 ? std::strerror(listing.spawnError) : listing.output) << "\n";
    return 1;
  }
  std::vector<std::string> names = ParseListing(listing.output);

  std::vector<std::string> childArgs;
  for (const std::string &arg : args)
    if (!StartsWith(arg, kFilterFlag)) childArgs.push_back(arg);
  childArgs.push_back({});

  std::cout << "[==========] Running " << Plural(names.size(), "test") << ", each in a process of its own.\n"
            << std::flush;
  auto start = std::chrono::steady_clock::now();
  std::vector<std::string> skipped, failed;
  size_t ran = 0;
  for (const std::string &name : names) {
    ++ran;
    childArgs.back() = std::string(kFilterFlag) + name;
    Outcome outcome = Report(name, RunChild(childArgs));
    std::cout << std::flush;
    if (outcome == Outcome::kSkipped) skipped.push_back(name);
    if (outcome == Outcome::kFailed) {
      failed.push_back(name);
      if (GTEST_FLAG_GET(fail_fast)) break;
    }
  }
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();

  std::cout << "[==========] " << Plural(ran, "test") << " ran. (" << ms << " ms total)\n"
            << "[  PASSED  ] " << Plural(ran - skipped.size() - failed.size(), "test") << ".\n";
  if (!skipped.empty()) {
    std::cout << "[  SKIPPED ] " << Plural(skipped.size(), "test") << ", listed below:\n";
    for (const std::string &name : skipped) std::cout << "[  SKIPPED ] " << name << "\n";
  }
  if (!failed.empty()) {
    std::cout << "[  FAILED  ] " << Plural(failed.size(), "test") << ", listed below:\n";
    for (const std::string &name : failed) std::cout << "[  FAILED  ] " << name << "\n";
    std::cout << "\n " << failed.size() << " FAILED TEST" << (failed.size() == 1 ? "" : "S") << "\n";
  }
  return failed.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char **argv) {
  std::vector<std::string> args(argv, argv + argc);
  testing::InitGoogleTest(&argc, argv);
  if (std::getenv(kChildMarker) != nullptr || GTEST_FLAG_GET(list_tests) || NamesOneCase(GTEST_FLAG_GET(filter)))
    return RUN_ALL_TESTS();
  setenv(kChildMarker, "1", 1);
  return RunEachInItsOwnProcess(args);
}
