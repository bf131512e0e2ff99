// support/pc.h - a fresh emulated PC for a test.
//
//   TestPc pc;                                   // a temporary directory
//   pc.Fixed('C').Removable('A').Load();         // pc.ini written, $FENDRAL_PC set, PC loaded
//   pc.Disk("disk1", "label=DISK1");             // a disk (directory with a .medium)
//   pc.Insert('A', "disk1");                     // the disk in A:'s slot
//   pc.Write("A:\\DATA\\X.TXT", "hello", {.date = 0x2821, .time = 0x6000});
//
// A PC with no drives added gets the default layout at Load(): a removable A:
// (empty slot) and a fixed C: with C:\WINDOWS.  The [system] settings default
// to windows = C:\WINDOWS, cwd = C:\, path = C:\WINDOWS, and the desktop
// entries of Program Manager groups go under desktop/ in the PC's directory.
// Files are written with the host names exactly as given (so a test can make
// lower-case or long host names) and their parent directories are made as
// needed.  The directory is removed when the TestPc goes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace fendral::test {

struct FileMeta {
  unsigned date = 0;    // DOS date; 0 leaves the host's time
  unsigned time = 0;    // DOS time
  unsigned attrib = 0;  // _A_RDONLY | _A_HIDDEN | _A_SYSTEM | _A_ARCH
};

class TestPc {
 public:
  TestPc();
  ~TestPc();
  TestPc(const TestPc &) = delete;
  TestPc &operator=(const TestPc &) = delete;

  // Drives.  options are pc.ini's, e.g. "capacity=1457664, cluster=512".
  // A fixed drive's directory is drives/<letter>; a removable drive's slot
  // is slots/<letter>.
  TestPc &Fixed(char letter, std::string_view options = {});
  TestPc &Removable(char letter, std::string_view options = {});
  // A [media] line: the disks the Drives menu offers for a removable drive.
  TestPc &Media(char letter, const std::vector<std::string> &disks);
  // A [system] setting (windows, cwd, path, screen, colors).
  TestPc &System(std::string_view key, std::string_view value);
  // Writes pc.ini, sets $FENDRAL_PC and calls Win16LoadPc.
  void Load();

  // Disks: directories under disks/.  medium is the text of the disk's
  // .medium file ("capacity=..., cluster=..., writeprotect=1, label=..."),
  // none when empty.  Returns the disk's host directory.
  std::string Disk(std::string_view name, std::string_view medium = {});
  // Points the slot of a removable drive at a disk, or empties it.
  void Insert(char letter, std::string_view disk);
  void Eject(char letter);

  // Files by DOS path ("C:\\A\\B.TXT"), host names as given.
  void Write(std::string_view dosPath, std::string_view content, FileMeta meta = {});
  void MkDir(std::string_view dosPath);
  std::string Read(std::string_view dosPath) const;
  bool Exists(std::string_view dosPath) const;
  // The new files of replacements (which DOS does not list) anywhere on the
  // PC: a copy that ended, however it ended, leaves none.
  std::vector<std::string> LeftoverFiles() const;
  // Puts a new file, as a run of the process pid leaves it, in the DOS
  // directory dir for the file name; its host path.
  std::string LeaveNewFile(const std::string &dir, const std::string &name, int pid) const;
  // The host path a DOS path names (names taken as given, no case folding).
  std::string Host(std::string_view dosPath) const;

  const std::string &Root() const { return root_; }
  std::string IniPath() const { return root_ + "/pc.ini"; }

 private:
  std::string DriveDir(char letter) const;

  std::string root_;
  std::vector<std::string> drives_;  // pc.ini [drives] lines
  std::vector<std::string> media_;   // [media] lines
  std::vector<std::pair<std::string, std::string>> system_;
  std::string letters_removable_;
  std::string letters_fixed_;
};

// The id of a process that has ended.
int EndedProcessId();

}  // namespace fendral::test
