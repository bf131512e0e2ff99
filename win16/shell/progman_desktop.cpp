// Program Manager groups as desktop entries and XDG menus.
#include "shell/progman_desktop.h"

#include <cctype>
#include <cstdio>
#include <vector>

#include "dos/programs.h"
#include "host/environment.h"
#include "host/host.h"
#include "kernel/ansi.h"
#include "win16/dos.h"
#include "win16/kernel.h"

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
  const char *pszBase = host::GetEnv(pszXdg);
  std::string base;
  if (pszBase && pszBase[0] == '/') {
    base = pszBase;
  } else if (const char *pszHome = host::GetEnv("HOME")) {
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

// How an item starts: the host command (each argument host text), where,
// whether in a terminal, with which icon, and the DOS command it stands for.
struct Launch {
  std::vector<std::string> argv;
  std::string dir;
  bool fTerminal = true;
  std::string icon;
  std::string command;
};

constexpr char kTerminalIcon[] = "utilities-terminal";
constexpr char kHelpIcon[] = "help-browser";

// The generic icon of a document's kind, by its extension.
std::string DocumentIcon(const std::string &extension) {
  static const struct {
    const char *pszExtensions;
    const char *pszIcon;
  } kKinds[] = {
      {" BMP PCX GIF ICO JPG PNG TIF ", "image-x-generic"},
      {" WAV MID MP3 ", "audio-x-generic"},
      {" HTM HTML ", "text-html"},
      {" DOC WRI RTF ", "x-office-document"},
      {" XLS WKS ", "x-office-spreadsheet"},
      {" ZIP ARJ LZH ", "package-x-generic"},
      {" BAT CMD ", "text-x-script"},
      {" HLP ", kHelpIcon},
  };
  std::string key = " " + extension + " ";
  for (const auto &kind : kKinds) {
    if (extension.size() > 0 && std::string(kind.pszExtensions).find(key) != std::string::npos) return kind.pszIcon;
  }
  return "text-x-generic";
}

// The program a document's extension is associated with in win.ini's
// [Extensions] ("txt=notepad.exe ^.txt"): its full DOS path when it is a
// program of this system on the PC.
bool AssociatedProgram(const std::string &extension, std::string &program, dos::ProgramFile &file) {
  char szValue[256];
  if (extension.empty() || GetProfileString("Extensions", extension.c_str(), "", szValue, sizeof szValue) == 0)
    return false;
  std::string rest;
  dos::SplitCommandLine(szValue, program, rest);
  OFSTRUCT of;
  if (program.empty() || OpenFile(program.c_str(), &of, OF_EXIST) == HFILE_ERROR) return false;
  program = of.szPathName;
  return dos::FindProgramFile(program.c_str(), file) == 0;
}

std::string FileName(const std::string &dosPath) {
  size_t cut = dosPath.find_last_of("\\:");
  return cut == std::string::npos ? dosPath : dosPath.substr(cut + 1);
}

std::string Extension(const std::string &dosPath) {
  std::string name = FileName(dosPath);
  size_t dot = name.rfind('.');
  std::string extension = dot == std::string::npos ? std::string() : name.substr(dot + 1);
  for (char &ch : extension) ch = ansi::ToUpper(ch);
  return extension;
}

// A program of this system, started on this PC in its directory.
Launch RunOnPc(const dos::ProgramFile &program, const std::string &dosProgram, const std::string &arguments,
               const std::string &dir) {
  Launch launch;
  // env sets the directory, so that the program starts there whatever the
  // launcher makes of Path=.
  launch.argv = {"env", "-C", dir, "FENDRAL_PC=" + PcIniPath(), program.hostPath};
  if (!arguments.empty()) launch.argv.push_back(ansi::ToUtf8(arguments));
  launch.dir = dir;
  launch.icon = lstrcmpi(FileName(dosProgram).c_str(), dos::kHelpProgramName) == 0 ? kHelpIcon : kTerminalIcon;
  launch.command = arguments.empty() ? dosProgram : dosProgram + " " + arguments;
  return launch;
}

// What Program Manager would do with the item: start its program, or open
// its document with the program associated with the document's extension
// (a help file with the help program when there is no other), or else with
// the desktop's own opener.
bool ResolveItem(const ProgmanItem &item, Launch &launch) {
  std::string program;
  std::string arguments;
  dos::SplitCommandLine(item.command, program, arguments);
  OFSTRUCT of;
  if (program.empty() || OpenFile(program.c_str(), &of, OF_EXIST) == HFILE_ERROR) return false;
  dos::ProgramFile file;
  int err = dos::FindProgramFile(of.szPathName, file);
  if (err == 0) {
    launch = RunOnPc(file, of.szPathName, arguments, file.hostDir);
    return true;
  }
  if (err != dos::kNotAProgram || dos::FindHostFile(of.szPathName, file) != 0) return false;
  std::string extension = Extension(of.szPathName);
  std::string opener;
  dos::ProgramFile openerFile;
  bool fOpener = AssociatedProgram(extension, opener, openerFile);
  if (!fOpener && extension == "HLP")
    fOpener = dos::ProvideHelpProgram(opener) == 0 && dos::FindProgramFile(opener.c_str(), openerFile) == 0;
  if (fOpener) {
    launch = RunOnPc(openerFile, opener, of.szPathName, file.hostDir);
    if (launch.icon != kHelpIcon) launch.icon = DocumentIcon(extension);
    return true;
  }
  launch = Launch{};
  launch.argv = {"xdg-open", file.hostPath};
  launch.dir = file.hostDir;
  launch.fTerminal = false;
  launch.icon = DocumentIcon(extension);
  launch.command = of.szPathName;
  return true;
}

// The entry's text: texts of the Windows side converted from the ANSI
// character set, host paths as the host's bytes.
std::string ItemEntry(const ProgmanItem &item, const Launch &launch) {
  std::string exec;
  for (const std::string &arg : launch.argv) {
    if (!exec.empty()) exec += ' ';
    exec += ExecArgument(arg);
  }
  std::string title = item.title.empty() ? item.command : item.title;
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Version=1.0\n"
         "Name=" +
         EscapeValue(ansi::ToUtf8(title)) +
         "\n"
         "Icon=" +
         launch.icon +
         "\n"
         "Exec=" +
         EscapeValue(exec) +
         "\n"
         "Path=" +
         EscapeValue(launch.dir) +
         "\n"
         "Terminal=" +
         (launch.fTerminal ? "true" : "false") +
         "\n"
         "X-Fendral-Command=" +
         EscapeValue(ansi::ToUtf8(launch.command)) + "\n";
}

// Desktops whose menu prefix is gnome- or kde- (or $XDG_MENU_PREFIX) merge
// <prefix>applications-merged: links beside applications-merged lead
// there, as xdg-desktop-menu makes them.
constexpr char kMergedName[] = "applications-merged";

std::vector<std::string> MergedLinks(const std::string &menus) {
  size_t slash = menus.rfind('/');
  if (slash == std::string::npos || menus.substr(slash + 1) != kMergedName) return {};
  std::string parent = menus.substr(0, slash + 1);
  std::vector<std::string> links{parent + "gnome-" + kMergedName, parent + "kde-" + kMergedName};
  const char *pszPrefix = host::GetEnv("XDG_MENU_PREFIX");
  std::string prefix = pszPrefix ? pszPrefix : "";
  bool fPlain = !prefix.empty() && prefix.size() < 32 && prefix.find('/') == std::string::npos && prefix[0] != '.';
  if (fPlain && parent + prefix + kMergedName != links[0] && parent + prefix + kMergedName != links[1])
    links.push_back(parent + prefix + kMergedName);
  return links;
}

// Whether link is a link that leads to the directory dir.
bool LeadsTo(const std::string &link, const std::string &dir) {
  host::FileStat linkSt;
  host::FileStat target;
  host::FileStat dirSt;
  return host::StatHost(link, false, linkSt) == 0 && linkSt.IsLink() && host::StatHost(link, true, target) == 0 &&
         host::StatHost(dir, true, dirSt) == 0 && target.dev == dirSt.dev && target.ino == dirSt.ino;
}

void LinkMergedMenus(const std::string &menus) {
  for (const std::string &link : MergedLinks(menus)) {
    host::FileStat st;
    if (host::StatHost(link, false, st) != 0) host::HostSymlink(kMergedName, link);
  }
}

// The links go with the last menu file.
void UnlinkMergedMenus(const std::string &menus) {
  host::UniqueFd fd;
  std::vector<host::DirEntry> entries;
  if (host::OpenHost(menus, host::kOpenRead | host::kOpenDirectory, fd) != 0 || host::ReadDir(fd.Get(), entries) != 0)
    return;
  for (const host::DirEntry &entry : entries) {
    if (entry.name.size() > 5 && entry.name.compare(entry.name.size() - 5, 5, ".menu") == 0) return;
  }
  for (const std::string &link : MergedLinks(menus)) {
    if (LeadsTo(link, menus)) host::HostUnlink(link);
  }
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
    Launch launch;
    if (!ResolveItem(item, launch)) continue;
    std::string entry = id + "-" + std::to_string(i + 1) + ".desktop";
    Replace(applications + "/" + entry, ItemEntry(item, launch));
    entries.push_back(entry);
  }
  Replace(directories + "/" + id + ".directory", "[Desktop Entry]\nType=Directory\nVersion=1.0\nName=" +
                                                     EscapeValue(ansi::ToUtf8(group.name)) + "\nIcon=folder\n");
  Replace(menus + "/" + id + ".menu", MenuFile(id, entries));
  LinkMergedMenus(menus);
}

void RemoveGroupExport(const std::string &name) {
  std::string id = GroupId(name);
  std::string applications = ApplicationsDir();
  if (!applications.empty()) RemoveItems(applications, id);
  std::string directories = DirectoriesDir();
  if (!directories.empty()) host::HostUnlink(directories + "/" + id + ".directory");
  std::string menus = MenusDir();
  if (!menus.empty()) {
    host::HostUnlink(menus + "/" + id + ".menu");
    UnlinkMergedMenus(menus);
  }
}

}  // namespace win16::shell
