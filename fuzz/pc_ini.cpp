// Fuzz target for the PC's description and the DOS path lookup: the input is
// a pc.ini, then (after a NUL) the .medium of the disk in A:, then (after
// another NUL) DOS paths, one a line.  The PC is loaded from a scratch
// directory that holds a small tree, every path is looked up with _stat and
// _dos_findfirst, and every drive is asked for its free space.  Nothing is
// written through the DOS layer, so the tree stays as it was made.  The PC
// is the input, so it is loaded for each one; the tree, the layer's change
// watch and all else are made once per process.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "win16.h"

namespace {

void WriteHostFile(const std::string &path, std::string_view text) {
  if (FILE *f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
}

// The scratch directory, made once: a fixed drive's tree, a removable
// drive's slot with a disk in it, and the files pc.ini and .medium go to.
const std::string &Scratch() {
  static const std::string dir = [] {
    char root[] = "/tmp/fuzz-pc-ini-XXXXXX";
    if (mkdtemp(root) == nullptr) {
      abort();
    }
    std::string d = root;
    for (const char *sub :
         {"/c", "/c/WINDOWS", "/c/DATA", "/c/DATA/SUB", "/c/long name", "/disks", "/disks/1", "/slots"}) {
      mkdir((d + sub).c_str(), 0755);
    }
    WriteHostFile(d + "/c/WINDOWS/WIN.INI", "[windows]\r\n");
    WriteHostFile(d + "/c/DATA/x.txt", "x");
    WriteHostFile(d + "/c/DATA/SUB/READ.ME", "");
    WriteHostFile(d + "/disks/1/CTRL.INI", "[s]\r\n");
    if (symlink("../disks/1", (d + "/slots/a").c_str()) != 0 || symlink("DATA", (d + "/c/LINK").c_str()) != 0) {
      abort();
    }
    setenv("FENDRAL_PC", (d + "/pc.ini").c_str(), 1);
    return d;
  }();
  return dir;
}

std::string_view TakeUntilNul(std::string_view *rest) {
  size_t nul = rest->find('\0');
  std::string_view part = rest->substr(0, nul);
  *rest = nul == std::string_view::npos ? std::string_view() : rest->substr(nul + 1);
  return part;
}

void LookUp(const std::string &path) {
  struct _stat st;
  _stat(path.c_str(), &st);
  struct find_t found;
  for (unsigned rc = _dos_findfirst(path.c_str(), _A_NORMAL | _A_SUBDIR | _A_HIDDEN | _A_SYSTEM, &found), n = 0;
       rc == 0 && n < 64; rc = _dos_findnext(&found), ++n) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string &dir = Scratch();
  std::string_view rest(reinterpret_cast<const char *>(data), size);
  WriteHostFile(dir + "/pc.ini", TakeUntilNul(&rest));
  WriteHostFile(dir + "/disks/1/.medium", TakeUntilNul(&rest));
  if (!Win16LoadPc()) {
    Win16UnloadPc();
    return 0;
  }
  SetErrorMode(SEM_FAILCRITICALERRORS);
  for (int line = 0; line < 8 && !rest.empty(); ++line) {
    size_t eol = rest.find('\n');
    LookUp(std::string(rest.substr(0, eol)));
    rest = eol == std::string_view::npos ? std::string_view() : rest.substr(eol + 1);
  }
  for (const char *path : {"C:\\DATA\\X.TXT", "\\WINDOWS\\*.*", "A:\\*.INI", "..\\LINK\\SUB\\READ.ME"}) {
    LookUp(path);
  }
  char cwd[_MAX_PATH];
  _getcwd(cwd, sizeof cwd);
  char windows[_MAX_PATH];
  GetWindowsDirectory(windows, sizeof windows);
  for (unsigned drive = 1; drive <= 26; ++drive) {
    struct diskfree_t free;
    if (GetDriveType(static_cast<int>(drive - 1)) != 0) {
      _dos_getdiskfree(drive, &free);
    }
  }
  Win16UnloadPc();
  return 0;
}
