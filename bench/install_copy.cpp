// bench install_copy: the installer's WSCOPY of 500 files, 100 MB in all,
// from one fixed drive to another, against `cp -a` of the same tree in the
// same run.  The two take turns, each into a fresh destination, and the
// best of their rounds counts, so that the source is as cached for one as
// for the other.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "copy/copy.h"
#include "infparse/infparse.h"
#include "install/install.h"
#include "resources/resources.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFiles = 500;
constexpr size_t kFileSize = 200 * 1024;
constexpr int kRounds = 3;

std::string MakePc() {
  char szRoot[] = "/tmp/fendral-bench-install-XXXXXX";
  if (mkdtemp(szRoot) == nullptr) return "";
  std::string root = szRoot;
  fs::create_directories(root + "/c/SRC");
  fs::create_directories(root + "/c/WINDOWS");
  fs::create_directories(root + "/d");
  std::ofstream(root + "/pc.ini")
      << "[drives]\nC = fixed, c\nD = fixed, d\n[system]\nwindows = C:\\WINDOWS\ncwd = C:\\\n";
  std::ofstream(root + "/c/BENCH.INF") << "[disks]\n1=C:\\SRC\n[copy]\n#files,0:\n[files]\n1:F*.DAT\n";
  std::vector<char> block(kFileSize);
  for (int f = 0; f < kFiles; ++f) {
    for (size_t i = 0; i < block.size(); ++i) block[i] = char(i * 7 + f);
    char szName[16];
    std::snprintf(szName, sizeof szName, "F%03d.DAT", f);
    std::ofstream(root + "/c/SRC/" + szName, std::ios::binary).write(block.data(), std::streamsize(block.size()));
  }
  setenv("FENDRAL_PC", (root + "/pc.ini").c_str(), 1);
  return root;
}

template <typename Copy>
double Seconds(Copy copy) {
  auto start = std::chrono::steady_clock::now();
  if (!copy()) {
    std::fprintf(stderr, "install_copy: a copy failed\n");
    std::exit(1);
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
  std::string root = MakePc();
  if (root.empty() || !Win16LoadPc()) return 1;
  Win16InitWindows();
  hInstWS = Win16CreateInstance(&InstallModule);
  if (INFOPEN("C:\\BENCH.INF") == nullptr) return 1;
  double ours = 1e9, cp = 1e9;
  for (int round = 0; round < kRounds; ++round) {
    wnsprintf(szSetupPath, sizeof szSetupPath, "D:\\OURS%d", round);
    ours = std::min(ours, Seconds([] { return WSCOPY("copy") == 1; }));
    std::string command = "cp -a '" + root + "/c/SRC' '" + root + "/d/cp" + std::to_string(round) + "'";
    cp = std::min(cp, Seconds([&] { return std::system(command.c_str()) == 0; }));
  }
  size_t copied = 0;
  for (const auto &entry : fs::directory_iterator(root + "/d/OURS0")) copied += entry.is_regular_file();
  fs::remove_all(root);
  if (copied != kFiles) {
    std::fprintf(stderr, "install_copy: %zu files copied, not %d\n", copied, kFiles);
    return 1;
  }
  std::printf("bench install_copy: ratio=%.2f ours=%.3fs cp=%.3fs goal<=1.2\n", ours / cp, ours, cp);
  return 0;
}
