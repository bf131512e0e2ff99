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

// Each test runs the sample program under a Robot, with a script that presses keys, clicks and
// waits for dialogs, and then checks the results. RunSample returns the program's own result, 1
// after a normal exit through IDOK, or -1 when the scenario fails. Scripts capture locals by
// reference, so values collected while the windows exist can be compared after they are gone.
// Where a scenario should succeed, Failed() is asserted first, so that a script that stopped
// halfway reports its reason instead of a list of mismatches.
int RunSample(win16::Robot &robot, const win16::Robot::Script &script) {
  return robot.RunProgram(&kModule, sample::WinMain, script);
}

TEST(Sample, TabOrderShiftTabAndMnemonics) {
  win16::Robot robot;
  std::vector<int> focus;
  int rc = RunSample(robot, [&](win16::Robot &r) {
    r.ExpectDialog("Sample Main");
    focus.push_back(r.FocusId());  // the first tab stop
    // Five tabs from the combo box pass the edit field, Go, Modal and Progress and stop on OK;
    // Shift+Tab then steps back to Progress.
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
    // Alt+Y presses Yes, which ends the child and hands control back to the main dialog.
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
    // The child gets IDCANCEL and stays open, so its caption is still the current one.
    EXPECT_EQ(r.Caption(), "Child");
    r.Key(VK_RETURN);  // the focused push button, Yes
    r.ExpectDialog("Sample Main");
    r.Click(IDOK);
    r.ExpectEnd();
  });
  ASSERT_FALSE(robot.Failed()) << robot.Failure();
  // IDCANCEL is in the list because MainProc records a command before it decides whether to handle
  // it.
  EXPECT_THAT(g_seen.mainCommands, ElementsAre(IDCANCEL, kIdGo, kIdModal, IDOK));
  EXPECT_THAT(g_seen.childCommands, ElementsAre(IDCANCEL, kIdChildYes));
  // The number after "ended" is the value given to EndDialog: 20 is kIdChildYes, 1 comes from the
  // OK button. The ignored Esc presses leave no entry.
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
  // The parent of the progress dialog is its owner, the main dialog. A snapshot therefore needs
  // the progress dialog to exist, and has to be taken before OK destroys it.
  auto snapshot = [&] {
    states.push_back({IsWindowEnabled(GetParent(g_seen.hwndProgress)) != 0, IsWindowEnabled(g_seen.hwndProgress) != 0});
  };
  RunSample(robot, [&](win16::Robot &r) {
    r.ExpectDialog("Sample Main");
    r.Click(kIdProgress);  // modeless, owned by the main dialog
    r.ExpectDialog("Progress");
    snapshot();
    // The progress dialog became active when it opened. The Modal button belongs to the main
    // dialog, so that one is activated before the click.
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
  // Checked with ASSERT because the lines below index the vector. The five states are: progress
  // open, child open, box open, box closed, child closed.
  ASSERT_EQ(states.size(), 5u);
  EXPECT_TRUE(states[0].fMainEnabled && states[0].fProgressEnabled);
  EXPECT_TRUE(!states[1].fMainEnabled && states[1].fProgressEnabled);
  EXPECT_TRUE(!states[2].fMainEnabled && !states[2].fProgressEnabled);
  // Closing the box gives back only what the box had disabled; the main dialog stays disabled
  // while the child is open.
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
    // The typed text replaces the selected "B:", and the limit of 2 drops the "z".
    r.Type("xyz");  // the edit field of the combo takes 2 characters
    typed = r.Text(kIdCombo);
    // Tab leaves the combo box for the edit field, where the next text is typed.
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
  // Contains is enough here, since selecting and typing may bring other notifications too.
  EXPECT_THAT(g_seen.comboNotices, ::testing::Contains(WORD(CBN_SELCHANGE)));
}

// The mark a push button shows on the screen: '<' for the default mark,
// '[' without it, 0 when the text is not on the screen.
char MarkOf(const std::string &screen, const std::string &text) {
  size_t at = screen.find(text);
  if (at == std::string::npos) {
    return 0;
  }
  size_t mark = screen.find_last_not_of(' ', at - 1);
  return mark == std::string::npos ? 0 : screen[mark];
}

TEST(Sample, DefaultMarkFollowsTheFocusAndArrowsMoveAmongTheButtons) {
  win16::Robot robot;
  std::vector<int> focus;
  std::vector<std::string> marks;  // Go, Modal, OK
  auto look = [&](win16::Robot &r) {
    focus.push_back(r.FocusId());
    std::string screen = r.Screen();
    marks.push_back(std::string{MarkOf(screen, "Go"), MarkOf(screen, "Modal"), MarkOf(screen, "OK ")});
  };
  RunSample(robot, [&](win16::Robot &r) {
    r.ExpectDialog("Sample Main");
    look(r);  // the combo box has the focus: the default button is marked
    r.Key(VK_TAB);
    r.Key(VK_TAB);
    look(r);  // Go
    r.Key(VK_RIGHT);
    look(r);  // Modal takes the mark
    r.Key(VK_LEFT);
    r.Key(VK_LEFT);
    look(r);  // round to the last button, OK
    r.Key(VK_DOWN);
    look(r);  // and round again to the first
    r.Key(VK_TAB, /*fShift=*/true);
    look(r);          // the edit field: the mark goes back to Go
    r.Key(VK_RIGHT);  // the edit field's own
    look(r);
    r.Click(IDOK);
    r.ExpectEnd();
  });
  ASSERT_FALSE(robot.Failed()) << robot.Failure();
  EXPECT_THAT(focus, ElementsAre(kIdCombo, kIdGo, kIdModal, IDOK, kIdGo, kIdEdit, kIdEdit));
  EXPECT_THAT(marks, ElementsAre("<[[", "<[[", "[<[", "[[<", "<[[", "<[[", "<[["));
}

TEST(Sample, ArrowsMoveAmongTheButtonsOfAMessageBox) {
  win16::Robot robot;
  std::string screen;
  RunSample(robot, [&](win16::Robot &r) {
    r.ExpectDialog("Sample Main");
    r.Click(kIdModal);
    r.ExpectDialog("Child");
    r.Click(kIdChildBox);
    r.ExpectMessageBox();  // No is the default and has the focus
    r.Key(VK_LEFT);
    screen = r.Screen();
    screen = screen.substr(screen.find("Nested?"));  // the box's buttons, below its text
    r.Key(VK_RETURN);
    r.ExpectDialog("Child");
    r.Click(kIdChildYes);
    r.ExpectDialog("Sample Main");
    r.Click(IDOK);
    r.ExpectEnd();
  });
  ASSERT_FALSE(robot.Failed()) << robot.Failure();
  EXPECT_EQ(g_seen.nChildBoxAnswer, IDYES);
  EXPECT_EQ(MarkOf(screen, "Yes"), '<') << screen;
  EXPECT_EQ(MarkOf(screen, "No "), '[') << screen;
}

TEST(Sample, SystemMenuMovesAndClosesAMessageBox) {
  win16::Robot robot;
  std::string menu;
  RECT rcBefore{}, rcMoved{};
  RunSample(robot, [&](win16::Robot &r) {
    r.ExpectDialog("Sample Main");
    r.Click(kIdGo);
    r.ExpectMessageBox();
    GetWindowRect(r.Active(), &rcBefore);
    r.Key(VK_SPACE, false, /*fAlt=*/true);
    r.Idle();
    menu = r.Screen();
    r.Key(VK_ESCAPE);  // the menu closes, the box stays
    r.ExpectMessageBox();
    r.Key(VK_SPACE, false, true);
    r.Key('M');
    r.Key(VK_RIGHT);
    r.Key(VK_RIGHT);
    r.Key(VK_DOWN);
    r.Key(VK_RETURN);
    GetWindowRect(r.Active(), &rcMoved);
    r.ClickText("=");  // the system-menu box
    r.Key('C');        // Close: the box's Esc, so its only button
    r.ExpectDialog("Sample Main");
    r.Click(kIdGo);
    r.ExpectMessageBox();
    r.Key(VK_F4, false, true);  // Alt+F4 does what Close does
    r.ExpectDialog("Sample Main");
    r.Click(IDOK);
    r.ExpectEnd();
  });
  ASSERT_FALSE(robot.Failed()) << robot.Failure();
  EXPECT_THAT(menu, HasSubstr("Move"));
  EXPECT_THAT(menu, HasSubstr("Close  Alt+F4"));
  EXPECT_EQ(rcMoved.left - rcBefore.left, 16);
  EXPECT_EQ(rcMoved.top - rcBefore.top, 16);
  int nAnswers = 0;
  for (const std::string &line : robot.Transcript()) {
    nAnswers += line.find("text=\"Go pressed\"") != std::string::npos && line.ends_with("answer=IDOK");
  }
  EXPECT_EQ(nAnswers, 2);
}

TEST(Sample, ALetterSelectsTheNextItemThatBeginsWithIt) {
  win16::Robot robot;
  std::vector<std::string> shown;
  RunSample(robot, [&](win16::Robot &r) {
    r.ExpectDialog("Sample Main");
    for (const char *typed : {"c", "a", "b", "C:"}) {
      r.Type(typed);
      char szItem[8] = "";
      LRESULT iSel = SendDlgItemMessage(r.Active(), kIdCombo, CB_GETCURSEL, 0, 0);
      SendDlgItemMessage(r.Active(), kIdCombo, CB_GETLBTEXT, WPARAM(iSel), LPARAM(szItem));
      shown.push_back(r.Text(kIdCombo) + "=" + szItem);
    }
    r.Click(IDOK);
    r.ExpectEnd();
  });
  ASSERT_FALSE(robot.Failed()) << robot.Failure();
  EXPECT_THAT(shown, ElementsAre("C:=C:", "A:=A:", "B:=B:", "C:=C:"));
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

// The second start restores the first one's hidden main window; the
// first brings forward the dialog it runs instead, and the main window
// stays hidden behind it.  The second ends with 0: the first does the work.
TEST(Sample, SecondInstanceBringsTheFirstOnesDialogForward) {
  fendral::test::TestPc pc;  // the instances meet on a socket of this PC's
  pc.Load();
  win16::Robot robot;
  robot.AllowSecondInstance();
  int rcSecond = 0;
  bool fVisible = true;
  std::string active;
  RunSample(robot, [&](win16::Robot &r) {
    r.ExpectDialog("Sample Main");
    rcSecond = r.StartSecondInstance();
    fVisible = IsWindowVisible(g_seen.hwndMain) != 0;
    active = r.Caption();
    r.Click(IDOK);
    r.ExpectEnd();
  });
  ASSERT_FALSE(robot.Failed()) << robot.Failure();
  EXPECT_EQ(rcSecond, 0);
  EXPECT_FALSE(fVisible);
  EXPECT_EQ(active, "Sample Main");
  EXPECT_THAT(robot.TranscriptText(),
              HasSubstr("second instance started\n"
                        "second instance: greeted\n"
                        "second instance: FindWindow \"SampleWnd\" \"Sample App\" found\n"
                        "second instance: SetActiveWindow \"Sample App\" (\"Sample Main\" brought forward)\n"
                        "second instance: ShowWindow \"Sample App\" 9 (\"Sample Main\" brought forward)\n"
                        "second instance ended 0\n"));
}

TEST(Sample, AFailedExpectationEndsTheScenarioWithTheScreen) {
  win16::Robot robot;
  // A low limit makes the wait for a dialog that does not come give up after a few steps.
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
  // The script returns while the main dialog is still open and waiting for input, so nothing is
  // left to close it.
  int rc = RunSample(robot, [&](win16::Robot &r) { r.ExpectDialog("Sample Main"); });
  EXPECT_EQ(rc, -1);
  EXPECT_THAT(robot.Failure(), HasSubstr("the script has ended"));
}

}  // namespace
