// install_pc.h - the PC that the installer's tests run on: a removable A:
// for the distribution disks, fixed C: and D:, the installer's instance, and
// INF files written onto it and loaded.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "infparse/infparse.h"
#include "install/install.h"
#include "resources/resources.h"
#include "support/pc.h"
#include "win16/robot.h"

namespace fendral::test {

// The DDE commands the robot saw sent, in order.
inline std::vector<std::string> DdeCommands(const win16::Robot &robot) {
  std::vector<std::string> commands;
  const std::string prefix = "dde execute \"";
  for (const std::string &line : robot.Transcript()) {
    if (line.compare(0, prefix.size(), prefix) == 0)
      commands.push_back(line.substr(prefix.size(), line.size() - prefix.size() - 1));
  }
  return commands;
}

class InstallPcTest : public ::testing::Test {
 protected:
  void SetUp() override { LoadPc({}, {}); }

  // The PC with D: of the given options and disks for A: in the Drives menu.
  void LoadPc(std::string_view dOptions, const std::vector<std::string> &disks) {
    pc.Removable('A').Fixed('C').Fixed('D', dOptions);
    if (!disks.empty()) pc.Media('A', disks);
    pc.Load();
    hInstWS = Win16CreateInstance(&InstallModule);
  }

  // Writes the text as a new file on C: and loads it; the first image loaded
  // becomes the default.
  PINF LoadInf(std::string_view text) {
    std::string path = "C:\\T" + std::to_string(nInf++) + ".INF";
    pc.Write(path, text);
    return INFOPEN(path.c_str());
  }

  TestPc pc;
  int nInf = 0;
};

}  // namespace fendral::test
