// gather.cpp - the files of the PATHs, the run ledger's text, and the
// exclusion entries, read as update's synchronize pass reads them.
#include <win16.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "send.h"

namespace send {
namespace {

constexpr unsigned kFileAttribs = _A_RDONLY | _A_HIDDEN | _A_SYSTEM | _A_ARCH;
constexpr unsigned kDirAttribs = _A_HIDDEN | _A_SYSTEM | _A_SUBDIR;
constexpr const char *kRunLedgerKey = "\\FENDRAL.TMP\\SYNC.DB";

bool HasWildcard(const std::string &text) { return text.find_first_of("*?") != std::string::npos; }

// DOS's own test of a name against a pattern, in the cases that matter for
// host names: "*" any run, "?" any one character, "*.*" everything.
bool GlobMatches(const char *pattern, const char *name) {
  if (std::strcmp(pattern, "*.*") == 0) return true;
  if (*pattern == '\0') return *name == '\0';
  if (*pattern == '*') return GlobMatches(pattern + 1, name) || (*name && GlobMatches(pattern, name + 1));
  if (*name == '\0') return false;
  if (*pattern != '?' && std::toupper(static_cast<unsigned char>(*pattern)) != std::toupper(static_cast<unsigned char>(*name)))
    return false;
  return GlobMatches(pattern + 1, name + 1);
}

// The name before the dot is the control file's: update would pass over it.
bool IsControlName(const char *name) {
  return std::strncmp(name, "~TARVEL~", 8) == 0 && (name[8] == '\0' || name[8] == '.');
}

class Gatherer {
 public:
  Gatherer(const Options &options, Gathered &out) : options_(options), out_(out) {}

  bool Path(const std::string &path) {
    std::string dir;
    std::string pattern;
    if (!Classify(path, dir, pattern)) return false;
    Directory(dir, pattern);
    return true;
  }

 private:
  // The directory (ending in a back-slash) and the file pattern of a
  // PATH, as the synchronize pass classifies its configured paths.
  bool Classify(std::string path, std::string &dir, std::string &pattern) {
    if (path.size() == 2 && path[1] == ':') path += '\\';
    if (path.size() < 3 || path[1] != ':' || path[2] != '\\') {
      std::fprintf(stderr, "send: %s: not a DOS path with its drive, such as C:\\DATA\n", path.c_str());
      return false;
    }
    if (!HasWildcard(path)) {
      find_t found;
      if (path.size() == 3) {
        path += "*.*";
      } else if (path.back() == '\\') {
        path += "*.*";
      } else if (_dos_findfirst(path.c_str(), kDirAttribs, &found) == 0 && (found.attrib & _A_SUBDIR)) {
        path += "\\*.*";
      } else if (_dos_findfirst(path.c_str(), kFileAttribs, &found) != 0) {
        std::fprintf(stderr, "send: %s: no such file or directory on this PC\n", path.c_str());
        return false;
      }
    }
    size_t cut = path.rfind('\\');
    dir = path.substr(0, cut + 1);
    pattern = path.substr(cut + 1);
    find_t found;
    if (dir.size() > 3 && _dos_findfirst(dir.substr(0, dir.size() - 1).c_str(), kDirAttribs, &found) != 0) {
      std::fprintf(stderr, "send: %s: no such directory on this PC\n", dir.c_str());
      return false;
    }
    return true;
  }

  void Directory(const std::string &dir, const std::string &pattern) {
    if (!visited_.insert(dir + pattern).second) return;
    Unshown(dir, pattern);
    std::string key = dir.substr(2, dir.size() - 3);  // \DATA\SUB, or "" for the root
    find_t found;
    for (unsigned err = _dos_findfirst((dir + pattern).c_str(), kFileAttribs, &found); err == 0;
         err = _dos_findnext(&found)) {
      if (found.attrib & _A_SUBDIR) continue;
      File(dir, key, found);
    }
    if (!options_.fSubdirs) return;
    std::vector<std::string> subdirs;
    for (unsigned err = _dos_findfirst((dir + "*.*").c_str(), kDirAttribs, &found); err == 0;
         err = _dos_findnext(&found)) {
      if ((found.attrib & _A_SUBDIR) && found.name[0] != '.') subdirs.push_back(found.name);
    }
    for (const std::string &name : subdirs) Directory(dir + name + "\\", pattern);
  }

  void File(const std::string &dir, const std::string &dirKey, const find_t &found) {
    SourceFile file;
    file.dosPath = dir + found.name;
    file.key = dirKey + "\\" + found.name;
    if (IsControlName(found.name)) {
      out_.notSent.push_back({file.dosPath, kControlName});
      return;
    }
    if (options_.fSync && file.key == kRunLedgerKey) {
      out_.notSent.push_back({file.dosPath, kSamePath});
      return;
    }
    auto [it, fNew] = keys_.try_emplace(file.key, file.dosPath);
    if (!fNew) {
      if (it->second != file.dosPath) out_.notSent.push_back({file.dosPath, kSamePath});
      return;
    }
    file.size = found.size;
    file.date = found.wr_date;
    file.time = found.wr_time;
    file.attrib = static_cast<unsigned char>(found.attrib) & kFileAttribs;
    if (IsExcluded(options_.excludes, file.dosPath)) {
      // Listed in the run ledger all the same: it is here, and update keeps it.
      out_.excluded.push_back(file);
      return;
    }
    out_.files.push_back(file);
    return;
  }

  // Entries DOS does not show: files that the pattern would take,
  // and directories when the subdirectories go too.
  void Unshown(const std::string &dir, const std::string &pattern) {
    struct Context {
      const std::string &dir;
      const std::string &pattern;
      bool fSubdirs;
      std::vector<NotSent> &notSent;
    } context{dir, pattern, options_.fSubdirs, out_.notSent};
    Win16ListUnshownEntries(
        dir.c_str(),
        [](LPCSTR name, BOOL fDir, void *param) {
          auto *c = static_cast<Context *>(param);
          if (fDir ? c->fSubdirs : GlobMatches(c->pattern.c_str(), name))
            c->notSent.push_back({c->dir + name + (fDir ? "\\" : ""), kNotDosName});
        },
        &context);
  }

  const Options &options_;
  Gathered &out_;
  std::set<std::string> visited_;
  std::map<std::string, std::string> keys_;  // key -> the DOS path that took it
};

// A path's parts as DOS splits them: D:, \DATA\, OLD, .TXT.
struct Parts {
  char drive[_MAX_DRIVE];
  char dir[_MAX_DIR];
  char name[_MAX_FNAME];
  char ext[_MAX_EXT];
};

// Position by position over the positions both have, "*" and "?" matching
// any one character; exactly, when the entry's part has no wildcard.
bool PartMatches(const char *entry, const char *part) {
  if (!std::strpbrk(entry, "*?")) return std::strcmp(entry, part) == 0;
  for (; *entry && *part; ++entry, ++part) {
    if (*entry != '*' && *entry != '?' && *entry != *part) return false;
  }
  return true;
}

}  // namespace

bool IsExcluded(const std::vector<std::string> &excludes, const std::string &dosPath) {
  Parts file{};
  _splitpath(dosPath.c_str(), file.drive, file.dir, file.name, file.ext);
  for (std::string entry : excludes) {
    Parts parts{};
    if (entry.find('\\') != std::string::npos) {
      find_t found;
      if (!HasWildcard(entry) && _dos_findfirst(entry.c_str(), kFileAttribs, &found) != 0) entry += "\\*.*";
      _splitpath(entry.c_str(), parts.drive, parts.dir, parts.name, parts.ext);
    } else {
      size_t dot = entry.rfind('.');
      std::snprintf(parts.ext, sizeof parts.ext, "%s", dot == std::string::npos ? "" : entry.c_str() + dot);
      std::snprintf(parts.name, sizeof parts.name, "%s", entry.substr(0, dot).c_str());
    }
    if ((parts.drive[0] == '\0' || std::strcmp(parts.drive, file.drive) == 0) &&
        (parts.dir[0] == '\0' || std::strcmp(parts.dir, file.dir) == 0) && PartMatches(parts.ext, file.ext) &&
        PartMatches(parts.name, file.name))
      return true;
  }
  return false;
}

bool Gather(const Options &options, Gathered &out) {
  Gatherer gatherer(options, out);
  for (const std::string &path : options.paths) {
    if (!gatherer.Path(path)) return false;
  }
  return true;
}

std::string RunLedgerText(const Options &options, const Gathered &gathered) {
  std::string text = "[xfer.settings]\r\nIncludeSubdirectories=";
  text += options.fSubdirs ? "YES" : "NO";
  text += "\r\nDoExclusions=";
  text += options.excludes.empty() ? "NO" : "YES";
  text += "\r\n[xfer.path]\r\n";
  for (size_t i = 0; i < options.paths.size(); ++i)
    text += "PATH" + std::to_string(i + 1) + "=" + options.paths[i] + "\r\n";
  text += "[xfer.exclude]\r\n";
  for (size_t i = 0; i < options.excludes.size(); ++i)
    text += "PATH" + std::to_string(i + 1) + "=" + options.excludes[i] + "\r\n";
  // One section per directory, a key per file that is here, its value the
  // file's stamp in signed decimal as update's ledgers write it.
  std::map<std::string, std::string> sections;
  auto add = [&](const SourceFile &file) {
    size_t cut = file.key.rfind('\\');
    int32_t stamp = static_cast<int32_t>(static_cast<uint32_t>(file.date) << 16 | file.time);
    sections[file.key.substr(0, cut)] += file.key.substr(cut + 1) + "=" + std::to_string(stamp) + "\r\n";
  };
  for (const SourceFile &file : gathered.files) add(file);
  for (const SourceFile &file : gathered.excluded) add(file);
  for (const auto &[section, lines] : sections) text += "[" + section + "]\r\n" + lines;
  return text;
}

}  // namespace send
