// The whole installer through its entry point, on a PC whose A: holds the
// two distribution disks: the destination dialog, the space check, the copy
// with the disk-2 prompt, the exit request, the Program Manager commands
// and the help association.
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "gauge/gauge.h"
#include "install_pc.h"
#include "progdde/progdde.h"
#include "support/case_names.h"
#include "support/group_file.h"

namespace fendral::test {
namespace {

using win16::Robot;
using win16::RobotBox;

const FileMeta kStamp = {.date = 0x2C21, .time = 0x6000};

const char kInf[] =
    "[dialog]\ncaption=\"Test Setup\"\n"
    "[data]\ndefdir=C:\\FENDRAL\n"
    "[needed.space]\nminspace=20000\n"
    "[disks]\n1=.,\"Test Disk 1\"\n2=.,\"Test Disk 2\"\n"
    "[app.copy.appstuff]\n#files,0:\n"
    "[files]\n1:APP.EXE,\"the program\"\n2:HELP.HLP,\"the help\"\n"
    "[progman.groups]\nMain,1\nExtras\n"
    "[Main]\n\"The App\",A:\\APP.EXE,APP.EXE,2\nHelp,HELP.HLP\n"
    "[Extras]\n\"Read me\",README.TXT\n";

const char kExitQuery[] = "Application installation is not yet complete.\nAre you sure you want to exit Install ?";

class SequenceTest : public InstallPcTest {
 protected:
  void SetUp() override {
    pc.System("cwd", "A:\\");
    pc.Fixed('E', "writeprotect=1");
    LoadPc("capacity=10240, cluster=512", {"disk1", "disk2"});
    pc.Disk("disk1", "label=DISK1");
    pc.Disk("disk2", "label=DISK2");
    pc.Insert('A', "disk1");
    pc.Write("A:\\FENDRAL.INF", kInf);
    pc.Write("A:\\APP.EXE", std::string(30000, 'x'), kStamp);
    pc.Insert('A', "disk2");
    pc.Write("A:\\HELP.HLP", "help", kStamp);
    pc.Insert('A', "disk1");
    dwDdeTimeout = 3000;
  }

  int Run(const Robot::Script &script) {
    int rc = robot.RunProgram(&InstallModule, WinMain, script);
    EXPECT_FALSE(robot.Failed()) << robot.Failure();
    return rc;
  }

  std::vector<std::string> DdeCommands() const { return fendral::test::DdeCommands(robot); }

  // What the installer leaves on the terminal when it ends.
  std::string ExitText() const {
    std::string text;
    const std::string kSays = "says on exit \"";
    for (const std::string &line : robot.Transcript()) {
      if (line.rfind(kSays, 0) == 0) text = line.substr(kSays.size(), line.size() - kSays.size() - 1);
    }
    return text;
  }
  std::string Where() const { return "C:\\FENDRAL (" + pc.Host("C:\\FENDRAL") + ")"; }

  std::string WinIni(const char *key) {
    char sz[128];
    GetProfileString("Extensions", key, "(none)", sz, sizeof sz);
    return sz;
  }

  Robot robot;
};

// Replaces the destination edit's text as a user would.
void TypeDestination(Robot &r, const std::string &text) { r.Type(std::string(70, '\b') + text); }

// Past the destination dialog to the disk-2 prompt, which is answered with
// disk 2 in A:.
void AnswerDisk2(Robot &r) {
  r.ExpectDialog("Test Setup");
  for (int i = 0; i < 10000 && r.Text(IDC_DISKLABEL) != "Test Disk 2"; ++i) r.Idle();
  EXPECT_EQ(r.Text(IDC_DISKLABEL), "Test Disk 2");
  EXPECT_EQ(r.Text(IDC_DISKDIR), "A:\\");
  r.Insert('A', 1);
  r.Click(IDOK);
}

TEST_F(SequenceTest, DestinationDialogShowsUpperCaseAndCancelAsks) {
  EXPECT_EQ(Run([](Robot &r) {
              r.ExpectDialog("Test Setup");
              r.Idle();
              EXPECT_EQ(r.Text(IDC_SETUPPATH), "C:\\FENDRAL");
              EXPECT_EQ(r.FocusId(), IDC_SETUPPATH);
              r.Type("\\new");
              EXPECT_EQ(r.Text(IDC_SETUPPATH), "C:\\FENDRAL\\NEW");
              r.Click(IDCANCEL);
              RobotBox box = r.ExpectMessageBox();
              EXPECT_EQ(box.text, kExitQuery);
              box.Answer(IDNO);
              r.ExpectDialog("Test Setup");
              r.Idle();
              EXPECT_EQ(r.Text(IDC_SETUPPATH), "C:\\FENDRAL\\NEW");
              r.Click(IDCANCEL);
              r.ExpectMessageBox().Answer(IDYES);
              r.ExpectEnd();
            }),
            1);
  EXPECT_FALSE(pc.Exists("C:\\FENDRAL"));
  EXPECT_FALSE(pc.Exists("C:\\WINDOWS\\WIN.INI"));
  EXPECT_TRUE(DdeCommands().empty());
  EXPECT_EQ(ExitText(), "Setup was cancelled; nothing was installed.");
}

// Each destination that cannot be used has its message, and the dialog
// stays with the text as typed; a drive without room fails the space check,
// after which the dialog comes back with the INF's directory.  Missing
// parent directories are made.
TEST_F(SequenceTest, EachUnusableDestinationIsToldAndTwoNewLevelsInstall) {
  struct Case {
    const char *dest;
    const char *text;
  } cases[] = {
      {"\\APP", "Type the destination with its drive letter and a colon, as in C:\\FENDRAL."},
      {"APP", "Type the destination with its drive letter and a colon, as in C:\\FENDRAL."},
      {"", "Type the destination with its drive letter and a colon, as in C:\\FENDRAL."},
      {"Q:\\FENDRAL", "There is no drive Q: on this computer."},
      {"E:\\FENDRAL", "Drive E: is write-protected; Setup cannot write to it."},
      {"C:\\FENDRAL SOFT",
       "DOS cannot hold the name C:\\FENDRAL SOFT: each part has at most 8 characters, a period and 3 more; the "
       "whole 64."},
      {"C:\\APPLICATIONS",
       "DOS cannot hold the name C:\\APPLICATIONS: each part has at most 8 characters, a period and 3 more; the "
       "whole 64."},
  };
  EXPECT_EQ(Run([&](Robot &r) {
              for (const Case &c : cases) {
                r.ExpectDialog("Test Setup");
                r.Idle();
                TypeDestination(r, c.dest);
                r.Click(IDOK);
                RobotBox box = r.ExpectMessageBox();
                EXPECT_EQ(box.text, c.text) << c.dest;
                box.Answer(IDOK);
                r.ExpectDialog("Test Setup");
                r.Idle();
                EXPECT_EQ(r.Text(IDC_SETUPPATH), c.dest);
              }
              TypeDestination(r, "D:\\APP");
              r.Click(IDOK);
              RobotBox box = r.ExpectMessageBox();
              EXPECT_EQ(box.text, "Insufficent disk space on\nspecified destination drive.");
              box.Answer(IDOK);
              r.ExpectDialog("Test Setup");
              r.Idle();
              EXPECT_EQ(r.Text(IDC_SETUPPATH), "C:\\FENDRAL");
              TypeDestination(r, "C:\\APPS\\FENDRAL\\");
              r.Click(IDOK);
              AnswerDisk2(r);
              r.ExpectEnd();
            }),
            1);
  EXPECT_EQ(pc.Read("C:\\APPS\\FENDRAL\\APP.EXE"), std::string(30000, 'x'));
  EXPECT_EQ(pc.Read("C:\\APPS\\FENDRAL\\HELP.HLP"), "help");
  EXPECT_FALSE(pc.Exists("D:\\APP"));
  EXPECT_FALSE(pc.Exists("A:\\APP"));
}

TEST_F(SequenceTest, InstallsFilesGroupsAndTheHelpAssociation) {
  EXPECT_EQ(Run([](Robot &r) {
              r.ExpectDialog("Test Setup");
              r.Click(IDOK);
              AnswerDisk2(r);
              r.ExpectEnd();
            }),
            1);
  for (const char *file : {"C:\\FENDRAL\\APP.EXE", "C:\\FENDRAL\\HELP.HLP"}) {
    struct find_t ft;
    ASSERT_EQ(_dos_findfirst(file, _A_RDONLY, &ft), 0u) << file;
    EXPECT_EQ(ft.wr_date, kStamp.date);
    EXPECT_EQ(ft.wr_time, kStamp.time);
  }
  EXPECT_EQ(DdeCommands(), (std::vector<std::string>{
                               "[deletegroup(\"Main\")]",
                               "[creategroup(\"Main\")]",
                               "[additem(\"C:\\FENDRAL\\APP.EXE\",\"The App\",\"C:\\FENDRAL\\APP.EXE\",2)]",
                               "[additem(\"C:\\FENDRAL\\HELP.HLP\",\"Help\",,0)]",
                               "[deletegroup(\"Extras\")]",
                               "[creategroup(\"Extras\")]",
                               "[additem(\"C:\\FENDRAL\\README.TXT\",\"Read me\",,0)]",
                               "[showgroup(\"Extras\",2)]",
                               "[creategroup(\"Main\")]",
                               "[exitprogman(1)]",
                           }));
  char szWindow[64];
  GetPrivateProfileString("Settings", "Window", "", szWindow, sizeof szWindow, "progman.ini");
  EXPECT_STREQ(szWindow, "64 48 576 384 1");
  EXPECT_EQ(WinIni("hlp"), "winhelp.exe ^.hlp");
  // The stand-in keeps both groups, the extras minimised, in group files
  // that a reader of the format reads.
  auto group = [this](const char *pszKey) {
    char szFile[128];
    GetPrivateProfileString("Groups", pszKey, "", szFile, sizeof szFile, "progman.ini");
    GroupFile read;
    std::string why;
    EXPECT_TRUE(ReadGroupFile(pc.Read(szFile), read, why)) << pszKey << " " << szFile << ": " << why;
    return read;
  };
  GroupFile main = group("Group1");
  EXPECT_EQ(main.name, "Main");
  ASSERT_EQ(main.items.size(), 2u);
  EXPECT_EQ(main.items[0].title, "The App");
  EXPECT_EQ(main.items[0].command, "C:\\FENDRAL\\APP.EXE");
  EXPECT_EQ(main.items[0].iconPath, "C:\\FENDRAL\\APP.EXE");
  EXPECT_EQ(main.items[0].iconIndex, 2);
  GroupFile extras = group("Group2");
  EXPECT_EQ(extras.name, "Extras");
  EXPECT_EQ(extras.nCmdShow, 2);
  EXPECT_EQ(hWndProgman, 0);
  EXPECT_EQ(hwndServer, 0);
  EXPECT_EQ(ExitText(), "Fendral is installed in " + Where() +
                            ".\nStart it from the desktop menu (Main, The App) or a terminal: FENDRAL_PC=" +
                            pc.IniPath() + " " + pc.Host("C:\\FENDRAL") + "/APP.EXE");
}

TEST_F(SequenceTest, AnExistingHelpAssociationIsKept) {
  WriteProfileString("Extensions", "hlp", "viewer.exe ^.hlp");
  Run([](Robot &r) {
    r.ExpectDialog("Test Setup");
    r.Click(IDOK);
    AnswerDisk2(r);
    r.ExpectEnd();
  });
  EXPECT_EQ(WinIni("hlp"), "viewer.exe ^.hlp");
}

TEST_F(SequenceTest, RootDestinationDoublesTheBackslash) {
  Run([](Robot &r) {
    r.ExpectDialog("Test Setup");
    r.Idle();
    TypeDestination(r, "c:\\");
    r.Click(IDOK);
    AnswerDisk2(r);
    r.ExpectEnd();
  });
  std::vector<std::string> commands = DdeCommands();
  ASSERT_GE(commands.size(), 3u);
  EXPECT_EQ(commands[2], "[additem(\"C:\\\\APP.EXE\",\"The App\",\"C:\\\\APP.EXE\",2)]");
  EXPECT_TRUE(pc.Exists("C:\\APP.EXE"));
}

// The INF's byte count, against D:'s 10,240 free bytes: unsigned and 64 bits
// wide, passing when it equals the free space; none asked for passes.
TEST_F(SequenceTest, TheSpaceCheckCountsInSixtyFourBitsAndPassesAtEquality) {
  struct Case {
    const char *inf;
    int nPasses;
  } cases[] = {
      {"[data]\ndefdir=D:\\APP\n", 1},
      {"[needed.space]\nother=1\n", 1},
      {"[needed.space]\nminspace=10240\n", 1},
      {"[needed.space]\nminspace=10241\n", 0},
      {"[needed.space]\nminspace=2147483648\n", 0},
      {"[needed.space]\nminspace=4294967296\n", 0},
      {"[needed.space]\nminspace=99999999999999999999999\n", 0},
  };
  lstrcpy(szSetupPath, "D:\\APP");
  for (const Case &c : cases) {
    PINF pinf = LoadInf(c.inf);
    ASSERT_NE(pinf, nullptr);
    EXPECT_EQ(FNCHECKDISKSPACE(), c.nPasses) << c.inf;
    INFCLOSE(pinf);
  }
}

TEST_F(SequenceTest, ALowerCaseDefaultShowsAndInstallsInUpperCase) {
  std::string inf = kInf;
  inf.replace(inf.find("defdir=C:\\FENDRAL"), 17, "defdir=c:\\fendral");
  pc.Write("A:\\FENDRAL.INF", inf);
  EXPECT_EQ(Run([](Robot &r) {
              r.ExpectDialog("Test Setup");
              r.Idle();
              EXPECT_EQ(r.Text(IDC_SETUPPATH), "C:\\FENDRAL");
              r.Click(IDOK);
              AnswerDisk2(r);
              r.ExpectEnd();
            }),
            1);
  EXPECT_EQ(pc.Read("C:\\FENDRAL\\APP.EXE"), std::string(30000, 'x'));
}

TEST_F(SequenceTest, AnInfOfSeventyThousandBytesIsTooBigAndSaysSo) {
  std::string inf = kInf;
  while (inf.size() < 70000) inf += "; a comment that makes the file big\n";
  inf.resize(70000);
  pc.Write("A:\\FENDRAL.INF", inf);
  EXPECT_EQ(Run([](Robot &r) {
              RobotBox box = r.ExpectMessageBox();
              EXPECT_EQ(box.text, "A:\\FENDRAL.INF is too big for Setup to read (more than 65,535 bytes).");
              box.Answer(IDOK);
              r.ExpectEnd();
            }),
            0);
}

// The exit request by F3 and by the gauge's Cancel: No goes on, Yes ends
// the installation before the first file, with no groups and no win.ini.
class ExitRequestTest : public SequenceTest, public ::testing::WithParamInterface<std::tuple<bool, bool>> {};

TEST_P(ExitRequestTest, DuringTheCopy) {
  bool fByKey = std::get<0>(GetParam()), fYes = std::get<1>(GetParam());
  int rc = robot.RunProgram(&InstallModule, WinMain, [&](Robot &r) {
    r.ExpectDialog("Test Setup");
    r.Click(IDOK);
    r.ExpectDialog("Test Setup");
    EXPECT_EQ(r.Active(), hwndProDlg);
    if (fByKey)
      r.Key(VK_F3);
    else
      r.Click(IDCANCEL);
    RobotBox box = r.ExpectMessageBox();
    EXPECT_EQ(box.text, kExitQuery);
    box.Answer(fYes ? IDYES : IDNO);
    if (!fYes) AnswerDisk2(r);
    r.ExpectEnd();
  });
  EXPECT_FALSE(robot.Failed()) << robot.Failure();
  EXPECT_EQ(rc, fYes ? 0 : 1);
  EXPECT_EQ(pc.Exists("C:\\FENDRAL\\APP.EXE"), !fYes);
  EXPECT_EQ(WinIni("hlp"), fYes ? "(none)" : "winhelp.exe ^.hlp");
  EXPECT_EQ(DdeCommands().empty(), fYes);
  if (fYes) {
    EXPECT_EQ(ExitText(),
              "Setup was cancelled; the files it copied stay in " + Where() + ". Run Setup again to finish.");
  } else {
    EXPECT_EQ(ExitText().rfind("Fendral is installed in " + Where(), 0), 0u) << ExitText();
  }
}

INSTANTIATE_TEST_SUITE_P(KeyOrCancel, ExitRequestTest, ::testing::Combine(::testing::Bool(), ::testing::Bool()),
                         [](const auto &test) {
                           return std::string(std::get<0>(test.param) ? "F3" : "Cancel") +
                                  (std::get<1>(test.param) ? "ThenYes" : "ThenNo");
                         });

TEST_F(SequenceTest, WithoutTheInfOnlyItsMessageShows) {
  std::filesystem::remove(pc.Host("A:\\FENDRAL.INF"));
  EXPECT_EQ(Run([](Robot &r) {
              RobotBox box = r.ExpectMessageBox();
              EXPECT_EQ(box.text,
                        "Cannot find the TARVEL.INF file necessary to run Setup; check to ensure that the "
                        "file is on the default path.");
              EXPECT_EQ(box.caption, "Fendral");
              EXPECT_EQ(box.flags, (UINT)(MB_ICONEXCLAMATION | MB_OK));
              box.Answer(IDOK);
              r.ExpectEnd();
            }),
            0);
  int nShown = 0;
  for (const std::string &line : robot.Transcript()) nShown += line.find("dialog") != std::string::npos;
  EXPECT_EQ(nShown, 0) << robot.TranscriptText();
  EXPECT_EQ(ExitText(),
            "Setup failed: Cannot find the TARVEL.INF file necessary to run Setup; check to ensure that the file is "
            "on the default path.");
}

}  // namespace
}  // namespace fendral::test
