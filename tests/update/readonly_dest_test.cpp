// A To drive or directory that cannot be written: the run says so once,
// with the reason, and ends "Update Aborted"; a split member onto it ends
// without asking for its disks in a circle.
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "update_pc.h"

namespace fendral::test {
namespace {

using win16::Robot;
using win16::RobotBox;

const char kDriveProtected[] = "Cannot write to drive E: the drive is write-protected.\rUpdate aborted.";
const char kDirReadOnly[] = "Cannot write to E:\\DATA: the directory is read-only for this user.\rUpdate aborted.";

class ReadOnlyDestTest : public UpdatePcTest {
 protected:
  void SetUp() override {}

  void LoadWithE(const std::string &eOptions) {
    pc.Removable('A').Fixed('C').Fixed('E', eOptions).System("cwd", "C:\\FENDRAL");
    pc.MkDir("C:\\FENDRAL");
    pc.Media('A', {"set1", "set2"});
    pc.Load();
  }

  // A run from A: to E: whose boxes are all answered OK (a disk prompt with
  // its disk put in first); the texts of the boxes other than disk prompts,
  // and the completion dialog's caption and counts.
  struct Outcome {
    std::vector<std::string> boxes;
    std::string caption, files;
    int cPrompts = 0;
  };
  Outcome Run() {
    set.Insert(1);
    pc.Eject('A');
    Outcome outcome;
    robot.RunProgram(&UpdateModule, WinMain, [&](Robot &r) {
      r.ExpectDialog("Fendral Update Utility");
      r.Select(IDC_FROMLIST, "A:");
      r.Select(IDC_TOLIST, "E:");
      r.Click(IDC_START);
      for (;;) {
        r.Idle();
        std::string caption = r.Caption();
        if (caption == "Update Aborted" || caption == "Update Complete") break;
        if (caption == "Update Status") continue;
        RobotBox box = r.ExpectMessageBox();
        std::string::size_type iDisk = box.text.find("insert disk #");
        if (iDisk != std::string::npos) {
          // Never more prompts than a run of two disks could need.
          if (++outcome.cPrompts > 4) r.Fail("disk prompts in a circle");
          r.Insert('A', box.text[iDisk + 13] - '1');
        } else {
          outcome.boxes.push_back(box.text);
        }
        box.Answer(box.caption == "System Error" ? IDCANCEL : IDOK);
      }
      outcome.caption = r.Caption();
      outcome.files = r.Text(IDC_SUMMARYFILES);
      r.Click(IDC_SUMMARYOK);
      r.ExpectDialog("Fendral Update Utility");
      r.Click(IDC_OK);
      r.ExpectEnd();
    });
    EXPECT_FALSE(robot.Failed()) << robot.Failure();
    return outcome;
  }

  void ReadOnlyHostDir(const std::string &dosPath) { ASSERT_EQ(chmod(pc.Host(dosPath).c_str(), 0555), 0); }

  TransferSet set{pc, 'A'};
  Robot robot;
};

// Members in the root, in a directory that exists and in one to be made.
void PutMembers(TransferSet &set) {
  set.Disk(1).Member("\\A.TXT", "a", kMid).Member("\\DATA\\B.TXT", "b", kMid).Member("\\NEW\\C.TXT", "c", kMid);
}

TEST_F(ReadOnlyDestTest, AWriteProtectedToDriveIsToldOnceAndTheRunIsAborted) {
  LoadWithE("writeprotect=1");
  pc.MkDir("E:\\DATA");
  PutMembers(set);
  Outcome outcome = Run();
  EXPECT_EQ(outcome.boxes, std::vector<std::string>{kDriveProtected});
  EXPECT_EQ(outcome.caption, "Update Aborted");
  EXPECT_EQ(outcome.files, "0");
}

// A root that the host does not let anyone write, root included.
TEST_F(ReadOnlyDestTest, AReadOnlyRootIsAWriteProtectedDrive) {
  LoadWithE("");
  PutMembers(set);
  ReadOnlyHostDir("E:\\");
  Outcome outcome = Run();
  chmod(pc.Host("E:\\").c_str(), 0755);
  EXPECT_EQ(outcome.boxes, std::vector<std::string>{kDriveProtected});
  EXPECT_EQ(outcome.caption, "Update Aborted");
  EXPECT_EQ(outcome.files, "0");
}

TEST_F(ReadOnlyDestTest, AReadOnlyDirectoryIsToldOnceAndTheRunIsAborted) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into a read-only directory; the unprivileged run has this";
  LoadWithE("");
  set.Disk(1).Member("\\DATA\\B.TXT", "b", kMid).Member("\\DATA\\SUB\\C.TXT", "c", kMid);
  pc.MkDir("E:\\DATA");
  ReadOnlyHostDir("E:\\DATA");
  Outcome outcome = Run();
  chmod(pc.Host("E:\\DATA").c_str(), 0755);
  EXPECT_EQ(outcome.boxes, std::vector<std::string>{kDirReadOnly});
  EXPECT_EQ(outcome.caption, "Update Aborted");
}

TEST_F(ReadOnlyDestTest, ASplitMemberOntoAWriteProtectedDriveEndsWithoutACircle) {
  LoadWithE("writeprotect=1");
  set.Disk(1).NextDisk().Split("\\DATA\\BIG.DAT", 1, 2).Member("\\DATA\\BIG.DAT", "first-", kMid);
  set.Disk(2).Split("\\DATA\\BIG.DAT", 1, 0).Member("\\DATA\\BIG.DAT", "second", kMid).Member("\\Z.TXT", "z", kMid);
  Outcome outcome = Run();
  EXPECT_EQ(outcome.boxes, std::vector<std::string>{kDriveProtected});
  EXPECT_EQ(outcome.caption, "Update Aborted");
}

}  // namespace
}  // namespace fendral::test
