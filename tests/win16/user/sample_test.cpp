// The sample program driven by the robot: the dialog keyboard, modal
// owners, nested modal loops, a modeless dialog, the transcript, the second
// instance.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/pc.h"
#include "win16/robot.h"
#include "win16/user/sample/sample.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using namespace sample;

namespace {

int RunSample(win16::Robot &robot, const win16::Robot::Script &script) {
  return robot.RunProgram(&kModule, sample::WinMain, script);
}

TEST(Sample, TabOrderShiftTabAndMnemonics) {
  win16::Robot robot;
  std::vector<int> focus;
  int rc = RunSample(robot, [&](win16::Robot &r) {
    r.ExpectDialog("Sample Main");
    focus.push_back(r.FocusId());  // the first tab stop
    for (int i = 0; i < 5; ++i) {
      r.Key(VK_TAB);
      focus.push_back(r.FocusId());
    }
    r.Key(VK_TAB, /*fShift=*/true);
    focus.push_back(r.FocusId());
    r.Key('N', false, /*fAlt=*/true);  // the label "&Name:" leads to the edit field
    focus.push_back(r.FocusId());
    r.Key('M', false, true);  // "&Modal" is pressed
    r.ExpectDialog("Child");
    r.Key('Y', false, true);
    r.ExpectDialog("Sample Main");
    r.Click(IDOK);
    r.ExpectEnd();
  });
  ASSERT_FALSE(robot.Failed()) << robot.Failure();
  EXPECT_EQ(rc, 1);
  EXPECT_THAT(focus, ElementsAre(kIdCombo, kIdEdit, kIdGo, kIdModal, kIdProgress, IDOK, kIdProgress, kIdEdit));
  EXPECT_THAT(g_seen.childCommands, ElementsAre(kIdChildYes));
}

TEST(Sample, EnterEscapeAndTheDefaultButton) {
  win16::Robot robot;
  RunSample(robot, [&](win16::Robot &r) {
    r.ExpectDialog("Sample Main");
    r.Key(VK_ESCAPE);  // IDCANCEL: the main dialog does not handle it
    r.Key(VK_RETURN);  // the default button, Go
    auto box = r.ExpectMessageBox();
    EXPECT_EQ(box.caption, "Error");  // no caption given: the system's default
    EXPECT_EQ(box.text, "Go pressed");
    EXPECT_EQ(box.owner, "Sample Main");
    r.Key(VK_ESCAPE);  // a box with only OK answers Esc with OK
    r.ExpectDialog("Sample Main");
    r.Click(kIdModal);
    r.ExpectDialog("Child");
    r.Key(VK_ESCAPE);
    EXPECT_EQ(r.Caption(), "Child");
    r.Key(VK_RETURN);  // the focused push button, Yes
    r.ExpectDialog("Sample Main");
    r.Click(IDOK);
    r.ExpectEnd();
  });
  ASSERT_FALSE(robot.Failed()) << robot.Failure();
  EXPECT_THAT(g_seen.mainCommands, ElementsAre(IDCANCEL, kIdGo, kIdModal, IDOK));
  EXPECT_THAT(g_seen.childCommands, ElementsAre(IDCANCEL, kIdChildYes));
  EXPECT_THAT(robot.Transcript(),
              ElementsAre("dialog \"Sample Main\" shown", "beep 0",
                          "box owner=\"Sample Main\" caption=\"Error\" text=\"Go pressed\" "
                          "flags=MB_OK|MB_ICONINFORMATION answer=IDOK",
                          "dialog \"Child\" shown", "dialog \"Child\" ended 20", "dialog \"Sample Main\" ended 1"));
}

TEST(Sample, NestedModalLoopsDisableTheirOwners) {
  win16::Robot robot;
  struct State {
    bool fMainEnabled, fProgressEnabled;
  };
  std::vector<State> states;
  auto snapshot = [&] {
    states.push_back({IsWindowEnabled(GetParent(g_seen.hwndProgress)) != 0, IsWindowEnabled(g_seen.hwndProgress) != 0});
  };
  RunSample(robot, [&](win16::Robot &r) {
    r.ExpectDialog("Sample Main");
    r.Click(kIdProgress);  // modeless, owned by the main dialog
    r.ExpectDialog("Progress");
    snapshot();
    SetActiveWindow(GetParent(g_seen.hwndProgress));
    r.Click(kIdModal);
    r.ExpectDialog("Child");
    snapshot();  // the child disables its owner only
    r.Click(kIdChildBox);
    auto box = r.ExpectMessageBox();
    EXPECT_EQ(box.flags, UINT(MB_YESNO | MB_DEFBUTTON2 | MB_TASKMODAL));
    snapshot();        // a task-modal box disables every window
    r.Key(VK_RETURN);  // No is the default
    r.ExpectDialog("Child");
    snapshot();
    r.Click(kIdChildYes);
    r.ExpectDialog("Sample Main");
    snapshot();
    r.Click(IDOK);
    r.ExpectEnd();
  });
  ASSERT_FALSE(robot.Failed()) << robot.Failure();
  EXPECT_EQ(g_seen.nChildBoxAnswer, IDNO);
  ASSERT_EQ(states.size(), 5u);
  EXPECT_TRUE(states[0].fMainEnabled && states[0].fProgressEnabled);
  EXPECT_TRUE(!states[1].fMainEnabled && states[1].fProgressEnabled);
  EXPECT_TRUE(!states[2].fMainEnabled && !states[2].fProgressEnabled);
  EXPECT_TRUE(!states[3].fMainEnabled && states[3].fProgressEnabled);
  EXPECT_TRUE(states[4].fMainEnabled && states[4].fProgressEnabled);
}

TEST(Sample, ComboBoxSelectionAndTypingLimit) {
  win16::Robot robot;
  std::string selected, typed, edit;
  RunSample(robot, [&](win16::Robot &r) {
    r.ExpectDialog("Sample Main");
    r.Select(kIdCombo, "B:");
    selected = r.Text(kIdCombo);
    r.Type("xyz");  // the edit field of the combo takes 2 characters
    typed = r.Text(kIdCombo);
    r.Key(VK_TAB);
    r.Type("abcdefg");  // upper case, at most 5
    edit = r.Text(kIdEdit);
    r.Click(IDOK);
    r.ExpectEnd();
  });
  ASSERT_FALSE(robot.Failed()) << robot.Failure();
  EXPECT_EQ(selected, "B:");
  EXPECT_EQ(typed, "xy");
  EXPECT_EQ(edit, "ABCDE");
  EXPECT_THAT(g_seen.comboNotices, ::testing::Contains(WORD(CBN_SELCHANGE)));
}

TEST(Sample, MenuAndModelessDialogOnTheScreen) {
  win16::Robot robot;
  std::string screen;
  RunSample(robot, [&](win16::Robot &r) {
    r.ExpectDialog("Sample Main");
    r.Menu('F', 'P');
    r.ExpectDialog("Progress");
    SetWindowWord(GetDlgItem(g_seen.hwndProgress, kIdGauge), 0, 5);
    InvalidateRect(GetDlgItem(g_seen.hwndProgress, kIdGauge), nullptr, FALSE);
    r.Idle();
    screen = r.Screen();
    r.Click(kIdProgressCancel);
    SetActiveWindow(GetParent(g_seen.hwndProgress));
    r.Menu('F', 'X');  // File, Exit
    r.ExpectEnd();
  });
  ASSERT_FALSE(robot.Failed()) << robot.Failure();
  EXPECT_TRUE(g_seen.fCancelled);
  EXPECT_THAT(screen, HasSubstr("Sample Main"));
  EXPECT_THAT(screen, HasSubstr("File"));
  EXPECT_THAT(screen, HasSubstr("Working"));
  EXPECT_THAT(screen, HasSubstr("#####"));
  EXPECT_THAT(screen, HasSubstr("< Cancel >"));  // focused, it shows the default mark
}

TEST(Sample, SecondInstanceRestoresTheFirstOnesWindow) {
  fendral::test::TestPc pc;  // the instances meet on a socket of this PC's
  pc.Load();
  win16::Robot robot;
  robot.AllowSecondInstance();
  int rcSecond = 0;
  bool fVisible = false;
  RunSample(robot, [&](win16::Robot &r) {
    r.ExpectDialog("Sample Main");
    rcSecond = r.StartSecondInstance();
    fVisible = IsWindowVisible(g_seen.hwndMain) != 0;
    SetActiveWindow(FindWindow(nullptr, "Sample Main"));
    r.Click(IDOK);
    r.ExpectEnd();
  });
  ASSERT_FALSE(robot.Failed()) << robot.Failure();
  EXPECT_EQ(rcSecond, 7);
  EXPECT_TRUE(fVisible);
  EXPECT_THAT(robot.TranscriptText(), HasSubstr("second instance started\n"
                                                "second instance: FindWindow \"SampleWnd\" \"Sample App\" found\n"
                                                "second instance: SetActiveWindow \"Sample App\"\n"
                                                "second instance: ShowWindow \"Sample App\" 9\n"
                                                "second instance ended 7\n"));
}

TEST(Sample, AFailedExpectationEndsTheScenarioWithTheScreen) {
  win16::Robot robot;
  robot.SetStepLimit(5);
  int rc = RunSample(robot, [&](win16::Robot &r) {
    r.ExpectDialog("Sample Main");
    r.ExpectDialog("Never Shown");
  });
  EXPECT_EQ(rc, -1);
  ASSERT_TRUE(robot.Failed());
  EXPECT_THAT(robot.Failure(), HasSubstr("gave up waiting for the dialog \"Never Shown\""));
  EXPECT_THAT(robot.Failure(), HasSubstr("--- screen ---"));
  EXPECT_THAT(robot.Failure(), HasSubstr("Sample Main"));
}

TEST(Sample, AScriptThatEndsEarlyFailsInsteadOfHanging) {
  win16::Robot robot;
  int rc = RunSample(robot, [&](win16::Robot &r) { r.ExpectDialog("Sample Main"); });
  EXPECT_EQ(rc, -1);
  EXPECT_THAT(robot.Failure(), HasSubstr("the script has ended"));
}

}  // namespace
