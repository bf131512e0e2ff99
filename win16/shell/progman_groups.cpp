// The Program Manager stand-in's groups in progman.ini and the group files.
#include "shell/progman_groups.h"

#include <cctype>
#include <string_view>

#include "shell/progman_commands.h"
#include "win16/dos.h"
#include "win16/kernel.h"

namespace win16::shell {
namespace {

constexpr char kProgmanIni[] = "PROGMAN.INI";
constexpr char kGroups[] = "Groups";
constexpr char kGroupSection[] = "Group";
// A key list or a value; quoted values of 255 characters fit twice over.
constexpr int kListBytes = 8192;
constexpr int kValueBytes = 1024;

std::string ReadValue(const char *pszSection, const char *pszKey, const std::string &file) {
  char szValue[kValueBytes];
  GetPrivateProfileString(pszSection, pszKey, "", szValue, sizeof szValue, file.c_str());
  return szValue;
}

// The names of a list that the profile calls give: each ends with a NUL.
std::vector<std::string> ReadList(const char *pszSection, const std::string &file) {
  std::vector<char> buffer(kListBytes);
  int cch = GetPrivateProfileString(pszSection, nullptr, "", buffer.data(), kListBytes, file.c_str());
  std::vector<std::string> names;
  for (int at = 0; at < cch && buffer[size_t(at)] != '\0';) {
    names.emplace_back(&buffer[size_t(at)]);
    at += int(names.back().size()) + 1;
  }
  return names;
}

// Values are stored between double quotes, which a profile read takes off
// again, so that blanks at their ends survive.  Nothing inside is doubled:
// a read drops only the outer pair.
void WriteValue(const char *pszSection, const char *pszKey, const std::string &text, const std::string &file) {
  WritePrivateProfileString(pszSection, pszKey, ("\"" + text + "\"").c_str(), file.c_str());
}

bool SameName(const std::string &a, const std::string &b) { return lstrcmpi(a.c_str(), b.c_str()) == 0; }

bool ReadGroup(ProgmanGroup &group) {
  group.name = ReadValue(kGroupSection, "Name", group.file);
  if (group.name.empty()) return false;
  group.show = int(GetPrivateProfileInt(kGroupSection, "Show", 1, group.file.c_str()));
  UINT cItems = GetPrivateProfileInt(kGroupSection, "Items", 0, group.file.c_str());
  for (UINT i = 1; i <= cItems; ++i) {
    std::string section = "Item" + std::to_string(i);
    ProgmanItem item;
    item.command = ReadValue(section.c_str(), "Command", group.file);
    item.title = ReadValue(section.c_str(), "Title", group.file);
    item.icon = ReadValue(section.c_str(), "Icon", group.file);
    item.iconIndex = int(GetPrivateProfileInt(section.c_str(), "IconIndex", 0, group.file.c_str()));
    if (!item.command.empty()) group.items.push_back(std::move(item));
  }
  return true;
}

}  // namespace

void ProgmanGroups::Load() {
  groups_.clear();
  for (const std::string &key : ReadList(kGroups, kProgmanIni)) {
    ProgmanGroup group;
    group.key = key;
    group.file = ReadValue(kGroups, key.c_str(), kProgmanIni);
    if (group.file.empty()) continue;
    if (ReadGroup(group)) groups_.push_back(std::move(group));
  }
}

ProgmanGroup *ProgmanGroups::Find(const std::string &name) {
  for (ProgmanGroup &group : groups_) {
    if (SameName(group.name, name)) return &group;
  }
  return nullptr;
}

ProgmanGroup &ProgmanGroups::Add(const std::string &name) {
  ProgmanGroup group;
  group.name = name;
  group.key = FreeKey();
  group.file = FreeFileName(name);
  WritePrivateProfileString(kGroups, group.key.c_str(), group.file.c_str(), kProgmanIni);
  groups_.push_back(std::move(group));
  Save(groups_.back());
  return groups_.back();
}

void ProgmanGroups::Remove(const std::string &name) {
  for (auto it = groups_.begin(); it != groups_.end(); ++it) {
    if (SameName(it->name, name)) {
      WritePrivateProfileString(kGroups, it->key.c_str(), nullptr, kProgmanIni);
      WritePrivateProfileString(nullptr, nullptr, nullptr, it->file.c_str());
      _unlink(it->file.c_str());
      groups_.erase(it);
      return;
    }
  }
}

void ProgmanGroups::Save(const ProgmanGroup &group) {
  for (const std::string &section : ReadList(nullptr, group.file)) {
    WritePrivateProfileString(section.c_str(), nullptr, nullptr, group.file.c_str());
  }
  WriteValue(kGroupSection, "Name", group.name, group.file);
  WritePrivateProfileString(kGroupSection, "Show", std::to_string(group.show).c_str(), group.file.c_str());
  WritePrivateProfileString(kGroupSection, "Items", std::to_string(group.items.size()).c_str(), group.file.c_str());
  for (size_t i = 0; i < group.items.size(); ++i) {
    const ProgmanItem &item = group.items[i];
    std::string section = "Item" + std::to_string(i + 1);
    WriteValue(section.c_str(), "Command", item.command, group.file);
    WriteValue(section.c_str(), "Title", item.title, group.file);
    WriteValue(section.c_str(), "Icon", item.icon, group.file);
    WritePrivateProfileString(section.c_str(), "IconIndex", std::to_string(item.iconIndex).c_str(), group.file.c_str());
  }
}

// NAME.GRP in the Windows directory: the name's first letters and digits,
// with a number in place of its end while another group has that file.
std::string ProgmanGroups::FreeFileName(const std::string &name) const {
  std::string base;
  for (char ch : name) {
    if (base.size() < 8 && std::isalnum(static_cast<unsigned char>(ch))) {
      base.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(ch))));
    }
  }
  if (base.empty()) base = "GROUP";
  char szWindows[_MAX_PATH];
  GetWindowsDirectory(szWindows, sizeof szWindows);
  std::string directory = szWindows;
  if (directory.empty() || directory.back() != '\\') directory += "\\";
  for (int n = 0;; ++n) {
    std::string stem = base;
    if (n > 0) {
      std::string digits = std::to_string(n);
      stem = base.substr(0, 8 - digits.size()) + digits;
    }
    std::string file = directory + stem + ".GRP";
    bool fTaken = false;
    for (const ProgmanGroup &group : groups_) fTaken |= SameName(group.file, file);
    if (!fTaken) return file;
  }
}

std::string ProgmanGroups::FreeKey() const {
  for (int n = 1;; ++n) {
    std::string key = "Group" + std::to_string(n);
    bool fTaken = false;
    for (const ProgmanGroup &group : groups_) fTaken |= SameName(group.key, key);
    if (!fTaken) return key;
  }
}

}  // namespace win16::shell
