// The system's critical-error box: an access to an empty removable drive
// while critical errors are on asks Retry or Cancel; Retry tries again,
// Cancel fails the call with DOS's error.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>

#include "support/case_names.h"
#include "support/pc.h"
#include "win16.h"
#include "win16/robot.h"

namespace {

using fendral::test::TestPc;

struct CriticalCase {
  const char *name;
  UINT fuErrorMode;
  std::vector<int> answers;  // one per box, in turn
  int nInsertBefore;         // the disk goes in before this answer, -1 never
  bool fOpened;
};

class CriticalErrorBox : public ::testing::TestWithParam<CriticalCase> {
 protected:
  void SetUp() override {
    pc_.Removable('A').Fixed('C').Media('A', {"one"});
    std::ofstream(pc_.Disk("one") + "/DATA.TXT") << "hello";
    pc_.Load();
  }
  TestPc pc_;
};

TEST_P(CriticalErrorBox, RetryTriesAgainAndCancelFails) {
  const CriticalCase &c = GetParam();
  win16::Robot robot;
  int fh = -1;
  int nErrno = 0;
  char szRead[8] = "";
  std::vector<win16::RobotBox> boxes;
  robot.Run(
      [&](HINSTANCE) {
        SetErrorMode(c.fuErrorMode);
        fh = _open("A:\\DATA.TXT", _O_RDONLY);
        nErrno = errno;
        if (fh >= 0) {
          _read(fh, szRead, sizeof szRead - 1);
          _close(fh);
        }
        return 0;
      },
      [&](win16::Robot &r) {
        for (size_t i = 0; i < c.answers.size(); ++i) {
          boxes.push_back(r.ExpectMessageBox());
          if (int(i) == c.nInsertBefore) {
            r.Insert('A', 0);
          }
          boxes.back().Answer(c.answers[i]);
        }
        r.ExpectEnd();
      });
  ASSERT_FALSE(robot.Failed()) << robot.Failure();
  ASSERT_EQ(boxes.size(), c.answers.size());
  for (const win16::RobotBox &box : boxes) {
    EXPECT_EQ(box.caption, "System Error");
    EXPECT_EQ(box.text, "Cannot read from drive A.");
    EXPECT_EQ(box.flags, UINT(MB_RETRYCANCEL | MB_ICONHAND | MB_SYSTEMMODAL));
  }
  if (c.fOpened) {
    EXPECT_GE(fh, 0);
    EXPECT_STREQ(szRead, "hello");
  } else {
    EXPECT_EQ(fh, -1);
    EXPECT_EQ(nErrno, ENOENT);
  }
}

INSTANTIATE_TEST_SUITE_P(EmptyDrive, CriticalErrorBox,
                         ::testing::Values(CriticalCase{"RetryWithTheDiskIn", 0, {IDRETRY}, 0, true},
                                           CriticalCase{"Cancel", 0, {IDCANCEL}, -1, false},
                                           CriticalCase{"RetryStillEmptyAsksAgain", 0, {IDRETRY, IDRETRY}, 1, true},
                                           CriticalCase{"RetryThenCancel", 0, {IDRETRY, IDCANCEL}, -1, false},
                                           CriticalCase{
                                               "ErrorModeOneFailsWithoutABox", SEM_FAILCRITICALERRORS, {}, -1, false}),
                         fendral::test::ByItsName);

}  // namespace
