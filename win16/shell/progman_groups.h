// shell/progman_groups.h - the Program Manager stand-in's groups, kept in
// the Windows directory: progman.ini's [Groups] names one group file per
// group, each in Windows 3.1's binary group format (PROGMAN-FORMAT.md
// describes both; shell/progman_grp.h reads and writes the files).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace win16::shell {

// An item's icon as the group file carries it: the icon resource's header
// and its two masks, kept byte for byte.
struct ProgmanIcon {
  uint16_t cbResource = 0;
  std::string header;
  std::string andPlane;
  std::string xorPlane;
};

// A tag of an item that the stand-in keeps without reading it.
struct ProgmanTag {
  uint16_t wId = 0;
  std::string data;
};

struct ProgmanItem {
  std::string command;  // the DOS command line
  std::string title;
  std::string icon;  // DOS path, "" for none
  int iconIndex = 0;
  int16_t x = 0;  // where its icon stands in the group's window
  int16_t y = 0;
  std::string directory;  // its working directory, "" for none
  uint16_t hotkey = 0;
  bool fMinimized = false;  // runs minimised
  ProgmanIcon image;
  std::vector<ProgmanTag> otherTags;
};

struct ProgmanGroup {
  std::string name;
  std::string key;                     // its key in [Groups] ("Group3")
  std::string file;                    // its group file, a full DOS path
  int show = 1;                        // the show command it was last given (1 = normal, 2 = minimised, ...)
  int16_t rcNormal[4] = {0, 0, 0, 0};  // its window: left, top, right, bottom
  int16_t ptMin[2] = {0, 0};           // its icon when minimised
  uint16_t logPixelsX = 96;            // the display its icons were made for
  uint16_t logPixelsY = 96;
  uint8_t bitsPerPixel = 1;
  uint8_t planes = 1;
  std::vector<ProgmanItem> items;
};

class ProgmanGroups {
 public:
  // Reads every group progman.ini's [Groups] names.  A group file that
  // cannot be read keeps its key and its file, untouched; what was wrong
  // with each is in refused (one sentence each).
  void Load(std::vector<std::string> &refused);
  // Names compare without regard to case.
  ProgmanGroup *Find(const std::string &name);
  // A new, empty group, listed in progman.ini with a file of its own (the
  // next free GroupN, and the end of Order=).  Null when its file cannot be
  // written.
  ProgmanGroup *Add(const std::string &name);
  void Remove(const std::string &name);
  // Writes the group's file whole; false when it cannot (the old file stays).
  bool Save(const ProgmanGroup &group);
  const std::vector<ProgmanGroup> &All() const { return groups_; }

 private:
  std::string FreeFileName(const std::string &name) const;
  std::string FreeKey() const;
  bool Taken(const std::string &key, const std::string &file) const;
  void WriteOrder();

  std::vector<ProgmanGroup> groups_;
  // Groups progman.ini names whose files could not be read: key, file.
  std::vector<std::pair<std::string, std::string>> kept_;
  // The group numbers in the order Order= gives them.
  std::vector<int> order_;
};

}  // namespace win16::shell
