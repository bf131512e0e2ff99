// bench install_copy: the installer's WSCOPY of 500 files, 100 MB in all,
// from one fixed drive to another, as a whole process (this program again,
// --copy, which loads the PC, copies and unloads it, its writes on the disk
// when it ends), against `cp -a` of the same tree followed by `sync -f` of
// what it wrote, in the same run.  The two take turns, each into a fresh
// destination, five rounds, and the medians count, with the source as
// cached for one as for the other.
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "child.h"
#include "copy/copy.h"
#include "infparse/infparse.h"
#include "install/install.h"
#include "resources/resources.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFiles = 500;
constexpr size_t kFileSize = 200 * 1024;
constexpr int kRounds = 5;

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
  return root;
}

// The child: one WSCOPY into D:\OURS<round>.
int CopyOnce(const char *pszPcIni, const char *pszRound) {
  setenv("FENDRAL_PC", pszPcIni, 1);
  if (!Win16LoadPc()) return 2;
  Win16InitWindows();
  hInstWS = Win16CreateInstance(&InstallModule);
  if (INFOPEN("C:\\BENCH.INF") == nullptr) return 3;
  wnsprintf(szSetupPath, sizeof szSetupPath, "D:\\OURS%s", pszRound);
  int rc = WSCOPY("copy") == 1 ? 0 : 4;
  Win16UnloadPc();
  return rc;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc == 4 && std::strcmp(argv[1], "--copy") == 0) return CopyOnce(argv[2], argv[3]);
  bench::StartLauncher();
  std::string self = fs::canonical("/proc/self/exe").string();
  std::string root = MakePc();
  if (root.empty()) return 1;
  bench::Runs ours, cp;
  for (int round = 0; round < kRounds; ++round) {
    std::string dest = root + "/d/cp" + std::to_string(round);
    auto runCp = [&] { cp.Add(bench::RunSynced({"cp", "-a", root + "/c/SRC", dest}, root + "/d")); };
    if (round % 2 == 1) runCp();
    ours.Add(bench::Run({self, "--copy", root + "/pc.ini", std::to_string(round)}));
    if (round % 2 == 0) runCp();
    if (!ours.fOk || !cp.fOk) {
      std::fprintf(stderr, "install_copy: a copy failed\n");
      return 1;
    }
  }
  size_t copied = 0;
  for (const auto &entry : fs::directory_iterator(root + "/d/OURS0")) copied += entry.is_regular_file();
  fs::remove_all(root);
  if (copied != kFiles) {
    std::fprintf(stderr, "install_copy: %zu files copied, not %d\n", copied, kFiles);
    return 1;
  }
  bench::Print("install_copy", ours, "cp_a_sync", cp, "<=1.2");
  return 0;
}
