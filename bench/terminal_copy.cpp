// The copy loop of a progress dialog on a terminal: a 200 MB file copied in
// 61,440-byte chunks through the DOS layer with a SetDlgItemText on the
// visible dialog and a PeekMessage drain after every chunk, drawn by the
// terminal back end into a pseudo-terminal, against the same loop
// headless.  The redraws are coalesced, so the terminal should cost next to
// nothing.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "display/terminal.h"
#include "win16.h"

namespace {

constexpr DWORD kFileSize = 200UL * 1024 * 1024;
constexpr unsigned kChunk = 61440;
constexpr int kRounds = 4;

const DialogItemResource kItems[] = {
    {"0", 342, "static", SS_RIGHT, 65, 10, 43, 8},
    {"&Cancel", 15, "button", BS_DEFPUSHBUTTON | WS_TABSTOP, 40, 30, 80, 15},
};
const DialogResource kDialogs[] = {
    {{"PROGRESS", 0}, WS_POPUP | WS_CAPTION | WS_VISIBLE, 21, 38, 160, 60, "Update Status", nullptr, 8, "Helv",
     kItems, W16_COUNTOF(kItems)}};
const ModuleResources kModule = {"Bench", 8192, 4096, kDialogs, 1, nullptr, 0, nullptr, 0, nullptr, 0};

BOOL ProgressProc(HWND, UINT uMsg, WPARAM, LPARAM) { return uMsg == WM_INITDIALOG; }

double Copy(HWND hwndProgress, std::vector<char> &buffer) {
  auto start = std::chrono::steady_clock::now();
  int hSource = _open("C:\\BIG.DAT", _O_RDONLY | _O_BINARY);
  int hDest = _open("C:\\COPY.DAT", _O_CREAT | _O_TRUNC | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
  if (hSource < 0 || hDest < 0) {
    fprintf(stderr, "bench terminal_copy: cannot open the files\n");
    exit(1);
  }
  LONG lWritten = 0;
  int cb;
  while ((cb = _read(hSource, buffer.data(), kChunk)) > 0) {
    _write(hDest, buffer.data(), unsigned(cb));
    lWritten += cb;
    char szCount[16];
    wsprintf(szCount, "%ld", lWritten);
    SetDlgItemText(hwndProgress, 342, szCount);
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }
  _close(hSource);
  _close(hDest);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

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
  char szRoot[] = "/tmp/fendral-bench-XXXXXX";
  if (mkdtemp(szRoot) == nullptr) {
    return 1;
  }
  std::string root = szRoot;
  mkdir((root + "/c").c_str(), 0755);
  mkdir((root + "/c/WINDOWS").c_str(), 0755);
  std::ofstream(root + "/pc.ini") << "[drives]\nC = fixed, c\n[system]\nwindows = C:\\WINDOWS\ncwd = C:\\\n";
  {
    std::ofstream big(root + "/c/BIG.DAT", std::ios::binary);
    std::vector<char> block(1 << 20);
    for (size_t i = 0; i < block.size(); ++i) {
      block[i] = char(i * 7);
    }
    for (DWORD done = 0; done < kFileSize; done += DWORD(block.size())) {
      big.write(block.data(), std::streamsize(block.size()));
    }
  }
  setenv("FENDRAL_PC", (root + "/pc.ini").c_str(), 1);
  setenv("TERM", "xterm-256color", 1);
  if (!Win16LoadPc()) {
    return 1;
  }
  Win16InitWindows();
  HINSTANCE hInstance = Win16CreateInstance(&kModule);
  HWND hwndProgress = CreateDialog(hInstance, "PROGRESS", 0, ProgressProc);
  PseudoTerminal pty;
  if (!pty.Open()) {
    fprintf(stderr, "bench terminal_copy: no pseudo-terminal\n");
    return 1;
  }
  std::vector<char> buffer(kChunk);
  Copy(hwndProgress, buffer);  // warm the host's cache
  double best[2] = {1e9, 1e9};
  long nRedraws = 0;
  double secondsOnTerminal = 0;
  // The two take turns at going first, so that neither gains from the
  // other's work on the host's cache.
  for (int round = 0; round < kRounds; ++round) {
    for (int turn = 0; turn < 2; ++turn) {
      bool fTerminal = (round + turn) % 2 == 0;
      if (!fTerminal) {
        best[1] = std::min(best[1], Copy(hwndProgress, buffer));
        continue;
      }
      if (!win16::display::OpenTerminal(pty.slave, pty.slave)) {
        fprintf(stderr, "bench terminal_copy: the terminal does not open\n");
        return 1;
      }
      long nBefore = win16::display::TerminalRedraws();
      double seconds = Copy(hwndProgress, buffer);
      nRedraws += win16::display::TerminalRedraws() - nBefore;
      secondsOnTerminal += seconds;
      best[0] = std::min(best[0], seconds);
      win16::display::CloseTerminal();
    }
  }
  pty.Close();
  printf("bench terminal_copy: ratio=%.3f ours=%.3fs headless=%.3fs goal<=1.1\n", best[0] / best[1], best[0],
         best[1]);
  fprintf(stderr, "terminal_copy: %ld redraws in %.2f s on the terminal (%ld bytes drawn)\n", nRedraws,
          secondsOnTerminal, pty.cbShown.load());
  std::string cleanup = "rm -rf '" + root + "'";
  return system(cleanup.c_str()) == 0 ? 0 : 1;
}
