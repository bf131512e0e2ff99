// The synchronize pass: which files are offered, the answers of VERIFY, the
// paths as configured, the exclusions, the list of deleted files.
#include <string>
#include <vector>

#include "sync/sync.h"
#include "update_pc.h"

namespace fendral::test {
namespace {

using win16::Robot;
using win16::RobotBox;

const char kQuestionStart[] = "When you transferred these files you enabled the synchronize option. ";

class SyncTest : public UpdatePcTest {
 protected:
  void SetUp() override {
    pc.Removable('A').Removable('B').Fixed('C').Fixed('D').System("cwd", "C:\\FENDRAL");
    pc.MkDir("C:\\FENDRAL");
    pc.Disk("locked", "writeprotect=1");
    pc.Insert('B', "locked");
    pc.Load();
    StartModule();
    lstrcpyn(szRunDbPath, "D:\\fendral.tmp\\SYNC.DB", sizeof szRunDbPath);
  }

  void Ledger(const std::string &text) { pc.Write("D:\\FENDRAL.TMP\\SYNC.DB", text); }

  // The pass with the drive chosen in the main dialog's To list.
  void Sync(const Robot::Script &script, LPCSTR lpszTo = "D:") {
    robot.Run(
        [&](HINSTANCE) {
          HWND hDlg = CreateDialog(hInstUpdate, "UPDATE", 0, RESTORE);
          SendDlgItemMessage(hDlg, IDC_TOLIST, CB_SELECTSTRING, (WPARAM)-1, (LPARAM)lpszTo);
          hwndProgress = CreateDialog(hInstUpdate, "DISPLAYREST", hDlg, DISPLAYREST);
          SynchronizePass(hDlg);
          DestroyWindow(hwndProgress);
          DestroyWindow(hDlg);
          return 0;
        },
        script);
    EXPECT_FALSE(robot.Failed()) << robot.Failure();
  }

  // Answers every question; the paths asked about, in order.
  static std::vector<std::string> Answer(Robot &r, int nId, int nTimes) {
    std::vector<std::string> asked;
    for (int i = 0; i < nTimes; ++i) {
      r.ExpectDialog("Synchronizing Files");
      std::string text = r.Text(IDC_VERIFYTEXT);
      EXPECT_EQ(text.rfind(kQuestionStart, 0), 0u) << text;
      size_t iPath = text.rfind(' ') + 1;
      asked.push_back(text.substr(iPath, text.size() - iPath - 1));
      r.Click(nId);
    }
    return asked;
  }

  Robot robot;
};

TEST_F(SyncTest, OnlyFilesTheLedgerDoesNotListAreOfferedAndRootFilesUseTheEmptySection) {
  Ledger("[xfer.path]\r\nPATH1=C:\\\r\n[]\r\nROOT.TXT=1\r\n[\\DATA]\r\nKEPT.TXT=1\r\n");
  pc.Write("D:\\ROOT.TXT", "listed");
  pc.Write("D:\\GONE.TXT", "not listed");
  pc.Write("D:\\DATA\\OTHER.TXT", "below the root, not searched");
  std::vector<std::string> asked;
  Sync([&](Robot &r) {
    asked = Answer(r, IDC_VERIFYYES, 1);
    r.ExpectEnd();
  });
  EXPECT_EQ(asked, std::vector<std::string>{"D:\\GONE.TXT"});
  EXPECT_FALSE(pc.Exists("D:\\GONE.TXT"));
  EXPECT_TRUE(pc.Exists("D:\\ROOT.TXT"));
  EXPECT_TRUE(pc.Exists("D:\\DATA\\OTHER.TXT"));
  EXPECT_TRUE(pc.Exists("D:\\FENDRAL.TMP\\SYNC.DB"));
}

TEST_F(SyncTest, YesToAllDeletesTheRestOfEveryPathAndEmptyDirectoriesGo) {
  Ledger(
      "[xfer.settings]\r\nIncludeSubdirectories=YES\r\n[xfer.path]\r\nPATH1=C:\\DATA\r\nPATH2=C:\\DOCS\\*.DOC\r\n"
      "[\\DATA\\KEEP]\r\nK.TXT=1\r\n");
  pc.Write("D:\\DATA\\A.TXT", "a");
  pc.Write("D:\\DATA\\SUB\\B.TXT", "b");
  pc.Write("D:\\DATA\\KEEP\\K.TXT", "listed");
  pc.Write("D:\\DOCS\\X.DOC", "x");
  pc.Write("D:\\DOCS\\NOTES\\Y.DOC", "y");
  pc.Write("D:\\DOCS\\Z.TXT", "not of the pattern");
  std::vector<std::string> asked;
  Sync([&](Robot &r) {
    asked = Answer(r, IDC_VERIFYALL, 1);
    r.ExpectEnd();
  });
  // Subdirectories come before the files of their directory.
  EXPECT_EQ(asked, std::vector<std::string>{"D:\\DATA\\SUB\\B.TXT"});
  EXPECT_FALSE(pc.Exists("D:\\DATA\\A.TXT"));
  EXPECT_FALSE(pc.Exists("D:\\DATA\\SUB"));
  EXPECT_TRUE(pc.Exists("D:\\DATA\\KEEP\\K.TXT"));
  EXPECT_FALSE(pc.Exists("D:\\DOCS\\X.DOC"));
  EXPECT_FALSE(pc.Exists("D:\\DOCS\\NOTES"));
  EXPECT_TRUE(pc.Exists("D:\\DOCS\\Z.TXT"));
}

TEST_F(SyncTest, TheRunLedgerIsNeverOfferedAlsoWhenTheWholeDriveIsConfigured) {
  Ledger(
      "[xfer.settings]\r\nIncludeSubdirectories=YES\r\n[xfer.path]\r\nPATH1=C:\\\r\nPATH2=DATA\r\n"
      "[\\WORK]\r\nLATER.TXT=1\r\n");
  pc.Write("D:\\A.TXT", "a");
  pc.Write("D:\\WORK\\LATER.TXT", "listed, looked up after the ledger's directory");
  std::vector<std::string> asked;
  Sync([&](Robot &r) {
    asked = Answer(r, IDC_VERIFYALL, 1);
    r.ExpectEnd();
  });
  EXPECT_EQ(asked, std::vector<std::string>{"D:\\A.TXT"});
  EXPECT_TRUE(pc.Exists("D:\\FENDRAL.TMP\\SYNC.DB"));
  EXPECT_TRUE(pc.Exists("D:\\WORK\\LATER.TXT"));
  EXPECT_FALSE(pc.Exists("D:\\A.TXT"));
}

TEST_F(SyncTest, NoKeepsTheFileAndCancelEndsThePassWithNothingRemoved) {
  Ledger("[xfer.settings]\r\nIncludeSubdirectories=YES\r\n[xfer.path]\r\nPATH1=C:\\DATA\r\nPATH2=C:\\EMPTY\r\n");
  pc.Write("D:\\DATA\\A.TXT", "a");
  pc.Write("D:\\DATA\\B.TXT", "b");
  pc.MkDir("D:\\EMPTY");
  fDeclinedDelete = FALSE;
  Sync([&](Robot &r) {
    Answer(r, IDC_VERIFYNO, 1);
    Answer(r, IDC_VERIFYCANCEL, 1);
    r.ExpectEnd();
  });
  EXPECT_TRUE(pc.Exists("D:\\DATA\\A.TXT"));
  EXPECT_TRUE(pc.Exists("D:\\DATA\\B.TXT"));
  EXPECT_TRUE(pc.Exists("D:\\EMPTY"));
  EXPECT_TRUE(fDeclinedDelete);
  EXPECT_TRUE(fAbort);
}

TEST_F(SyncTest, WithoutSubdirectoriesOnlyThePathsOwnDirectoryIsSearched) {
  Ledger("[xfer.settings]\r\nIncludeSubdirectories=yes\r\n[xfer.path]\r\nPATH1=C:\\DATA\r\n");
  pc.Write("D:\\DATA\\A.TXT", "a");
  pc.Write("D:\\DATA\\SUB\\B.TXT", "b");
  Sync([&](Robot &r) {
    Answer(r, IDC_VERIFYYES, 1);
    r.ExpectEnd();
  });
  EXPECT_FALSE(pc.Exists("D:\\DATA\\A.TXT"));
  EXPECT_TRUE(pc.Exists("D:\\DATA\\SUB\\B.TXT"));
}

TEST_F(SyncTest, ListShowsTheLatestEightAndTheCountGoesOn) {
  Ledger("[xfer.path]\r\nPATH1=C:\\DATA\r\nPATH2=C:\\LAST\r\n");
  for (int i = 0; i < 10; ++i) pc.Write("D:\\DATA\\F" + std::to_string(i) + ".TXT", "f");
  pc.Write("D:\\LAST\\KEEP.TXT", "k");
  std::string count;
  std::vector<std::string> list;
  Sync([&](Robot &r) {
    Answer(r, IDC_VERIFYYES, 10);
    r.ExpectDialog("Synchronizing Files");
    HWND hwndStatus = FindWindow(nullptr, "Synchronization Status");
    char szText[PATH_SIZE];
    GetDlgItemText(hwndStatus, IDC_DELETEDCOUNT, szText, sizeof szText);
    count = szText;
    LRESULT cLines = SendDlgItemMessage(hwndStatus, IDC_DELETEDLIST, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < cLines; ++i) {
      SendDlgItemMessage(hwndStatus, IDC_DELETEDLIST, LB_GETTEXT, (WPARAM)i, (LPARAM)szText);
      list.emplace_back(szText);
    }
    r.Click(IDC_VERIFYNO);
    r.ExpectEnd();
  });
  EXPECT_EQ(count, "10");
  ASSERT_EQ(list.size(), 8u);
  EXPECT_EQ(list.front(), "D:\\DATA\\F2.TXT");
  EXPECT_EQ(list.back(), "D:\\DATA\\F9.TXT");
}

TEST_F(SyncTest, FileThatCannotBeDeletedIsNeitherCountedNorListed) {
  lstrcpyn(szRunDbPath, "B:\\fendral.tmp\\SYNC.DB", sizeof szRunDbPath);
  pc.Write("B:\\FENDRAL.TMP\\SYNC.DB", "[xfer.path]\r\nPATH1=C:\\DATA\r\nPATH2=C:\\LAST\r\n");
  pc.Write("B:\\DATA\\A.TXT", "on a write-protected disk");
  pc.Write("B:\\LAST\\B.TXT", "b");
  std::string count;
  LRESULT cLines = -1;
  Sync(
      [&](Robot &r) {
        Answer(r, IDC_VERIFYYES, 1);
        // The system asks about the write-protected disk at each attempt:
        // two deletions and the attributes.  Nothing went, so the directory
        // is not the pass's to remove.
        for (int i = 0; i < 3; ++i) CancelCriticalError(r);
        r.ExpectDialog("Synchronizing Files");
        HWND hwndStatus = FindWindow(nullptr, "Synchronization Status");
        char szText[PATH_SIZE];
        GetDlgItemText(hwndStatus, IDC_DELETEDCOUNT, szText, sizeof szText);
        count = szText;
        cLines = SendDlgItemMessage(hwndStatus, IDC_DELETEDLIST, LB_GETCOUNT, 0, 0);
        r.Click(IDC_VERIFYNO);
        r.ExpectEnd();
      },
      "B:");
  EXPECT_TRUE(pc.Exists("B:\\DATA\\A.TXT"));
  EXPECT_EQ(count, "0");
  EXPECT_EQ(cLines, 0);
}

TEST_F(SyncTest, ExclusionEntries) {
  pc.MkDir("D:\\DATA\\TMP");
  Ledger("[xfer.exclude]\r\nPATH1=*.BAK\r\nPATH2=README\r\nPATH3=D:\\DATA\\TMP\r\n");
  struct Case {
    const char *path;
    int excluded;
  } cases[] = {
      {"D:\\DATA\\OLD.BAK", 1},    {"D:\\X\\Y\\OLD.BAK", 1},         {"D:\\README", 1},      {"D:\\README.TXT", 0},
      {"D:\\DATA\\TMP\\A.TXT", 1}, {"D:\\DATA\\TMP\\SUB\\A.TXT", 0}, {"D:\\DATA\\A.TXT", 0}, {"D:\\DATA\\OLD.BA", 0},
  };
  for (const Case &c : cases) EXPECT_EQ(IsSyncExcluded(c.path), c.excluded) << c.path;
}

TEST_F(SyncTest, VerifyEndsThroughItsButtonsAndEscapeIsItsCancel) {
  struct Case {
    WORD vk;
    bool fAlt;
    int nExpected;
  } cases[] = {{VK_ESCAPE, false, VERIFY_CANCEL}, {'A', true, VERIFY_ALL}, {'C', true, VERIFY_CANCEL}};
  for (const Case &c : cases) {
    lstrcpyn(szMsg, "Delete it?", sizeof szMsg);
    nDlgResult = 0;
    Robot keyRobot;
    keyRobot.Run([](HINSTANCE) { return DialogBox(hInstUpdate, "VERIFY", 0, DLGVERIFY); },
                 [&](Robot &r) {
                   r.ExpectDialog("Synchronizing Files");
                   EXPECT_EQ(r.Text(IDC_VERIFYTEXT), "Delete it?");
                   r.Key(c.vk, false, c.fAlt);
                   r.ExpectEnd();
                 });
    EXPECT_FALSE(keyRobot.Failed()) << keyRobot.Failure();
    EXPECT_EQ(nDlgResult, c.nExpected) << c.vk;
  }
}

}  // namespace
}  // namespace fendral::test
