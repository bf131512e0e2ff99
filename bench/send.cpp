// send writing a tree of 2,000 files and 200 MB onto a disk folder, against
// `cp -a` of the same tree followed by `sync -f` of its copy: the same bytes
// read and put on the device.  Both read the tree from the page cache (each
// run is preceded by a read of the whole tree), and both write into the same
// file system.  Goal: no more than 1.2 times the peer's time.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kDirs = 20;
constexpr int kFilesPerDir = 100;
constexpr uint64_t kTotalBytes = 200ull * 1000 * 1000;
constexpr double kGoal = 1.2;

// 2,000 files of 1 KB to about 200 KB, 200 MB in all.
void MakeTree(const fs::path &root) {
  std::vector<char> block(256 * 1024);
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>((i * 2654435761u) >> 13);
  uint64_t perFile = kTotalBytes / (kDirs * kFilesPerDir);
  for (int d = 0; d < kDirs; ++d) {
    char name[32];
    std::snprintf(name, sizeof name, "DIR%d", d);
    fs::path dir = root / name;
    fs::create_directories(dir);
    for (int f = 0; f < kFilesPerDir; ++f) {
      uint64_t size = 1024 + (perFile - 1024) * 2 * static_cast<uint64_t>((f * 37 + d) % 100) / 99;
      std::snprintf(name, sizeof name, "F%d.DAT", f);
      std::ofstream out(dir / name, std::ios::binary);
      for (uint64_t left = size; left > 0;) {
        size_t count = static_cast<size_t>(std::min<uint64_t>(left, block.size()));
        out.write(block.data(), static_cast<std::streamsize>(count));
        left -= count;
      }
    }
  }
}

double Seconds(const std::string &command) {
  auto start = std::chrono::steady_clock::now();
  int rc = std::system(command.c_str());
  std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  if (rc != 0) {
    std::fprintf(stderr, "bench send: failed: %s\n", command.c_str());
    std::exit(1);
  }
  return elapsed.count();
}

}  // namespace

int main() {
  char name[64];
  std::snprintf(name, sizeof name, "fendral-bench-send-%d", static_cast<int>(getpid()));
  fs::path work = fs::temp_directory_path() / name;
  fs::path source = work / "c" / "DATA";
  MakeTree(source);
  std::ofstream(work / "pc.ini") << "[drives]\nA = removable, slots/a\nC = fixed, c\n[system]\ncwd = C:\\\n";
  std::string pc = "FENDRAL_PC='" + (work / "pc.ini").string() + "' ";
  std::string warm = "cat -- $(find '" + source.string() + "' -type f) > /dev/null; ";
  double ours = 1e9;
  double peer = 1e9;
  std::string peerCommand = "cp -a '" + source.string() + "' '" + (work / "copy").string() + "' && sync -f '" +
                            (work / "copy").string() + "'";
  std::string oursCommand =
      pc + "'" SEND_BINARY "' --subdirs --disks '" + (work / "set").string() + "' 'C:\\DATA' > /dev/null 2>&1";
  for (int run = 0; run < 6; ++run) {
    fs::remove_all(work / "set");
    fs::remove_all(work / "copy");
    // Each goes first in every other run, so that neither always meets the
    // other's freshly freed inodes and dirty pages.
    for (int turn = 0; turn < 2; ++turn) {
      Seconds(warm);
      if ((run + turn) % 2 == 0) {
        peer = std::min(peer, Seconds(peerCommand));
      } else {
        ours = std::min(ours, Seconds(oursCommand));
      }
    }
  }
  int files = 0;
  for (const auto &entry : fs::recursive_directory_iterator(work / "set" / "1"))
    files += entry.is_regular_file() && entry.path().filename().string().rfind("~TARVEL~", 0) != 0;
  fs::remove_all(work);
  if (files != kDirs * kFilesPerDir) {
    std::printf("bench send: failed: %d files on the disk\n", files);
    return 1;
  }
  std::printf("bench send_2000_files_200mb: ratio=%.3f ours=%.0fms cp_sync=%.0fms goal<=%.1f\n", ours / peer, ours * 1e3,
              peer * 1e3, kGoal);
  return 0;
}
