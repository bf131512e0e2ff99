// Fuzz target for the DOS names of host names.  The input is host names,
// one per line (at most 8, no '/' or NUL in them).  Each name that DOS sees
// must parse back as itself; then the names are made as files of one
// directory of C:, and a listing of it must show every DOS name once, each
// reachable by that name, and nothing else.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "dos/names.h"
#include "scratch_pc.h"

namespace {

using win16::dos::DosNameOfHost;
using win16::dos::ParseDosName;

void Check(bool ok) {
  if (!ok) abort();
}

std::vector<std::string> HostNames(std::string_view input) {
  std::vector<std::string> names;
  while (!input.empty() && names.size() < 8) {
    size_t eol = input.find('\n');
    std::string name(input.substr(0, eol));
    input = eol == std::string_view::npos ? std::string_view() : input.substr(eol + 1);
    if (!name.empty() && name.size() < 256 && name.find_first_of(std::string_view("/\0", 2)) == std::string::npos &&
        name != "." && name != "..") {
      names.push_back(name);
    }
  }
  return names;
}

void CheckParsesBack(const std::string &dosName) {
  Check(!dosName.empty() && dosName.size() <= 12);
  auto parsed = ParseDosName(dosName, false);
  Check(parsed && *parsed == dosName);
  auto again = DosNameOfHost(dosName);
  Check(again && *again == dosName);
  Check(win16::dos::ToFcb(dosName) == win16::dos::ToFcb(*parsed));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static ScratchPc &pc = ScratchPc::Make("C = fixed, c\n", {"c/WINDOWS", "c/N"});
  std::vector<std::string> names = HostNames(std::string_view(reinterpret_cast<const char *>(data), size));

  // The DOS names the directory should show, each with the host names of it.
  std::map<std::string, int> expected;
  for (const std::string &name : names) {
    if (auto dosName = DosNameOfHost(name)) {
      CheckParsesBack(*dosName);
      ++expected[*dosName];
    }
  }

  for (const std::string &name : names) {
    int fd = open(pc.Host("c/N/" + name).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    if (fd >= 0) close(fd);
  }

  std::set<std::string> listed;
  struct find_t found;
  for (unsigned rc = _dos_findfirst("C:\\N\\*.*", _A_NORMAL | _A_HIDDEN | _A_SYSTEM | _A_SUBDIR, &found); rc == 0;
       rc = _dos_findnext(&found)) {
    if (found.name[0] == '.') continue;  // "." and ".."
    Check(listed.insert(found.name).second);
    Check(expected.count(found.name) == 1);
    std::string path = std::string("C:\\N\\") + found.name;
    struct _stat st;
    Check(_stat(path.c_str(), &st) == 0);
    int fd = _open(path.c_str(), _O_RDONLY | _O_BINARY);
    Check(fd >= 0);
    _close(fd);
  }
  Check(listed.size() == expected.size());
  for (const std::string &name : names) unlink(pc.Host("c/N/" + name).c_str());
  return 0;
}
