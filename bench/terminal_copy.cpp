// The copy loop of a progress dialog on a terminal: a 200 MB file copied in
// 61,440-byte chunks through the DOS layer with a SetDlgItemText on the
// visible dialog and a PeekMessage drain after every chunk, drawn by the
// terminal back end into a pseudo-terminal, against dd copying the same file
// with the same block size and showing its progress on the same terminal.
// The redraws are coalesced, so the terminal should cost next to nothing.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "copy_loop.h"
#include "display/terminal.h"

namespace {

constexpr int kRounds = 4;

// A pseudo-terminal of 100x34 whose output a thread reads away, as a
// terminal emulator would.
struct PseudoTerminal {
  int master = -1;
  FILE *slave = nullptr;
  std::atomic<long> cbShown{0};
  std::thread reader;

  bool Open() {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
      return false;
    }
    int fdSlave = open(ptsname(master), O_RDWR | O_NOCTTY);
    struct winsize size {};
    size.ws_col = 100;
    size.ws_row = 34;
    if (fdSlave < 0 || ioctl(fdSlave, TIOCSWINSZ, &size) != 0) {
      return false;
    }
    slave = fdopen(fdSlave, "r+");
    reader = std::thread([this] {
      char buffer[65536];
      ssize_t n;
      while ((n = read(master, buffer, sizeof buffer)) > 0) {
        cbShown += n;
      }
    });
    return slave != nullptr;
  }
  void Close() {
    fclose(slave);
    close(master);  // ends the reader's read
    reader.join();
  }
};

}  // namespace

int main() {
  std::string root = copy_loop::MakePc();
  if (root.empty()) return 1;
  setenv("TERM", "xterm-256color", 1);
  HWND hwndProgress = copy_loop::OpenProgressDialog();
  if (!hwndProgress) return 1;
  PseudoTerminal pty;
  if (!pty.Open()) {
    fprintf(stderr, "bench terminal_copy: no pseudo-terminal\n");
    return 1;
  }
  LPSTR buffer = copy_loop::CopyBuffer();
  copy_loop::Copy(root, "terminal_copy", hwndProgress, buffer);  // the source into the host's cache
  double best[2] = {1e9, 1e9};
  long nRedraws = 0;
  double secondsOnTerminal = 0;
  // The two take turns at going first, so that neither gains from the
  // other's work on the host's cache.
  for (int round = 0; round < kRounds; ++round) {
    for (int turn = 0; turn < 2; ++turn) {
      bool fTerminal = (round + turn) % 2 == 0;
      if (!fTerminal) {
        best[1] = std::min(best[1], copy_loop::PeerCopy(root, fileno(pty.slave), "progress"));
        continue;
      }
      if (!win16::display::OpenTerminal(pty.slave, pty.slave)) {
        fprintf(stderr, "bench terminal_copy: the terminal does not open\n");
        return 1;
      }
      long nBefore = win16::display::TerminalRedraws();
      double seconds = copy_loop::Copy(root, "terminal_copy", hwndProgress, buffer);
      nRedraws += win16::display::TerminalRedraws() - nBefore;
      secondsOnTerminal += seconds;
      best[0] = std::min(best[0], seconds);
      win16::display::CloseTerminal();
    }
  }
  pty.Close();
  printf("bench terminal_copy: ratio=%.3f ours=%.3fs dd_progress=%.3fs goal<=1.1\n", best[0] / best[1], best[0],
         best[1]);
  fprintf(stderr, "terminal_copy: %ld redraws in %.2f s on the terminal (%ld bytes drawn)\n", nRedraws,
          secondsOnTerminal, pty.cbShown.load());
  return copy_loop::RemovePc(root);
}
