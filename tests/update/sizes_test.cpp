// Sizes and counts beyond 16 bits and 2 GB: a member of 3.5 GB on a drive
// with room, a host file that DOS cannot show, 70,000 members updated and
// deleted.
#include <filesystem>
#include <fstream>
#include <string>

#include "sync/sync.h"

#include "update_pc.h"

namespace fendral::test {
namespace {

namespace fs = std::filesystem;
using win16::Robot;
using win16::RobotBox;

constexpr uintmax_t kBigMember = 3500000000u;  // 3.5 GB
constexpr uintmax_t kOversize = 4500000000u;   // beyond DOS's 4 GB - 1

class SizesTest : public UpdatePcTest {
 protected:
  void SetUp() override { LoadPc("", {"set1", "set2"}); }

  // A member of the given size, sparse on the host: its stamp from meta.
  void SparseMember(const std::string &dosPath, uintmax_t size, FileMeta meta) {
    set.Disk(1).Member(dosPath, "", meta);
    std::string host = pc.Host("A:" + dosPath);
    fs::file_time_type stamp = fs::last_write_time(host);
    fs::resize_file(host, size);
    fs::last_write_time(host, stamp);
  }

  static void Start(Robot &r) {
    r.ExpectDialog("Fendral Update Utility");
    r.Select(IDC_FROMLIST, "A:");
    r.Select(IDC_TOLIST, "C:");
    r.Click(IDC_START);
    InsertWhenAsked(r, 1, "\n");
  }

  void Run(const Robot::Script &script) {
    set.Insert(1);
    pc.Eject('A');
    robot.RunProgram(&UpdateModule, WinMain, script);
    EXPECT_FALSE(robot.Failed()) << robot.Failure();
  }

  TransferSet set{pc, 'A'};
  Robot robot;
};

// The copy of a 3.5 GB member begins on a drive with room (the whole copy
// is the terminal test's), its size and bytes readable; Cancel's question
// says the old version stays, and it does; a 4.5 GB file is named once.
TEST_F(SizesTest, AMemberOfThreeAndAHalfGigabytesStartsAndOneOverFourIsNamedOnce) {
  if (fs::space(pc.Root()).available < kBigMember) GTEST_SKIP() << "the host has no room for a 3.5 GB member";
  set.Disk(1).Member("\\A.TXT", "aa", kMid);
  SparseMember("\\BIG.BIN", kBigMember, kMid);
  SparseMember("\\HUGE.ISO", kOversize, kMid);
  pc.Write("C:\\BIG.BIN", "the old version", kOld);
  std::string fileSize, bytesSoFar, question;
  Run([&](Robot &r) {
    Start(r);
    while (bytesSoFar.empty() || bytesSoFar == "0") {
      r.Idle();
      if (r.Text(IDC_SOURCEPATH) != "A:\\BIG.BIN") continue;
      fileSize = r.Text(IDC_FILESIZE);
      bytesSoFar = r.Text(IDC_FILEBYTES);
    }
    r.Click(IDC_CANCEL);
    RobotBox ask = r.ExpectMessageBox();
    question = ask.text;
    ask.Answer(IDYES);
    RobotBox passed = r.ExpectMessageBox();
    EXPECT_EQ(passed.text,
              "These files on the transfer disk are larger than DOS can hold (4,294,967,295 bytes) and were not "
              "updated:\rA:\\HUGE.ISO");
    passed.Answer(IDOK);
    r.ExpectDialog("Update Aborted");
    EXPECT_EQ(r.Text(IDC_SUMMARYFILES), "1");
    EXPECT_EQ(r.Text(IDC_SUMMARYBYTES), "2");
    r.Click(IDC_SUMMARYOK);
    r.ExpectDialog("Fendral Update Utility");
    r.Click(IDC_OK);
    r.ExpectEnd();
  });
  EXPECT_EQ(fileSize, "3500000000");
  EXPECT_EQ(question,
            "If you cancel the update process at this point, C:\\BIG.BIN will be left as it was before this update. "
            "Are you sure you want to cancel update now?");
  EXPECT_EQ(pc.Read("C:\\BIG.BIN"), "the old version");
  EXPECT_TRUE(pc.LeftoverFiles().empty());
  EXPECT_FALSE(pc.Exists("C:\\HUGE.ISO"));
}

// Files under a host directory, in subdirectories of a thousand: DIR0\F0000000 ...
void ManyFiles(const std::string &hostDir, int cFiles) {
  for (int i = 0; i < cFiles; ++i) {
    std::string dir = hostDir + "/DIR" + std::to_string(i / 1000);
    if (i % 1000 == 0) fs::create_directories(dir);
    char szName[16];
    snprintf(szName, sizeof szName, "/F%07d", i);
    std::ofstream(dir + szName) << 'x';
  }
}

// A run of 70,000 members takes a minute on the host, so the counts start
// where such a run would have them: the plain copy, the join (which reads
// "Files Updated" back) and the completion dialog go past 16 bits, and the
// bytes stop at 4,294,967,295 rather than wrap.
TEST_F(SizesTest, CountsGoPastSixteenBitsAndBytesStopAtThirtyTwo) {
  StartModule();
  set.Disk(1)
      .NextDisk()
      .Split("\\DATA\\BIG.DAT", 1, 2)
      .Member("\\A.TXT", "aa", kMid)
      .Member("\\DATA\\BIG.DAT", "first-", kMid);
  set.Disk(2).Split("\\DATA\\BIG.DAT", 1, 0).Member("\\DATA\\BIG.DAT", "second", kOld);
  set.Insert(1);
  ProgressShown shown;
  std::string summaryFiles, summaryBytes;
  robot.Run(
      [&](HINSTANCE) {
        hwndProgress = CreateDialog(hInstUpdate, "DISPLAYREST", 0, DISPLAYREST);
        lFilesUpdated = 69998;
        lBytesUpdated = 4294967290u;
        SetProgressNumber(IDC_FILESUPDATED, lFilesUpdated);
        SetProgressNumber(IDC_TOTALBYTES, lBytesUpdated);
        UpdatePass("A:\\*.*", "C:\\");
        shown = ReadProgress();
        nSummaryFiles = GetProgressNumber(IDC_FILESUPDATED);
        lSummaryBytes = GetProgressNumber(IDC_TOTALBYTES);
        lstrcpyn(szMsg, "Update Complete", sizeof szMsg);
        DialogBox(hInstUpdate, "MVRESTCMPLTE", hwndProgress, RESTCMPLTE);
        DestroyWindow(hwndProgress);
        hwndProgress = 0;
        return 0;
      },
      [&](Robot &r) {
        InsertWhenAsked(r, 2);
        r.ExpectDialog("Update Complete");
        summaryFiles = r.Text(IDC_SUMMARYFILES);
        summaryBytes = r.Text(IDC_SUMMARYBYTES);
        r.Click(IDC_SUMMARYOK);
        r.ExpectEnd();
      });
  EXPECT_FALSE(robot.Failed()) << robot.Failure();
  EXPECT_EQ(shown.files, "70000");
  EXPECT_EQ(shown.total, "4294967295");
  EXPECT_EQ(summaryFiles, "70000");
  EXPECT_EQ(summaryBytes, "4294967295");
  EXPECT_EQ(pc.Read("C:\\DATA\\BIG.DAT"), "first-second");
}

TEST_F(SizesTest, TheSynchronizePassDeletesSeventyThousandAndCountsThem) {
  StartModule();
  lstrcpyn(szRunDbPath, "C:\\fendral.tmp\\SYNC.DB", sizeof szRunDbPath);
  pc.Write("C:\\FENDRAL.TMP\\SYNC.DB",
           "[xfer.settings]\r\nIncludeSubdirectories=YES\r\n[xfer.path]\r\nPATH1=C:\\DATA\r\nPATH2=C:\\LAST\r\n"
           "[\\LAST]\r\nKEEP.TXT=1\r\n");
  // A listed file searched after the last deletion: the dialog shows the
  // last count while the pass goes on.
  pc.Write("C:\\LAST\\KEEP.TXT", "listed");
  ManyFiles(pc.Host("C:\\") + "/DATA", 70000);
  std::string count;
  robot.Run(
      [&](HINSTANCE) {
        HWND hDlg = CreateDialog(hInstUpdate, "UPDATE", 0, RESTORE);
        SendDlgItemMessage(hDlg, IDC_TOLIST, CB_SELECTSTRING, (WPARAM)-1, (LPARAM) "C:");
        hwndProgress = CreateDialog(hInstUpdate, "DISPLAYREST", hDlg, DISPLAYREST);
        SynchronizePass(hDlg);
        DestroyWindow(hwndProgress);
        DestroyWindow(hDlg);
        return 0;
      },
      [&](Robot &r) {
        r.ExpectDialog("Synchronizing Files");
        r.Click(IDC_VERIFYALL);
        // The count as the status dialog shows it, to its last deletion.
        while (HWND hwndStatus = FindWindow(nullptr, "Synchronization Status")) {
          char szText[NUMBER_SIZE];
          GetDlgItemText(hwndStatus, IDC_DELETEDCOUNT, szText, sizeof szText);
          count = szText;
          r.Idle();
        }
        r.ExpectEnd();
      });
  EXPECT_FALSE(robot.Failed()) << robot.Failure();
  EXPECT_EQ(count, "70000");
  EXPECT_FALSE(pc.Exists("C:\\DATA\\DIR0\\F0000000"));
  EXPECT_FALSE(pc.Exists("C:\\DATA\\DIR69\\F0069999"));
}

}  // namespace
}  // namespace fendral::test
