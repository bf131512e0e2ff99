// The robot's second instance: its fork, and StartSecondInstance.
#include "robot/second_instance.h"

#include <chrono>
#include <thread>

#include "robot/lockstep.h"
#include "user/second_instance.h"

namespace win16 {

namespace robot {

// After Ended or Kill, Forked() is false and there is no child left to wait for. Closing the
// socket must come before the wait, as an idle child is blocked reading from it.
SecondInstance::~SecondInstance() {
  if (Forked()) {
    int exitCode = 0;
    control_.Reset();  // the child reads the end and goes
    host::WaitChild(pid_, true, exitCode);
  }
}

void SecondInstance::Fork(const std::string &module, const std::function<int(HINSTANCE)> &program) {
  host::UniqueFd parentEnd;
  host::UniqueFd childEnd;
  if (host::SocketPair(parentEnd, childEnd) != 0) {
    return;
  }
  int pid = host::Fork();
  if (pid == 0) {
    parentEnd.Reset();
    char go = 0;
    size_t got = 0;
    if (host::Read(childEnd.Get(), &go, 1, got) != 0 || got != 1) {
      host::ExitNow(0);
    }
    HINSTANCE hPrevInstance = user::JoinInstances(module.c_str()) ? HINSTANCE(0x0100) : HINSTANCE(0);
    user::SetBackend(nullptr);
    int rc = program(hPrevInstance);
    // As a real start ends: the first brought forward, the work done.
    int nFirstPid = 0;
    std::string firstName;
    if (hPrevInstance != 0 && user::BringFirstInstanceForward(&nFirstPid, &firstName)) {
      rc = 0;
    }
    user::LeaveInstances();
    host::ExitNow(rc & 0xFF);
  }
  if (pid > 0) {
    control_ = std::move(parentEnd);
    pid_ = pid;
  }
}

bool SecondInstance::Go() {
  char go = 1;
  size_t done = 0;
  return host::Write(control_.Get(), &go, 1, done) == 0 && done == 1;
}

bool SecondInstance::Ended(int &exitCode) {
  if (host::WaitChild(pid_, false, exitCode) == 0) {
    return false;
  }
  Forget();
  return true;
}

void SecondInstance::Kill(int &exitCode) {
  host::KillChild(pid_);
  host::WaitChild(pid_, true, exitCode);
  Forget();
}

// Makes Forked() false, so that the destructor does not wait again for a child already waited for.
void SecondInstance::Forget() {
  control_.Reset();
  pid_ = -1;
}

}  // namespace robot

int Robot::StartSecondInstance() {
  robot::SecondInstance &second = pLink_->secondInstance;
  if (!second.Forked()) {
    Fail("StartSecondInstance without AllowSecondInstance before RunProgram");
  }
  if (!second.Go()) {
    Fail("the second instance cannot be started");
  }
  transcript_.push_back("second instance started");
  // The program serves its calls (and notices them) in its message loop,
  // whenever it has the turn, until it ends.
  int rc = -1;
  // One limit for the second instance's whole run, not for each turn.
  auto deadline = std::chrono::steady_clock::now() + robot::kProgramTimeLimit;
  while (!second.Ended(rc)) {
    if (std::chrono::steady_clock::now() > deadline) {
      second.Kill(rc);
      break;
    }
    // The result is not needed: when the first program has ended this returns at once, and the
    // loop goes on until the second one ends too.
    pLink_->HandOver(nullptr);
    // Keeps the loop from spinning when the turn comes straight back.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  transcript_.push_back("second instance ended " + std::to_string(rc));
  return rc;
}

}  // namespace win16
