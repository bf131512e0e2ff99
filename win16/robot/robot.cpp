// The robot: a scripted user running on a second thread in lockstep with
// the program (robot/lockstep.h); its expectations and what it sees.  Its
// actions are in robot/actions.cpp, the second instance it starts in
// robot/second_instance.cpp.
#include "win16/robot.h"

#include <cstdio>
#include <thread>

#include "robot/lockstep.h"
#include "user/dialog.h"
#include "user/observe.h"
#include "user/second_instance.h"
#include "win16/boot.h"

namespace win16 {

using robot::Quoted;

// ---------------------------------------------------------------------------

Robot::Robot() : pLink_(new Link(this)) {}

Robot::~Robot() { delete pLink_; }

void Robot::SetStepLimit(int nSteps) { nStepLimit_ = nSteps; }

void Robot::AllowSecondInstance() { fSecondInstance_ = true; }

int Robot::Run(const Program &program, const Script &script) {
  Win16InitWindows();
  if (fSecondInstance_) {
    // This instance listens on the per-user socket, as a first instance
    // does; the second one is forked now, before the program runs.
    user::JoinInstances(module_.c_str());
    pLink_->secondInstance.Fork(module_, program);
  }
  user::SetBackend(pLink_);
  std::thread scriptThread([&] {
    pLink_->WaitForTurn();
    try {
      script(*this);
    } catch (const robot::ScenarioEnded &) {
      return;
    }
    pLink_->ScriptEnded();
  });
  int rc = -1;
  try {
    rc = program(0);
  } catch (const robot::ScenarioEnded &) {
    rc = -1;
  }
  pLink_->ProgramEnded();
  scriptThread.join();
  user::SetBackend(nullptr);
  if (fSecondInstance_) {
    user::LeaveInstances();
  }
  return fFailed_ ? -1 : rc;
}

int Robot::RunProgram(const ModuleResources *pModule, WINMAINPROC pfnWinMain, const Script &script) {
  module_ = pModule->pszModuleName;
  HINSTANCE hInstance = Win16CreateInstance(pModule);
  return Run([&](HINSTANCE hPrev) { return pfnWinMain(hInstance, hPrev, const_cast<LPSTR>(""), SW_SHOWNORMAL); },
             script);
}

std::string Robot::TranscriptText() const {
  std::string text;
  for (const std::string &line : transcript_) {
    text += line;
    text += '\n';
  }
  return text;
}

std::string Robot::Screen() const { return user::ComposeScreen().Text(); }

std::string Robot::StatusLine() const { return user::StatusLineText(); }

std::string Robot::Report(const std::string &why) const {
  return "robot: " + why + "\n--- screen ---\n" + Screen() + "--- transcript ---\n" + TranscriptText();
}

void Robot::Fail(const std::string &why) {
  fFailed_ = true;
  failure_ = Report(why);
  fprintf(stderr, "%s", failure_.c_str());
  pLink_->Failed();
  throw robot::ScenarioEnded{};
}

// ---------------------------------------------------------------------------
// Expectations.

namespace {

void WaitUntil(Robot &robot, Robot::Link &link, int nLimit, const std::string &what,
               const std::function<bool()> &condition) {
  for (int nStepsLeft = nLimit;;) {
    if (condition()) {
      return;
    }
    if (link.ProgramEndedNow()) {
      robot.Fail("the program ended while waiting for " + what);
    }
    if (nStepsLeft <= 0) {
      robot.Fail("gave up waiting for " + what);
    }
    nStepsLeft = link.HandOverUntil(condition, nStepsLeft - 1);
  }
}

// The active window while it shows, else 0.
HWND ShownActiveWindow() {
  HWND hwnd = GetActiveWindow();
  return user::IsShownWindow(hwnd) ? hwnd : HWND(0);
}

}  // namespace

HWND Robot::ExpectDialog(const std::string &caption) {
  WaitUntil(*this, *pLink_, nStepLimit_, "the dialog " + Quoted(caption), [&] {
    HWND hwnd = ShownActiveWindow();
    return hwnd && user::TextOf(hwnd) == caption && !user::IsMessageBoxWindow(hwnd);
  });
  return GetActiveWindow();
}

RobotBox Robot::ExpectMessageBox() {
  WaitUntil(*this, *pLink_, nStepLimit_, "a message box",
            [&] { return user::IsMessageBoxWindow(ShownActiveWindow()); });
  RobotBox box;
  box.pRobot = this;
  box.hwnd = ShownActiveWindow();
  box.caption = user::TextOf(box.hwnd);
  user::IsMessageBoxWindow(box.hwnd, &box.flags);
  box.owner = user::TextOf(user::OwnerOf(box.hwnd));
  box.text = user::TextOf(GetDlgItem(box.hwnd, user::kMessageBoxTextId));
  return box;
}

void RobotBox::Answer(int nId) const {
  if (GetActiveWindow() != hwnd) {
    pRobot->Fail("the message box " + Quoted(caption) + " is not active");
  }
  pRobot->Click(nId);
}

void Robot::ExpectEnd() {
  WaitUntil(*this, *pLink_, nStepLimit_, "the end of the program", [&] { return pLink_->ProgramEndedNow(); });
}

void Robot::AnswerUntilEnd(const std::function<int(const RobotBox &)> &answer) {
  AnswerUntilEnd(answer, [](Robot &) { return false; });
}

void Robot::AnswerUntilEnd(const std::function<int(const RobotBox &)> &answer,
                           const std::function<bool(Robot &)> &act) {
  for (int nSteps = 0; !pLink_->ProgramEndedNow(); ++nSteps) {
    if (nSteps >= nStepLimit_) Fail("gave up waiting for the end of the program");
    if (user::IsMessageBoxWindow(ShownActiveWindow())) {
      RobotBox box = ExpectMessageBox();
      box.Answer(answer(box));
      continue;
    }
    if (act(*this)) continue;
    pLink_->HandOver(nullptr);
  }
}

void Robot::Idle() { pLink_->HandOver(nullptr); }

// ---------------------------------------------------------------------------
// What the user sees.

HWND Robot::Active() const { return GetActiveWindow(); }

std::string Robot::Caption() const { return user::TextOf(GetActiveWindow()); }

std::string Robot::Text(int nId) const { return user::TextOf(Control(nId)); }

bool Robot::Enabled(int nId) const { return user::IsReachableWindow(Control(nId)); }

bool Robot::Visible(int nId) const { return user::IsShownWindow(Control(nId)); }

int Robot::FocusId() const { return GetDlgCtrlID(GetFocus()); }

}  // namespace win16
