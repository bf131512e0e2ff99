// Program Manager groups as desktop entries and XDG menus.
#include "shell/progman_desktop.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "dos/programs.h"
#include "host/host.h"
#include "kernel/ansi.h"
#include "win16/dos.h"

namespace win16::shell {
namespace {

constexpr size_t kSlugChars = 24;

std::string PcIniPath() {
  char szPath[4096];
  UINT cch = Win16GetPcIniPath(szPath, sizeof szPath);
  return cch < sizeof szPath ? std::string(szPath) : std::string();
}

// pc.ini's setting, relative to pc.ini; else the XDG base directory
// (variable, or its default under $HOME) with sub under it.
std::string Place(const char *pszKey, const char *pszXdg, const char *pszHomeDefault, const char *pszSub) {
  char szSetting[4096];
  UINT cch = Win16GetPcSetting(pszKey, "", szSetting, sizeof szSetting);
  if (cch > 0 && cch < sizeof szSetting) {
    if (szSetting[0] == '/') return szSetting;
    char szDir[4096];
    Win16GetPcDirectory(szDir, sizeof szDir);
    return std::string(szDir) + "/" + szSetting;
  }
  const char *pszBase = std::getenv(pszXdg);
  std::string base;
  if (pszBase && pszBase[0] == '/') {
    base = pszBase;
  } else if (const char *pszHome = std::getenv("HOME")) {
    base = std::string(pszHome) + "/" + pszHomeDefault;
  }
  return base.empty() ? std::string() : base + "/" + pszSub;
}

std::string ApplicationsDir() { return Place("applications", "XDG_DATA_HOME", ".local/share", "applications"); }
std::string DirectoriesDir() { return Place("directories", "XDG_DATA_HOME", ".local/share", "desktop-directories"); }
std::string MenusDir() { return Place("menus", "XDG_CONFIG_HOME", ".config", "menus/applications-merged"); }

uint32_t Fnv1a(std::string_view text) {
  uint32_t hash = 2166136261u;
  for (char ch : text) hash = (hash ^ static_cast<unsigned char>(ch)) * 16777619u;
  return hash;
}

std::string Hex(uint32_t value) {
  char sz[9];
  std::snprintf(sz, sizeof sz, "%08x", value);
  return sz;
}

// fendral-<pc>-<readable part of the name>-<the name's hash>: letters,
// digits, '-' and '_' only, the same for the name in any case.
std::string GroupId(const std::string &name) {
  std::string folded;
  for (char ch : name) folded.push_back(ansi::ToLower(ch));
  std::string slug;
  for (char ch : folded) {
    if (slug.size() == kSlugChars) break;
    slug.push_back(std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_');
  }
  return "fendral-" + Hex(Fnv1a(PcIniPath())) + "-" + slug + "-" + Hex(Fnv1a(folded));
}

// ANSI (ISO 8859-1) text as UTF-8.
std::string Utf8(std::string_view text) {
  std::string out;
  for (char ch : text) {
    auto byte = static_cast<unsigned char>(ch);
    if (byte < 0x80) {
      out.push_back(ch);
    } else {
      out.push_back(static_cast<char>(0xC0 | (byte >> 6)));
      out.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
    }
  }
  return out;
}

// A value of type string: backslash, line breaks and tabs escaped, and a
// leading blank kept.
std::string EscapeValue(std::string_view text) {
  std::string out;
  for (char ch : text) {
    switch (ch) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      case ' ':
        out += out.empty() ? "\\s" : " ";
        break;
      default:
        out.push_back(ch);
    }
  }
  return out;
}

// One argument of an Exec line: quoted when it holds a reserved character,
// with '"', '`', '$' and '\' escaped inside the quotes; '%' doubled always
// (a field code otherwise).  The line as a whole is then escaped as a value.
std::string ExecArgument(std::string_view arg) {
  constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
  bool fQuote = arg.empty() || arg.find_first_of(kReserved) != std::string_view::npos;
  std::string out = fQuote ? "\"" : "";
  for (char ch : arg) {
    if (fQuote && (ch == '"' || ch == '`' || ch == '$' || ch == '\\')) out.push_back('\\');
    out.push_back(ch);
    if (ch == '%') out.push_back('%');
  }
  if (fQuote) out.push_back('"');
  return out;
}

// Writes a new file beside path, then puts it in path's place.  The
// desktop's files are a copy of the groups: one that cannot be written is
// left out (the program's screen is no place to say so), and the next change
// of the group tries again.
void Replace(const std::string &path, const std::string &text) {
  std::string tmp = path + ".new";
  if (host::WriteHostFile(tmp, text) != 0 || host::HostRename(tmp, path) != 0) {
    host::HostUnlink(tmp);
  }
}

void RemoveItems(const std::string &dir, const std::string &id) {
  host::UniqueFd fd;
  std::vector<host::DirEntry> entries;
  if (host::OpenHost(dir, host::kOpenRead | host::kOpenDirectory, fd) != 0 || host::ReadDir(fd.Get(), entries) != 0)
    return;
  std::string prefix = id + "-";
  for (const host::DirEntry &entry : entries) {
    const std::string &name = entry.name;
    if (name.compare(0, prefix.size(), prefix) == 0 && name.size() > 8 &&
        name.compare(name.size() - 8, 8, ".desktop") == 0)
      host::HostUnlink(dir + "/" + name);
  }
}

// The item's program command line: the program, then its argument.
std::string ItemEntry(const ProgmanItem &item, const dos::ProgramFile &program, const std::string &arguments) {
  std::string exec = "env " + ExecArgument("FENDRAL_PC=" + PcIniPath()) + " " + ExecArgument(program.hostPath);
  if (!arguments.empty()) exec += " " + ExecArgument(arguments);
  std::string title = item.title.empty() ? item.command : item.title;
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Version=1.0\n"
         "Name=" +
         EscapeValue(Utf8(title)) +
         "\n"
         "Exec=" +
         EscapeValue(Utf8(exec)) +
         "\n"
         "Path=" +
         EscapeValue(Utf8(program.hostDir)) +
         "\n"
         "Terminal=true\n"
         "X-Fendral-Command=" +
         EscapeValue(Utf8(item.command)) + "\n";
}

std::string MenuFile(const std::string &id, const std::vector<std::string> &entries) {
  std::string text =
      "<!DOCTYPE Menu PUBLIC \"-//freedesktop//DTD Menu 1.0//EN\"\n"
      " \"http://www.freedesktop.org/standards/menu-spec/menu-1.0.dtd\">\n"
      "<Menu>\n"
      "  <Name>Applications</Name>\n"
      "  <Menu>\n"
      "    <Name>" +
      id +
      "</Name>\n"
      "    <Directory>" +
      id +
      ".directory</Directory>\n"
      "    <Include>\n";
  for (const std::string &entry : entries) text += "      <Filename>" + entry + "</Filename>\n";
  text +=
      "    </Include>\n"
      "  </Menu>\n"
      "</Menu>\n";
  return text;
}

}  // namespace

void ExportGroup(const ProgmanGroup &group) {
  std::string applications = ApplicationsDir();
  std::string directories = DirectoriesDir();
  std::string menus = MenusDir();
  if (applications.empty() || directories.empty() || menus.empty()) return;
  std::string id = GroupId(group.name);
  RemoveItems(applications, id);
  host::MakeHostDirs(applications);
  host::MakeHostDirs(directories);
  host::MakeHostDirs(menus);
  std::vector<std::string> entries;
  for (size_t i = 0; i < group.items.size(); ++i) {
    const ProgmanItem &item = group.items[i];
    std::string program;
    std::string arguments;
    dos::SplitCommandLine(item.command, program, arguments);
    dos::ProgramFile file;
    if (dos::FindProgramFile(program.c_str(), file) != 0) continue;
    std::string entry = id + "-" + std::to_string(i + 1) + ".desktop";
    Replace(applications + "/" + entry, ItemEntry(item, file, arguments));
    entries.push_back(entry);
  }
  Replace(directories + "/" + id + ".directory",
          "[Desktop Entry]\nType=Directory\nVersion=1.0\nName=" + EscapeValue(Utf8(group.name)) + "\nIcon=folder\n");
  Replace(menus + "/" + id + ".menu", MenuFile(id, entries));
}

void RemoveGroupExport(const std::string &name) {
  std::string id = GroupId(name);
  std::string applications = ApplicationsDir();
  if (!applications.empty()) RemoveItems(applications, id);
  std::string directories = DirectoriesDir();
  if (!directories.empty()) host::HostUnlink(directories + "/" + id + ".directory");
  std::string menus = MenusDir();
  if (!menus.empty()) host::HostUnlink(menus + "/" + id + ".menu");
}

}  // namespace win16::shell
