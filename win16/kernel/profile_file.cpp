#include "kernel/profile_file.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace win16 {

namespace {

bool IsBlank(char ch) { return ch == ' ' || ch == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) {
    s.remove_prefix(1);
  }
  while (!s.empty() && IsBlank(s.back())) {
    s.remove_suffix(1);
  }
  return s;
}

// "[name]" with optional blanks; anything after the ']' is ignored.
bool ParseHeader(std::string_view trimmed, std::string_view *pName) {
  if (trimmed.empty() || trimmed.front() != '[') {
    return false;
  }
  size_t close = trimmed.find(']');
  if (close == std::string_view::npos) {
    return false;
  }
  *pName = Trim(trimmed.substr(1, close - 1));
  return true;
}

// Calls f with each line of the text that source gives in pieces; CR, LF
// and CR LF each end a line, in any mix, and a line or a CR LF may span
// pieces.
template <typename F>
bool ForEachLineOf(const ProfileFile::TextSource &source, F &&f) {
  std::string carry;  // the start of a line that a piece ended inside
  bool fAfterCr = false;
  bool ok = source([&](std::string_view piece) {
    if (piece.empty()) return;
    if (fAfterCr && piece.front() == '\n') piece.remove_prefix(1);
    fAfterCr = false;
    while (!piece.empty()) {
      auto eol = std::find_if(piece.begin(), piece.end(), [](char ch) { return ch == '\r' || ch == '\n'; });
      size_t length = static_cast<size_t>(eol - piece.begin());
      if (length == piece.size()) {
        carry.append(piece);
        return;
      }
      if (carry.empty()) {
        f(piece.substr(0, length));
      } else {
        carry.append(piece.substr(0, length));
        f(std::string_view(carry));
        carry.clear();
      }
      size_t ending = 1;
      if (piece[length] == '\r') {
        if (length + 1 == piece.size()) {
          fAfterCr = true;
        } else if (piece[length + 1] == '\n') {
          ending = 2;
        }
      }
      piece.remove_prefix(length + ending);
    }
  });
  if (ok && !carry.empty()) f(std::string_view(carry));
  return ok;
}

// Slots for cKeys keys: two thirds full for the keys of a file as read,
// half full for keys that are still being added.
size_t SlotsFor(size_t cKeys, bool fAsRead) {
  return std::max<size_t>(16, fAsRead ? (cKeys + 1) * 3 / 2 : 2 * (cKeys + 1));
}

}  // namespace

void ProfileFile::TextBlocks::Add(std::initializer_list<std::string_view> pieces, Line &line) {
  size_t cb = 0;
  for (std::string_view piece : pieces) cb += piece.size();
  cb = std::min(cb, kMostLineLength);
  // A line begins within the first 64 KB of its block.
  if (blocks_.empty() || blocks_.back().size + cb > blocks_.back().capacity || blocks_.back().size >= kBlock) {
    // A new block: as large as the text expected, else in step with the
    // text so far, so that a section that grows by many lines takes few
    // blocks and a small one wastes little.
    constexpr size_t kLeast = 256;
    size_t size = expected_ > 0 ? std::min(expected_, kBlock) : std::clamp(capacity_ / 8, kLeast, kBlock);
    size = std::max(size, cb);
    if (blocks_.size() > 0xFFFF) throw std::length_error("an INI section of over 4 GB");
    blocks_.push_back(Block{std::make_unique_for_overwrite<char[]>(size), 0, size});
    capacity_ += size;
  }
  Block &block = blocks_.back();
  line.where = static_cast<uint32_t>((blocks_.size() - 1) << 16 | block.size);
  line.length = static_cast<uint32_t>(cb);
  expected_ -= std::min(expected_, cb);
  // The pieces may lie in an earlier block or this one, neither of which
  // moves or is written where a line already lies.
  for (std::string_view piece : pieces) {
    size_t n = std::min(piece.size(), cb);
    if (n != 0) std::memcpy(block.bytes.get() + block.size, piece.data(), n);
    block.size += n;
    cb -= n;
  }
}

std::string_view ProfileFile::Section::Key(const Line &line) const {
  std::string_view lineText = Text(line);
  return Trim(lineText.substr(0, lineText.find('=')));
}

std::string_view ProfileFile::Section::Value(const Line &line) const {
  std::string_view lineText = Text(line);
  size_t eq = lineText.find('=');
  return eq == std::string_view::npos ? std::string_view() : Trim(lineText.substr(eq + 1));
}

uint32_t ProfileFile::Section::Append(std::string_view lineText, bool fKeys) {
  Line line;
  text.Add({lineText}, line);
  cbText += line.length;
  std::string_view trimmed = Trim(Text(line));
  size_t eq = trimmed.find('=');
  line.fKey = fKeys && eq != std::string_view::npos && trimmed.front() != ';' && !Trim(trimmed.substr(0, eq)).empty();
  uint32_t id = static_cast<uint32_t>(lines.size());
  lines.push_back(line);
  order.push_back(id);
  if (line.IsKey()) {
    lastKeyAt = static_cast<uint32_t>(order.size() - 1);
    Index(id);
  }
  return id;
}

size_t ProfileFile::Section::SlotOf(std::string_view key) const {
  const size_t size = slots.size();
  size_t gone = size;
  for (size_t i = ansi::FoldedHash()(key) % size;; i = i + 1 == size ? 0 : i + 1) {
    uint32_t id = slots[i];
    if (id == kNone) {
      return gone != size ? gone : i;
    }
    if (id == kGone) {
      gone = std::min(gone, i);
    } else if (ansi::FoldedEqual()(Key(lines[id]), key)) {
      return i;
    }
  }
}

uint32_t ProfileFile::Section::FindKey(std::string_view key) const {
  if (slots.empty()) {
    return kNone;
  }
  // As a line holds it: its blanks are not part of it.
  uint32_t id = slots[SlotOf(Trim(key))];
  return id == kGone ? kNone : id;
}

void ProfileFile::Section::ReserveKeys(size_t cKeys) {
  if (slots.empty() && cKeys > 0) {
    slots.assign(SlotsFor(cKeys, true), kNone);
  }
}

void ProfileFile::Section::Grow() {
  std::vector<uint32_t> old = std::move(slots);
  size_t cLive = 0;
  for (uint32_t id : old) {
    cLive += id < kGone;
  }
  size_t size = SlotsFor(cLive, false);
  slots.assign(size, kNone);
  for (uint32_t id : old) {
    if (id >= kGone) {
      continue;
    }
    size_t i = ansi::FoldedHash()(Key(lines[id])) % size;
    while (slots[i] != kNone) {
      i = i + 1 == size ? 0 : i + 1;
    }
    slots[i] = id;
  }
  cUsedSlots = static_cast<uint32_t>(cLive);
}

void ProfileFile::Section::Index(uint32_t id) {
  // At most three quarters full (deleted slots counted), at most half once grown.
  if (4 * (size_t{cUsedSlots} + 1) > 3 * slots.size()) {
    Grow();
  }
  size_t i = SlotOf(Key(lines[id]));
  if (slots[i] < kGone) {
    hasDuplicateKeys = true;
    return;
  }
  if (slots[i] == kNone) {
    ++cUsedSlots;
  }
  slots[i] = id;
}

void ProfileFile::Section::Unindex(std::string_view key) {
  if (slots.empty()) {
    return;
  }
  size_t i = SlotOf(key);
  if (slots[i] < kGone) {
    slots[i] = kGone;
  }
}

void ProfileFile::Section::Rewrite(Line &line, std::string_view key, std::string_view value) {
  garbage += line.length;
  cbText -= line.length;
  text.Add({key, "=", value}, line);
  line.fKey = !key.empty();
  cbText += line.length;
  if (garbage >= 65536 && garbage >= cbText) {
    Pack();
  }
}

void ProfileFile::Section::Pack() {
  TextBlocks packed;
  packed.Expect(cbText);
  for (uint32_t id : order) {
    Line &line = lines[id];
    if (line.fDeleted) {
      continue;
    }
    packed.Add({Text(line)}, line);
  }
  text = std::move(packed);
  garbage = 0;
}

ProfileFile::Sections::iterator ProfileFile::AddSection(std::string raw, std::string_view name) {
  Section &section = sections_.emplace_back();
  section.raw = std::move(raw);
  section.name = name;
  auto it = std::prev(sections_.end());
  if (!index_.emplace(std::string_view(section.name), it).second) {
    hasDuplicateSections_ = true;
  }
  return it;
}

void ProfileFile::Parse(std::string_view text) {
  Parse([text](const std::function<void(std::string_view)> &give) {
    give(text);
    return true;
  });
}

bool ProfileFile::Parse(const TextSource &source) {
  preamble_ = Section();
  sections_.clear();
  index_.clear();
  hasDuplicateSections_ = false;
  // Each line once to size the sections, and once to fill them, which then
  // take no more room than they need.
  struct Size {
    size_t cLines = 0;
    size_t cbText = 0;
  };
  std::vector<Size> sizes(1);  // the preamble's, then each section's
  bool ok = ForEachLineOf(source, [&](std::string_view raw) {
    std::string_view name;
    if (ParseHeader(Trim(raw), &name)) {
      sizes.emplace_back();
    } else {
      ++sizes.back().cLines;
      sizes.back().cbText += raw.size();
    }
  });
  auto reserve = [&sizes](Section &section, size_t i) {
    if (i >= sizes.size()) return;  // a section the first reading did not have
    section.order.reserve(sizes[i].cLines);
    section.text.Expect(sizes[i].cbText);
    section.ReserveKeys(sizes[i].cLines);  // the index grows no more while the lines are read
  };
  reserve(preamble_, 0);
  Section *current = nullptr;
  ok = ok && ForEachLineOf(source, [&](std::string_view raw) {
         std::string_view name;
         if (ParseHeader(Trim(raw), &name)) {
           current = &*AddSection(std::string(raw), name);
           reserve(*current, sections_.size());
         } else if (current != nullptr) {
           current->Append(raw, true);
         } else {
           preamble_.Append(raw, false);
         }
       });
  return ok;
}

bool ProfileFile::WriteText(const std::function<bool(std::string_view)> &sink) const {
  std::string piece;
  piece.reserve(kTextPiece);
  bool ok = true;
  auto put = [&](std::string_view text) {
    if (piece.size() + text.size() > kTextPiece && !piece.empty()) {
      ok = ok && sink(piece);
      piece.clear();
    }
    if (text.size() > kTextPiece) {
      ok = ok && sink(text);
    } else {
      piece += text;
    }
  };
  auto putLines = [&put](const Section &section) {
    for (uint32_t id : section.order) {
      const Line &line = section.lines[id];
      if (!line.fDeleted) {
        put(section.Text(line));
        put("\r\n");
      }
    }
  };
  putLines(preamble_);
  for (const Section &section : sections_) {
    if (section.raw.empty()) {
      put("[");
      put(section.name);
      put("]");
    } else {
      put(section.raw);
    }
    put("\r\n");
    putLines(section);
  }
  return ok && (piece.empty() || sink(piece));
}

std::string ProfileFile::Text() const {
  std::string text;
  WriteText([&text](std::string_view piece) {
    text += piece;
    return true;
  });
  return text;
}

std::optional<std::string_view> ProfileFile::Find(std::string_view section, std::string_view key) const {
  auto s = index_.find(section);
  if (s == index_.end()) {
    return std::nullopt;
  }
  const Section &sec = *s->second;
  uint32_t id = sec.FindKey(key);
  if (id == kNone) {
    return std::nullopt;
  }
  return sec.Value(sec.lines[id]);
}

std::string_view ProfileFile::Unquote(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    value.remove_prefix(1);
    value.remove_suffix(1);
  }
  return value;
}

bool ProfileFile::EndsBlank(const Section &section) {
  for (auto it = section.order.rbegin(); it != section.order.rend(); ++it) {
    const Line &line = section.lines[*it];
    if (!line.fDeleted) {
      return line.length == 0;
    }
  }
  return true;  // no line at all: nothing to set apart
}

bool ProfileFile::Set(std::string_view section, std::string_view key, std::string_view value) {
  auto s = index_.find(section);
  Sections::iterator it;
  if (s != index_.end()) {
    it = s->second;
  } else {
    // A blank line sets a new section apart from the one before it.
    Section &before = sections_.empty() ? preamble_ : sections_.back();
    if (!EndsBlank(before)) {
      before.Append("", false);
    }
    it = AddSection(std::string(), section);
  }
  Section &sec = *it;
  uint32_t id = sec.FindKey(key);
  if (id != kNone) {
    Line &line = sec.lines[id];
    if (sec.Value(line) == Trim(value)) {
      return false;
    }
    sec.Rewrite(line, sec.Key(line), value);
    return true;
  }
  // A new key goes after the last key of its section.
  uint32_t at = sec.lastKeyAt == kNone ? 0 : sec.lastKeyAt + 1;
  id = static_cast<uint32_t>(sec.lines.size());
  Line &line = sec.lines.emplace_back();
  sec.Rewrite(line, Trim(key), value);
  sec.order.insert(sec.order.begin() + at, id);
  sec.lastKeyAt = at;
  sec.Index(id);
  return true;
}

void ProfileFile::IndexFirstKey(Section &section, std::string_view key) {
  for (uint32_t id : section.order) {
    const Line &line = section.lines[id];
    if (!line.fDeleted && line.IsKey() && ansi::FoldedEqual()(section.Key(line), key)) {
      section.Index(id);
      return;
    }
  }
}

bool ProfileFile::DeleteKey(std::string_view section, std::string_view key) {
  auto s = index_.find(section);
  if (s == index_.end()) {
    return false;
  }
  Section &sec = *s->second;
  uint32_t id = sec.FindKey(key);
  if (id == kNone) {
    return false;
  }
  Line &line = sec.lines[id];
  // The deleted line's key is still needed to find a second line of the name.
  std::string name(sec.Key(line));
  sec.Unindex(name);
  line.fDeleted = 1;
  sec.garbage += line.length;
  sec.cbText -= line.length;
  if (sec.lastKeyAt != kNone && sec.order[sec.lastKeyAt] == id) {
    uint32_t at = sec.lastKeyAt;
    sec.lastKeyAt = kNone;
    while (at-- > 0) {
      const Line &before = sec.lines[sec.order[at]];
      if (!before.fDeleted && before.IsKey()) {
        sec.lastKeyAt = at;
        break;
      }
    }
  }
  if (sec.hasDuplicateKeys) {
    IndexFirstKey(sec, name);
  }
  return true;
}

void ProfileFile::IndexFirstSection(std::string_view name) {
  for (auto it = sections_.begin(); it != sections_.end(); ++it) {
    if (ansi::FoldedEqual()(it->name, name)) {
      index_.emplace(std::string_view(it->name), it);
      return;
    }
  }
}

bool ProfileFile::DeleteSection(std::string_view section) {
  auto s = index_.find(section);
  if (s == index_.end()) {
    return false;
  }
  auto it = s->second;
  index_.erase(s);
  std::string name = std::move(it->name);
  sections_.erase(it);
  if (hasDuplicateSections_) {
    IndexFirstSection(name);
  }
  return true;
}

}  // namespace win16
