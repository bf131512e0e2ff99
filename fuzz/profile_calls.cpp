// Fuzz target for the profile calls over arbitrary profile files.  The
// first byte chooses the file's place (bit 0: on the removable A:, else in
// C:\WINDOWS; bit 1: named by its full path, else by its bare name); the
// text up to the first NUL is the file, and the bytes after it are calls:
// reads of keys, key and section lists cut to small buffers, writes and
// deletions, flushes, and changes that another program makes to the file
// while writes are held.  What the calls wrote must read back, in the calls
// and in the file on disk; every listed name must be found; a list that
// fits ends in an extra NUL, and a cut one is the start of the whole list
// and ends in two NULs.
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kernel/profile_file.h"
#include "scratch_pc.h"

namespace {

void Check(bool ok) {
  if (!ok) abort();
}

// A section or key name folded as the calls compare them, for names of
// ASCII letters, digits and a little punctuation.
std::string Fold(std::string_view name) {
  std::string folded(name);
  for (char &ch : folded) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return folded;
}

bool IsPlainName(std::string_view name) {
  if (name.empty() || name.size() > 40 || name.front() == ' ' || name.back() == ' ') return false;
  for (char ch : name) {
    if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != ' ' && ch != '.' && ch != '_' && ch != '-') return false;
  }
  return true;
}

// The bytes of the calls.
struct Reader {
  std::string_view rest;
  bool Empty() const { return rest.empty(); }
  uint8_t Byte() {
    if (rest.empty()) return 0;
    uint8_t b = static_cast<uint8_t>(rest.front());
    rest.remove_prefix(1);
    return b;
  }
};

// What the calls of this input wrote: per folded section, per folded key,
// the value or nothing for a deleted key; a deleted section has no key but
// those written since.
struct Model {
  struct Section {
    bool deleted = false;
    std::map<std::string, std::optional<std::string>> keys;
  };
  std::map<std::string, Section> sections;

  // Known: the value, or nothing for a key that must be absent.
  bool Knows(const std::string &section, const std::string &key, std::optional<std::string> *pValue) const {
    auto s = sections.find(Fold(section));
    if (s == sections.end()) return false;
    auto k = s->second.keys.find(Fold(key));
    if (k != s->second.keys.end()) {
      *pValue = k->second;
      return true;
    }
    if (!s->second.deleted) return false;
    *pValue = std::nullopt;
    return true;
  }
};

constexpr char kForeignSection[] = "Other~Fz";
constexpr char kForeignKey[] = "K~Fz";

class Session {
 public:
  Session(ScratchPc &pc, uint8_t flags, std::string_view text) : pc_(pc) {
    fRemovable_ = (flags & 1) != 0;
    hostPath_ = fRemovable_ ? "disks/1/FUZZ.INI" : "c/WINDOWS/FUZZ.INI";
    name_ = (flags & 2) ? (fRemovable_ ? "A:\\FUZZ.INI" : "C:\\WINDOWS\\FUZZ.INI") : (fRemovable_ ? "" : "FUZZ.INI");
    if (name_.empty()) name_ = "A:FUZZ.INI";
    pc_.Write(hostPath_, text);
    names_ = {"", "Sec", "sec", "SEC2", "Key", "key 2", "x"};
    ListNames(nullptr);
  }

  void Run(Reader &calls) {
    for (int n = 0; n < 24 && !calls.Empty(); ++n) {
      uint8_t op = calls.Byte();
      const std::string section = Name(calls.Byte());
      const std::string key = KeyName(calls.Byte());
      switch (op % 9) {
        case 0:
          ReadKey(section, key, 1 + calls.Byte());
          break;
        case 1:
          CheckList(section.c_str(), calls.Byte());
          break;
        case 2:
          CheckList(nullptr, calls.Byte());
          break;
        case 3:
          WriteKey(section, key, Value(calls.Byte()));
          break;
        case 4:
          DeleteKey(section, key);
          break;
        case 5:
          DeleteSection(section);
          break;
        case 6:
          Flush();
          break;
        case 7:
          ChangeBehindTheBack();
          break;
        case 8:
          ReadInt(section, key);
          break;
      }
    }
    Flush();
  }

 private:
  std::string Name(uint8_t b) const { return names_[b % names_.size()]; }
  // A key has a name; the empty name is a section's only.
  std::string KeyName(uint8_t b) const { return names_[1 + b % (names_.size() - 1)]; }
  static std::string Value(uint8_t b) {
    static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string value = "v";
    for (int i = 0; i < b % 12; ++i) value += kAlphabet[(b * 7 + i * 13) % (sizeof kAlphabet - 1)];
    return value;
  }

  // Whether the file has the key: a read gives neither of two defaults.
  bool HasKey(const char *section, const char *key) const {
    char value[4];
    GetPrivateProfileString(section, key, "\x01", value, sizeof value, name_.c_str());
    if (std::strcmp(value, "\x01") != 0) return true;
    GetPrivateProfileString(section, key, "\x02", value, sizeof value, name_.c_str());
    return std::strcmp(value, "\x02") != 0;
  }

  // Reads the whole list of sections (null) or of a section's keys; adds
  // the plain names to the pool and checks that each listed key is found.
  std::vector<std::string> ListNames(const char *section) {
    static char buffer[1 << 16];
    int cch = GetPrivateProfileString(section, nullptr, "", buffer, sizeof buffer, name_.c_str());
    Check(cch >= 0 && static_cast<size_t>(cch) <= sizeof buffer - 2 && EndsList(buffer, cch));
    std::vector<std::string> names;
    for (int at = 0; at < cch;) {
      std::string name(buffer + at);
      at += static_cast<int>(name.size()) + 1;
      names.push_back(name);
      if (IsPlainName(name) && names_.size() < 64) names_.push_back(name);
    }
    if (section != nullptr) {
      for (const std::string &key : names) {
        Check(HasKey(section, key.c_str()));
      }
    }
    return names;
  }

  // A list cut to a buffer of cb bytes: the start of the whole list, ended
  // by two NULs.
  void CheckList(const char *section, uint8_t cb) {
    static char whole[1 << 16];
    int cchWhole = GetPrivateProfileString(section, nullptr, "", whole, sizeof whole, name_.c_str());
    std::vector<char> buffer(cb + 1u, '\x7F');
    int cch = GetPrivateProfileString(section, nullptr, "", buffer.data(), cb, name_.c_str());
    Check(buffer[cb] == '\x7F');
    if (cb == 0) {
      Check(cch == 0);
      return;
    }
    if (cb == 1) {
      Check(cch == 0 && buffer[0] == '\0');
      return;
    }
    Check(cch >= 0 && cch <= cb - 1 && cch <= cchWhole);
    Check(EndsList(buffer.data(), cch) || (cch == cb - 2 && buffer[cch] == '\0' && buffer[cch + 1] == '\0'));
    Check(std::memcmp(buffer.data(), whole, static_cast<size_t>(cch)) == 0);
    if (section == nullptr) {
      // Every section the calls wrote a key into is listed.
      for (const auto &[folded, s] : model_.sections) {
        for (const auto &[k, value] : s.keys) {
          if (value) Check(Listed(whole, cchWhole, folded));
        }
      }
    } else {
      std::vector<std::string> keys = ListNames(section);
      std::optional<std::string> value;
      for (const std::string &k : names_) {
        if (!model_.Knows(section, k, &value)) continue;
        bool listed = Listed(whole, cchWhole, Fold(k));
        Check(listed == value.has_value());
      }
    }
  }

  // A whole list: each name ended by a NUL, then one more NUL.
  static bool EndsList(const char *list, int cch) { return list[cch] == '\0' && (cch == 0 || list[cch - 1] == '\0'); }

  static bool Listed(const char *list, int cch, const std::string &folded) {
    for (int at = 0; at < cch;) {
      std::string name(list + at);
      at += static_cast<int>(name.size()) + 1;
      if (Fold(name) == folded) return true;
    }
    return false;
  }

  void ReadKey(const std::string &section, const std::string &key, int cb) {
    std::vector<char> buffer(static_cast<size_t>(cb) + 1, '\x7F');
    int cch = GetPrivateProfileString(section.c_str(), key.c_str(), "dflt", buffer.data(), cb, name_.c_str());
    Check(buffer[static_cast<size_t>(cb)] == '\x7F');
    Check(cch >= 0 && cch < cb && static_cast<size_t>(cch) == std::strlen(buffer.data()));
    std::optional<std::string> value;
    if (model_.Knows(section, key, &value)) {
      std::string expected = value.value_or("dflt").substr(0, static_cast<size_t>(cb - 1));
      Check(expected == buffer.data());
    }
  }

  void ReadInt(const std::string &section, const std::string &key) {
    char value[512];
    GetPrivateProfileString(section.c_str(), key.c_str(), "", value, sizeof value, name_.c_str());
    UINT n = GetPrivateProfileInt(section.c_str(), key.c_str(), 77, name_.c_str());
    if (!HasKey(section.c_str(), key.c_str()) || std::strlen(value) == sizeof value - 1) return;
    UINT expected = 0;
    for (const char *p = value; *p >= '0' && *p <= '9'; ++p)
      expected = static_cast<UINT>(expected * 10 + UINT(*p - '0'));
    Check(n == expected);
  }

  void WriteKey(const std::string &section, const std::string &key, const std::string &value) {
    Check(WritePrivateProfileString(section.c_str(), key.c_str(), value.c_str(), name_.c_str()));
    model_.sections[Fold(section)].keys[Fold(key)] = value;
    if (fRemovable_) CheckDisk();
  }

  // A file may hold a key or a section twice; each deletion takes the first,
  // so the calls are repeated until the name is gone.
  void DeleteKey(const std::string &section, const std::string &key) {
    int n = 0;
    do {
      Check(++n <= 100 && WritePrivateProfileString(section.c_str(), key.c_str(), nullptr, name_.c_str()));
    } while (HasKey(section.c_str(), key.c_str()));
    model_.sections[Fold(section)].keys[Fold(key)] = std::nullopt;
    if (fRemovable_) CheckDisk();
  }

  void DeleteSection(const std::string &section) {
    static char list[1 << 16];
    int n = 0;
    for (;;) {
      Check(++n <= 100 && WritePrivateProfileString(section.c_str(), nullptr, nullptr, name_.c_str()));
      int cch = GetPrivateProfileString(nullptr, nullptr, "", list, sizeof list, name_.c_str());
      if (!Listed(list, cch, Fold(section))) break;
    }
    Model::Section &s = model_.sections[Fold(section)];
    s.keys.clear();
    s.deleted = true;
    if (fRemovable_) CheckDisk();
  }

  void Flush() {
    Check(WritePrivateProfileString(nullptr, nullptr, nullptr, name_.c_str()));
    CheckDisk();
  }

  // Another program rewrites the file with a section of its own in front;
  // the writes held meanwhile are kept, and so is its section.
  void ChangeBehindTheBack() {
    std::string text = DiskText();
    pc_.Write(hostPath_, std::string("[") + kForeignSection + "]\r\n" + kForeignKey + "=V\r\n" + text);
    char value[8];
    GetPrivateProfileString(kForeignSection, kForeignKey, "", value, sizeof value, name_.c_str());
    Check(std::strcmp(value, "V") == 0);
  }

  std::string DiskText() const {
    std::string text;
    if (FILE *f = std::fopen(pc_.Host(hostPath_).c_str(), "rb")) {
      char chunk[4096];
      for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) text.append(chunk, n);
      std::fclose(f);
    }
    return text;
  }

  // The file on disk holds what the calls wrote.
  void CheckDisk() const {
    win16::ProfileFile file;
    file.Parse(DiskText());
    for (const auto &[section, s] : model_.sections) {
      for (const auto &[key, value] : s.keys) {
        const std::string *found = file.Find(section, key);
        Check(value ? (found != nullptr && *found == *value) : found == nullptr);
      }
    }
  }

  ScratchPc &pc_;
  bool fRemovable_ = false;
  std::string hostPath_;
  std::string name_;
  std::vector<std::string> names_;
  Model model_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static ScratchPc &pc = []() -> ScratchPc & {
    ScratchPc &made = ScratchPc::Make("A = removable, slots/a\nC = fixed, c\n", {"c/WINDOWS", "disks/1"});
    made.Insert("a", "disks/1");
    return made;
  }();
  if (size == 0) return 0;
  std::string_view input(reinterpret_cast<const char *>(data + 1), size - 1);
  size_t nul = input.find('\0');
  Session session(pc, data[0], input.substr(0, nul));
  Reader calls{nul == std::string_view::npos ? std::string_view() : input.substr(nul + 1)};
  session.Run(calls);
  return 0;
}
