// copy_loop.h - what the copy benchmarks share: a PC whose C: holds a 200 MB
// file, a visible progress-style dialog, the copy loop of a progress
// dialog, which copies the file in 61,440-byte chunks through the DOS layer,
// and its peer: dd with the same block size.  Each copy goes to a new file.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "child.h"
#include "win16.h"

namespace copy_loop {

inline constexpr DWORD kFileSize = 200UL * 1024 * 1024;
inline constexpr unsigned kChunk = 61440;
inline constexpr int kCountId = 342;

inline const DialogItemResource kItems[] = {
    {"0", kCountId, "static", SS_RIGHT, 65, 10, 43, 8},
    {"&Cancel", 15, "button", BS_DEFPUSHBUTTON | WS_TABSTOP, 40, 30, 80, 15},
};
inline const DialogResource kDialogs[] = {{{"PROGRESS", 0},
                                           WS_POPUP | WS_CAPTION | WS_VISIBLE,
                                           21,
                                           38,
                                           160,
                                           60,
                                           "Update Status",
                                           nullptr,
                                           8,
                                           "Helv",
                                           kItems,
                                           W16_COUNTOF(kItems)}};
inline const ModuleResources kModule = {"Bench", 8192, 4096, kDialogs, 1, nullptr, 0, nullptr, 0, nullptr, 0};

inline BOOL ProgressProc(HWND, UINT uMsg, WPARAM, LPARAM) { return uMsg == WM_INITDIALOG; }

// A temporary PC with C:\BIG.DAT, named by $FENDRAL_PC.  Its host directory,
// or "" when it cannot be made.
inline std::string MakePc() {
  char szRoot[] = "/tmp/fendral-bench-XXXXXX";
  if (mkdtemp(szRoot) == nullptr) return "";
  std::string root = szRoot;
  mkdir((root + "/c").c_str(), 0755);
  mkdir((root + "/c/WINDOWS").c_str(), 0755);
  std::ofstream(root + "/pc.ini") << "[drives]\nC = fixed, c\n[system]\nwindows = C:\\WINDOWS\ncwd = C:\\\n";
  std::ofstream big(root + "/c/BIG.DAT", std::ios::binary);
  std::vector<char> block(1 << 20);
  for (size_t i = 0; i < block.size(); ++i) block[i] = char(i * 7);
  for (DWORD done = 0; done < kFileSize; done += DWORD(block.size())) {
    big.write(block.data(), std::streamsize(block.size()));
  }
  big.close();
  if (!big) return "";
  setenv("FENDRAL_PC", (root + "/pc.ini").c_str(), 1);
  return root;
}

// Loads the PC and shows the dialog; 0 when the PC does not load.
inline HWND OpenProgressDialog() {
  if (!Win16LoadPc()) return 0;
  Win16InitWindows();
  return CreateDialog(Win16CreateInstance(&kModule), "PROGRESS", 0, ProgressProc);
}

// The copy buffer, from the global heap as a program has it.
inline LPSTR CopyBuffer() { return static_cast<LPSTR>(GlobalLock(GlobalAlloc(GMEM_MOVEABLE, kChunk))); }

// Copies C:\BIG.DAT to a new C:\COPY.DAT through buffer (kChunk bytes);
// with a dialog, its count is set and the queue drained after every chunk.
// The seconds it took.
inline double Copy(const std::string &root, const char *pszBench, HWND hwndProgress, LPSTR buffer) {
  unlink((root + "/c/COPY.DAT").c_str());
  sync();
  auto start = std::chrono::steady_clock::now();
  int hSource = _open("C:\\BIG.DAT", _O_RDONLY | _O_BINARY);
  int hDest = _open("C:\\COPY.DAT", _O_CREAT | _O_TRUNC | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
  if (hSource < 0 || hDest < 0) {
    fprintf(stderr, "bench %s: cannot open the files\n", pszBench);
    exit(1);
  }
  LONG lWritten = 0;
  int cb;
  while ((cb = _read(hSource, buffer, kChunk)) > 0) {
    _write(hDest, buffer, unsigned(cb));
    lWritten += cb;
    if (hwndProgress) {
      char szCount[16];
      wsprintf(szCount, "%ld", lWritten);
      SetDlgItemText(hwndProgress, kCountId, szCount);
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

// dd copying BIG.DAT to a new file in blocks of the loop's chunk, its
// messages to fdStderr (-1: ours).  The seconds it took.  The new file lies
// beside C:'s directory, on the same file system: in it, every block dd
// wrote would also go to the watch this process keeps on the directories
// DOS has listed, a cost of ours that dd would pay.
inline double PeerCopy(const std::string &root, int fdStderr, const char *pszStatus) {
  std::string dest = root + "/PEER.DAT";
  unlink(dest.c_str());
  bench::ChildRun run = bench::Run({"dd", "if=" + root + "/c/BIG.DAT", "of=" + dest, "bs=" + std::to_string(kChunk),
                                    std::string("status=") + pszStatus},
                                   fdStderr);
  if (!run.fOk) exit(1);
  return run.seconds;
}

// Removes the PC; the program's exit code.
inline int RemovePc(const std::string &root) {
  std::string cleanup = "rm -rf '" + root + "'";
  return system(cleanup.c_str()) == 0 ? 0 : 1;
}

}  // namespace copy_loop
