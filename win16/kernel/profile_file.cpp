#include "kernel/profile_file.h"

#include <algorithm>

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

}  // namespace

ProfileFile::Sections::iterator ProfileFile::AddSection(std::string raw, std::string_view name) {
  Section &section = sections_.emplace_back();
  section.raw = std::move(raw);
  section.name = name;
  section.lastKey = section.lines.end();
  auto it = std::prev(sections_.end());
  if (!index_.emplace(std::string_view(section.name), it).second) {
    hasDuplicateSections_ = true;
  }
  return it;
}

void ProfileFile::AddLine(Section &section, Line line) {
  section.lines.push_back(std::move(line));
  Line &added = section.lines.back();
  if (!added.isKey) {
    return;
  }
  auto it = std::prev(section.lines.end());
  section.lastKey = it;
  if (!section.keys.emplace(std::string_view(added.key), it).second) {
    section.hasDuplicateKeys = true;
  }
}

void ProfileFile::Parse(std::string_view text) {
  preamble_.clear();
  sections_.clear();
  index_.clear();
  hasDuplicateSections_ = false;
  Section *current = nullptr;
  while (!text.empty()) {
    // CR, LF and CR LF each end a line, in any mix.
    auto eol = std::find_if(text.begin(), text.end(), [](char ch) { return ch == '\r' || ch == '\n'; });
    size_t length = static_cast<size_t>(eol - text.begin());
    std::string_view raw = text.substr(0, length);
    size_t ending = length == text.size() ? 0 : (text.substr(length, 2) == "\r\n" ? 2 : 1);
    text.remove_prefix(length + ending);
    std::string_view trimmed = Trim(raw);
    std::string_view name;
    if (ParseHeader(trimmed, &name)) {
      current = &*AddSection(std::string(raw), name);
      continue;
    }
    Line line;
    line.raw = raw;
    size_t eq = trimmed.find('=');
    if (current != nullptr && eq != std::string_view::npos && trimmed.front() != ';') {
      std::string_view key = Trim(trimmed.substr(0, eq));
      if (!key.empty()) {
        line.isKey = true;
        line.key = key;
        line.value = Trim(trimmed.substr(eq + 1));
      }
    }
    if (current != nullptr) {
      AddLine(*current, std::move(line));
    } else {
      preamble_.push_back(std::move(line));
    }
  }
}

std::string ProfileFile::Text() const {
  std::string text;
  auto putLine = [&text](const Line &line) {
    if (line.isKey && line.raw.empty()) {
      text += line.key;
      text += '=';
      text += line.value;
    } else {
      text += line.raw;
    }
    text += "\r\n";
  };
  for (const Line &line : preamble_) {
    putLine(line);
  }
  for (const Section &section : sections_) {
    if (section.raw.empty()) {
      text += '[';
      text += section.name;
      text += ']';
    } else {
      text += section.raw;
    }
    text += "\r\n";
    for (const Line &line : section.lines) {
      putLine(line);
    }
  }
  return text;
}

const std::string *ProfileFile::Find(std::string_view section, std::string_view key) const {
  auto s = index_.find(section);
  if (s == index_.end()) {
    return nullptr;
  }
  auto k = s->second->keys.find(key);
  return k != s->second->keys.end() ? &k->second->value : nullptr;
}

std::string_view ProfileFile::Unquote(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    value.remove_prefix(1);
    value.remove_suffix(1);
  }
  return value;
}

bool ProfileFile::Set(std::string_view section, std::string_view key, std::string_view value) {
  auto s = index_.find(section);
  Sections::iterator it;
  if (s != index_.end()) {
    it = s->second;
  } else {
    // A blank line sets a new section apart from the one before it.
    Lines &before = sections_.empty() ? preamble_ : sections_.back().lines;
    if (!before.empty() && !(before.back().raw.empty() && !before.back().isKey)) {
      before.emplace_back();
    }
    it = AddSection(std::string(), section);
  }
  Section &sec = *it;
  auto k = sec.keys.find(key);
  if (k != sec.keys.end()) {
    if (k->second->value == value) {
      return false;
    }
    k->second->value = value;
    k->second->raw.clear();
    return true;
  }
  // A new key goes after the last key of its section.
  auto pos = sec.lastKey == sec.lines.end() ? sec.lines.begin() : std::next(sec.lastKey);
  auto line = sec.lines.emplace(pos);
  line->isKey = true;
  line->key = key;
  line->value = value;
  sec.lastKey = line;
  sec.keys.emplace(std::string_view(line->key), line);
  return true;
}

void ProfileFile::IndexFirstKey(Section &section, std::string_view key) {
  for (auto it = section.lines.begin(); it != section.lines.end(); ++it) {
    if (it->isKey && ansi::FoldedEqual()(it->key, key)) {
      section.keys.emplace(std::string_view(it->key), it);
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
  auto k = sec.keys.find(key);
  if (k == sec.keys.end()) {
    return false;
  }
  auto line = k->second;
  sec.keys.erase(k);
  if (line == sec.lastKey) {
    sec.lastKey = sec.lines.end();
    for (auto it = line; it != sec.lines.begin();) {
      if ((--it)->isKey) {
        sec.lastKey = it;
        break;
      }
    }
  }
  // The erased line's key is still needed to find a second line of the name.
  std::string name = std::move(line->key);
  sec.lines.erase(line);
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
