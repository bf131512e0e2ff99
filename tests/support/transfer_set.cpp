// Transfer sets built on the disks of a test PC.
#include "support/transfer_set.h"

#include <cctype>
#include <cstdio>
#include <sstream>

namespace fendral::test {

// Builds numbered transfer disks for a test PC, each with its control file, and reads values back
// from INI files. The setters keep the control file's content in memory, and WriteControl writes
// the whole file anew after a change, so the disk is up to date after each call. Writing goes
// through the drive's slot, so a setter first puts its own disk in, and the disk touched last
// stays there. A test therefore calls TransferSet::Insert for the disk the program should find
// first.
TransferDisk::TransferDisk(TestPc &pc, char drive, int number) : pc_(pc), drive_(drive), number_(number) {
  char name[32];
  // Number 1 gives "~TARVEL~.001".
  snprintf(name, sizeof name, "~TARVEL~.%03d", number);
  controlName_ = name;
  pc_.Disk(Name());
  WriteControl();
}

std::string TransferDisk::ControlPath() const { return std::string(1, drive_) + ":\\" + controlName_; }

void TransferDisk::Put() { pc_.Insert(drive_, Name()); }

void TransferDisk::WriteControl() {
  Put();
  // Lines set after NoControlFile are kept in memory but not written.
  if (!hasControl_) return;
  std::string text = controlText_;
  // Once ControlText has been used, the collected sections no longer reach the file.
  if (!rawText_) {
    for (const auto &[section, lines] : sections_) {
      text += "[" + section + "]\r\n";
      for (const auto &line : lines) text += line + "\r\n";
    }
  }
  pc_.Write(ControlPath(), text, controlMeta_);
}

// A line for a known section goes at its end, a new section after the others. Names are compared
// with their case here.
TransferDisk &TransferDisk::ControlLine(std::string_view section, std::string_view line) {
  for (auto &[name, lines] : sections_) {
    if (name == section) {
      lines.emplace_back(line);
      WriteControl();
      return *this;
    }
  }
  sections_.push_back({std::string(section), {std::string(line)}});
  WriteControl();
  return *this;
}

TransferDisk &TransferDisk::NextDisk(std::string_view value) {
  return ControlLine("disk.set", "NEXTDISK=" + std::string(value));
}

// Split("BIG.DAT", 1, 2) writes "BIG.DAT=1 2" under [split.file].
TransferDisk &TransferDisk::Split(std::string_view key, int start, int next) {
  return SplitValue(key, std::to_string(start) + " " + std::to_string(next));
}

TransferDisk &TransferDisk::SplitValue(std::string_view key, std::string_view value) {
  return ControlLine("split.file", std::string(key) + "=" + std::string(value));
}

TransferDisk &TransferDisk::ControlText(std::string_view text) {
  controlText_ = text;
  rawText_ = true;
  WriteControl();
  return *this;
}

TransferDisk &TransferDisk::ControlName(std::string_view name) {
  Put();
  // The old name goes: a disk has the one control file the test asks for.
  std::remove(pc_.Host(ControlPath()).c_str());
  controlName_ = name;
  WriteControl();
  return *this;
}

// With _A_RDONLY this belongs after the other control calls, since a later rewrite has to open the
// file for writing again.
TransferDisk &TransferDisk::ControlMeta(FileMeta meta) {
  controlMeta_ = meta;
  WriteControl();
  return *this;
}

TransferDisk &TransferDisk::NoControlFile() {
  Put();
  std::remove(pc_.Host(ControlPath()).c_str());
  hasControl_ = false;
  return *this;
}

// The path starts with a backslash, as only the drive and colon are put before it.
TransferDisk &TransferDisk::Member(std::string_view path, std::string_view content, FileMeta meta) {
  Put();
  pc_.Write(std::string(1, drive_) + ":" + std::string(path), content, meta);
  return *this;
}

TransferDisk &TransferDisk::RunLedger(std::string_view text) { return Member("\\FENDRAL.TMP\\SYNC.DB", text); }

TransferSet::TransferSet(TestPc &pc, char drive) : pc_(pc), drive_(drive) {}

TransferDisk &TransferSet::Disk(int n) {
  auto it = disks_.find(n);
  // A disk made on first use is also put in the slot by its constructor; looking up an existing
  // one leaves the slot alone.
  if (it == disks_.end()) it = disks_.emplace(n, TransferDisk(pc_, drive_, n)).first;
  return it->second;
}

void TransferSet::Insert(int n) { pc_.Insert(drive_, Disk(n).Name()); }

// Returns the first match, with section and key compared without case. The value comes back
// untrimmed, and blanks before the '=' count as part of the key. A missing file gives nullopt, as
// it reads as empty.
std::optional<std::string> ReadIniValue(const TestPc &pc, std::string_view dosPath, std::string_view section,
                                        std::string_view key) {
  std::istringstream in(pc.Read(dosPath));
  std::string line, current;
  auto lower = [](std::string s) {
    for (char &c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line.front() == '[') {
      // In "[disk.set]" the bracket is at 9, so 8 characters from position 1 are the name. Without
      // a closing bracket the name is empty.
      current = line.substr(1, line.find(']') == std::string::npos ? 0 : line.find(']') - 1);
      continue;
    }
    size_t eq = line.find('=');
    if (eq != std::string::npos && lower(current) == lower(std::string(section)) &&
        lower(line.substr(0, eq)) == lower(std::string(key))) {
      return line.substr(eq + 1);
    }
  }
  return std::nullopt;
}

}  // namespace fendral::test
