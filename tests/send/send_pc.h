// send_pc.h - the PC that send's tests run on, with C: the source, D: the
// To drive, and A: a removable drive whose disks are the folders that send
// writes; the real send binary run on it, and what its disks hold.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "support/pc.h"
#include "win16.h"

namespace fendral::test {

struct SendResult {
  int rc = -1;
  std::string output;  // stdout and stderr
};

// Where the disks go: disks/set/N of the PC, which A:'s media list names.
constexpr int kMaxDisks = 12;

class SendPcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<std::string> media;
    for (int n = 1; n <= kMaxDisks; ++n) media.push_back("set/" + std::to_string(n));
    pc.Removable('A').Fixed('C').Fixed('D').System("cwd", "C:\\FENDRAL").Media('A', media);
    pc.MkDir("C:\\FENDRAL");
    pc.Load();
  }

  std::string SetDir() const { return pc.Root() + "/disks/set"; }

  // Runs build/bin/send on this PC with the arguments (each quoted for the
  // shell) and stdin from the text.
  SendResult Send(const std::vector<std::string> &args, const std::string &input = "") {
    std::string inputPath = pc.Root() + "/send-input";
    std::ofstream(inputPath) << input;
    std::string command = "FENDRAL_PC='" + pc.IniPath() + "' '" SEND_BINARY "'";
    for (const std::string &arg : args) command += " '" + arg + "'";
    command += " < '" + inputPath + "' 2>&1; echo \"EXIT=$?\"";
    SendResult result;
    FILE *pipe = popen(command.c_str(), "r");
    char buffer[4096];
    size_t count;
    while ((count = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, count);
    pclose(pipe);
    size_t exit = result.output.rfind("EXIT=");
    if (exit != std::string::npos) {
      result.rc = std::stoi(result.output.substr(exit + 5));
      result.output.resize(exit);
    }
    return result;
  }

  // The disks send wrote.
  int DiskCount() const {
    int n = 0;
    while (std::filesystem::exists(SetDir() + "/" + std::to_string(n + 1))) ++n;
    return n;
  }

  TestPc pc;
};

// Every file below a DOS directory: path below it -> content, date, time,
// attributes, as DOS reports them.
struct Seen {
  std::string content;
  unsigned date, time, attrib;
  bool operator==(const Seen &) const = default;
};

inline void ListTree(const TestPc &pc, const std::string &dir, const std::string &rel, std::map<std::string, Seen> &out) {
  find_t found;
  for (unsigned err = _dos_findfirst((dir + "\\*.*").c_str(), _A_HIDDEN | _A_SYSTEM | _A_SUBDIR | _A_RDONLY, &found);
       err == 0; err = _dos_findnext(&found)) {
    std::string name = found.name;
    if (name == "." || name == "..") continue;
    if (found.attrib & _A_SUBDIR) {
      ListTree(pc, dir + "\\" + name, rel + "\\" + name, out);
    } else {
      out[rel + "\\" + name] = Seen{pc.Read(dir + "\\" + name), found.wr_date, found.wr_time,
                                    static_cast<unsigned>(found.attrib & (_A_RDONLY | _A_HIDDEN | _A_SYSTEM))};
    }
  }
}

inline std::map<std::string, Seen> Tree(const TestPc &pc, const std::string &dir) {
  std::map<std::string, Seen> out;
  ListTree(pc, dir, "", out);
  return out;
}

}  // namespace fendral::test
