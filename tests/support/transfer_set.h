// support/transfer_set.h - transfer sets on the disks of a test PC.
//
//   TestPc pc;
//   pc.Removable('A').Fixed('C').Load();
//   TransferSet set(pc, 'A');
//   set.Disk(1).NextDisk().Split("\\DATA\\BIG.DAT", 1, 2)
//      .Member("\\DATA\\BIG.DAT", "first half", {.date = 0x1CCF, .time = 0x6DAF});
//   set.Disk(2).Split("\\DATA\\BIG.DAT", 1, 0).Member("\\DATA\\BIG.DAT", "second half");
//   set.Insert(1);                               // disk 1 in A:
//
// Each disk is a directory disks/set<N> of the PC; its control file
// ~TARVEL~.NNN in the root is rewritten whenever its sections change.  Files
// are written through the drive (the disk is put in the drive for that), so
// the drive is left holding the disk last written until Insert says otherwise.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/pc.h"

namespace fendral::test {

class TransferDisk {
 public:
  TransferDisk(TestPc &pc, char drive, int number);

  // [disk.set] NEXTDISK=<value>.
  TransferDisk &NextDisk(std::string_view value = "YES");
  // [split.file] <key>=<start> <next>, and the raw form for bad values.
  TransferDisk &Split(std::string_view key, int start, int next);
  TransferDisk &SplitValue(std::string_view key, std::string_view value);
  // Any other line of a section.
  TransferDisk &ControlLine(std::string_view section, std::string_view line);
  // The control file's whole text instead of its sections, its name instead
  // of ~TARVEL~.NNN, its attributes; or no control file at all.
  TransferDisk &ControlText(std::string_view text);
  TransferDisk &ControlName(std::string_view name);
  TransferDisk &ControlMeta(FileMeta meta);
  TransferDisk &NoControlFile();
  // A member at its path below the disk's root ("\\DATA\\X.TXT").
  TransferDisk &Member(std::string_view path, std::string_view content, FileMeta meta = {});
  // The run ledger \FENDRAL.TMP\SYNC.DB.
  TransferDisk &RunLedger(std::string_view text);

  std::string Name() const { return "set" + std::to_string(number_); }
  // The DOS path of the control file while the disk is in the drive.
  std::string ControlPath() const;

 private:
  void Put();
  void WriteControl();

  TestPc &pc_;
  char drive_;
  int number_;
  std::string controlName_;
  std::string controlText_;
  bool rawText_ = false;
  bool hasControl_ = true;
  FileMeta controlMeta_;
  std::vector<std::pair<std::string, std::vector<std::string>>> sections_;
};

class TransferSet {
 public:
  TransferSet(TestPc &pc, char drive);
  // Disk n, made on first use.
  TransferDisk &Disk(int n);
  // Puts disk n in the drive.
  void Insert(int n);

 private:
  TestPc &pc_;
  char drive_;
  std::map<int, TransferDisk> disks_;
};

// The value of an INI file's key as the file holds it (sections and keys
// compared without regard to case); none when the key is absent.
std::optional<std::string> ReadIniValue(const TestPc &pc, std::string_view dosPath, std::string_view section,
                                        std::string_view key);

}  // namespace fendral::test
