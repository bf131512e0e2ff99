// bench dos_walk: a walk over a tree of 10,000 files with
// _dos_findfirst/_dos_findnext and a _stat of every file found, against the
// host's readdir and stat over the same tree in the same run, taking turns.
// Every walk of ours starts from a PC loaded afresh, with no listing cached,
// and every walk, ours or the host's, with the host's caches dropped (where
// this user may not, they are as warm for one as for the other, and the
// line says cache=warm).
#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "child.h"
#include "win16/dos.h"

namespace fs = std::filesystem;

namespace {

constexpr int kTop = 10;
constexpr int kSub = 10;
constexpr int kFiles = 100;
constexpr int kRounds = 5;

std::string MakeTree() {
  std::string pattern = (fs::temp_directory_path() / "fendral-walk-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return {};
  for (int t = 0; t < kTop; ++t) {
    for (int s = 0; s < kSub; ++s) {
      std::string dir = pattern + "/c/top" + std::to_string(t) + "/sub" + std::to_string(s);
      fs::create_directories(dir);
      for (int f = 0; f < kFiles; ++f) std::ofstream(dir + "/file" + std::to_string(f) + ".txt") << f;
    }
  }
  std::ofstream(pattern + "/pc.ini") << "[drives]\nC = fixed, c\n[system]\ncwd = C:\\\n";
  return pattern;
}

// DOS: every entry found is _stat'ed; directories are walked into.
long WalkDos(const std::string &dir) {
  long files = 0;
  struct find_t found;
  std::string mask = dir + "\\*.*";
  for (unsigned rc = _dos_findfirst(mask.c_str(), _A_SUBDIR, &found); rc == 0; rc = _dos_findnext(&found)) {
    if (found.name[0] == '.') continue;
    std::string path = dir + "\\" + found.name;
    struct _stat st;
    if (_stat(path.c_str(), &st) != 0) continue;
    if (found.attrib & _A_SUBDIR)
      files += WalkDos(path);
    else
      ++files;
  }
  return files;
}

long WalkHost(const std::string &dir) {
  long files = 0;
  DIR *d = opendir(dir.c_str());
  if (!d) return 0;
  while (struct dirent *entry = readdir(d)) {
    if (entry->d_name[0] == '.') continue;
    std::string path = dir + "/" + entry->d_name;
    struct stat st;
    if (stat(path.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode))
      files += WalkHost(path);
    else
      ++files;
  }
  closedir(d);
  return files;
}

bool g_fCold = true;

double Seconds(long (*walk)(const std::string &), const std::string &dir, long expected) {
  sync();
  g_fCold = bench::DropCaches() && g_fCold;
  auto start = std::chrono::steady_clock::now();
  long files = walk(dir);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (files != expected) {
    std::fprintf(stderr, "dos_walk: found %ld files, not %ld\n", files, expected);
    std::exit(1);
  }
  return seconds;
}

}  // namespace

int main() {
  std::string root = MakeTree();
  if (root.empty()) return 1;
  setenv("FENDRAL_PC", (root + "/pc.ini").c_str(), 1);
  const long expected = static_cast<long>(kTop) * kSub * kFiles;
  WalkHost(root + "/c");  // the tree into the host's caches
  double peer = 1e9;
  double ours = 1e9;
  for (int round = 0; round < kRounds; ++round) {
    if (round % 2 == 1) peer = std::min(peer, Seconds(WalkHost, root + "/c", expected));
    Win16UnloadPc();
    if (!Win16LoadPc()) return 1;
    ours = std::min(ours, Seconds(WalkDos, "C:", expected));
    if (round % 2 == 0) peer = std::min(peer, Seconds(WalkHost, root + "/c", expected));
  }
  std::printf("bench dos_walk: ratio=%.2f ours=%.4fs readdir_stat=%.4fs goal<=2 cache=%s\n", ours / peer, ours, peer,
              g_fCold ? "cold" : "warm");
  fs::remove_all(root);
  return 0;
}
