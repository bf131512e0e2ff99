// scratch_pc.h - the PC a fuzz target runs on, made once per process.
//
//   static ScratchPc &pc = ScratchPc::Make("A = removable, slots/a\nC = fixed, c\n", {"c/WINDOWS", "disks/1"});
//   pc.Insert("a", "disks/1");
//   pc.Write("disks/1/CTRL.INI", text);
//
// The PC lives in a temporary directory with its pc.ini; $FENDRAL_PC names
// it and it is loaded at once.  The directory goes when the process ends.
// Host files are written as another program would: a new file renamed over
// the old one, so that the layer sees a new file even within one tick of the
// host's clock.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

#include "win16.h"

class ScratchPc {
 public:
  static ScratchPc &Make(std::string_view drives, std::initializer_list<const char *> dirs,
                         std::string_view system = "windows = C:\\WINDOWS\ncwd = C:\\\n") {
    static ScratchPc pc(drives, dirs, system);
    return pc;
  }
  ~ScratchPc() {
    Win16UnloadPc();
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  ScratchPc(const ScratchPc &) = delete;
  ScratchPc &operator=(const ScratchPc &) = delete;

  std::string Host(std::string_view rel) const { return root_ + "/" + std::string(rel); }

  void Write(std::string_view rel, std::string_view text) const {
    std::string path = Host(rel);
    std::string temp = path + ".new~";
    if (FILE *f = std::fopen(temp.c_str(), "wb")) {
      std::fwrite(text.data(), 1, text.size(), f);
      std::fclose(f);
      std::rename(temp.c_str(), path.c_str());
    }
  }
  void MkDir(std::string_view rel) const {
    std::error_code ec;
    std::filesystem::create_directories(Host(rel), ec);
  }
  // Removes a host file or directory tree, if there.
  void Remove(std::string_view rel) const {
    std::error_code ec;
    std::filesystem::remove_all(Host(rel), ec);
  }
  // Puts the disk (a directory of the PC) in a removable drive's slot.
  void Insert(std::string_view slot, std::string_view disk) const {
    std::string link = Host("slots/" + std::string(slot));
    unlink(link.c_str());
    if (symlink(Host(disk).c_str(), link.c_str()) != 0) abort();
  }

 private:
  ScratchPc(std::string_view drives, std::initializer_list<const char *> dirs, std::string_view system) {
    char root[] = "/tmp/fendral-fuzz-XXXXXX";
    if (mkdtemp(root) == nullptr) abort();
    root_ = root;
    MkDir("slots");
    for (const char *dir : dirs) MkDir(dir);
    Write("pc.ini", "[drives]\n" + std::string(drives) + "[system]\n" + std::string(system));
    setenv("FENDRAL_PC", Host("pc.ini").c_str(), 1);
    if (!Win16LoadPc()) abort();
    SetErrorMode(SEM_FAILCRITICALERRORS);
  }

  std::string root_;
};
