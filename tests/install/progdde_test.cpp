// The Program Manager client against the stand-in and against a server
// that never answers: INF texts that would end a command, the time limit
// of the acknowledgement wait, the terminate that follows the exit command,
// and Program Manager's window setting.
#include <string>
#include <vector>

#include "gauge/gauge.h"
#include "install_pc.h"
#include "progdde/progdde.h"
#include "support/case_names.h"
#include "support/fake_clock.h"
#include "support/group_file.h"

namespace fendral::test {
namespace {

using win16::Robot;
using win16::RobotBox;

int BuildGroups() {
  DDEINIT(hInstWS, 0);
  CONTROLINIT(0, hInstWS);
  PROINIT(0, hInstWS);
  return WSPROGMAN(0);
}

class ProgddeTest : public InstallPcTest {
 protected:
  void SetUp() override {
    InstallPcTest::SetUp();
    lstrcpy(szSetupPath, "C:\\APP");
  }
  Robot robot;
};

TEST_F(ProgddeTest, TextsThatWouldEndACommandStayArguments) {
  // Unquoted, this name would delete the group Main and this title would
  // end the additem and start a deletegroup.
  ASSERT_NE(LoadInf("[progman.groups]\n\"Evil)][deletegroup(Main)][creategroup(X\",1\n"
                    "[Evil)][deletegroup(Main)][creategroup(X]\n"
                    "'Say \"\"hi\"\"',APP.EXE\n"),
            nullptr);
  EXPECT_EQ(robot.Run([](HINSTANCE) { return BuildGroups(); }, [](Robot &r) { r.ExpectEnd(); }), 1);
  EXPECT_FALSE(robot.Failed()) << robot.Failure();
  std::vector<std::string> commands = DdeCommands(robot);
  ASSERT_EQ(commands.size(), 5u) << robot.TranscriptText();
  EXPECT_EQ(commands[1], "[creategroup(\"Evil)][deletegroup(Main)][creategroup(X\")]");
  char szFile[128], sz[128];
  GetPrivateProfileString("Groups", "Group1", "", szFile, sizeof szFile, "progman.ini");
  GroupFile group;
  std::string why;
  ASSERT_TRUE(ReadGroupFile(pc.Read(szFile), group, why)) << why;
  EXPECT_EQ(group.name, "Evil)][deletegroup(Main)][creategroup(X");
  EXPECT_EQ(group.items.size(), 1u);
  GetPrivateProfileString("Groups", "Group2", "(none)", sz, sizeof sz, "progman.ini");
  EXPECT_STREQ(sz, "(none)");
}

// A server that takes the conversation and never acknowledges a command.
LRESULT SilentProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg == WM_DDE_INITIATE && HWND(wParam) != hwnd) {
    SendMessage(HWND(wParam), WM_DDE_ACK, WPARAM(hwnd), MAKELONG(GlobalAddAtom("PROGMAN"), GlobalAddAtom("PROGMAN")));
    return 0;
  }
  if (uMsg >= WM_DDE_FIRST && uMsg <= WM_DDE_LAST) return 0;
  return DefWindowProc(hwnd, uMsg, wParam, lParam);
}

// The waits run on a clock that moves a millisecond on at each reading and
// passes GetTickCount's wrap-around during the first wait.
TEST_F(ProgddeTest, ASilentServerCostsTheTimeLimitPerCommandAndGetsOurTerminate) {
  ASSERT_NE(LoadInf("[progman.groups]\nMain,1\n[Main]\nApp,APP.EXE\n"), nullptr);
  FakeClock clock((uint64_t(1) << 32) - dwDdeTimeout / 2, 1);
  robot.SetStepLimit(100000000);
  DWORD dwTook = 0;
  BOOL fTerminated = FALSE;
  EXPECT_EQ(robot.Run(
                [&](HINSTANCE) {
                  WNDCLASS wc = {};
                  wc.lpfnWndProc = SilentProc;
                  wc.lpszClassName = "Silent";
                  RegisterClass(&wc);
                  HWND hwndSilent = CreateWindow("Silent", "", 0, 0, 0, 0, 0, 0, 0, 0, nullptr);
                  DWORD dwStart = GetTickCount();
                  int n = BuildGroups();
                  dwTook = GetTickCount() - dwStart;
                  MSG msg;
                  fTerminated = PeekMessage(&msg, hwndSilent, WM_DDE_TERMINATE, WM_DDE_TERMINATE, PM_REMOVE) &&
                                HWND(msg.wParam) == hwndDDE;
                  return n;
                },
                [&](Robot &r) {
                  RobotBox box = r.ExpectMessageBox();
                  EXPECT_EQ(box.text, "Program Manager did not answer in time when asked to create the group Main.");
                  box.Answer(IDOK);
                  r.ExpectEnd();
                }),
            1);
  EXPECT_FALSE(robot.Failed()) << robot.Failure();
  // deletegroup, creategroup (unanswered: its item is not sent), creategroup, exitprogman
  EXPECT_EQ(DdeCommands(robot).size(), 4u);
  // Four acknowledgements and the terminate after the exit command waited
  // for, each wait ended within a tenth past its limit.
  EXPECT_GE(dwTook, 5 * dwDdeTimeout);
  EXPECT_LT(dwTook, 5 * dwDdeTimeout + 5 * dwDdeTimeout / 10);
  EXPECT_TRUE(fTerminated);
  EXPECT_EQ(hWndProgman, 0);
}

// What reaches the command string: quotes doubled, control characters as
// blanks, whatever the caller passes.
TEST_F(ProgddeTest, QuotesDoubleAndControlCharactersBlankInTheCommand) {
  EXPECT_EQ(robot.Run(
                [](HINSTANCE) {
                  DDEINIT(hInstWS, 0);
                  if (!FMOPEN("A \"G\"", FALSE)) return 0;
                  int n = FMADDITEM("Say \"hi\"\tnow\r\n", "C:\\APP\\X.EXE", "C:\\APP\\\"I\".ICO", 3);
                  FMCLOSE();
                  return n;
                },
                [](Robot &r) { r.ExpectEnd(); }),
            1);
  EXPECT_FALSE(robot.Failed()) << robot.Failure();
  std::vector<std::string> commands = DdeCommands(robot);
  ASSERT_GE(commands.size(), 2u);
  EXPECT_EQ(commands[0], "[creategroup(\"A \"\"G\"\"\")]");
  EXPECT_EQ(commands[1], "[additem(\"C:\\APP\\X.EXE\",\"Say \"\"hi\"\" now  \",\"C:\\APP\\\"\"I\"\".ICO\",3)]");
}

// The stand-in takes any icon index the command language's integers hold.
TEST_F(ProgddeTest, AnIconIndexOfSixDigitsIsTaken) {
  ASSERT_NE(LoadInf("[progman.groups]\nMain,1\n[Main]\nApp,APP.EXE,APP.EXE,123456\n"), nullptr);
  EXPECT_EQ(robot.Run([](HINSTANCE) { return BuildGroups(); }, [](Robot &r) { r.ExpectEnd(); }), 1);
  EXPECT_FALSE(robot.Failed()) << robot.Failure();
  char szFile[128];
  GetPrivateProfileString("Groups", "Group1", "", szFile, sizeof szFile, "progman.ini");
  GroupFile group;
  std::string why;
  ASSERT_TRUE(ReadGroupFile(pc.Read(szFile), group, why)) << why;
  ASSERT_EQ(group.items.size(), 1u);
  EXPECT_EQ(group.items[0].title, "App");
}

// A server that takes groups and refuses items.
LRESULT RefusingProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg == WM_DDE_INITIATE && HWND(wParam) != hwnd) {
    SendMessage(HWND(wParam), WM_DDE_ACK, WPARAM(hwnd), MAKELONG(GlobalAddAtom("PROGMAN"), GlobalAddAtom("PROGMAN")));
    return 0;
  }
  if (uMsg == WM_DDE_EXECUTE) {
    HGLOBAL hCommand = HIWORD(lParam);
    std::string command = static_cast<const char *>(GlobalLock(hCommand));
    GlobalUnlock(hCommand);
    WORD wAck = command.find("[additem(") == 0 ? 0 : 0x8000;
    PostMessage(HWND(wParam), WM_DDE_ACK, WPARAM(hwnd), MAKELONG(wAck, hCommand));
    if (command.find("[exitprogman(") == 0) PostMessage(HWND(wParam), WM_DDE_TERMINATE, WPARAM(hwnd), 0);
    return 0;
  }
  if (uMsg >= WM_DDE_FIRST && uMsg <= WM_DDE_LAST) return 0;
  return DefWindowProc(hwnd, uMsg, wParam, lParam);
}

TEST_F(ProgddeTest, ARefusedItemIsToldAndTheRestGoesOn) {
  ASSERT_NE(LoadInf("[progman.groups]\nMain,1\nExtras\n[Main]\nApp,APP.EXE\nHelp,HELP.HLP\n[Extras]\nMore,M.EXE\n"),
            nullptr);
  std::vector<std::string> told;
  EXPECT_EQ(robot.Run(
                [](HINSTANCE) {
                  WNDCLASS wc = {};
                  wc.lpfnWndProc = RefusingProc;
                  wc.lpszClassName = "Refusing";
                  RegisterClass(&wc);
                  CreateWindow("Refusing", "", 0, 0, 0, 0, 0, 0, 0, 0, nullptr);
                  return BuildGroups();
                },
                [&](Robot &r) {
                  r.AnswerUntilEnd([&](const RobotBox &box) {
                    told.push_back(box.text);
                    return IDOK;
                  });
                }),
            1);
  EXPECT_FALSE(robot.Failed()) << robot.Failure();
  EXPECT_EQ(told, (std::vector<std::string>{"Program Manager refused to add the item App to the group Main.",
                                            "Program Manager refused to add the item Help to the group Main.",
                                            "Program Manager refused to add the item More to the group Extras."}));
  std::vector<std::string> commands = DdeCommands(robot);
  ASSERT_FALSE(commands.empty());
  EXPECT_EQ(commands.back(), "[exitprogman(1)]");
}

// The wait for an acknowledgement sleeps: a server that never answers
// costs its time limit, and the wait looks at the clock a few times, not
// once a turn of a loop (which, on a clock that moves on at each reading,
// would be thousands).
TEST_F(ProgddeTest, TheWaitForASilentServerSleepsThroughItsTimeLimit) {
  WNDCLASS wc = {};
  wc.lpfnWndProc = SilentProc;
  wc.lpszClassName = "Silent";
  RegisterClass(&wc);
  HWND hwndSilent = CreateWindow("Silent", "", 0, 0, 0, 0, 0, 0, 0, 0, nullptr);
  ASSERT_NE(DDEINIT(hInstWS, 0), 0);
  FakeClock clock(FakeClock::kHostNow, 1);
  uint64_t startMs = clock.NowMs();
  EXPECT_EQ(DDEEXEC(hwndSilent, "[creategroup(\"X\")]"), 0);
  EXPECT_GE(clock.NowMs() - startMs, dwDdeTimeout);
  EXPECT_LT(clock.NowMs() - startMs, dwDdeTimeout + 50);
  EXPECT_LT(clock.Reads(), 50u);
}

struct ScreenCase {
  int cx, cy;
  const char *window;
};

class ProgmanWindowTest : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(ProgmanWindowTest, WithoutGroupsOnlyTheWindowSettingIsWritten) {
  TestPc pc;
  pc.Load();
  Win16SetScreen(GetParam().cx, GetParam().cy, 16);
  hInstWS = Win16CreateInstance(&InstallModule);
  pc.Write("C:\\T.INF", "[other]\nx=1\n");
  ASSERT_NE(INFOPEN("C:\\T.INF"), nullptr);
  Robot robot;
  EXPECT_EQ(robot.Run([](HINSTANCE) { return BuildGroups(); }, [](Robot &r) { r.ExpectEnd(); }), 0);
  char sz[64];
  GetPrivateProfileString("Settings", "Window", "", sz, sizeof sz, "progman.ini");
  EXPECT_STREQ(sz, GetParam().window);
  EXPECT_TRUE(DdeCommands(robot).empty());
}

INSTANTIATE_TEST_SUITE_P(Screens, ProgmanWindowTest,
                         ::testing::Values(ScreenCase{640, 480, "64 48 576 384 1"},
                                           ScreenCase{1024, 768, "102 76 922 616 1"}),
                         [](const auto &test) {
                           return std::to_string(test.param.cx) + "x" + std::to_string(test.param.cy);
                         });

}  // namespace
}  // namespace fendral::test
