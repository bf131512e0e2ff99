// shell/progman_groups.h - the Program Manager stand-in's groups, kept in
// the Windows directory: progman.ini's [Groups] names one group file per
// group (PROGMAN-FORMAT.md describes both).
#pragma once

#include <string>
#include <vector>

namespace win16::shell {

struct ProgmanItem {
  std::string command;  // the DOS command line
  std::string title;
  std::string icon;  // DOS path, "" for none
  int iconIndex = 0;
};

struct ProgmanGroup {
  std::string name;
  std::string key;   // its key in [Groups] ("Group3")
  std::string file;  // its group file, a full DOS path
  int show = 1;      // the show command it was last given (1 = normal, 2 = minimised, ...)
  std::vector<ProgmanItem> items;
};

class ProgmanGroups {
 public:
  // Reads the groups progman.ini lists; a group file that cannot be read
  // is left out.
  void Load();
  // Names compare without regard to case.
  ProgmanGroup *Find(const std::string &name);
  // A new, empty group, listed in progman.ini with a file of its own.
  ProgmanGroup &Add(const std::string &name);
  void Remove(const std::string &name);
  // Writes the group's file whole.
  void Save(const ProgmanGroup &group);
  const std::vector<ProgmanGroup> &All() const { return groups_; }

 private:
  std::string FreeFileName(const std::string &name) const;
  std::string FreeKey() const;

  std::vector<ProgmanGroup> groups_;
};

}  // namespace win16::shell
