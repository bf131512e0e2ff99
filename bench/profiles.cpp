// Profile calls on a growing 100,000-entry ledger against the same lookups
// and writes on a std::map of the parsed file.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "win16.h"

namespace {

// Times one pass of lookup-then-write per entry through the profile API, then the same pass over
// nested maps held in memory. Both passes take the entries from one vector built beforehand, so
// formatting them costs neither side. They also add to one counter, which must still be zero at
// the end because no key is present when it is looked up. The ratio is printed only after that
// counter and the ledger's size on the host pass their check.
constexpr int kEntries = 100000;
constexpr int kKeysPerSection = 100;

struct Entry {
  std::string section;
  std::string key;
  std::string value;
};

// Entry 12345, for example, becomes section \DATA\D0123, key F12345.TXT and value 416259560. Keys
// never repeat, so each lookup must miss.
std::vector<Entry> Entries() {
  std::vector<Entry> entries;
  entries.reserve(kEntries);
  for (int i = 0; i < kEntries; ++i) {
    char section[32], key[16], value[16];
    snprintf(section, sizeof section, "\\DATA\\D%04d", i / kKeysPerSection);
    snprintf(key, sizeof key, "F%05d.TXT", i);
    snprintf(value, sizeof value, "%d", 416247215 + i);
    entries.push_back({section, key, value});
  }
  return entries;
}

// A PC of one fixed drive in a temporary directory.
std::string MakePc() {
  char root[] = "/tmp/bench-profiles-XXXXXX";
  if (mkdtemp(root) == nullptr) {
    perror("mkdtemp");
    exit(1);
  }
  std::string dir = root;
  mkdir((dir + "/c").c_str(), 0755);
  mkdir((dir + "/c/WINDOWS").c_str(), 0755);
  std::ofstream(dir + "/pc.ini") << "[drives]\nC = fixed, c\n[system]\nwindows = C:\\WINDOWS\ncwd = C:\\\n";
  setenv("FENDRAL_PC", (dir + "/pc.ini").c_str(), 1);
  if (!Win16LoadPc()) {
    fprintf(stderr, "bench profiles: cannot load the PC at %s\n", dir.c_str());
    exit(1);
  }
  return dir;
}

// Profile names match without regard to case but std::map keys do not, so the peer folds them.
// AnsiUpper works in place on the copy.
std::string Folded(const std::string &s) {
  std::string folded = s;
  AnsiUpper(folded.data());
  return folded;
}

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

}  // namespace

int main() {
  std::vector<Entry> entries = Entries();
  std::string dir = MakePc();
  const char *path = "C:\\FENDRAL.DB";
  char buf[80];
  long found = 0;
  // The ledger is there from the start, as on a PC that has run before.
  WritePrivateProfileString("fendral", "version", "2", path);
  WritePrivateProfileString(nullptr, nullptr, nullptr, path);

  auto start = std::chrono::steady_clock::now();
  for (const Entry &e : entries) {
    found += GetPrivateProfileString(e.section.c_str(), e.key.c_str(), "", buf, sizeof buf, path);
    WritePrivateProfileString(e.section.c_str(), e.key.c_str(), e.value.c_str(), path);
  }
  // The flush lies inside the timed span, so writing out cached changes counts as ours.
  WritePrivateProfileString(nullptr, nullptr, nullptr, path);
  double ours = Seconds(std::chrono::steady_clock::now() - start);

  start = std::chrono::steady_clock::now();
  std::map<std::string, std::map<std::string, std::string>> ledger;
  for (const Entry &e : entries) {
    // Uses find, since operator[] would insert the missing section during the lookup.
    auto section = ledger.find(Folded(e.section));
    if (section != ledger.end()) {
      auto key = section->second.find(Folded(e.key));
      if (key != section->second.end()) {
        found += static_cast<long>(key->second.copy(buf, sizeof buf - 1));
      }
    }
    ledger[Folded(e.section)][Folded(e.key)] = e.value;
  }
  double peer = Seconds(std::chrono::steady_clock::now() - start);

  struct stat st;
  // An entry's text, such as F00000.TXT=416247215, takes 20 characters, so the 1,000,000-byte
  // floor catches a ledger missing over half its entries.
  if (found != 0 || stat((dir + "/c/FENDRAL.DB").c_str(), &st) != 0 || st.st_size < kEntries * 10) {
    fprintf(stderr, "bench profiles: the ledger was not written as expected\n");
    return 1;
  }
  printf("bench profiles: ratio=%.2f ours=%.3fs std_map=%.3fs goal<=3\n", ours / peer, ours, peer);
  std::string cleanup = "rm -rf '" + dir + "'";
  return system(cleanup.c_str()) == 0 ? 0 : 1;
}
