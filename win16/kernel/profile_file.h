// kernel/profile_file.h - one INI file in memory.
//
// The file is kept line by line in its own order, so that a rewrite gives
// back every line it did not change: comments, lines without '=', lines
// before the first section.  Sections and keys are indexed by their names
// without regard to case, so that finding and writing a key costs the same
// in a file of ten lines and of a hundred thousand.
#pragma once

#include <list>
#include <string>
#include <string_view>
#include <unordered_map>

#include "kernel/ansi.h"

namespace win16 {

class ProfileFile {
 public:
  ProfileFile() = default;
  ProfileFile(const ProfileFile &) = delete;
  ProfileFile &operator=(const ProfileFile &) = delete;

  // Replaces the contents by the text of a file, whose lines end in CR, LF
  // or CR LF.
  void Parse(std::string_view text);
  // The file's text, lines ended by CR LF.
  std::string Text() const;

  // The value of a key as the file holds it (blanks trimmed), null when
  // there is none.
  const std::string *Find(std::string_view section, std::string_view key) const;
  // A value as a program reads it: without the pair of quotation marks, both
  // '"' or both '\'', that delimit it.  Only the first and the last character
  // go, so a doubled pair keeps one pair and a lone mark or marks inside stay.
  static std::string_view Unquote(std::string_view value);

  template <typename F>
  void ForEachSection(F &&f) const {
    for (const Section &s : sections_) {
      f(std::string_view(s.name));
    }
  }
  template <typename F>
  void ForEachKey(std::string_view section, F &&f) const {
    auto it = index_.find(section);
    if (it == index_.end()) {
      return;
    }
    for (const Line &line : it->second->lines) {
      if (line.isKey) {
        f(std::string_view(line.key));
      }
    }
  }

  // Each returns whether the file changed.
  bool Set(std::string_view section, std::string_view key, std::string_view value);
  bool DeleteKey(std::string_view section, std::string_view key);
  bool DeleteSection(std::string_view section);

 private:
  struct Line {
    std::string raw;  // as read; empty once the value was written
    bool isKey = false;
    std::string key;
    std::string value;
  };
  using Lines = std::list<Line>;
  using KeyIndex = std::unordered_map<std::string_view, Lines::iterator, ansi::FoldedHash, ansi::FoldedEqual>;

  struct Section {
    std::string raw;  // the header line as read; empty for a new section
    std::string name;
    Lines lines;
    Lines::iterator lastKey;  // lines.end() when the section has no key
    KeyIndex keys;            // the first line of each key
    bool hasDuplicateKeys = false;
  };
  using Sections = std::list<Section>;
  using SectionIndex = std::unordered_map<std::string_view, Sections::iterator, ansi::FoldedHash, ansi::FoldedEqual>;

  Sections::iterator AddSection(std::string raw, std::string_view name);
  void AddLine(Section &section, Line line);
  static void IndexFirstKey(Section &section, std::string_view key);
  void IndexFirstSection(std::string_view name);

  Lines preamble_;  // lines before the first section
  Sections sections_;
  SectionIndex index_;  // the first section of each name
  bool hasDuplicateSections_ = false;
};

}  // namespace win16
