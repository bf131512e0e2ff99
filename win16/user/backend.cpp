// The headless back end: no screen and no user.  A program that waits for
// input under it gets none, so tests drive programs through the robot,
// which brings a back end of its own.
#include "user/backend.h"

namespace win16::user {

namespace {

class HeadlessBackend final : public Backend {
 public:
  bool NextInput(bool, const std::vector<host::PollFd> &, InputEvent *) override { return false; }
  bool HasUser() const override { return false; }
  void ScreenChanged() override {}
  void Beep(UINT) override {}
  void SetBusy(bool) override {}
  void Notice(const std::string &) override {}
};

HeadlessBackend g_headless;
Backend *g_current = &g_headless;

}  // namespace

Backend &CurrentBackend() { return *g_current; }

void SetBackend(Backend *pBackend) { g_current = pBackend ? pBackend : &g_headless; }

}  // namespace win16::user
