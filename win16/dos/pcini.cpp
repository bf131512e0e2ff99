#include "dos/pcini.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "dos/pc.h"
#include "dos/programs.h"
#include "host/ascii.h"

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
  const char *value = std::getenv(name);
  return value && *value ? std::string(value) : fallback;
}

void Warn(const std::string &ini, const std::string &what) {
  std::fprintf(stderr, "win16: %s: %s\n", ini.c_str(), what.c_str());
}

// Makes the default PC and returns its pc.ini.
std::string MakeDefaultPc(const std::string &iniPath) {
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
  std::fprintf(stderr, "win16: made a default PC in %s, described by %s\n", root.c_str(), iniPath.c_str());
  return iniPath;
}

std::string FindPcIni() {
  std::string explicitPath = EnvOr("FENDRAL_PC", "");
  if (!explicitPath.empty()) return explicitPath;
  std::string home = EnvOr("HOME", "");
  std::string config = EnvOr("XDG_CONFIG_HOME", home.empty() ? "" : home + "/.config");
  if (config.empty()) return {};
  std::string iniPath = config + "/fendral/pc.ini";
  host::FileStat st;
  if (host::StatHost(iniPath, true, st) == 0) return iniPath;
  return MakeDefaultPc(iniPath);
}

int DriveIndex(std::string_view key) {
  if (key.size() != 1 || !std::isalpha(static_cast<unsigned char>(key[0]))) return -1;
  return std::toupper(static_cast<unsigned char>(key[0])) - 'A';
}

void AddDrive(Pc &pc, const std::string &ini, int nDrive, const std::string &value) {
  std::vector<std::string> items = SplitCommas(value);
  if (items.size() < 2 || items[1].empty()) return Warn(ini, "drive " + value + " needs a kind and a directory");
  DriveKind kind;
  if (ascii::CompareNoCase(items[0].c_str(), "fixed") == 0)
    kind = DriveKind::Fixed;
  else if (ascii::CompareNoCase(items[0].c_str(), "removable") == 0)
    kind = DriveKind::Removable;
  else if (ascii::CompareNoCase(items[0].c_str(), "remote") == 0)
    kind = DriveKind::Remote;
  else
    return Warn(ini, "unknown drive kind " + items[0]);
  MediumOptions options;
  for (size_t i = 2; i < items.size(); ++i) {
    if (!ParseMediumOptions(items[i], options)) Warn(ini, "bad drive option " + items[i]);
  }
  pc.drives[static_cast<size_t>(nDrive)] =
      std::make_unique<Drive>(nDrive, kind, Absolute(pc.iniDir, items[1]), std::move(options));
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

std::vector<IniSection> ParseIni(std::string_view text) {
  std::vector<IniSection> sections;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = Trim(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    if (line.front() == '[') {
      size_t close = line.find(']');
      sections.push_back(
          {std::string(Trim(line.substr(1, close == std::string_view::npos ? line.size() - 1 : close - 1))), {}});
      continue;
    }
    size_t eq = line.find('=');
    if (eq == std::string_view::npos || sections.empty()) continue;
    sections.back().values.emplace_back(Trim(line.substr(0, eq)), Trim(line.substr(eq + 1)));
  }
  return sections;
}

bool LoadPcIni(Pc &pc) {
  std::string ini = FindPcIni();
  if (ini.empty()) {
    std::fprintf(stderr, "win16: no pc.ini: set FENDRAL_PC, XDG_CONFIG_HOME or HOME\n");
    return false;
  }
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
  for (const auto &section : ParseIni(text)) {
    for (const auto &[key, value] : section.values) {
      if (ascii::CompareNoCase(section.name.c_str(), "drives") == 0) {
        int nDrive = DriveIndex(key);
        if (nDrive < 0)
          Warn(ini, "not a drive letter: " + key);
        else
          AddDrive(pc, ini, nDrive, value);
      } else if (ascii::CompareNoCase(section.name.c_str(), "media") == 0) {
        int nDrive = DriveIndex(key);
        if (Drive *drive = nDrive >= 0 ? pc.DriveAt(nDrive) : nullptr) {
          for (auto &disk : SplitCommas(value)) {
            if (disk.empty()) continue;
            drive->mediaHost.push_back(Absolute(pc.iniDir, disk));
            drive->mediaText.push_back(std::move(disk));
          }
        } else {
          Warn(ini, "media for a drive that is not there: " + key);
        }
      } else if (ascii::CompareNoCase(section.name.c_str(), "system") == 0) {
        pc.settings.emplace_back(key, value);
        if (ascii::CompareNoCase(key.c_str(), "windows") == 0) pc.windowsDir = value;
        if (ascii::CompareNoCase(key.c_str(), "cwd") == 0) cwd = value;
        if (ascii::CompareNoCase(key.c_str(), "path") == 0) path = value;
      }
    }
  }
  if (pc.DriveCount() == 0) {
    Warn(ini, "has no drives");
    return false;
  }
  if (!CwdFromHost(pc)) CwdFromSetting(pc, cwd);
  pc.environment = "PATH=" + path;
  pc.environment.push_back('\0');
  pc.environment.push_back('\0');
  return true;
}

}  // namespace win16::dos
