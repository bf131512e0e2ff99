// The Program Manager stand-in's groups in progman.ini and the group files.
#include "shell/progman_groups.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string_view>

#include "shell/progman_grp.h"
#include "win16/dos.h"
#include "win16/kernel.h"

namespace win16::shell {
namespace {

constexpr char kProgmanIni[] = "PROGMAN.INI";
constexpr char kGroups[] = "Groups";
constexpr char kSettings[] = "Settings";
constexpr char kOrder[] = "Order";
constexpr char kKeyPrefix[] = "Group";
// A key list or a value.
constexpr int kListBytes = 8192;
constexpr int kValueBytes = 1024;
// A group file's table and its tags: what is past this is not read.
constexpr unsigned kMaxReadBytes = 1u << 20;

std::string ReadValue(const char *pszSection, const char *pszKey, const char *pszFile) {
  char szValue[kValueBytes];
  GetPrivateProfileString(pszSection, pszKey, "", szValue, sizeof szValue, pszFile);
  return szValue;
}

// The names of a list that the profile calls give: each ends with a NUL.
std::vector<std::string> ReadList(const char *pszSection, const char *pszFile) {
  std::vector<char> buffer(kListBytes);
  int cch = GetPrivateProfileString(pszSection, nullptr, "", buffer.data(), kListBytes, pszFile);
  std::vector<std::string> names;
  for (int at = 0; at < cch && buffer[size_t(at)] != '\0';) {
    names.emplace_back(&buffer[size_t(at)]);
    at += int(names.back().size()) + 1;
  }
  return names;
}

bool SameName(const std::string &a, const std::string &b) { return lstrcmpi(a.c_str(), b.c_str()) == 0; }

// N of a key GroupN, 0 for another key.
int GroupNumber(const std::string &key) {
  constexpr size_t cchPrefix = sizeof kKeyPrefix - 1;
  if (key.size() <= cchPrefix || key.size() > cchPrefix + 5 ||
      lstrcmpi(key.substr(0, cchPrefix).c_str(), kKeyPrefix) != 0)
    return 0;
  for (size_t i = cchPrefix; i < key.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(key[i]))) return 0;
  }
  return std::atoi(key.c_str() + cchPrefix);
}

bool ReadFile(const std::string &file, std::string &bytes) {
  int fh = _open(file.c_str(), _O_RDONLY | _O_BINARY);
  if (fh < 0) return false;
  char buffer[8192];
  int cb = 0;
  while (bytes.size() < kMaxReadBytes && (cb = _read(fh, buffer, sizeof buffer)) > 0) bytes.append(buffer, size_t(cb));
  _close(fh);
  return cb >= 0;
}

bool ReadGroup(ProgmanGroup &group, std::string &error) {
  std::string bytes;
  if (!ReadFile(group.file, bytes)) {
    error = "Cannot read the group file " + group.file + ".";
    return false;
  }
  std::string why;
  if (!ParseGroupFile(bytes, group, why)) {
    error = "The group file " + group.file + " is left as it is: " + why + ".";
    return false;
  }
  return true;
}

}  // namespace

void ProgmanGroups::Load(std::vector<std::string> &refused) {
  groups_.clear();
  kept_.clear();
  for (const std::string &key : ReadList(kGroups, kProgmanIni)) {
    ProgmanGroup group;
    group.key = key;
    group.file = ReadValue(kGroups, key.c_str(), kProgmanIni);
    if (group.file.empty()) continue;
    std::string error;
    if (ReadGroup(group, error)) {
      groups_.push_back(std::move(group));
    } else {
      refused.push_back(error);
      kept_.emplace_back(group.key, group.file);
    }
  }
  order_.clear();
  std::string order = ReadValue(kSettings, kOrder, kProgmanIni);
  const char *psz = order.c_str();
  while (*psz != '\0') {
    char *pszEnd = nullptr;
    long n = std::strtol(psz, &pszEnd, 10);
    if (pszEnd == psz) break;
    if (n > 0 && n <= 0xFFFF) order_.push_back(int(n));
    psz = pszEnd;
  }
}

ProgmanGroup *ProgmanGroups::Find(const std::string &name) {
  for (ProgmanGroup &group : groups_) {
    if (SameName(group.name, name)) return &group;
  }
  return nullptr;
}

ProgmanGroup *ProgmanGroups::Add(const std::string &name) {
  ProgmanGroup group;
  group.name = name;
  // A window of its own in Program Manager's, each a little below the last.
  auto nOffset = int16_t(20 * (groups_.size() % 8));
  group.rcNormal[0] = int16_t(20 + nOffset);
  group.rcNormal[1] = int16_t(20 + nOffset);
  group.rcNormal[2] = int16_t(340 + nOffset);
  group.rcNormal[3] = int16_t(220 + nOffset);
  group.key = FreeKey();
  group.file = FreeFileName(name);
  if (!Save(group)) return nullptr;
  WritePrivateProfileString(kGroups, group.key.c_str(), group.file.c_str(), kProgmanIni);
  groups_.push_back(std::move(group));
  WriteOrder();
  return &groups_.back();
}

void ProgmanGroups::Remove(const std::string &name) {
  for (auto it = groups_.begin(); it != groups_.end(); ++it) {
    if (SameName(it->name, name)) {
      WritePrivateProfileString(kGroups, it->key.c_str(), nullptr, kProgmanIni);
      _unlink(it->file.c_str());
      groups_.erase(it);
      WriteOrder();
      return;
    }
  }
}

bool ProgmanGroups::Save(const ProgmanGroup &group) {
  std::string bytes = FormatGroupFile(group);
  if (bytes.empty()) return false;
  int fh = Win16CreateReplacement(group.file.c_str());
  if (fh < 0) return false;
  if (_write(fh, bytes.data(), unsigned(bytes.size())) != int(bytes.size()) ||
      Win16CommitReplacement(fh, _A_NORMAL) != 0) {
    _close(fh);
    return false;
  }
  return true;
}

// Order= names every group by its number: those it named, in its order,
// then the others.
void ProgmanGroups::WriteOrder() {
  std::vector<int> numbers;
  for (const ProgmanGroup &group : groups_) numbers.push_back(GroupNumber(group.key));
  for (const auto &kept : kept_) numbers.push_back(GroupNumber(kept.first));
  numbers.erase(std::remove(numbers.begin(), numbers.end(), 0), numbers.end());
  std::vector<int> order;
  for (int n : order_) {
    if (std::find(numbers.begin(), numbers.end(), n) != numbers.end() &&
        std::find(order.begin(), order.end(), n) == order.end())
      order.push_back(n);
  }
  std::sort(numbers.begin(), numbers.end());
  for (int n : numbers) {
    if (std::find(order.begin(), order.end(), n) == order.end()) order.push_back(n);
  }
  std::string text;
  for (int n : order) {
    if (!text.empty()) text += ' ';
    text += std::to_string(n);
  }
  WritePrivateProfileString(kSettings, kOrder, text.c_str(), kProgmanIni);
  order_ = order;
}

bool ProgmanGroups::Taken(const std::string &key, const std::string &file) const {
  for (const ProgmanGroup &group : groups_) {
    if (SameName(group.key, key) || SameName(group.file, file)) return true;
  }
  for (const auto &kept : kept_) {
    if (SameName(kept.first, key) || SameName(kept.second, file)) return true;
  }
  return false;
}

// NAME.GRP in the Windows directory: the name's first letters and digits,
// with a number in place of its end while another group has that file or
// a file of that name is there.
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
    OFSTRUCT of;
    if (!Taken("", file) && OpenFile(file.c_str(), &of, OF_EXIST) == HFILE_ERROR) return file;
  }
}

std::string ProgmanGroups::FreeKey() const {
  for (int n = 1;; ++n) {
    std::string key = kKeyPrefix + std::to_string(n);
    if (!Taken(key, "") && ReadValue(kGroups, key.c_str(), kProgmanIni).empty()) return key;
  }
}

}  // namespace win16::shell
