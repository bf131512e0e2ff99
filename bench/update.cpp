// The Update Utility on whole transfer sets, against the tools a user would
// otherwise copy the same files with, in the same run, taking turns, five
// rounds each; every line gives the medians and names its peer:
//   update_fresh        2,000 files / 200 MB in 50 directories onto an empty
//                       C:, against cp -a and against rsync -a, each followed
//                       by sync -f of what it wrote (cp_a_sync, rsync_a_sync):
//                       ours is on the disk when it says it is done
//   update_small        one directory of 20,000 4 KB files, against rsync -a
//                       + sync -f
//   update_noop_100k    one directory of 100,000 4 KB files again onto the
//                       copy it made, against rsync -a onto its own copy
//   update_memory_100k  the peak memory of those runs and of the copies
//                       before them, against rsync -a's (the largest of its
//                       processes)
//   update_compressed   a 100 MB compressed member, against libstorm's
//                       explode into a file + sync -f
// Each run of ours is this program again as a child process (--run), which
// starts the real WinMain under the robot: it picks A: and C:, presses
// Start, answers the disk prompt with the set's disk in A:, and checks the
// completion dialog's count of files.  Every run, ours or a peer's, writes
// into a directory of its own that the round made fresh, with the source in
// the host's cache for all of them.  Peak memory is each child's ru_maxrss,
// the child started by a launcher that holds none of this program's pages
// (child.h).
//
//   bench_update [NAME...]   only the benchmarks named (update_fresh, ...;
//                            update_memory_100k runs with update_noop_100k)
#include <dlfcn.h>
#include <sys/stat.h>

#include <cinttypes>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "app/shell.h"
#include "child.h"
#include "expand/expand.h"
#include "resources/resources.h"
#include "samples.h"
#include "win16.h"
#include "win16/robot.h"

namespace fs = std::filesystem;

namespace {

// A run of ours that takes longer than this is stopped and reported as such.
constexpr unsigned kRunLimitSeconds = 240;

std::string g_self;

// ---- The child: one run of the Update Utility.

int RunUpdate(const char *pszPcIni, const char *pszFiles) {
  alarm(kRunLimitSeconds);
  setenv("FENDRAL_PC", pszPcIni, 1);
  if (!Win16LoadPc()) return 2;
  std::string files;
  win16::Robot robot;
  robot.SetStepLimit(INT_MAX);
  robot.RunProgram(&UpdateModule, WinMain, [&](win16::Robot &r) {
    r.ExpectDialog("Fendral Update Utility");
    r.Select(IDC_FROMLIST, "A:");
    r.Select(IDC_TOLIST, "C:");
    r.Click(IDC_START);
    r.ExpectMessageBox().Answer(IDOK);  // the disk is in A: already
    r.ExpectDialog("Update Complete");
    files = r.Text(IDC_SUMMARYFILES);
    r.Click(IDC_SUMMARYOK);
    r.ExpectDialog("Fendral Update Utility");
    r.Click(IDC_OK);
    r.ExpectEnd();
  });
  Win16FlushProfiles();
  if (robot.Failed()) return 3;
  // The dialog's counter is a UINT: a count past 65,535 shows as what is left over.
  unsigned long nFiles = std::strtoul(pszFiles, nullptr, 10);
  if (files != pszFiles && files != std::to_string(nFiles % 65536)) {
    fprintf(stderr, "bench_update: %s files updated, not %s\n", files.c_str(), pszFiles);
    return 4;
  }
  return 0;
}

// ---- The child: libstorm's explode of a member's stream into a file.

using KitExplode = unsigned int (*)(unsigned int (*)(char *, unsigned int *, void *),
                                    void (*)(char *, unsigned int *, void *), char *, void *);

int StormExplode(const char *pszMember, const char *pszOut) {
  void *storm = dlopen("libstorm.so.9", RTLD_NOW);
  if (!storm) storm = dlopen("/usr/lib/libstorm.so", RTLD_NOW);
  auto decode = storm ? reinterpret_cast<KitExplode>(dlsym(storm, "explode")) : nullptr;
  FILE *in = fopen(pszMember, "rb");
  FILE *out = fopen(pszOut, "wb");
  if (!decode || !in || !out || fseek(in, MEMBER_SIGNATURE_SIZE, SEEK_SET) != 0) return 2;
  struct Files {
    FILE *in, *out;
  } files{in, out};
  auto readProc = [](char *buf, unsigned int *size, void *param) -> unsigned int {
    return static_cast<unsigned int>(fread(buf, 1, *size, static_cast<Files *>(param)->in));
  };
  auto writeProc = [](char *buf, unsigned int *size, void *param) {
    fwrite(buf, 1, *size, static_cast<Files *>(param)->out);
  };
  std::vector<char> work(65536);  // libstorm's needs more than the kit's size on a 64-bit host
  unsigned rc = decode(readProc, writeProc, work.data(), &files);
  fclose(in);
  return fclose(out) == 0 && rc == 0 ? 0 : 3;
}

// ---- The parent: sets, PCs and rounds.

void Fill(std::vector<char> &data, uint64_t seed) {
  for (char &byte : data) {
    seed ^= seed << 13;
    seed ^= seed >> 7;
    seed ^= seed << 17;
    byte = static_cast<char>(seed);
  }
}

void WriteFile(const fs::path &path, const std::vector<char> &data) {
  std::ofstream out(path, std::ios::binary);
  out.write(data.data(), static_cast<std::streamsize>(data.size()));
  if (!out) {
    fprintf(stderr, "bench_update: cannot write %s\n", path.c_str());
    exit(1);
  }
}

// A PC under a temporary directory: A: a removable drive holding the disk
// set1, C: the destination, made fresh by Fresh().
class BenchPc {
 public:
  BenchPc() {
    char szRoot[] = "/tmp/fendral-bench-update-XXXXXX";
    if (!mkdtemp(szRoot)) exit(1);
    root_ = szRoot;
    fs::create_directories(Disk());
    fs::create_directories(root_ / "slots");
    fs::create_symlink("../disks/set1", root_ / "slots/a");
    std::ofstream(root_ / "pc.ini") << "[drives]\nA = removable, slots/a\nC = fixed, c\n"
                                       "[system]\nwindows = C:\\WINDOWS\ncwd = C:\\FENDRAL\n";
    std::ofstream(Disk() / "~TARVEL~.001");
  }
  ~BenchPc() { fs::remove_all(root_); }

  fs::path Disk() const { return root_ / "disks/set1"; }
  fs::path C() const { return root_ / "c"; }
  fs::path Peer() const { return root_ / "peer"; }
  std::vector<std::string> RsyncArgs() const { return {"rsync", "-a", Disk().string() + "/", Peer().string() + "/"}; }
  std::string Ini() const { return (root_ / "pc.ini").string(); }

  // An empty C: (but for the program's directory and Windows) for ours,
  // an empty directory for a peer.
  void Fresh(bool fOurs) const {
    if (fOurs) {
      fs::remove_all(C());
      fs::create_directories(C() / "FENDRAL");
      fs::create_directories(C() / "WINDOWS");
    } else {
      fs::remove_all(Peer());
      fs::create_directories(Peer());
    }
  }

  // count files of size bytes each, spread over nDirs directories (none: in the root).
  void Files(long count, size_t size, int nDirs) const {
    std::vector<char> data(size);
    for (long i = 0; i < count; ++i) {
      fs::path dir = Disk();
      if (nDirs > 0) {
        char szDir[32];
        snprintf(szDir, sizeof szDir, "DIR%02ld", i % nDirs);
        dir /= szDir;
        fs::create_directories(dir);
      }
      char szName[32];
      snprintf(szName, sizeof szName, "F%05ld.DAT", i);
      Fill(data, static_cast<uint64_t>(i) * 2654435761u + 1);
      WriteFile(dir / szName, data);
    }
  }

  bench::ChildRun Ours(long nFiles) const { return bench::Run({g_self, "--run", Ini(), std::to_string(nFiles)}); }
  bench::ChildRun Rsync() const { return bench::Run(RsyncArgs()); }
  bench::ChildRun CpSync() const {
    return bench::RunSynced({"cp", "-a", Disk().string() + "/.", Peer().string()}, Peer().string());
  }
  bench::ChildRun RsyncSync() const { return bench::RunSynced(RsyncArgs(), Peer().string()); }

 private:
  fs::path root_;
};

// Files and bytes below dir, the control file and the program's own
// directories on C: left out.
std::pair<long, uintmax_t> Count(const fs::path &dir) {
  long files = 0;
  uintmax_t bytes = 0;
  for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator(); ++it) {
    fs::path name = it->path().filename();
    if (it.depth() == 0 && (name == "FENDRAL" || name == "WINDOWS")) {
      it.disable_recursion_pending();
      continue;
    }
    if (!it->is_regular_file() || name == "~TARVEL~.001") continue;
    ++files;
    bytes += it->file_size();
  }
  return {files, bytes};
}

// The set is on C: as on the disk.
void CheckCopied(const BenchPc &pc, const char *pszName, const fs::path &sub = {}) {
  auto want = Count(pc.Disk());
  auto got = Count(pc.C() / sub);
  if (got != want) {
    fprintf(stderr, "bench %s: C: holds %ld files of %ju bytes, not %ld of %ju\n", pszName, got.first, got.second,
            want.first, want.second);
    exit(1);
  }
}

// Rounds in which ours and each peer run once, in turns: every other round
// the peers go first.  fresh makes each run's destination.
struct Results {
  bench::Runs ours;
  std::vector<bench::Runs> peers;
};

constexpr int kRounds = 5;

Results RunRounds(int nRounds, const std::function<void(bool fOurs)> &fresh,
                  const std::function<bench::ChildRun()> &ours,
                  const std::vector<std::function<bench::ChildRun()>> &peers) {
  Results results;
  results.peers.resize(peers.size());
  for (int round = 0; round < nRounds; ++round) {
    auto runOurs = [&] {
      fresh(true);
      results.ours.Add(ours());
    };
    if (round % 2 == 0) runOurs();
    for (size_t i = 0; i < peers.size(); ++i) {
      fresh(false);
      results.peers[i].Add(peers[i]());
    }
    if (round % 2 == 1) runOurs();
    if (!results.ours.fOk) break;  // no use running it again
  }
  return results;
}

void Fail(const char *pszName) {
  printf("bench %s: failed (a run did not finish within %u s or went wrong)\n", pszName, kRunLimitSeconds);
  fflush(stdout);
}

void Fresh() {
  BenchPc pc;
  const long kFiles = 2000;
  pc.Files(kFiles, 100 * 1024, 50);
  Results rounds = RunRounds(
      kRounds, [&](bool fOurs) { pc.Fresh(fOurs); }, [&] { return pc.Ours(kFiles); },
      {[&] { return pc.CpSync(); }, [&] { return pc.RsyncSync(); }});
  if (!rounds.ours.fOk) return Fail("update_fresh");
  CheckCopied(pc, "update_fresh");
  bench::Print("update_fresh", rounds.ours, "cp_a_sync", rounds.peers[0], "<=1.2");
  bench::Print("update_fresh", rounds.ours, "rsync_a_sync", rounds.peers[1], "<=0.9");
}

void Small() {
  BenchPc pc;
  const long kFiles = 20000;
  pc.Files(kFiles, 4096, 0);
  Results rounds = RunRounds(
      kRounds, [&](bool fOurs) { pc.Fresh(fOurs); }, [&] { return pc.Ours(kFiles); },
      {[&] { return pc.RsyncSync(); }});
  if (!rounds.ours.fOk) return Fail("update_small");
  CheckCopied(pc, "update_small");
  bench::Print("update_small", rounds.ours, "rsync_a_sync", rounds.peers[0], "<=1.2");
}

// 100,000 files: a first copy each, then the rounds with nothing to do.
void Hundred() {
  BenchPc pc;
  const long kFiles = 100000;
  pc.Files(kFiles, 4096, 0);
  Results copies = RunRounds(
      1, [&](bool fOurs) { pc.Fresh(fOurs); }, [&] { return pc.Ours(kFiles); }, {[&] { return pc.Rsync(); }});
  if (!copies.ours.fOk) return Fail("update_noop_100k");
  CheckCopied(pc, "update_noop_100k");
  Results noops = RunRounds(
      kRounds, [](bool) {}, [&] { return pc.Ours(0); }, {[&] { return pc.Rsync(); }});
  if (!noops.ours.fOk) return Fail("update_noop_100k");
  bench::Print("update_noop_100k", noops.ours, "rsync_a", noops.peers[0], "<=1.2");
  bench::Runs oursMemory = copies.ours, peerMemory = copies.peers[0];
  oursMemory.maxRssKb = std::max(oursMemory.maxRssKb, noops.ours.maxRssKb);
  peerMemory.maxRssKb = std::max(peerMemory.maxRssKb, noops.peers[0].maxRssKb);
  bench::PrintMemory("update_memory_100k", oursMemory, "rsync_a", peerMemory, "<=1.2");
}

// libstorm's implode of Mixed(size, 10), made once for each size and kept
// under the build directory: imploding 100 MB takes minutes.  A stream that
// does not expand to plain fails the run's check of C:.
Bytes CachedImplode(const Bytes &plain) {
  fs::path dir = fs::path(g_self).parent_path().parent_path() / "bench-cache";
  fs::path file = dir / ("mixed10-binary4096-" + std::to_string(plain.size()) + ".imploded");
  std::error_code ec;
  if (fs::is_regular_file(file, ec)) {
    std::ifstream in(file, std::ios::binary);
    Bytes stream((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.eof() && !stream.empty()) return stream;
  }
  Bytes stream = Implode(plain, CMP_BINARY, 4096);
  fs::create_directories(dir);
  fs::path part = file;
  part += ".part";
  {
    std::ofstream out(part, std::ios::binary);
    out.write(reinterpret_cast<const char *>(stream.data()), static_cast<std::streamsize>(stream.size()));
  }
  fs::rename(part, file, ec);
  return stream;
}

void Compressed() {
  BenchPc pc;
  const size_t kSize = 100u * 1024 * 1024;
  Bytes plain = Mixed(kSize, 10);
  Bytes stream = CachedImplode(plain);
  {
    std::ofstream member(pc.Disk() / "BIG.DAT", std::ios::binary);
    member.write(reinterpret_cast<const char *>(MemberSignature), MEMBER_SIGNATURE_SIZE);
    member.write(reinterpret_cast<const char *>(stream.data()), static_cast<std::streamsize>(stream.size()));
  }
  std::string member = (pc.Disk() / "BIG.DAT").string();
  std::string peerFile = (pc.Peer() / "BIG.DAT").string();
  Results rounds = RunRounds(
      kRounds, [&](bool fOurs) { pc.Fresh(fOurs); }, [&] { return pc.Ours(1); },
      {[&] {
        return bench::RunSynced({g_self, "--storm-explode", member, peerFile}, pc.Peer().string());
      }});
  if (!rounds.ours.fOk || !rounds.peers[0].fOk) return Fail("update_compressed");
  std::ifstream got(pc.C() / "BIG.DAT", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(got)), std::istreambuf_iterator<char>());
  if (text.size() != plain.size() || std::memcmp(text.data(), plain.data(), plain.size()) != 0) {
    fprintf(stderr, "bench update_compressed: C:\\BIG.DAT is not the member's expanded bytes (a stale bench-cache?)\n");
    exit(1);
  }
  bench::Print("update_compressed", rounds.ours, "storm_explode_sync", rounds.peers[0], "<=0.4");
}

}  // namespace

int main(int argc, char **argv) {
  if (argc == 4 && std::strcmp(argv[1], "--run") == 0) return RunUpdate(argv[2], argv[3]);
  if (argc == 4 && std::strcmp(argv[1], "--storm-explode") == 0) return StormExplode(argv[2], argv[3]);
  bench::StartLauncher();
  g_self = fs::canonical("/proc/self/exe").string();
  std::set<std::string> only(argv + 1, argv + argc);
  auto wanted = [&](const char *pszName) { return only.empty() || only.count(pszName) != 0; };
  if (wanted("update_fresh")) Fresh();
  if (wanted("update_small")) Small();
  if (wanted("update_noop_100k") || wanted("update_memory_100k")) Hundred();
  if (wanted("update_compressed")) Compressed();
  return 0;
}
