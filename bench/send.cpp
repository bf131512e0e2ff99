// send writing a tree of 2,000 files and 200 MB onto a disk folder, against
// `cp -a` of the same tree followed by `sync -f` of its copy (cp_a_sync):
// the same bytes read and put on the device.  Both read the tree from the
// page cache (each run is preceded by a read of the whole tree), both write
// into the same file system, and they take turns, five rounds; the line
// gives the medians.  Goal: no more than 1.2 times the peer's time.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "child.h"

namespace fs = std::filesystem;

namespace {

constexpr int kDirs = 20;
constexpr int kFilesPerDir = 100;
constexpr uint64_t kTotalBytes = 200ull * 1000 * 1000;
constexpr int kRounds = 5;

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

void Warm(const fs::path &source) {
  std::string command = "cat -- $(find '" + source.string() + "' -type f) > /dev/null";
  if (std::system(command.c_str()) != 0) {
    std::fprintf(stderr, "bench send: cannot read %s\n", source.c_str());
    std::exit(1);
  }
}

}  // namespace

int main() {
  bench::StartLauncher();
  char name[64];
  std::snprintf(name, sizeof name, "fendral-bench-send-%d", static_cast<int>(getpid()));
  fs::path work = fs::temp_directory_path() / name;
  fs::path source = work / "c" / "DATA";
  MakeTree(source);
  std::ofstream(work / "pc.ini") << "[drives]\nA = removable, slots/a\nC = fixed, c\n[system]\ncwd = C:\\\n";
  const std::vector<std::string> ours = {"env",       "FENDRAL_PC=" + (work / "pc.ini").string(),
                                         SEND_BINARY, "--subdirs",
                                         "--disks",   (work / "set").string(),
                                         "C:\\DATA"};
  const std::vector<std::string> peer = {"cp", "-a", source.string(), (work / "copy").string()};
  int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
  bench::Runs oursRuns;
  bench::Runs peerRuns;
  for (int round = 0; round < kRounds; ++round) {
    // Each goes first in every other round, so that neither always meets
    // the other's freshly freed inodes.
    for (int turn = 0; turn < 2; ++turn) {
      fs::remove_all(work / "set");
      fs::remove_all(work / "copy");
      Warm(source);
      if ((round + turn) % 2 == 0) {
        peerRuns.Add(bench::RunSynced(peer, (work / "copy").string()));
      } else {
        oursRuns.Add(bench::Run(ours, quiet));
      }
    }
  }
  int files = 0;
  for (const auto &entry : fs::recursive_directory_iterator(work / "set" / "1"))
    files += entry.is_regular_file() && entry.path().filename().string().rfind("~TARVEL~", 0) != 0;
  fs::remove_all(work);
  if (!oursRuns.fOk || !peerRuns.fOk || files != kDirs * kFilesPerDir) {
    std::printf("bench send_2000_files_200mb: failed (%d files on the disk)\n", files);
    return 1;
  }
  bench::Print("send_2000_files_200mb", oursRuns, "cp_a_sync", peerRuns, "<=1.2");
  return 0;
}
