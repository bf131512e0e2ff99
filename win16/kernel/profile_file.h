// kernel/profile_file.h - one INI file in memory.
//
// The file is kept line by line in its own order, so that a rewrite gives
// back every line it did not change: comments, lines without '=', lines
// before the first section.  Sections and keys are indexed by their names
// without regard to case, so that finding and writing a key costs the same
// in a file of ten lines and of a hundred thousand.
//
// A section holds its lines compactly, a ledger's hundred thousand keys in
// a few allocations: the text of the lines in blocks of up to 64 KB that
// never move (no larger than the file's section needs, so a growing section
// never copies its text nor holds twice its room), a record of eight bytes
// per line, the order of the lines as record numbers, and the index of its
// keys as an open-addressed table of record numbers.  A line's
// key and value are found again in its text when asked for.  A line written
// again gets new text at the end (the old text is garbage until the blocks
// are packed); a deleted line is marked, and left out of the text.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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
  // The same text from a source that hands it out in pieces, so that a
  // large file is never held whole beside its lines: the source is read
  // twice (to size the sections, then to fill them), each time from the
  // start, and returns false when it cannot be read; then so does Parse.
  using TextSource = std::function<bool(const std::function<void(std::string_view)> &give)>;
  bool Parse(const TextSource &source);
  // The file's text, lines ended by CR LF.
  std::string Text() const;
  // The same text handed to sink in pieces of up to a few tens of KB (a
  // longer line in one), so that writing a large file takes no copy of it
  // whole.  false as soon as sink returns false.
  bool WriteText(const std::function<bool(std::string_view)> &sink) const;

  // The value of a key as the file holds it (blanks trimmed), nothing when
  // there is none; it stays good until the file next changes.
  std::optional<std::string_view> Find(std::string_view section, std::string_view key) const;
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
    const Section &sec = *it->second;
    for (uint32_t id : sec.order) {
      const Line &line = sec.lines[id];
      if (line.IsKey() && !line.fDeleted) {
        f(sec.Key(line));
      }
    }
  }

  // Each returns whether the file changed.
  bool Set(std::string_view section, std::string_view key, std::string_view value);
  bool DeleteKey(std::string_view section, std::string_view key);
  bool DeleteSection(std::string_view section);

 private:
  static constexpr uint32_t kNone = UINT32_MAX;
  static constexpr size_t kTextPiece = 32768;
  // A line: where its text lies in the section's blocks.
  struct Line {
    uint32_t where = 0;  // its block << 16 | where in the block it begins
    uint32_t length : 30 = 0;
    uint32_t fKey : 1 = 0;
    uint32_t fDeleted : 1 = 0;
    bool IsKey() const { return fKey != 0; }
  };
  // A longer line is cut there (a file with one is no INI file).
  static constexpr size_t kMostLineLength = (size_t{1} << 30) - 1;
  // The text of a section's lines, in blocks that are filled and never
  // grown, so that a line's text stays where it is while lines are added.
  class TextBlocks {
   public:
    // cb more bytes of text to come (a section as read): the blocks made
    // for them take no more room than that.
    void Expect(size_t cb) { expected_ += cb; }
    // Puts the pieces one after the other, as one line's text.
    void Add(std::initializer_list<std::string_view> pieces, Line &line);
    std::string_view At(const Line &line) const {
      return {blocks_[line.where >> 16].bytes.get() + (line.where & 0xFFFF), line.length};
    }

   private:
    static constexpr size_t kBlock = 65536;  // a larger block holds a single line
    struct Block {
      std::unique_ptr<char[]> bytes;  // its own allocation: no move of the list moves them
      size_t size = 0;
      size_t capacity = 0;
    };
    std::vector<Block> blocks_;
    size_t capacity_ = 0;
    size_t expected_ = 0;
  };
  struct Section {
    std::string raw;  // the header line as read; empty for a new section
    std::string name;
    TextBlocks text;              // every line's text
    size_t cbText = 0;            // bytes of text that lines hold
    size_t garbage = 0;           // bytes of text that no line holds
    std::deque<Line> lines;       // by record number
    std::vector<uint32_t> order;  // the lines in the file's order
    uint32_t lastKeyAt = kNone;   // where in order the last key stands
    std::vector<uint32_t> slots;  // the key index: record numbers, kNone empty, kGone deleted
    uint32_t cUsedSlots = 0;      // not empty
    bool hasDuplicateKeys = false;

    std::string_view Text(const Line &line) const { return text.At(line); }
    std::string_view Key(const Line &line) const;
    std::string_view Value(const Line &line) const;
    // A line as read, parsed for a key when fKeys.
    uint32_t Append(std::string_view lineText, bool fKeys);
    // The slot of the first line with key, or of the empty one it would take.
    size_t SlotOf(std::string_view key) const;
    uint32_t FindKey(std::string_view key) const;
    // Indexes the line when no line of its key is indexed yet.
    void Index(uint32_t id);
    void Unindex(std::string_view key);
    void Grow();
    // An index of room for cKeys keys, taken before any is indexed.
    void ReserveKeys(size_t cKeys);
    // Gives the line new text (the old one becomes garbage).
    void Rewrite(Line &line, std::string_view key, std::string_view value);
    void Pack();
  };
  static constexpr uint32_t kGone = UINT32_MAX - 1;
  using Sections = std::list<Section>;
  using SectionIndex = std::unordered_map<std::string_view, Sections::iterator, ansi::FoldedHash, ansi::FoldedEqual>;

  Sections::iterator AddSection(std::string raw, std::string_view name);
  static void IndexFirstKey(Section &section, std::string_view key);
  void IndexFirstSection(std::string_view name);
  static bool EndsBlank(const Section &section);

  Section preamble_;  // lines before the first section (never keys)
  Sections sections_;
  SectionIndex index_;  // the first section of each name
  bool hasDuplicateSections_ = false;
};

}  // namespace win16
