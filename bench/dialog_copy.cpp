// A 200 MB file copied in 61,440-byte chunks through the DOS layer with a
// SetDlgItemText on a visible progress dialog and a PeekMessage drain after
// every chunk, headless, against dd copying the same file with the same
// block size: what the DOS layer and the window system cost a copy loop.
#include <algorithm>
#include <cstdio>
#include <string>

#include "copy_loop.h"

int main() {
  std::string root = copy_loop::MakePc();
  if (root.empty()) return 1;
  HWND hwndProgress = copy_loop::OpenProgressDialog();
  if (!hwndProgress) return 1;
  LPSTR buffer = copy_loop::CopyBuffer();
  copy_loop::Copy(root, "dialog_copy", 0, buffer);  // the source into the host's cache
  double best[2] = {1e9, 1e9};
  for (int round = 0; round < 5; ++round) {
    if (round % 2 == 1) best[1] = std::min(best[1], copy_loop::PeerCopy(root, -1, "none"));
    best[0] = std::min(best[0], copy_loop::Copy(root, "dialog_copy", hwndProgress, buffer));
    if (round % 2 == 0) best[1] = std::min(best[1], copy_loop::PeerCopy(root, -1, "none"));
  }
  printf("bench dialog_copy: ratio=%.3f ours=%.3fs dd=%.3fs goal<=1.1\n", best[0] / best[1], best[0], best[1]);
  return copy_loop::RemovePc(root);
}
