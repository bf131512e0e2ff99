// The robot's lockstep link: the back end the program runs on, through
// which the turn passes between the program's thread and the script's.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "host/host.h"
#include "robot/second_instance.h"
#include "user/backend.h"
#include "win16/robot.h"

namespace win16 {

namespace robot {

// Unwinds the program or the script when the scenario has ended.
struct ScenarioEnded {};

// A program that neither ends nor waits for input for this long is stuck.
constexpr auto kProgramTimeLimit = std::chrono::seconds(60);

inline std::string Quoted(const std::string &text) { return "\"" + text + "\""; }

}  // namespace robot

class Robot::Link final : public user::Backend {
 public:
  explicit Link(Robot *pRobot) : pRobot_(pRobot) {}

  // ---- The program's side.
  bool NextInput(bool fWait, const std::vector<host::PollFd> &, user::InputEvent *pEvent) override {
    std::unique_lock lock(mutex_);
    if (fFailed_) {
      throw robot::ScenarioEnded{};
    }
    if (fScriptDone_) {
      if (fWait) {
        lock.unlock();
        FailFromProgram("the program waits for input, but the script has ended");
      }
      return false;
    }
    if (!fWait && SkipTurn(lock)) {
      return false;
    }
    fPending_ = false;
    fScriptTurn_ = true;
    lastTurn_ = std::chrono::steady_clock::now();
    cv_.notify_all();
    cv_.wait(lock, [&] { return !fScriptTurn_; });
    if (fFailed_) {
      throw robot::ScenarioEnded{};
    }
    if (fPending_) {
      *pEvent = pending_;
      fPending_ = false;
      return true;
    }
    return false;
  }
  void ScreenChanged() override {}
  void Beep(UINT) override {}
  void SetBusy(bool) override {}
  void Notice(const std::string &line) override { pRobot_->transcript_.push_back(line); }

  void ProgramEnded() {
    std::lock_guard lock(mutex_);
    fProgramEnded_ = true;
    fScriptTurn_ = true;
    cv_.notify_all();
  }

  // ---- The script's side.
  void WaitForTurn() {
    std::unique_lock lock(mutex_);
    if (!cv_.wait_for(lock, robot::kProgramTimeLimit, [&] { return fScriptTurn_; })) {
      // The program runs on and never waits: nothing can end it cleanly.
      std::string report = pRobot_->Report("the program neither waits for input nor ends");
      fprintf(stderr, "%s", report.c_str());
      fflush(stderr);
      host::ExitNow(125);
    }
  }
  // Gives the program the turn, with an event or none; back when it waits
  // again or has ended.  False when it has ended.
  bool HandOver(const user::InputEvent *pEvent) {
    {
      std::lock_guard lock(mutex_);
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
    WaitForTurn();
    std::lock_guard lock(mutex_);
    return !fProgramEnded_;
  }
  // As HandOver(nullptr) again and again, while nSteps > 0 and not
  // condition(), and one step less each time: but a program that does not
  // wait for input asks the condition itself, on its own thread while the
  // script's waits, and takes the turn back only when it holds (or now and
  // then, so that the script sees a busy program is alive).  The steps left.
  int HandOverUntil(const std::function<bool()> &condition, int nSteps) {
    {
      std::lock_guard lock(mutex_);
      condition_ = &condition;
      nStepsLeft_ = nSteps;
    }
    HandOver(nullptr);
    std::lock_guard lock(mutex_);
    condition_ = nullptr;
    return nStepsLeft_;
  }
  bool ProgramEndedNow() {
    std::lock_guard lock(mutex_);
    return fProgramEnded_;
  }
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

  robot::SecondInstance secondInstance;

 private:
  void FailFromProgram(const std::string &why) {
    pRobot_->fFailed_ = true;
    pRobot_->failure_ = pRobot_->Report(why);
    fprintf(stderr, "%s", pRobot_->failure_.c_str());
    Failed();
    throw robot::ScenarioEnded{};
  }

  // A turn the script would only spend asking its condition again.
  // The condition runs unlocked (it may ask the link); the script's
  // thread waits for its turn meanwhile.
  bool SkipTurn(std::unique_lock<std::mutex> &lock) {
    constexpr auto kAliveEvery = std::chrono::milliseconds(500);
    if (!condition_ || nStepsLeft_ <= 0 || std::chrono::steady_clock::now() - lastTurn_ > kAliveEvery) {
      return false;
    }
    const std::function<bool()> &condition = *condition_;
    lock.unlock();
    bool fHolds = condition();
    lock.lock();
    if (fHolds) {
      return false;
    }
    --nStepsLeft_;
    return true;
  }

  Robot *pRobot_;
  std::mutex mutex_;
  std::condition_variable cv_;
  bool fScriptTurn_ = false;
  bool fProgramEnded_ = false;
  bool fScriptDone_ = false;
  bool fFailed_ = false;
  bool fPending_ = false;
  user::InputEvent pending_;
  const std::function<bool()> *condition_ = nullptr;
  int nStepsLeft_ = 0;
  std::chrono::steady_clock::time_point lastTurn_;
};

}  // namespace win16
