// win16/robot.h - a scripted user for tests.
//
// The robot runs a program headless under a script that plays the user,
// and keeps a transcript of what the program did that a user would notice:
// message boxes (owner, caption, text, flags, answer), beeps, dialogs shown
// and ended, help calls, DDE commands (the text of every WM_DDE_EXECUTE
// posted or sent), disk changes, a second instance's calls.
//
//   win16::Robot robot;
//   int rc = robot.RunProgram(&module, WinMain, [](win16::Robot &r) {
//     r.ExpectDialog("Fendral Update Utility");
//     r.Select(359, "A:");
//     r.Click(10);
//     auto box = r.ExpectMessageBox();
//     EXPECT_EQ(box.text, "To drive not specified");
//     box.Answer(IDOK);
//     r.Click(15);
//     r.ExpectEnd();
//   });
//   EXPECT_FALSE(robot.Failed()) << robot.Failure();
//
// The program runs on the caller's thread and the script on a second one,
// in strict lockstep: the program hands over whenever it waits for input
// and at every PeekMessage that finds nothing, and the script hands back
// with each thing the user does.  While the script waits for an
// expectation, a PeekMessage asks it on the program's own thread and hands
// over only once it holds (or twice a second), each ask counting as a
// hand-over.  Every expectation gives up after a number
// of hand-overs (SetStepLimit); a failed one ends the scenario: the reason,
// the screen as text and the transcript go to stderr and to Failure().
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "win16/resources.h"
#include "win16/user.h"

namespace win16 {

class Robot;

// A message box as the user sees it.
struct RobotBox {
  Robot *pRobot = nullptr;
  HWND hwnd = 0;
  std::string owner;  // the owner's title, "" for none
  std::string caption;
  std::string text;
  UINT flags = 0;
  // Presses the button of that answer (IDOK, IDCANCEL, IDYES, ...).
  void Answer(int nId) const;
};

class Robot {
 public:
  using Script = std::function<void(Robot &)>;
  // The program's entry: hPrevInstance is 0 for the first instance.
  using Program = std::function<int(HINSTANCE hPrevInstance)>;

  Robot();
  ~Robot();
  Robot(const Robot &) = delete;
  Robot &operator=(const Robot &) = delete;

  // Hand-overs that one expectation waits at most (default 100,000).
  void SetStepLimit(int nSteps);
  // Makes StartSecondInstance possible; call before RunProgram, whose
  // instance then listens for later ones on the per-user socket of real
  // starts (win16/user/second_instance.h).
  void AllowSecondInstance();

  // Runs the program under the script; the program's exit code, -1 when
  // the scenario failed.
  int Run(const Program &program, const Script &script);
  // Runs a module's WinMain as Win16Run would (instance made, no command
  // line, SW_SHOWNORMAL).
  int RunProgram(const ModuleResources *pModule, WINMAINPROC pfnWinMain, const Script &script);

  bool Failed() const { return fFailed_; }
  const std::string &Failure() const { return failure_; }
  const std::vector<std::string> &Transcript() const { return transcript_; }
  std::string TranscriptText() const;
  // The screen as lines of text.
  std::string Screen() const;
  // The status line that a terminal shows below the screen: the keys that
  // work now.
  std::string StatusLine() const;

  // ---- The script's side.
  // Waits until the active window is a dialog (or window) with this caption.
  HWND ExpectDialog(const std::string &caption);
  RobotBox ExpectMessageBox();
  // Waits until the program has ended.
  void ExpectEnd();
  // Until the program ends, answers every message box with what answer
  // gives it (a button id), whatever comes and in whatever order: for
  // scenarios whose questions depend on where a fault struck.
  void AnswerUntilEnd(const std::function<int(const RobotBox &)> &answer);
  // The same, and whenever another window is active, act may answer it (a
  // click on a dialog's button); it returns false when it did nothing.
  void AnswerUntilEnd(const std::function<int(const RobotBox &)> &answer, const std::function<bool(Robot &)> &act);
  // Lets the program run until it waits for input again.
  void Idle();
  // Ends the scenario as failed.
  [[noreturn]] void Fail(const std::string &why);

  // The user's actions on the active window.
  void Click(int nId);
  void Key(WORD vk, bool fShift = false, bool fAlt = false);
  // Types the characters (letters, digits, punctuation, blanks).
  void Type(const std::string &text);
  // Selects an item of a combo or list box by its text, with the keyboard.
  void Select(int nId, const std::string &item);
  // Chooses a menu command as the keyboard does: F10, then the mnemonics
  // of the popup and of the item.
  void Menu(char chPopup, char chItem);
  // Clicks the first place on the screen, top to bottom, that shows the
  // text (a menu title, a list item, a button's text).
  void ClickText(const std::string &text);

  // What the user sees in the active window.
  HWND Active() const;
  std::string Caption() const;
  std::string Text(int nId) const;
  bool Enabled(int nId) const;
  bool Visible(int nId) const;
  // The id of the control that has the focus, 0 for none.
  int FocusId() const;

  // Disks: puts disk iMedium of the drive's [media] list in, or takes the
  // disk out.
  void Insert(char chDrive, int iMedium);
  void Eject(char chDrive);
  // Starts the program again as a second process, which finds this one as
  // a real start does (hPrevInstance set), and waits for it; its calls on
  // this instance's windows are served and recorded.  The second
  // instance's exit code (-1 when it had to be stopped).
  int StartSecondInstance();

  class Link;  // the lockstep and the back end, inside the layer

 private:
  HWND Control(int nId) const;
  void SendKey(WORD vk, char ch, bool fShift, bool fAlt);
  void SendClick(int x, int y);
  std::string Report(const std::string &why) const;

  Link *pLink_;
  std::string module_;  // RunProgram's, for the second instance
  int nStepLimit_ = 100000;
  bool fSecondInstance_ = false;
  bool fFailed_ = false;
  std::string failure_;
  std::vector<std::string> transcript_;
};

}  // namespace win16
