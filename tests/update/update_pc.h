// update_pc.h - the PC that the Update Utility's tests run on: a removable
// A:, fixed C: and D:, the program in C:\FENDRAL; and what the tests of a
// run read off it: the stamps they give members, the disk prompts they
// answer, the progress dialog's counters and list.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "app/shell.h"
#include "engine/pass.h"
#include "resources/resources.h"
#include "support/pc.h"
#include "support/transfer_set.h"
#include "win16/robot.h"

namespace fendral::test {

// 1/1/2002 12:00 and the days around it.  (A DOS date's day counts from 1:
// 0x2C20, "day 0 of January", would be read back as 12/31/2001.)
inline const FileMeta kOld = {.date = 0x2B9F, .time = 0x6000};
inline const FileMeta kMid = {.date = 0x2C21, .time = 0x6000};
inline const FileMeta kNew = {.date = 0x2C22, .time = 0x6000};

// What the progress dialog shows: "Files Updated", "Total Bytes Updated"
// and the list of updated files.
struct ProgressShown {
  std::string files, total;
  std::vector<std::string> list;
};

inline std::vector<std::string> ProgressList() {
  std::vector<std::string> list;
  LRESULT cLines = SendDlgItemMessage(hwndProgress, IDC_UPDATEDLIST, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < cLines; ++i) {
    char szLine[PATH_SIZE] = "";
    SendDlgItemMessage(hwndProgress, IDC_UPDATEDLIST, LB_GETTEXT, (WPARAM)i, (LPARAM)szLine);
    list.emplace_back(szLine);
  }
  return list;
}

inline ProgressShown ReadProgress() {
  ProgressShown shown;
  char szText[PATH_SIZE];
  GetDlgItemText(hwndProgress, IDC_FILESUPDATED, szText, sizeof szText);
  shown.files = szText;
  GetDlgItemText(hwndProgress, IDC_TOTALBYTES, szText, sizeof szText);
  shown.total = szText;
  shown.list = ProgressList();
  return shown;
}

// One pass from A: to lpszTo under the progress dialog, as a run makes it;
// what the dialog showed at the end.
inline ProgressShown PassUnderProgress(LPCSTR lpszTo = "C:\\") {
  hwndProgress = CreateDialog(hInstUpdate, "DISPLAYREST", 0, DISPLAYREST);
  UpdatePass("A:\\*.*", lpszTo);
  ProgressShown shown = ReadProgress();
  DestroyWindow(hwndProgress);
  hwndProgress = 0;
  return shown;
}

class UpdatePcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pc.Removable('A').Fixed('C').Fixed('D').System("cwd", "C:\\FENDRAL");
    pc.MkDir("C:\\FENDRAL");
    pc.Load();
  }

  // The PC with D: of the given options and disks for A: in the Drives menu.
  void LoadPc(std::string_view dOptions, const std::vector<std::string> &disks) {
    pc.Removable('A').Fixed('C').Fixed('D', dOptions).System("cwd", "C:\\FENDRAL");
    pc.MkDir("C:\\FENDRAL");
    pc.Media('A', disks);
    pc.Load();
  }

  // The program's globals as its start-up leaves them, for tests that call
  // its building blocks directly.
  void StartModule() {
    hInstUpdate = Win16CreateInstance(&UpdateModule);
    _getcwd(szAppDir, sizeof szAppDir);
    wnsprintf(szIniPath, sizeof szIniPath, "%s\\%s", szAppDir, "fendral.ini");
    wnsprintf(szLedgerPath, sizeof szLedgerPath, "%s\\%s", szAppDir, "fendral.db");
    // A run starts with these cleared; a test before this one may have left
    // them set.
    fAbort = fOutOfSpace = fPassAgain = fSplitPending = FALSE;
    lFilesUpdated = lBytesUpdated = 0;
    nListLines = 0;
    hRenamedFirst = hRenamedLast = 0;
  }

  // The prompt for disk n (its text ending in end), answered with disk n in
  // A:.
  static void InsertWhenAsked(win16::Robot &r, int n, const std::string &end = "") {
    win16::RobotBox ask = r.ExpectMessageBox();
    EXPECT_EQ(ask.text, "Please insert disk #" + std::to_string(n) + " into drive A:." + end);
    r.Insert('A', n - 1);
    ask.Answer(IDOK);
  }

  // The system's critical-error box, answered Cancel.
  static void CancelCriticalError(win16::Robot &r) {
    win16::RobotBox critical = r.ExpectMessageBox();
    EXPECT_EQ(critical.caption, "System Error");
    critical.Answer(IDCANCEL);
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
