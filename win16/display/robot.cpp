// The robot: a back end whose user is a script running on a second thread
// in lockstep with the program.
#include "win16/robot.h"

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "user/backend.h"
#include "win16/boot.h"
#include "user/dialog.h"
#include "user/second_instance.h"
#include "user/window.h"
#include "win16/dos.h"

namespace win16 {

namespace {

// Unwinds the program or the script when the scenario has ended.
struct ScenarioEnded {};

// A program that neither ends nor waits for input for this long is stuck.
constexpr auto kProgramTimeLimit = std::chrono::seconds(60);

std::string Quoted(const std::string &text) { return "\"" + text + "\""; }

}  // namespace

// Passes one turn back and forth between the program's thread and the script's. fScriptTurn_ says
// who may run, and mutex_ and cv_ guard it with the other flags; the side without the turn sleeps
// on cv_. Windows, lists and the transcript carry no lock of their own here, so each side must
// touch them during its own turn.
class Robot::Link final : public user::Backend {
 public:
  explicit Link(Robot *pRobot) : pRobot_(pRobot) {}

  // ---- The program's side.
  bool NextInput(bool fWait, user::InputEvent *pEvent) override {
    std::unique_lock lock(mutex_);
    if (fFailed_) {
      throw ScenarioEnded{};
    }
    if (fScriptDone_) {
      if (fWait) {
        // FailFromProgram goes on to Failed, which locks mutex_ again. The mutex is not recursive,
        // so holding it here would deadlock.
        lock.unlock();
        FailFromProgram("the program waits for input, but the script has ended");
      }
      return false;
    }
    fPending_ = false;
    // Asking for input is what ends the program's turn. The wait releases mutex_ while the script
    // works and returns once HandOver, ScriptEnded or Failed clears fScriptTurn_.
    fScriptTurn_ = true;
    cv_.notify_all();
    cv_.wait(lock, [&] { return !fScriptTurn_; });
    if (fFailed_) {
      throw ScenarioEnded{};
    }
    if (fPending_) {
      *pEvent = pending_;
      fPending_ = false;
      return true;
    }
    // The script gave the turn back without an event, so even a waiting call returns false here.
    return false;
  }
  void ScreenChanged() override {}
  void Beep(UINT) override {}
  void SetBusy(bool) override {}
  void Notice(const std::string &line) override { pRobot_->transcript_.push_back(line); }

  void ProgramEnded() {
    std::lock_guard lock(mutex_);
    fProgramEnded_ = true;
    // The turn goes to the script for good, so a script asleep in WaitForTurn wakes and finds
    // fProgramEnded_ set.
    fScriptTurn_ = true;
    cv_.notify_all();
  }

  // ---- The script's side.
  void WaitForTurn() {
    std::unique_lock lock(mutex_);
    if (!cv_.wait_for(lock, kProgramTimeLimit, [&] { return fScriptTurn_; })) {
      // The program runs on and never waits: nothing can end it cleanly.
      std::string report = pRobot_->Report("the program neither waits for input nor ends");
      fprintf(stderr, "%s", report.c_str());
      fflush(stderr);
      _exit(125);
    }
  }
  // Gives the program the turn, with an event or none; back when it waits
  // again or has ended.  False when it has ended.
  bool HandOver(const user::InputEvent *pEvent) {
    {
      std::lock_guard lock(mutex_);
      // A program that has ended takes no more turns. Clearing fScriptTurn_ now would leave
      // WaitForTurn to run into its time limit and exit the process.
      if (fProgramEnded_) {
        return false;
      }
      if (pEvent) {
        pending_ = *pEvent;
        fPending_ = true;
      }
      fScriptTurn_ = false;
      cv_.notify_all();
    }
    // The block above has released mutex_ by now, as WaitForTurn locks it itself.
    WaitForTurn();
    std::lock_guard lock(mutex_);
    return !fProgramEnded_;
  }
  bool ProgramEndedNow() {
    std::lock_guard lock(mutex_);
    return fProgramEnded_;
  }
  // The program runs on alone after this: NextInput returns false at once when it only polls, and
  // fails the scenario when it waits.
  void ScriptEnded() {
    std::lock_guard lock(mutex_);
    fScriptDone_ = true;
    fScriptTurn_ = false;
    cv_.notify_all();
  }
  // The script failed: the program, when it runs again, unwinds.
  void Failed() {
    std::lock_guard lock(mutex_);
    fFailed_ = true;
    fScriptDone_ = true;
    fScriptTurn_ = false;
    cv_.notify_all();
  }

  int nSteps = 0;
  // Stays -1 when no second instance was prepared, and returns to -1 once that instance has run
  // and been reaped.
  int fdZygote = -1;  // a byte written here starts the second instance
  pid_t pidZygote = -1;

 private:
  // Runs on the program's thread after the script has finished. The exception unwinds the
  // program's own frames up to the catch in Run.
  void FailFromProgram(const std::string &why) {
    pRobot_->fFailed_ = true;
    pRobot_->failure_ = pRobot_->Report(why);
    fprintf(stderr, "%s", pRobot_->failure_.c_str());
    Failed();
    throw ScenarioEnded{};
  }

  Robot *pRobot_;
  std::mutex mutex_;
  std::condition_variable cv_;
  // False at the start, so the program runs first, up to its first NextInput, while the script
  // waits.
  bool fScriptTurn_ = false;
  bool fProgramEnded_ = false;
  bool fScriptDone_ = false;
  bool fFailed_ = false;
  // Tells a turn with an event in pending_ from an empty one.
  bool fPending_ = false;
  user::InputEvent pending_;
};

// ---------------------------------------------------------------------------

Robot::Robot() : pLink_(new Link(this)) {}

Robot::~Robot() {
  // Closing our end comes before the wait: a second instance that was never started then reads end
  // of file instead of its byte and exits. In the other order both processes would wait for each
  // other.
  if (pLink_->fdZygote >= 0) {
    close(pLink_->fdZygote);
    waitpid(pLink_->pidZygote, nullptr, 0);
  }
  delete pLink_;
}

void Robot::SetStepLimit(int nSteps) { nStepLimit_ = nSteps; }

void Robot::AllowSecondInstance() { fSecondInstance_ = true; }

int Robot::Run(const Program &program, const Script &script) {
  Win16InitWindows();
  if (fSecondInstance_) {
    // This instance listens on the per-user socket, as a first instance
    // does.  The second one is forked now, before the program runs, so
    // that its globals start as at a real start; it waits to be told to go,
    // then joins the instances as a real start does.
    user::JoinInstances(module_.c_str());
    int control[2];
    // If this fails, fdZygote stays -1 and StartSecondInstance reports it. The fork comes before
    // the script thread is made, as a child gets a copy of the calling thread only.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, control) == 0) {
      pid_t pid = fork();
      if (pid == 0) {
        // The child must drop its copy of the parent's end, or its read would never see end of
        // file when the parent closes.
        close(control[0]);
        char go = 0;
        if (read(control[1], &go, 1) != 1) {
          _exit(0);
        }
        HINSTANCE hPrevInstance = user::JoinInstances(module_.c_str()) ? HINSTANCE(0x0100) : HINSTANCE(0);
        // No script thread exists in the child to take turns with, so it must not run on the
        // robot's back end.
        user::SetBackend(nullptr);
        int rc = program(hPrevInstance);
        user::LeaveInstances();
        // An exit status holds eight bits, so a result of -1 reaches the parent as 255. _exit also
        // skips the exit handlers and stdio buffers copied from the parent.
        _exit(rc & 0xFF);
      }
      close(control[1]);
      pLink_->fdZygote = control[0];
      pLink_->pidZygote = pid;
    }
  }
  user::SetBackend(pLink_);
  std::thread scriptThread([&] {
    pLink_->WaitForTurn();
    try {
      script(*this);
    } catch (const ScenarioEnded &) {
      // Fail has already called Failed, which marks the script as done and returns the turn, so
      // ScriptEnded is not needed on this path.
      return;
    }
    pLink_->ScriptEnded();
  });
  int rc = -1;
  try {
    rc = program(0);
  } catch (const ScenarioEnded &) {
    rc = -1;
  }
  // Must come before the join: a script still waiting for its turn would otherwise not finish. The
  // back end is removed only after the join, when neither side uses it.
  pLink_->ProgramEnded();
  scriptThread.join();
  user::SetBackend(nullptr);
  if (fSecondInstance_) {
    user::LeaveInstances();
  }
  // The script can fail after the program has returned normally, so a failure overrides the
  // program's own result.
  return fFailed_ ? -1 : rc;
}

int Robot::RunProgram(const ModuleResources *pModule, WINMAINPROC pfnWinMain, const Script &script) {
  // Set before Run, which joins the instances under this name.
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

std::string Robot::Report(const std::string &why) const {
  return "robot: " + why + "\n--- screen ---\n" + Screen() + "--- transcript ---\n" + TranscriptText();
}

// Does not return: callers go on to use pointers they have just tested, relying on the throw. Call
// it on the script's thread, where Run catches the exception. The report is made before Failed
// gives the turn away, while the program still stands still.
void Robot::Fail(const std::string &why) {
  fFailed_ = true;
  failure_ = Report(why);
  fprintf(stderr, "%s", failure_.c_str());
  pLink_->Failed();
  throw ScenarioEnded{};
}

// ---------------------------------------------------------------------------
// Expectations.

namespace {

// Tests the condition before the program's end, so that the end itself can be what is awaited. A
// limit of 3 allows three empty turns and four tests.
template <typename Condition>
void WaitUntil(Robot &robot, Robot::Link &link, int nLimit, const std::string &what, Condition condition) {
  for (int nSteps = 0;; ++nSteps) {
    if (condition()) {
      return;
    }
    if (link.ProgramEndedNow()) {
      robot.Fail("the program ended while waiting for " + what);
    }
    if (nSteps >= nLimit) {
      robot.Fail("gave up waiting for " + what);
    }
    link.HandOver(nullptr);
  }
}

user::Window *ActiveWindow() {
  user::Window *pWindow = user::Lookup(GetActiveWindow());
  return pWindow && user::IsShown(pWindow) ? pWindow : nullptr;
}

}  // namespace

HWND Robot::ExpectDialog(const std::string &caption) {
  WaitUntil(*this, *pLink_, nStepLimit_, "the dialog " + Quoted(caption), [&] {
    user::Window *pWindow = ActiveWindow();
    // The caption must match exactly, and a message box with the same caption does not count.
    return pWindow && pWindow->text == caption && !(pWindow->pDialog && pWindow->pDialog->fMessageBox);
  });
  return GetActiveWindow();
}

RobotBox Robot::ExpectMessageBox() {
  WaitUntil(*this, *pLink_, nStepLimit_, "a message box", [&] {
    user::Window *pWindow = ActiveWindow();
    return pWindow && pWindow->pDialog && pWindow->pDialog->fMessageBox;
  });
  // Cannot be null: the condition has just held, and the program stands still until the next turn
  // is handed over.
  user::Window *pBox = ActiveWindow();
  RobotBox box;
  box.pRobot = this;
  box.hwnd = pBox->hwnd;
  box.caption = pBox->text;
  box.flags = pBox->pDialog->uBoxType;
  if (user::Window *pOwner = user::Lookup(pBox->hwndOwner)) {
    box.owner = pOwner->text;
  }
  if (user::Window *pText = user::Lookup(GetDlgItem(pBox->hwnd, user::kMessageBoxTextId))) {
    box.text = pText->text;
  }
  return box;
}

void RobotBox::Answer(int nId) const {
  // Click looks the id up in whatever window is active, so without this test the answer could go
  // to a button of another window.
  if (GetActiveWindow() != hwnd) {
    pRobot->Fail("the message box " + Quoted(caption) + " is not active");
  }
  pRobot->Click(nId);
}

void Robot::ExpectEnd() {
  WaitUntil(*this, *pLink_, nStepLimit_, "the end of the program", [&] { return pLink_->ProgramEndedNow(); });
}

void Robot::Idle() { pLink_->HandOver(nullptr); }

// ---------------------------------------------------------------------------
// Actions.

HWND Robot::Control(int nId) const { return GetDlgItem(GetActiveWindow(), nId); }

void Robot::SendKey(WORD vk, char ch, bool fShift, bool fAlt) {
  // HandOver would silently drop the event in this case. A key that itself ends the program is no
  // failure; only the next one is.
  if (pLink_->ProgramEndedNow()) {
    Fail("a key for a program that has ended");
  }
  user::InputEvent event;
  event.kind = user::InputEvent::Kind::kKey;
  event.vk = vk;
  event.ch = ch;
  event.fShift = fShift;
  event.fAlt = fAlt;
  pLink_->HandOver(&event);
}

void Robot::SendClick(int x, int y) {
  if (pLink_->ProgramEndedNow()) {
    Fail("a click for a program that has ended");
  }
  user::InputEvent event;
  event.kind = user::InputEvent::Kind::kClick;
  event.pt = POINT{x, y};
  pLink_->HandOver(&event);
}

void Robot::Click(int nId) {
  HWND hwnd = Control(nId);
  user::Window *pControl = user::Lookup(hwnd);
  if (pControl == nullptr) {
    Fail("no control " + std::to_string(nId) + " in " + Quoted(Caption()));
  }
  if (!user::IsShown(pControl) || !user::IsReachable(pControl)) {
    Fail("control " + std::to_string(nId) + " of " + Quoted(Caption()) + " cannot be clicked (hidden or disabled)");
  }
  RECT rc = pControl->rcWindow;
  int x = rc.left + (rc.right - rc.left) / 2;
  // Half the height, but at most 8 pixels below the top: a control 12 high is clicked at 6, one
  // 200 high at 8.
  int y = rc.top + std::min((rc.bottom - rc.top) / 2, 8);
  // The click travels as a screen position, so it would reach whatever window lies on top at that
  // point.
  if (user::WindowFromScreenPoint(POINT{x, y}) != hwnd) {
    Fail("control " + std::to_string(nId) + " of " + Quoted(Caption()) + " is covered");
  }
  SendClick(x, y);
}

void Robot::Key(WORD vk, bool fShift, bool fAlt) {
  // Letter and digit keys type their character.
  char ch = 0;
  // Only capitals count as letter keys. VK_F10, for one, is 0x79, the code of a small y, and must
  // type nothing.
  if (vk >= 'A' && vk <= 'Z') {
    ch = char(fShift ? vk : tolower(vk));
  } else if (vk >= '0' && vk <= '9') {
    ch = char(vk);
  }
  SendKey(vk, ch, fShift, fAlt);
}

void Robot::Type(const std::string &text) {
  for (char ch : text) {
    // The casts to BYTE keep characters above 127 from reaching the ctype functions as negative
    // values. A capital B becomes key B with shift, a small b the same key without.
    WORD vk = isalnum(BYTE(ch)) ? WORD(toupper(BYTE(ch))) : ch == ' ' ? WORD(VK_SPACE) : WORD(BYTE(ch));
    SendKey(vk, ch, isupper(BYTE(ch)) != 0, false);
  }
}

void Robot::Select(int nId, const std::string &item) {
  HWND hwnd = Control(nId);
  user::Window *pControl = user::Lookup(hwnd);
  if (pControl == nullptr || pControl->pClass == nullptr) {
    Fail("no list " + std::to_string(nId) + " in " + Quoted(Caption()));
  }
  bool fCombo = pControl->pClass->name == "combobox";
  UINT uFind = fCombo ? CB_FINDSTRING : LB_FINDSTRING;
  UINT uCur = fCombo ? CB_GETCURSEL : LB_GETCURSEL;
  UINT uLen = fCombo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN;
  // The messages are sent straight from the script's thread while the program is held in
  // NextInput. The search matches the beginning of an item, from the top of the list, so the
  // lengths are compared too: looking for "Disk 1" and finding "Disk 10" gives 7 against 6 and
  // fails.
  int nTarget = int(SendMessage(hwnd, uFind, WPARAM(-1), (LPARAM)item.c_str()));
  if (nTarget < 0 || size_t(SendMessage(hwnd, uLen, WPARAM(nTarget), 0)) != item.size()) {
    Fail("no item " + Quoted(item) + " in list " + std::to_string(nId));
  }
  if (GetFocus() != hwnd) {
    Click(nId);
  }
  // Moves by arrow keys as a user would, reading the selection anew after each: from item 5 to
  // item 2 takes three times up. No selection counts as above the target and starts with down. The
  // bound ends a list that does not follow the keys.
  for (int tries = 0; tries < 1000; ++tries) {
    int nCur = int(SendMessage(hwnd, uCur, 0, 0));
    if (nCur == nTarget) {
      return;
    }
    Key(nCur >= 0 && nCur > nTarget ? VK_UP : VK_DOWN);
    // A key may have closed the window or moved the focus, and further keys would then go
    // elsewhere.
    if (!IsWindow(hwnd) || GetFocus() != hwnd) {
      break;
    }
  }
  Fail("could not select " + Quoted(item) + " in list " + std::to_string(nId));
}

void Robot::Menu(char chPopup, char chItem) {
  Key(VK_F10);
  for (char ch : {chPopup, chItem}) {
    SendKey(WORD(toupper(BYTE(ch))), char(tolower(BYTE(ch))), false, false);
  }
}

void Robot::ClickText(const std::string &text) {
  std::string screen = Screen();
  int row = 0;
  for (size_t start = 0; start < screen.size(); ++row) {
    size_t end = screen.find('\n', start);
    if (end == std::string::npos) {
      end = screen.size();
    }
    size_t col = screen.substr(start, end - start).find(text);
    // An empty text would be found at column 0 of any line, so it is refused.
    if (!text.empty() && col != std::string::npos) {
      // Aims at the middle of the cell of the first character: column 10 in row 3 becomes 10.5
      // cell widths across and 3.5 cell heights down.
      SendClick(int(col) * gdi::kCellWidth + gdi::kCellWidth / 2, row * gdi::kCellHeight + gdi::kCellHeight / 2);
      return;
    }
    start = end + 1;
  }
  Fail("no " + Quoted(text) + " on the screen to click");
}

// ---------------------------------------------------------------------------
// What the user sees.

HWND Robot::Active() const { return GetActiveWindow(); }

std::string Robot::Caption() const {
  user::Window *pWindow = user::Lookup(GetActiveWindow());
  return pWindow ? pWindow->text : "";
}

// Gives an empty string both for a missing control and for one without text.
std::string Robot::Text(int nId) const {
  user::Window *pControl = user::Lookup(Control(nId));
  return pControl ? pControl->text : "";
}

bool Robot::Enabled(int nId) const {
  user::Window *pControl = user::Lookup(Control(nId));
  return pControl && user::IsReachable(pControl);
}

bool Robot::Visible(int nId) const {
  user::Window *pControl = user::Lookup(Control(nId));
  return pControl && user::IsShown(pControl);
}

int Robot::FocusId() const { return GetDlgCtrlID(GetFocus()); }

// ---------------------------------------------------------------------------
// Disks and the second instance.

void Robot::Insert(char chDrive, int iMedium) {
  // Drives are counted from 0, in either case of the letter: a is 0, C is 2.
  int nDrive = toupper(BYTE(chDrive)) - 'A';
  if (!Win16InsertDisk(nDrive, iMedium)) {
    Fail(std::string("cannot insert disk ") + std::to_string(iMedium) + " in " + chDrive + ":");
  }
  transcript_.push_back(std::string("disk ") + char(toupper(BYTE(chDrive))) + ": inserted " + std::to_string(iMedium));
}

void Robot::Eject(char chDrive) {
  int nDrive = toupper(BYTE(chDrive)) - 'A';
  if (!Win16EjectDisk(nDrive)) {
    Fail(std::string("cannot eject the disk of ") + chDrive + ":");
  }
  transcript_.push_back(std::string("disk ") + char(toupper(BYTE(chDrive))) + ": ejected");
}

int Robot::StartSecondInstance() {
  if (pLink_->fdZygote < 0) {
    Fail("StartSecondInstance without AllowSecondInstance before RunProgram");
  }
  char go = 1;
  if (write(pLink_->fdZygote, &go, 1) != 1) {
    Fail("the second instance cannot be started");
  }
  transcript_.push_back("second instance started");
  // Its calls are served (and noticed) until it ends.
  int status = 0;
  auto deadline = std::chrono::steady_clock::now() + kProgramTimeLimit;
  // The first program stays blocked in NextInput meanwhile, so this thread answers the second
  // instance's calls in its place. The deadline is looked at only when no call was served, and the
  // short sleep keeps the loop from spinning.
  while (waitpid(pLink_->pidZygote, &status, WNOHANG) == 0) {
    if (!user::ServeInstanceCalls()) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(pLink_->pidZygote, SIGKILL);
        // Reaps the killed process and refreshes status, which then shows a signal instead of an
        // exit, so the result becomes -1.
        waitpid(pLink_->pidZygote, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  close(pLink_->fdZygote);
  // Makes another start fail, and keeps the destructor from closing and waiting a second time.
  pLink_->fdZygote = -1;
  int rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  transcript_.push_back("second instance ended " + std::to_string(rc));
  return rc;
}

}  // namespace win16
