// The copy engine over distribution disks in temporary PCs: disks in turn,
// the insert-disk dialog with the Drives menu or another directory, SY$
// files, patterns and skipped entries, write errors on a full drive, and
// entries that name no disk.  After every case no destination file holds
// anything but a whole copy of its source.
#include <utime.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "copy/copy.h"
#include "dos/dos.h"
#include "gauge/gauge.h"
#include "install_pc.h"
#include "win16/faults.h"

namespace fendral::test {
namespace {

namespace fs = std::filesystem;
using win16::Robot;

// Drives the copy engine end to end on a simulated PC. The fixture fills two floppies with known
// files, opens an INF that lists them and records the expected content of each in sources. A test
// then runs WSCOPY under a Robot whose script answers the dialogs, or calls FILECOPY directly with
// a recording callback. Afterwards ExpectOnlyWholeCopies compares the destination directory with
// sources, content and time stamp alike. Later tests cover error texts, the shared copy buffer and
// the F3 exit.
const FileMeta kStamp = {.date = 0x2C21, .time = 0x6000};

const char kInf[] =
    "[dialog]\ncaption=\"Fendral Setup\"\n"
    "[disks]\n1=.,\"Fendral Disk 1\"\n2=.,\"Fendral Disk 2\"\n3=.\\EXTRA,\"Fendral Extras\"\n"
    "[app.copy]\n#files,0:\n#drivers,0:SYSTEM\n"
    "[files]\n2:LATE.TXT,\"Late file\"\n1:APP.EXE,\"The program\"\n1:*.HLP\n1:DATA?.DAT\n"
    "[drivers]\n1:MOUSE.SYS\n"
    "[other]\n#later,0:\n"
    "[later]\n2:LATE.TXT\n3:LAST.TXT\n"
    "[full]\n#big,0:\n"
    "[big]\n1:APP.EXE\n1:DATA1.DAT\n"
    "[single]\n#app,0:\n"
    "[app]\n1:APP.EXE\n";

class CopyTest : public InstallPcTest {
 protected:
  // LoadPc must come first, since the other steps work on the PC it creates. The order of the disk
  // names matters too: scripts insert them by index, 0 for disk1 and 1 for disk2.
  void SetUp() override {
    LoadPc("capacity=204800, cluster=512", {"disk1", "disk2"});
    pc.Disk("disk1", "label=DISK1");
    pc.Disk("disk2", "label=DISK2");
    Source("disk1", "APP.EXE", std::string(100000, 'a'));
    // Stored as MOUSE.SY$ while the INF asks for MOUSE.SYS, so the engine has to find the file
    // under its other name and still write MOUSE.SYS.
    Source("disk1", "MOUSE.SY$", "mouse driver");
    Source("disk1", "DATA1.DAT", "one");
    Source("disk1", "DATA2.DAT", "two");
    Source("disk1", "HELP.HLP", "help");
    Source("disk2", "LATE.TXT", "late");
    pc.Insert('A', "disk1");
    pc.Write("C:\\FENDRAL.INF", kInf);
    ASSERT_NE(INFOPEN("C:\\FENDRAL.INF"), nullptr);
    lstrcpy(szDiskPath, "A:\\");
    lstrcpy(szSetupPath, "C:\\APP");
  }

  // Writes straight to the host directory behind a floppy and notes the content under the name the
  // copy will have. A failed ASSERT here leaves just this helper, not SetUp.
  void Source(const std::string &disk, const std::string &name, const std::string &content) {
    std::string host = pc.Root() + "/disks/" + disk + "/" + name;
    FILE *f = fopen(host.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(content.data(), 1, content.size(), f);
    fclose(f);
    // kStamp: 1/1/2002 12:00 local time.
    struct tm tmStamp = {};
    // tm_year counts from 1900, so 102 is 2002. The DOS date counts from 1980: 0x2C21 holds year
    // 22, month 1, day 1, and 0x6000 holds hour 12. The two forms must stay in step or every stamp
    // check fails.
    tmStamp.tm_year = 102;
    tmStamp.tm_mday = 1;
    tmStamp.tm_hour = 12;
    // -1 lets mktime work out daylight saving itself, so the file gets 12:00 local time in
    // whatever zone the test runs.
    tmStamp.tm_isdst = -1;
    struct utimbuf times = {mktime(&tmStamp), mktime(&tmStamp)};
    ASSERT_EQ(utime(host.c_str(), &times), 0);
    std::string dos = name == "MOUSE.SY$" ? "MOUSE.SYS" : name;
    sources[dos] = content;
  }

  // Every file below the destination is a whole copy of its source, with
  // the source's date and time; no new file is left beside them.
  void ExpectOnlyWholeCopies(const std::string &dosDir) {
    std::string host = pc.Host(dosDir);
    // A missing directory passes, so a test that expects files must also check that they exist.
    if (!fs::exists(host)) return;
    for (const auto &entry : fs::recursive_directory_iterator(host)) {
      if (!entry.is_regular_file()) continue;
      // The lookup uses the bare name, so C:\APP\SYSTEM\MOUSE.SYS is checked against the entry
      // "MOUSE.SYS". A temporary file left behind has no entry and fails the test.
      std::string name = entry.path().filename().string();
      ASSERT_TRUE(sources.count(name)) << "not a source: " << entry.path();
      std::string dos = dosDir + "\\" + fs::relative(entry.path(), host).string();
      // The relative path comes from the host with forward slashes, while the DOS calls below take
      // backslashes.
      for (char &ch : dos) ch = ch == '/' ? '\\' : ch;
      EXPECT_EQ(pc.Read(dos), sources[name]) << dos;
      struct find_t ft;
      ASSERT_EQ(_dos_findfirst(dos.c_str(), _A_RDONLY, &ft), 0u) << dos;
      EXPECT_EQ(ft.wr_date, kStamp.date) << dos;
      EXPECT_EQ(ft.wr_time, kStamp.time) << dos;
    }
  }

  // Gives back the program's own result. A script that went wrong is reported as a failure here
  // but does not stop the test.
  int Run(const Robot::Program &program, const Robot::Script &script) {
    int rc = robot.Run(program, script);
    EXPECT_FALSE(robot.Failed()) << robot.Failure();
    return rc;
  }

  // Expected content by destination file name. Tests add to it or change entries when they place
  // files of their own.
  std::map<std::string, std::string> sources;
  Robot robot;
};

// The insert-disk dialog, over the progress dialog of the same caption.
void ExpectDiskDialog(Robot &r) {
  // The caption alone can't tell the two dialogs apart, so this idles until the active window is
  // no longer the progress dialog. The limit of 10000 rounds turns a dialog that never comes into
  // a failure instead of a hang.
  r.ExpectDialog("Fendral Setup");
  for (int i = 0; i < 10000 && r.Active() == hwndProDlg; ++i) r.Idle();
  if (r.Active() == hwndProDlg) r.Fail("the insert-disk dialog never came");
  r.Idle();
}

std::string LineText(int nId) {
  char sz[128] = "";
  GetDlgItemText(hwndProDlg, nId, sz, sizeof sz);
  return sz;
}

TEST_F(CopyTest, TwoDisksPatternsAndSysFiles) {
  EXPECT_EQ(Run(
                [](HINSTANCE) {
                  CONTROLINIT(0, hInstWS);
                  PROINIT(0, hInstWS);
                  PROOPEN(0, 0);
                  return WSCOPY("app.copy");
                },
                [&](Robot &r) {
                  // Disk 2's file comes after every disk-1 entry.
                  ExpectDiskDialog(r);
                  EXPECT_EQ(r.Text(IDC_DISKLABEL), "Fendral Disk 2");
                  EXPECT_EQ(r.Text(IDC_DISKDIR), "A:\\");
                  EXPECT_TRUE(pc.Exists("C:\\APP\\APP.EXE"));
                  EXPECT_TRUE(pc.Exists("C:\\APP\\DATA2.DAT"));
                  r.Insert('A', 1);
                  r.Click(IDOK);
                  // The drivers' line comes next: disk 1 again.
                  ExpectDiskDialog(r);
                  EXPECT_EQ(r.Text(IDC_DISKLABEL), "Fendral Disk 1");
                  r.Insert('A', 0);
                  r.Click(IDOK);
                  r.ExpectEnd();
                }),
            1);
  for (const char *name : {"APP.EXE", "DATA1.DAT", "DATA2.DAT", "LATE.TXT"}) {
    EXPECT_TRUE(pc.Exists(std::string("C:\\APP\\") + name)) << name;
  }
  EXPECT_FALSE(pc.Exists("C:\\APP\\HELP.HLP"));  // a '*' entry is not copied
  EXPECT_EQ(pc.Read("C:\\APP\\SYSTEM\\MOUSE.SYS"), "mouse driver");
  // The gauge: five entries counted, four of them done (the '*' entry is
  // skipped, not done), each in 20 steps, and the last description shown.
  HWND hwndBar = GetDlgItem(hwndProDlg, IDC_PROBAR);
  EXPECT_EQ(GetWindowWord(hwndBar, PROW_RANGE), 5 * 20);
  EXPECT_EQ(GetWindowWord(hwndBar, PROW_POS), 4 * 20);
  EXPECT_EQ(LineText(IDC_PROLINE1), "Setup is copying files...");
  EXPECT_EQ(LineText(IDC_PROLINE2), "Copying Late file");
  EXPECT_EQ(nCopyBufUsers, 0);
  EXPECT_EQ(SetErrorMode(0), 0u);  // critical errors are back on
  ExpectOnlyWholeCopies("C:\\APP");
}

// The bar moves on while a file is copied, buffer by buffer, and reaches
// the entry's end when the file is done.
TEST_F(CopyTest, TheBarMovesWithinALongFile) {
  bool fDone = false;
  std::vector<WORD> positions;
  Run(
      [&](HINSTANCE) {
        CONTROLINIT(0, hInstWS);
        PROINIT(0, hInstWS);
        PROOPEN(0, 0);
        int nResult = WSCOPY("single");
        fDone = true;
        return nResult;
      },
      [&](Robot &r) {
        HWND hwndBar = GetDlgItem(hwndProDlg, IDC_PROBAR);
        for (int i = 0; i < 10000 && !fDone; ++i) {
          WORD wPos = GetWindowWord(hwndBar, PROW_POS);
          if (positions.empty() || positions.back() != wPos) positions.push_back(wPos);
          r.Idle();
        }
        positions.push_back(GetWindowWord(hwndBar, PROW_POS));
        r.ExpectEnd();
      });
  ASSERT_GE(positions.size(), 3u) << "the bar never stood between 0 and the entry's end";
  EXPECT_EQ(positions.front(), 0);
  EXPECT_GT(positions[1], 0);
  EXPECT_LT(positions[1], 20);
  EXPECT_EQ(positions.back(), 20);
  EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
}

// What a killed installation left in a destination directory goes.
TEST_F(CopyTest, NewFilesOfEndedRunsGoFromTheDestination) {
  pc.MkDir("C:\\APP");
  int ended = EndedProcessId();
  pc.LeaveNewFile("C:\\APP", "APP.EXE", ended);
  pc.LeaveNewFile("C:\\APP", "GONE.DAT", ended);
  EXPECT_EQ(FILECOPY("1:DATA1.DAT", "C:\\APP", nullptr), 0);
  EXPECT_EQ(pc.Read("C:\\APP\\DATA1.DAT"), "one");
  EXPECT_EQ(pc.LeftoverFiles(), std::vector<std::string>{});
}

TEST_F(CopyTest, MissingDiskFileIsReadFromTheDirectoryTyped) {
  // These files carry kStamp because the final check compares the copies' date and time with it.
  // LAST.TXT is also entered in sources, as SetUp does not know it.
  pc.Write("C:\\DISK2\\LATE.TXT", "late", kStamp);
  pc.Write("C:\\DISK2\\EXTRA\\LAST.TXT", "last", kStamp);
  sources["LAST.TXT"] = "last";
  EXPECT_EQ(Run([](HINSTANCE) { return WSCOPY("other"); },
                [&](Robot &r) {
                  // No progress dialog is open in this test, so the caption is enough to find the
                  // disk dialog. It is answered once, though [later] names two disks.
                  r.ExpectDialog("Fendral Setup");
                  r.Idle();
                  r.Type("C:\\DISK2");
                  r.Click(IDOK);
                  r.ExpectEnd();
                }),
            1);
  EXPECT_STREQ(szDiskPath, "C:\\DISK2");
  // Disk 3 is relative to the directory typed for disk 2.
  EXPECT_EQ(pc.Read("C:\\APP\\LAST.TXT"), "last");
  ExpectOnlyWholeCopies("C:\\APP");
}

TEST_F(CopyTest, CancelInTheDiskDialogReportsTheFileNotFound) {
  EXPECT_EQ(Run([](HINSTANCE) { return WSCOPY("other"); },
                [&](Robot &r) {
                  r.ExpectDialog("Fendral Setup");
                  r.Click(IDCANCEL);
                  r.ExpectDialog("File Copy Error");
                  r.Idle();
                  // After Cancel the path in the message still names drive A:, because no other
                  // directory was typed.
                  EXPECT_EQ(r.Text(IDC_ERRORTEXT), "File not found; unable to copy file\nA:\\LATE.TXT");
                  r.Click(IDC_EXIT);
                  r.ExpectEnd();
                }),
            0);
  EXPECT_FALSE(pc.Exists("C:\\APP\\LATE.TXT"));
}

// D: holds 400 clusters; a filler leaves fewer than 50,000 bytes free, not
// enough for APP.EXE.
class FullDriveTest : public CopyTest {
 protected:
  void SetUp() override {
    CopyTest::SetUp();
    // The filler takes 174080 / 512 = 340 of the 400 clusters, leaving at most 60, or 30720 bytes.
    // APP.EXE needs 196 clusters, so it fits only once the filler is gone.
    pc.Write("D:\\FILLER.BIN", std::string(174080, 'f'), kStamp);
    pc.Write("D:\\APP\\APP.EXE", "old version", kStamp);
    lstrcpy(szSetupPath, "D:\\APP");
  }
};

const std::string kDriveFullText =
    "Drive D: is full; unable to copy file\nInsufficient disk space; exit Setup and delete one or more files to "
    "increase available disk space.\nD:\\APP\\APP.EXE";

TEST_F(FullDriveTest, WriteErrorOffersRetryIgnoreAndExit) {
  struct Case {
    const char *why;
    int nAnswer, nResult;
    const char *appExe;  // what D:\APP\APP.EXE holds afterwards
  } cases[] = {
      {"Exit ends the run", IDC_EXIT, 0, "old version"},
      {"Ignore goes on", IDC_IGNORE, 1, "old version"},
      {"Retry after room was made", IDC_RETRY, 1, nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.why);
    pc.Write("D:\\APP\\APP.EXE", "old version", kStamp);
    sources["APP.EXE"] = std::string(100000, 'a');
    sources.erase("FILLER.BIN");
    pc.Write("D:\\FILLER.BIN", std::string(174080, 'f'), kStamp);
    Robot one;
    int rc = one.Run([](HINSTANCE) { return WSCOPY("full"); },
                     [&](Robot &r) {
                       r.ExpectDialog("File Copy Error");
                       r.Idle();
                       EXPECT_EQ(r.Text(IDC_ERRORTEXT), kDriveFullText);
                       if (c.nAnswer == IDC_RETRY) {
                         // Retry while the drive is still full asks again.
                         r.Click(IDC_RETRY);
                         r.ExpectDialog("File Copy Error");
                         r.Idle();
                         fs::remove(pc.Host("D:\\FILLER.BIN"));
                       }
                       r.Click(c.nAnswer);
                       r.ExpectEnd();
                     });
    EXPECT_FALSE(one.Failed()) << one.Failure();
    EXPECT_EQ(rc, c.nResult);
    if (c.appExe) {
      EXPECT_EQ(pc.Read("D:\\APP\\APP.EXE"), c.appExe);
      sources["APP.EXE"] = c.appExe;
    }
    EXPECT_EQ(pc.Exists("D:\\APP\\DATA1.DAT"), c.nResult == 1);
    EXPECT_TRUE(pc.LeftoverFiles().empty());
    sources["FILLER.BIN"] = std::string(174080, 'f');
    ExpectOnlyWholeCopies("D:\\APP");
  }
}

// A file larger than the whole drive: the drive is full while the new file
// holds its space, though freeing that leaves it nearly empty again.
TEST_F(FullDriveTest, AFileLargerThanTheDriveIsToldAsAFullDrive) {
  fs::remove(pc.Host("D:\\FILLER.BIN"));
  sources.erase("FILLER.BIN");
  Source("disk1", "APP.EXE", std::string(300000, 'a'));
  Robot one;
  one.Run([](HINSTANCE) { return WSCOPY("full"); },
          [&](Robot &r) {
            r.ExpectDialog("File Copy Error");
            r.Idle();
            EXPECT_EQ(r.Text(IDC_ERRORTEXT), kDriveFullText);
            r.Click(IDC_EXIT);
            r.ExpectEnd();
          });
  EXPECT_FALSE(one.Failed()) << one.Failure();
  EXPECT_TRUE(pc.Read("D:\\APP\\APP.EXE") == "old version");
  EXPECT_TRUE(pc.LeftoverFiles().empty());
}

// A status callback that records every message and answers an error or a
// disk prompt as told, everything else with 1.
struct Message {
  // For FCM_ERROR, n is the DOS error code and text the path or entry it concerns.
  int nMsg, n;
  std::string text;
};
std::vector<Message> g_messages;
// For an error, 1 goes on with the next entry and 0 ends the call with the error code.
int g_nAnswer = 1;

int Record(int nMsg, int n, LPSTR lpsz) {
  // Keeps its own copy of the text, so the record does not depend on the caller's buffer; a null
  // pointer becomes an empty string.
  g_messages.push_back({nMsg, n, lpsz ? lpsz : ""});
  return nMsg == FCM_ERROR || nMsg == FCM_INSERTDISK ? g_nAnswer : 1;
}

// Keeps the order in which the errors came, which lets the tests check them by index.
std::vector<Message> Errors() {
  std::vector<Message> errors;
  for (const Message &m : g_messages) {
    if (m.nMsg == FCM_ERROR) errors.push_back(m);
  }
  return errors;
}

TEST_F(CopyTest, EntriesThatNameNoDiskAreReportedAndThePassesEnd) {
  // An entry with an empty file field is in no pass: neither copied nor reported.
  pc.Write("C:\\FENDRAL.INF", "[disks]\n1=.\n[odd]\n0:X\n$:Y\n,\"blank\"\n::Z\n1:\n1:DATA1.DAT\n#odd\n");
  PINF pinf = INFOPEN("C:\\FENDRAL.INF");
  ASSERT_NE(pinf, nullptr);
  INFSETDEFAULT(pinf);
  EXPECT_EQ(FILECOPY("#odd", "0:", Record), 0);
  EXPECT_EQ(pc.Read("C:\\APP\\DATA1.DAT"), "one");
  std::vector<Message> errors = Errors();
  ASSERT_EQ(errors.size(), 5u);
  // "1:" names disk 1's directory and "#odd" a file of that name: neither is there.
  EXPECT_EQ(errors[0].n, DOSERR_FILE_NOT_FOUND);
  EXPECT_EQ(errors[1].n, DOSERR_FILE_NOT_FOUND);
  EXPECT_EQ(errors[1].text, "#odd");
  for (int i = 2; i < 5; ++i) EXPECT_EQ(errors[i].n, DOSERR_INVALID_DRIVE);
  EXPECT_EQ(errors[2].text, "0:X");
  EXPECT_EQ(errors[3].text, "$:Y");
  EXPECT_EQ(errors[4].text, "::Z");
  EXPECT_EQ(g_messages.back().nMsg, FCM_END);
  // Exit at the first of them ends the call with the error.
  g_messages.clear();
  g_nAnswer = 0;
  pc.Write("C:\\FENDRAL2.INF", "[disks]\n1=.\n[odd]\n$:Y\n");
  INFSETDEFAULT(INFOPEN("C:\\FENDRAL2.INF"));
  EXPECT_EQ(FILECOPY("#odd", "0:", Record), DOSERR_INVALID_DRIVE);
}

TEST_F(CopyTest, DestinationsElsewhereAndOpenFailuresAreReported) {
  EXPECT_EQ(FILECOPY("1:DATA1.DAT", "0:..", Record), 0);
  EXPECT_EQ(pc.Read("C:\\DATA1.DAT"), "one");
  EXPECT_EQ(FILECOPY("1:DATA1.DAT", "D:\\OUT", Record), 0);
  EXPECT_EQ(pc.Read("D:\\OUT\\DATA1.DAT"), "one");
  EXPECT_TRUE(Errors().empty());

  // A source that cannot be opened, then a destination that cannot be made.
  g_nAnswer = 0;
  Win16InjectFault(WIN16_FAULT_OPEN, 0, EACCES);
  EXPECT_EQ(FILECOPY("1:DATA2.DAT", "0:", Record), DOSERR_ACCESS_DENIED);
  Win16InjectFault(WIN16_FAULT_OPEN, 1, EACCES);
  EXPECT_EQ(FILECOPY("1:DATA2.DAT", "0:", Record), DOSERR_ACCESS_DENIED);
  std::vector<Message> errors = Errors();
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0].text, "A:\\DATA2.DAT");
  EXPECT_EQ(errors[1].text, "C:\\APP\\DATA2.DAT");
  EXPECT_FALSE(pc.Exists("C:\\APP\\DATA2.DAT"));
  EXPECT_TRUE(pc.LeftoverFiles().empty());

  // A destination whose parents are missing: they are made, parents first.
  g_messages.clear();
  EXPECT_EQ(FILECOPY("1:DATA1.DAT", "C:\\NO\\WHERE", Record), 0);
  EXPECT_TRUE(Errors().empty());
  EXPECT_EQ(pc.Read("C:\\NO\\WHERE\\DATA1.DAT"), "one");
  ExpectOnlyWholeCopies("C:\\APP");
}

// A destination directory that cannot be made: Exit ends the call with the
// error, Ignore skips the line (its entries count as done), Retry tries
// again once the user has mended it.
int g_nDirAnswer;
std::string g_obstacle;
int AnswerDirError(int nMsg, int n, LPSTR lpsz) {
  Record(nMsg, n, lpsz);
  if (nMsg != FCM_ERROR) return 1;
  if (g_nDirAnswer == 2 && std::filesystem::is_regular_file(g_obstacle)) std::filesystem::remove(g_obstacle);
  return g_nDirAnswer;
}

TEST_F(CopyTest, ADirectoryThatCannotBeMadeEndsIsSkippedOrIsRetried) {
  struct Case {
    int nAnswer;
    int nResult;
    bool fCopied;
  } cases[] = {{0, DOSERR_ACCESS_DENIED, false}, {1, 0, false}, {2, 0, true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.nAnswer);
    pc.Write("C:\\IN.TXT", "a file where the directory would be");
    g_obstacle = pc.Host("C:\\IN.TXT");
    g_nDirAnswer = c.nAnswer;
    g_messages.clear();
    EXPECT_EQ(FILECOPY("#big", "C:\\IN.TXT\\SUB", AnswerDirError), c.nResult);
    std::vector<Message> errors = Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text, "C:\\IN.TXT\\SUB");
    int cDone = 0;
    for (const Message &m : g_messages) cDone += m.nMsg == FCM_STATUS && m.n == 100;
    // Skipped or copied, both entries of the line count as done.
    EXPECT_EQ(cDone, c.nAnswer == 0 ? 0 : 2);
    EXPECT_EQ(pc.Exists("C:\\IN.TXT\\SUB\\DATA1.DAT"), c.fCopied);
    std::filesystem::remove_all(g_obstacle);
  }
}

// A source that cannot be read, one whose date cannot be read, and one too
// big for DOS: each ends its copy with its error and the source named.
TEST_F(CopyTest, AnUnreadableUndatedOrTooBigSourceIsNamed) {
  std::string huge = pc.Root() + "/disks/disk1/HUGE.DAT";
  FILE *f = fopen(huge.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  fclose(f);
  fs::resize_file(huge, 4500000000u);
  g_nAnswer = 0;
  struct Case {
    const char *what;
    const char *entry;
    Win16FaultOp op;
    int nResult;
  } cases[] = {
      {"read", "1:DATA1.DAT", WIN16_FAULT_READ, DOSERR_ACCESS_DENIED},
      {"date", "1:DATA1.DAT", WIN16_FAULT_QUERY, DOSERR_ACCESS_DENIED},
      {"too big", "1:HUGE.DAT", WIN16_FAULT_OPEN, COPYERR_TOOLARGE},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    g_messages.clear();
    Win16ClearFaults();
    // The date is the second query, after the look at the destination.
    if (c.nResult != COPYERR_TOOLARGE) Win16InjectFault(c.op, c.op == WIN16_FAULT_QUERY ? 1 : 0, EACCES);
    EXPECT_EQ(FILECOPY(c.entry, "0:", Record), c.nResult);
    std::vector<Message> errors = Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text, std::string("A:\\") + (c.entry + 2));
  }
  Win16ClearFaults();
  EXPECT_FALSE(pc.Exists("C:\\APP\\HUGE.DAT"));
  ExpectOnlyWholeCopies("C:\\APP");
}

// The status callback skips an entry whose file name begins with '*';
// a '*' further on is a pattern to copy.
TEST_F(CopyTest, OnlyAnEntryWhoseNameBeginsWithAStarIsSkipped) {
  struct Case {
    const char *entry;
    int nCopy;
  } cases[] = {{"1:*.HLP", 0}, {"1:SUB\\*.TXT", 0}, {"1:A*.DAT", 1}, {"1:DATA?.DAT", 1}, {"1:APP.EXE,\"*\"", 1}};
  for (const Case &c : cases) {
    char szEntry[64];
    lstrcpy(szEntry, c.entry);
    EXPECT_EQ(WSCOPYSTATUS(FCM_QUERYCOPY, 0, szEntry), c.nCopy) << c.entry;
  }
}

TEST_F(CopyTest, ErrorTextsFollowTheCode) {
  struct Case {
    int nError;
    const char *text;
  } cases[] = {
      {19, "DOS Error #19\nC:\\APP"},
      {33, "Network error; unable to copy file\nC:\\APP"},
      {5, "Access denied; unable to copy file\nC:\\APP"},
      {29, "Write error; unable to copy file\nC:\\APP"},  // C: has room
      {COPYERR_TOOLARGE, "File too large for DOS (4 GB or more); unable to copy file\nC:\\APP"},
  };
  for (const Case &c : cases) {
    Robot one;
    one.Run([&](HINSTANCE) { return WSCOPYERROR(c.nError, "C:\\APP"); },
            [&](Robot &r) {
              r.ExpectDialog("File Copy Error");
              r.Idle();
              EXPECT_EQ(r.Text(IDC_ERRORTEXT), c.text);
              r.Click(IDC_EXIT);
              r.ExpectEnd();
            });
    EXPECT_FALSE(one.Failed()) << one.Failure();
  }
}

TEST_F(CopyTest, CopyBufferIsSharedAndHalvesOnShortage) {
  // The buffer counts its users: the second request returns the same handle, the first release
  // keeps it, and the second release frees it and clears hCopyBuf.
  ASSERT_TRUE(ALLOCCOPYBUF());
  EXPECT_EQ(cbCopyBuf, COPYBUF_SIZE);
  HGLOBAL hFirst = hCopyBuf;
  ASSERT_TRUE(ALLOCCOPYBUF());
  EXPECT_EQ(hCopyBuf, hFirst);
  FREECOPYBUF();
  EXPECT_EQ(hCopyBuf, hFirst);
  FREECOPYBUF();
  EXPECT_EQ(hCopyBuf, 0);

  // Subtracting the free space from 16 MB gives what is in use, so the new limit leaves about
  // 20,000 bytes. A buffer of that size at most needs five or more rounds for the 100,000 bytes of
  // APP.EXE, and the copy must still be whole.
  DWORD cbUsed = 16ul * 1024 * 1024 - GlobalCompact(0);
  Win16SetGlobalHeapLimit(cbUsed + 20000);
  EXPECT_EQ(FILECOPY("1:APP.EXE", "0:", Record), 0);
  Win16SetGlobalHeapLimit(16ul * 1024 * 1024);
  EXPECT_EQ(pc.Read("C:\\APP\\APP.EXE"), std::string(100000, 'a'));
  // With the limit lifted, a new buffer has full size again: the reduced size must not stick.
  ASSERT_TRUE(ALLOCCOPYBUF());
  EXPECT_EQ(cbCopyBuf, COPYBUF_SIZE);
  FREECOPYBUF();
}

LRESULT MainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Ends the run as a main window would: the exit request becomes a quit message.
  if (msg == WM_COMMAND && wParam == IDM_EXITREQUEST) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

TEST_F(CopyTest, F3PostsTheExitRequestThatStopsTheRun) {
  Run(
      [](HINSTANCE) {
        WNDCLASS wc = {};
        wc.lpfnWndProc = MainProc;
        wc.hInstance = hInstWS;
        wc.lpszClassName = "InstallTestMain";
        RegisterClass(&wc);
        hwndWS = CreateWindow("InstallTestMain", "", WS_OVERLAPPED, 0, 0, 0, 0, 0, 0, hInstWS, nullptr);
        // Posted before WSCOPY starts, so the key is already waiting when the copy first looks at
        // its messages. The copy has to stop before APP.EXE is complete.
        PostMessage(hwndWS, WM_KEYDOWN, VK_F3, 0);
        return WSCOPY("app.copy");
      },
      [](Robot &r) { r.ExpectEnd(); });
  EXPECT_FALSE(pc.Exists("C:\\APP\\APP.EXE"));
  EXPECT_FALSE(pc.Exists("C:\\APP\\LATE.TXT"));
}

}  // namespace
}  // namespace fendral::test
