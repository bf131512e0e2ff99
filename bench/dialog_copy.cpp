// A 200 MB file copied in 61,440-byte chunks through the DOS layer, once
// with a SetDlgItemText on a visible progress dialog and a PeekMessage
// drain after every chunk, once without: the window system's cost in a
// copy loop, headless.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "win16.h"

namespace {

constexpr DWORD kFileSize = 200UL * 1024 * 1024;
constexpr unsigned kChunk = 61440;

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
    fprintf(stderr, "bench dialog_copy: cannot open the files\n");
    exit(1);
  }
  LONG lWritten = 0;
  int cb;
  while ((cb = _read(hSource, buffer.data(), kChunk)) > 0) {
    _write(hDest, buffer.data(), unsigned(cb));
    lWritten += cb;
    if (hwndProgress) {
      char szCount[16];
      wsprintf(szCount, "%ld", lWritten);
      SetDlgItemText(hwndProgress, 342, szCount);
      MSG msg;
      while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
      }
    }
  }
  _close(hSource);
  _close(hDest);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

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
  if (!Win16LoadPc()) {
    return 1;
  }
  Win16InitWindows();
  HINSTANCE hInstance = Win16CreateInstance(&kModule);
  HWND hwndProgress = CreateDialog(hInstance, "PROGRESS", 0, ProgressProc);
  std::vector<char> buffer(kChunk);
  Copy(0, buffer);  // warm the host's cache
  double best[2] = {1e9, 1e9};
  for (int round = 0; round < 3; ++round) {
    best[0] = std::min(best[0], Copy(hwndProgress, buffer));
    best[1] = std::min(best[1], Copy(0, buffer));
  }
  printf("bench dialog_copy: ratio=%.3f ours=%.3fs plain_copy=%.3fs goal<=1.05\n", best[0] / best[1], best[0], best[1]);
  std::string cleanup = "rm -rf '" + root + "'";
  return system(cleanup.c_str()) == 0 ? 0 : 1;
}
