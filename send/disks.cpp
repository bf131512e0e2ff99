// disks.cpp - the disks of a set: checked, filled by the run, and finished
// with their control files, written last and put on the device.
#include <win16.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <system_error>

#include "console.h"
#include "disks.h"

namespace send {
namespace {

constexpr uint64_t kLargestDisk = 0x7FFFFFFF;  // what DOS's free-space query can tell

std::string ControlPath(char drive, int n) {
  char path[32];
  std::snprintf(path, sizeof path, "%c:\\~TARVEL~.%.3d", drive, n);
  return path;
}

uint64_t RoundUp(uint64_t bytes, uint32_t cluster) { return (bytes + cluster - 1) / cluster * cluster; }

// A disk that is written: in a drive of the PC, checked before it is used.
class WrittenDisks : public Disks {
 public:
  explicit WrittenDisks(const Options &options) : options_(options) {}
  ~WrittenDisks() override { Abandon(); }

  bool Finish(int n, const std::string &controlText) override {
    // The members first, then the control file, each on the device before
    // the next step: a disk with a control file is a whole disk.
    if (Win16SyncDisk(Drive()) != 0) return Failed(n, "its files could not be put on the disk");
    // The text over the blank lines that hold the file's room from the start.
    std::string text = controlText;
    while (text.size() + 2 <= kControlFileRoom) text += "\r\n";
    if (text.size() > kControlFileRoom || _lseek(control_, 0, SEEK_SET) != 0 ||
        _write(control_, text.data(), static_cast<unsigned>(text.size())) != static_cast<int>(text.size()) ||
        Win16CommitReplacement(control_, 0) != 0) {
      return Failed(n, "its control file could not be written");
    }
    control_ = -1;
    if (Win16SyncDisk(Drive()) != 0) return Failed(n, "its control file could not be put on the disk");
    written_.insert(n);
    return true;
  }

  void Abandon() override {
    if (control_ != -1) _close(control_);
    control_ = -1;
  }

 protected:
  // Whether the disk in the drive can be disk n: empty, writable, with room
  // for its control file and some data.  The problem in words when not.
  bool Check(int n, DiskRoom &room, std::string &problem) {
    Abandon();
    char drive = Letter();
    std::string where = std::string(1, drive) + ":";
    diskfree_t free;
    if (_dos_getdiskfree(static_cast<unsigned>(Drive() + 1), &free) != 0) {
      problem = "there is no disk in " + where;
      return false;
    }
    find_t found;
    std::string root = where + "\\";
    if (_dos_findfirst((root + "~TARVEL~.*").c_str(), _A_HIDDEN | _A_SYSTEM, &found) == 0) {
      const char *dot = std::strchr(found.name, '.');
      int k = dot ? std::atoi(dot + 1) : 0;
      if (written_.count(k)) {
        problem = "the disk in " + where + " is disk " + std::to_string(k) + " of this set, written already";
        return false;
      }
    }
    if (_dos_findfirst((root + "*.*").c_str(), _A_HIDDEN | _A_SYSTEM | _A_SUBDIR, &found) == 0) {
      problem = "the disk in " + where + " is not empty (it holds " + found.name +
                "); send writes only to empty disks";
      return false;
    }
    control_ = Win16CreateReplacement(ControlPath(drive, n).c_str());
    if (control_ == -1) {
      problem = errno == EACCES ? "the disk in " + where + " is write-protected"
                                : "the disk in " + where + " cannot be written: " + std::strerror(errno);
      return false;
    }
    // The control file takes its room now, as blank lines, so that a disk
    // that fills up sooner than it said still has room for it at the end.
    std::string blank(kControlFileRoom, '\n');
    for (size_t i = 0; i < blank.size(); i += 2) blank[i] = '\r';
    if (_write(control_, blank.data(), static_cast<unsigned>(blank.size())) != static_cast<int>(blank.size())) {
      problem = "the disk in " + where + " is full";
      Abandon();
      return false;
    }
    // The room left, measured once the control file has its own.
    if (_dos_getdiskfree(static_cast<unsigned>(Drive() + 1), &free) != 0) {
      problem = "there is no disk in " + where;
      Abandon();
      return false;
    }
    room.drive = drive;
    room.cluster = free.sectors_per_cluster * free.bytes_per_sector;
    uint64_t reserve = RoundUp(kControlFileRoom, room.cluster);
    uint64_t bytes = uint64_t{free.avail_clusters} * room.cluster;
    if (options_.diskSize) bytes = std::min(bytes, options_.diskSize > reserve ? options_.diskSize - reserve : 0);
    if (bytes < room.cluster) {
      problem = "the disk in " + where + " is too small: " + std::to_string(bytes + reserve) +
                " bytes free, and a disk needs " + std::to_string(reserve + room.cluster) +
                " for its control file and some data";
      Abandon();
      return false;
    }
    room.bytes = bytes;
    return true;
  }

  bool Failed(int n, const char *what) {
    std::fprintf(stderr, "\nsend: %s: %s\n", Name(n).c_str(), what);
    Abandon();
    return false;
  }

  virtual char Letter() const = 0;
  int Drive() const { return Letter() - 'A'; }

  const Options &options_;
  std::set<int> written_;
  int control_ = -1;
};

// The disk in a removable drive of the PC, asked for on the terminal.
class DriveDisks : public WrittenDisks {
 public:
  explicit DriveDisks(const Options &options) : WrittenDisks(options) {
    char slot[512];
    if (Win16GetDriveHostDir(Drive(), slot, sizeof slot)) slot_ = slot;
  }

  bool Begin(int n, DiskRoom &room) override {
    std::string problem;
    // Disk 1 may be in the drive already.
    if (n == 1 && Check(n, room, problem)) return true;
    return Again(n, room, problem);
  }

  bool Again(int n, DiskRoom &room, const std::string &why) override {
    Abandon();
    std::string problem = why;
    for (;;) {
      if (!problem.empty()) std::fprintf(stderr, "send: %s.\n", problem.c_str());
      std::string answer;
      if (!Ask(Question(n), answer)) {
        if (!Interrupted()) std::fprintf(stderr, "send: no disk %d was given\n", n);
        return false;
      }
      int pick = std::atoi(answer.c_str());
      if (pick > 0 && !Win16InsertDisk(Drive(), pick - 1)) {
        problem = "there is no disk " + answer + " in this PC's list for " + std::string(1, Letter()) + ":";
        continue;
      }
      if (Check(n, room, problem)) return true;
    }
  }

  std::string Name(int n) const override { return "disk " + std::to_string(n) + " in " + std::string(1, Letter()) + ":"; }

 private:
  std::string Question(int n) const {
    std::string question = "Insert disk " + std::to_string(n) + " into drive " + std::string(1, Letter()) + ": (" +
                           slot_ + ") and press Enter; Ctrl+C stops.\n";
    Win16DriveInfo info;
    if (Win16GetDriveInfo(Drive(), &info) && info.nMedia > 0) {
      question += "Or type the number of one of this PC's disks for it:";
      for (int i = 0; i < info.nMedia; ++i) {
        question += ' ';
        question += std::to_string(i + 1);
        question += '=';
        question += info.szMedium[i];
      }
    } else {
      question += "(ln -sfn DISK " + slot_ + " puts another disk in the slot.)";
    }
    return question + "\n>";
  }

  char Letter() const override { return options_.drive; }
  std::string slot_;
};

// Folders DIR/1, DIR/2, ..., each put in a spare drive letter in its turn.
class FolderDisks : public WrittenDisks {
 public:
  FolderDisks(const Options &options, char letter) : WrittenDisks(options), letter_(letter) {}

  bool Begin(int n, DiskRoom &room) override {
    std::filesystem::path dir = std::filesystem::absolute(options_.disksDir) / std::to_string(n);
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (error) {
      std::fprintf(stderr, "send: %s: %s\n", dir.c_str(), error.message().c_str());
      return false;
    }
    if (!std::filesystem::is_empty(dir, error)) {
      std::fprintf(stderr, "send: %s is not empty; send writes its disks only into new or empty folders\n",
                   dir.c_str());
      return false;
    }
    Win16AttachDisk(Drive(), dir.c_str(), static_cast<DWORD>(std::min(options_.diskSize, kLargestDisk)));
    std::string problem;
    if (Check(n, room, problem)) {
      dir_ = dir.string();
      return true;
    }
    std::fprintf(stderr, "send: %s: %s\n", dir.c_str(), problem.c_str());
    return false;
  }

  bool Again(int n, DiskRoom &, const std::string &problem) override {
    std::fprintf(stderr, "send: %s: %s\n", Name(n).c_str(), problem.c_str());
    return false;
  }

  std::string Name(int n) const override {
    return "disk " + std::to_string(n) + " (" + (std::filesystem::absolute(options_.disksDir) / std::to_string(n)).string() +
           ")";
  }

 private:
  char Letter() const override { return letter_; }
  char letter_;
  std::string dir_;
};

// A dry run: disks of the size given, or of the disk in the drive.
class CountedDisks : public Disks {
 public:
  explicit CountedDisks(const Options &options) : options_(options) {}
  bool Begin(int, DiskRoom &room) override {
    room.cluster = 512;
    uint64_t bytes = options_.diskSize ? options_.diskSize : kLargestDisk;
    diskfree_t free;
    if (options_.disksDir.empty() && _dos_getdiskfree(static_cast<unsigned>(options_.drive - 'A' + 1), &free) == 0) {
      room.cluster = free.sectors_per_cluster * free.bytes_per_sector;
      if (!options_.diskSize) bytes = uint64_t{free.avail_clusters} * room.cluster;
    }
    uint64_t reserve = RoundUp(kControlFileRoom, room.cluster);
    if (bytes < reserve + room.cluster) {
      std::fprintf(stderr, "send: a disk of %llu bytes is too small: a disk needs %llu for its control file and some data\n",
                   static_cast<unsigned long long>(bytes), static_cast<unsigned long long>(reserve + room.cluster));
      return false;
    }
    room.bytes = bytes - reserve;
    return true;
  }
  bool Again(int n, DiskRoom &, const std::string &problem) override {
    std::fprintf(stderr, "send: %s: %s\n", Name(n).c_str(), problem.c_str());
    return false;
  }
  bool Finish(int, const std::string &) override { return true; }
  void Abandon() override {}
  std::string Name(int n) const override { return "disk " + std::to_string(n); }
  bool Writes() const override { return false; }

 private:
  const Options &options_;
};

}  // namespace

std::unique_ptr<Disks> MakeDisks(const Options &options) {
  if (options.fDryRun) return std::make_unique<CountedDisks>(options);
  if (!options.disksDir.empty()) {
    // The highest letter the PC does not use.
    for (int n = 25; n >= 0; --n) {
      if (GetDriveType(n) == 0) return std::make_unique<FolderDisks>(options, static_cast<char>('A' + n));
    }
    std::fprintf(stderr, "send: this PC uses every drive letter; --disks needs one that is free\n");
    return nullptr;
  }
  if (GetDriveType(options.drive - 'A') != DRIVE_REMOVABLE) {
    std::fprintf(stderr, "send: %c: is not a removable drive of this PC (see its pc.ini); --disks DIR writes folders\n",
                 options.drive);
    return nullptr;
  }
  return std::make_unique<DriveDisks>(options);
}

}  // namespace send
