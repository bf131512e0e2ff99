// answering_user.h - a user for fuzz targets whose programs ask questions:
// a display back end that answers every wait for input with Enter (the
// default button: OK, Retry, Yes), and after a few answers alternates Esc
// and Enter, so that every question ends.  Before each answer it calls the
// target's hook, which may change the disk in a drive as the user would.
#pragma once

#include <functional>
#include <utility>

#include "display/backend.h"
#include "win16.h"

class AnsweringUser final : public win16::display::Backend {
 public:
  explicit AnsweringUser(std::function<void()> beforeAnswer) : beforeAnswer_(std::move(beforeAnswer)) {
    win16::display::SetBackend(this);
  }
  ~AnsweringUser() override { win16::display::SetBackend(nullptr); }
  AnsweringUser(const AnsweringUser &) = delete;
  AnsweringUser &operator=(const AnsweringUser &) = delete;

  // A new scenario: the answers start again with Enter.
  void Reset() { nAnswers_ = 0; }
  int Answers() const { return nAnswers_; }

  bool NextInput(bool fWait, win16::display::InputEvent *pEvent) override {
    if (!fWait) return false;
    beforeAnswer_();
    ++nAnswers_;
    bool fEscape = nAnswers_ > kPatientAnswers && nAnswers_ % 2 == 0;
    pEvent->kind = win16::display::InputEvent::Kind::kKey;
    pEvent->vk = fEscape ? VK_ESCAPE : VK_RETURN;
    pEvent->ch = fEscape ? '\x1b' : '\r';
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
