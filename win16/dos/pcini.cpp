#include "dos/pcini.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "dos/names.h"
#include "dos/pc.h"
#include "dos/programs.h"
#include "host/ascii.h"
#include "host/environment.h"

namespace win16::dos {
namespace {

constexpr size_t kMaxIniBytes = 1 << 20;
constexpr size_t kMaxHelpProgramBytes = size_t(256) << 20;

std::string_view Trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

std::vector<std::string> SplitCommas(std::string_view text) {
  std::vector<std::string> items;
  while (true) {
    size_t comma = text.find(',');
    items.emplace_back(Trim(text.substr(0, comma)));
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return items;
}

std::string Absolute(const std::string &base, const std::string &path) {
  if (path.empty() || path.front() == '/') return path;
  return base + "/" + path;
}

std::string EnvOr(const char *name, const std::string &fallback) {
  const char *value = host::GetEnv(name);
  return value && *value ? std::string(value) : fallback;
}

// What stops the PC from loading: said on stderr, as no window can show it.
void Warn(const std::string &ini, const std::string &what) {
  host::Diagnostic("win16: %s: %s\n", ini.c_str(), what.c_str());
}

// A mistake of a line that the PC goes on without.
void Note(Pc &pc, int nLine, const std::string &what) {
  pc.notes.push_back("line " + std::to_string(nLine) + ": " + what);
}

// The line a note names ("line 12: ...").
int NoteLine(const std::string &note) { return std::atoi(note.c_str() + std::strlen("line ")); }

// The [system] keys that mean something.
constexpr const char *kSystemKeys[] = {"windows", "cwd",          "path",        "screen",
                                       "colors",  "applications", "directories", "menus"};

bool IsSystemKey(const std::string &key) {
  for (const char *known : kSystemKeys) {
    if (ascii::CompareNoCase(key.c_str(), known) == 0) return true;
  }
  return false;
}

bool IsHostDir(const std::string &path) {
  host::FileStat st;
  return host::StatHost(path, true, st) == 0 && st.IsDir();
}

// Makes the default PC and returns its pc.ini; *pMade says where.
std::string MakeDefaultPc(const std::string &iniPath, std::string *pMade) {
  std::string home = EnvOr("HOME", "");
  std::string data = EnvOr("XDG_DATA_HOME", home.empty() ? "" : home + "/.local/share");
  if (data.empty()) return {};
  std::string root = data + "/fendral/pc";
  for (const char *dir : {"/slots", "/disks/1", "/disks/2", "/c/WINDOWS", "/c/FENDRAL"}) {
    if (host::MakeHostDirs(root + dir) != 0) return {};
  }
  size_t slash = iniPath.rfind('/');
  if (host::MakeHostDirs(iniPath.substr(0, slash)) != 0) return {};
  std::string text =
      "[drives]\n"
      "; letter = kind, host directory[, option=value ...]\n"
      "A = removable, " +
      root +
      "/slots/a, capacity=1457664, cluster=512\n"
      "C = fixed, " +
      root +
      "/c\n"
      "[media]\n"
      "A = " +
      root + "/disks/1, " + root +
      "/disks/2\n"
      "[system]\n"
      "windows = C:\\WINDOWS\n"
      "cwd = C:\\FENDRAL\n"
      "path = C:\\WINDOWS;C:\\FENDRAL\n"
      "screen = 640x480\n"
      "colors = 16\n";
  if (host::WriteHostFile(iniPath, text) != 0) return {};
  // Its Windows directory has the help program, as Windows had.
  int err = 0;
  std::string helpProgram = host::ReadHostFile(HelpProgramSource(), kMaxHelpProgramBytes, err);
  if (err == 0 && !helpProgram.empty()) host::WriteHostFile(root + "/c/WINDOWS/" + kHelpProgramName, helpProgram);
  *pMade = "made a default PC in " + root + ", described by " + iniPath;
  return iniPath;
}

std::string FindPcIni(std::string *pMade) {
  std::string explicitPath = EnvOr("FENDRAL_PC", "");
  if (!explicitPath.empty()) return explicitPath;
  std::string home = EnvOr("HOME", "");
  std::string config = EnvOr("XDG_CONFIG_HOME", home.empty() ? "" : home + "/.config");
  if (config.empty()) return {};
  std::string iniPath = config + "/fendral/pc.ini";
  host::FileStat st;
  if (host::StatHost(iniPath, true, st) == 0) return iniPath;
  return MakeDefaultPc(iniPath, pMade);
}

int DriveIndex(std::string_view key) {
  if (key.size() != 1 || !std::isalpha(static_cast<unsigned char>(key[0]))) return -1;
  return std::toupper(static_cast<unsigned char>(key[0])) - 'A';
}

void AddDrive(Pc &pc, int nLine, int nDrive, const std::string &value) {
  std::vector<std::string> items = SplitCommas(value);
  std::string letter(1, char('A' + nDrive));
  if (items.size() < 2 || items[1].empty()) return Note(pc, nLine, letter + ": needs a kind and a directory");
  MediumOptions options;
  for (size_t i = 2; i < items.size(); ++i) {
    if (!ParseMediumOptions(items[i], options)) {
      Note(pc, nLine,
           letter + ": unknown option or bad value " + items[i] + " (capacity, cluster, writeprotect, label)");
    }
  }
  DriveKind kind;
  if (ascii::CompareNoCase(items[0].c_str(), "fixed") == 0)
    kind = DriveKind::Fixed;
  else if (ascii::CompareNoCase(items[0].c_str(), "removable") == 0)
    kind = DriveKind::Removable;
  else if (ascii::CompareNoCase(items[0].c_str(), "remote") == 0)
    kind = DriveKind::Remote;
  else
    return Note(pc, nLine, letter + ": unknown drive kind " + items[0] + " (fixed, removable or remote)");
  std::string hostDir = Absolute(pc.iniDir, items[1]);
  // A removable drive's slot is empty while no disk is in.
  if (kind != DriveKind::Removable && !IsHostDir(hostDir)) {
    Note(pc, nLine, letter + ": its directory " + hostDir + " does not exist");
  }
  pc.drives[static_cast<size_t>(nDrive)] = std::make_unique<Drive>(nDrive, kind, hostDir, std::move(options));
}

// The DOS directory of the host's working directory when it lies in a drive.
bool CwdFromHost(Pc &pc) {
  std::string cwd = host::Canonical(host::HostCwd());
  if (cwd.empty()) return false;
  for (auto &drive : pc.drives) {
    if (!drive) continue;
    std::string root = host::Canonical(drive->HostDir());
    if (root.empty() || cwd.compare(0, root.size(), root) != 0) continue;
    if (cwd.size() > root.size() && cwd[root.size()] != '/' && root != "/") continue;
    std::vector<std::string> parts;
    std::string_view rest = std::string_view(cwd).substr(root.size());
    bool fValid = true;
    while (!rest.empty() && fValid) {
      while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
      if (rest.empty()) break;
      size_t slash = rest.find('/');
      auto name = DosNameOfHost(rest.substr(0, slash));
      fValid = name.has_value();
      if (fValid) parts.push_back(*name);
      rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
    }
    if (!fValid) continue;
    pc.currentDrive = drive->Index();
    drive->cwd = std::move(parts);
    return true;
  }
  return false;
}

void CwdFromSetting(Pc &pc, const std::string &setting) {
  int nDrive = setting.size() >= 2 && setting[1] == ':' ? DriveIndex(setting.substr(0, 1)) : -1;
  if (nDrive < 0 || !pc.DriveAt(nDrive)) {
    // No such drive: the first fixed one, else the first there is.
    nDrive = -1;
    for (int i = 0; i < 26 && nDrive < 0; ++i) {
      if (pc.DriveAt(i) && pc.DriveAt(i)->Kind() != DriveKind::Removable) nDrive = i;
    }
    for (int i = 0; i < 26 && nDrive < 0; ++i) {
      if (pc.DriveAt(i)) nDrive = i;
    }
    pc.currentDrive = nDrive;
    return;
  }
  pc.currentDrive = nDrive;
  std::string_view rest = std::string_view(setting).substr(2);
  std::vector<std::string> parts;
  while (!rest.empty()) {
    size_t sep = rest.find('\\');
    auto name = ParseDosName(rest.substr(0, sep), false);
    if (name) parts.push_back(*name);
    rest = sep == std::string_view::npos ? std::string_view() : rest.substr(sep + 1);
  }
  pc.DriveAt(nDrive)->cwd = std::move(parts);
}

}  // namespace

std::vector<IniSection> ParseIni(std::string_view text, std::vector<int> *pStray) {
  std::vector<IniSection> sections;
  int nLine = 0;
  while (!text.empty()) {
    ++nLine;
    size_t end = text.find('\n');
    std::string_view line = Trim(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    if (line.front() == '[') {
      size_t close = line.find(']');
      sections.push_back(
          {std::string(Trim(line.substr(1, close == std::string_view::npos ? line.size() - 1 : close - 1))),
           {},
           nLine,
           {}});
      continue;
    }
    size_t eq = line.find('=');
    if (eq == std::string_view::npos || sections.empty()) {
      if (pStray) pStray->push_back(nLine);
      continue;
    }
    sections.back().values.emplace_back(Trim(line.substr(0, eq)), Trim(line.substr(eq + 1)));
    sections.back().lines.push_back(nLine);
  }
  return sections;
}

namespace {

// Whether the DOS directory (below the root, parts split by back-slashes)
// stands in the host directory, its parts matched as DOS sees the host's
// names.  The host is asked directly, before any DOS call has looked.
bool HostDirOfDos(std::string hostDir, std::string_view dosRest) {
  while (!dosRest.empty()) {
    size_t sep = dosRest.find('\\');
    std::string_view part = dosRest.substr(0, sep);
    dosRest = sep == std::string_view::npos ? std::string_view() : dosRest.substr(sep + 1);
    if (part.empty()) continue;
    auto dosName = ParseDosName(part, false);
    host::UniqueFd fd;
    std::vector<host::DirEntry> entries;
    if (!dosName || host::OpenHost(hostDir, host::kOpenDirectory, fd) != 0 || host::ReadDir(fd.Get(), entries) != 0) {
      return false;
    }
    auto found = std::find_if(entries.begin(), entries.end(), [&](const host::DirEntry &entry) {
      auto name = DosNameOfHost(entry.name);
      return name && *name == *dosName;
    });
    if (found == entries.end()) return false;
    hostDir += "/" + found->name;
  }
  return IsHostDir(hostDir);
}

// A `cwd` or `windows` directory on a drive that is there to look at: one
// that does not exist is noted.  A removable drive's disk may come later.
void NoteMissingDosDir(Pc &pc, int nLine, const char *pszKey, const std::string &dosPath) {
  int nDrive = dosPath.size() >= 2 && dosPath[1] == ':' ? DriveIndex(dosPath.substr(0, 1)) : -1;
  Drive *drive = pc.DriveAt(nDrive);
  if (drive == nullptr) {
    Note(pc, nLine, std::string(pszKey) + " " + dosPath + " is on no drive of this PC");
    return;
  }
  if (drive->Kind() == DriveKind::Removable) return;
  if (!HostDirOfDos(drive->HostDir(), dosPath.substr(2))) {
    Note(pc, nLine, std::string(pszKey) + " " + dosPath + " does not exist (" + drive->HostDir() + ")");
  }
}

}  // namespace

bool LoadPcIni(Pc &pc) {
  std::string made;
  std::string ini = FindPcIni(&made);
  if (ini.empty()) {
    host::Diagnostic("win16: no pc.ini: set FENDRAL_PC, XDG_CONFIG_HOME or HOME\n");
    return false;
  }
  if (!made.empty()) pc.notes.push_back(made);
  int err = 0;
  std::string text = host::ReadHostFile(ini, kMaxIniBytes, err);
  if (err) {
    Warn(ini, "cannot be read");
    return false;
  }
  size_t slash = ini.rfind('/');
  pc.iniDir = slash == std::string::npos ? host::HostCwd() : (slash == 0 ? "/" : ini.substr(0, slash));
  pc.iniPath = ini.front() == '/' ? ini : host::HostCwd() + "/" + ini;
  std::string cwd = "C:\\";
  std::string path;
  int nCwdLine = 0;
  int nWindowsLine = 0;
  std::vector<int> stray;
  for (const auto &section : ParseIni(text, &stray)) {
    auto is = [&](const char *name) { return ascii::CompareNoCase(section.name.c_str(), name) == 0; };
    if (!is("drives") && !is("media") && !is("system")) {
      Note(pc, section.line, "unknown section [" + section.name + "] (drives, media or system)");
      continue;
    }
    for (size_t i = 0; i < section.values.size(); ++i) {
      const auto &[key, value] = section.values[i];
      int nLine = section.lines[i];
      if (is("drives")) {
        int nDrive = DriveIndex(key);
        if (nDrive < 0)
          Note(pc, nLine, "not a drive letter: " + key);
        else
          AddDrive(pc, nLine, nDrive, value);
      } else if (is("media")) {
        int nDrive = DriveIndex(key);
        if (Drive *drive = nDrive >= 0 ? pc.DriveAt(nDrive) : nullptr) {
          for (auto &disk : SplitCommas(value)) {
            if (disk.empty()) continue;
            std::string hostDisk = Absolute(pc.iniDir, disk);
            if (!IsHostDir(hostDisk)) Note(pc, nLine, key + ": the disk " + hostDisk + " does not exist");
            drive->mediaHost.push_back(hostDisk);
            drive->mediaText.push_back(std::move(disk));
          }
        } else {
          Note(pc, nLine, "media for a drive that is not there: " + key);
        }
      } else {
        if (!IsSystemKey(key)) {
          Note(pc, nLine, "unknown key " + key + " in [system]");
          continue;
        }
        pc.settings.emplace_back(key, value);
        if (ascii::CompareNoCase(key.c_str(), "windows") == 0) {
          pc.windowsDir = value;
          nWindowsLine = nLine;
        }
        if (ascii::CompareNoCase(key.c_str(), "cwd") == 0) {
          cwd = value;
          nCwdLine = nLine;
        }
        if (ascii::CompareNoCase(key.c_str(), "path") == 0) path = value;
      }
    }
  }
  for (int nLine : stray) Note(pc, nLine, "neither a [section] nor a key = value");
  if (pc.DriveCount() == 0) {
    for (const std::string &note : pc.notes) Warn(ini, note);
    Warn(ini, "has no drives");
    return false;
  }
  if (nWindowsLine) NoteMissingDosDir(pc, nWindowsLine, "windows", pc.windowsDir);
  if (!CwdFromHost(pc)) {
    if (nCwdLine) NoteMissingDosDir(pc, nCwdLine, "cwd", cwd);
    CwdFromSetting(pc, cwd);
  }
  // In the order of the file's lines, the default PC's making first.
  std::stable_sort(pc.notes.begin() + (made.empty() ? 0 : 1), pc.notes.end(),
                   [](const std::string &a, const std::string &b) { return NoteLine(a) < NoteLine(b); });
  pc.environment = "PATH=" + path;
  pc.environment.push_back('\0');
  pc.environment.push_back('\0');
  return true;
}

}  // namespace win16::dos
