// answering_user.h - a user for fuzz targets whose programs ask questions:
// a display back end that answers every wait for input with Enter (the
// default button: OK, Retry, Yes), and after a few answers goes round Esc,
// C, Space and Enter, so that every question ends, whether it takes Esc,
// has a &Cancel button, or has no default button (Space presses the
// focused one).  Before each
// answer it calls the target's hook, which may change the disk in a drive
// as the user would.
#pragma once

#include <functional>
#include <utility>

#include "user/backend.h"
#include "win16.h"

class AnsweringUser final : public win16::user::Backend {
 public:
  explicit AnsweringUser(std::function<void()> beforeAnswer) : beforeAnswer_(std::move(beforeAnswer)) {
    win16::user::SetBackend(this);
  }
  ~AnsweringUser() override { win16::user::SetBackend(nullptr); }
  AnsweringUser(const AnsweringUser &) = delete;
  AnsweringUser &operator=(const AnsweringUser &) = delete;

  // A new scenario: the answers start again with Enter.
  void Reset() { nAnswers_ = 0; }
  int Answers() const { return nAnswers_; }

  bool NextInput(bool fWait, const std::vector<win16::host::PollFd> &, win16::user::InputEvent *pEvent) override {
    if (!fWait) return false;
    beforeAnswer_();
    static constexpr struct {
      WORD vk;
      char ch;
    } kImpatient[] = {{VK_ESCAPE, '\x1b'}, {'C', 'c'}, {VK_SPACE, ' '}, {VK_RETURN, '\r'}};
    ++nAnswers_;
    pEvent->kind = win16::user::InputEvent::Kind::kKey;
    pEvent->vk = VK_RETURN;
    pEvent->ch = '\r';
    if (nAnswers_ > kPatientAnswers) {
      const auto &key = kImpatient[nAnswers_ % 4];
      pEvent->vk = key.vk;
      pEvent->ch = key.ch;
    }
    return true;
  }
  void ScreenChanged() override {}
  void Beep(UINT) override {}
  void SetBusy(bool) override {}
  void Notice(const std::string &) override {}

 private:
  static constexpr int kPatientAnswers = 6;
  std::function<void()> beforeAnswer_;
  int nAnswers_ = 0;
};
