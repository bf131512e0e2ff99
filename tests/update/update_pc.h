// update_pc.h - the PC that the Update Utility's tests run on: a removable
// A:, fixed C: and D:, the program in C:\FENDRAL.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "app/shell.h"
#include "resources/resources.h"
#include "support/pc.h"
#include "support/transfer_set.h"
#include "win16/robot.h"

namespace fendral::test {

class UpdatePcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pc.Removable('A').Fixed('C').Fixed('D').System("cwd", "C:\\FENDRAL");
    pc.MkDir("C:\\FENDRAL");
    pc.Load();
  }

  // The program's globals as its start-up leaves them, for tests that call
  // its building blocks directly.
  void StartModule() {
    hInstUpdate = Win16CreateInstance(&UpdateModule);
    _getcwd(szAppDir, sizeof szAppDir);
    wnsprintf(szIniPath, sizeof szIniPath, "%s\\%s", szAppDir, "fendral.ini");
    wnsprintf(szLedgerPath, sizeof szLedgerPath, "%s\\%s", szAppDir, "fendral.db");
  }

  // The robot's transcript holds a line with this text.
  static bool Noticed(const win16::Robot &robot, const std::string &text) {
    for (const std::string &line : robot.Transcript()) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }

  TestPc pc;
};

}  // namespace fendral::test
