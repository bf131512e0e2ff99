// The test PC builder.  It works on the host directly (it plays the world
// outside the emulated PC), so it uses std::filesystem and POSIX calls.
#include "support/pc.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utime.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "win16/dos.h"

namespace fs = std::filesystem;

namespace fendral::test {
namespace {

char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

void WriteHostFile(const std::string &path, std::string_view content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

time_t FromDosDateTime(unsigned date, unsigned time) {
  struct tm tm = {};
  tm.tm_year = static_cast<int>((date >> 9) & 0x7F) + 80;
  tm.tm_mon = static_cast<int>((date >> 5) & 0x0F) - 1;
  tm.tm_mday = static_cast<int>(date & 0x1F);
  tm.tm_hour = static_cast<int>((time >> 11) & 0x1F);
  tm.tm_min = static_cast<int>((time >> 5) & 0x3F);
  tm.tm_sec = static_cast<int>(time & 0x1F) * 2;
  tm.tm_isdst = -1;
  return mktime(&tm);
}

void SetMeta(const std::string &path, const FileMeta &meta) {
  if (meta.date != 0) {
    struct utimbuf times = {FromDosDateTime(meta.date, meta.time), FromDosDateTime(meta.date, meta.time)};
    utime(path.c_str(), &times);
  }
  if (meta.attrib != 0) {
    char text[8];
    snprintf(text, sizeof text, "0x%x", meta.attrib & 0x27);
    setxattr(path.c_str(), "user.DOSATTRIB", text, strlen(text), 0);
    if (meta.attrib & _A_RDONLY) {
      struct stat st;
      if (stat(path.c_str(), &st) == 0) chmod(path.c_str(), st.st_mode & ~static_cast<mode_t>(0222));
    }
  }
}

}  // namespace

TestPc::TestPc() {
  std::string pattern = (fs::temp_directory_path() / "fendral-pc-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary directory");
  root_ = pattern;
}

TestPc::~TestPc() {
  Win16UnloadPc();
  std::error_code ec;
  // Read-only files and directories made by a test must not keep it alive.
  for (auto it = fs::recursive_directory_iterator(root_, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_symlink()) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::remove_all(root_, ec);
}

TestPc &TestPc::Fixed(char letter, std::string_view options) {
  letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  std::string dir = std::string("drives/") + Lower(letter);
  fs::create_directories(root_ + "/" + dir);
  std::string line = std::string(1, letter) + " = fixed, " + dir;
  if (!options.empty()) line += ", " + std::string(options);
  drives_.push_back(line);
  letters_fixed_ += letter;
  return *this;
}

TestPc &TestPc::Removable(char letter, std::string_view options) {
  letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  fs::create_directories(root_ + "/slots");
  std::string line = std::string(1, letter) + " = removable, slots/" + Lower(letter);
  if (!options.empty()) line += ", " + std::string(options);
  drives_.push_back(line);
  letters_removable_ += letter;
  return *this;
}

TestPc &TestPc::Media(char letter, const std::vector<std::string> &disks) {
  std::string line(1, static_cast<char>(std::toupper(static_cast<unsigned char>(letter))));
  line += " =";
  for (size_t i = 0; i < disks.size(); ++i) line += (i ? ", disks/" : " disks/") + disks[i];
  media_.push_back(line);
  return *this;
}

TestPc &TestPc::System(std::string_view key, std::string_view value) {
  for (auto &[k, v] : system_) {
    if (k == key) {
      v = value;
      return *this;
    }
  }
  system_.emplace_back(key, value);
  return *this;
}

void TestPc::Load() {
  if (drives_.empty()) {
    Removable('A');
    Fixed('C');
  }
  if (letters_fixed_.find('C') != std::string::npos) fs::create_directories(DriveDir('C') + "/WINDOWS");
  std::ostringstream ini;
  ini << "[drives]\n";
  for (const auto &line : drives_) ini << line << "\n";
  ini << "[media]\n";
  for (const auto &line : media_) ini << line << "\n";
  ini << "[system]\n";
  bool fWindows = false, fCwd = false, fPath = false, fDesktop = false;
  for (const auto &[k, v] : system_) {
    ini << k << " = " << v << "\n";
    fWindows |= k == "windows";
    fCwd |= k == "cwd";
    fPath |= k == "path";
    fDesktop |= k == "applications" || k == "menus" || k == "directories";
  }
  if (!fWindows) ini << "windows = C:\\WINDOWS\n";
  if (!fCwd) ini << "cwd = C:\\\n";
  if (!fPath) ini << "path = C:\\WINDOWS\n";
  // The desktop entries of Program Manager groups stay inside the test's PC.
  if (!fDesktop)
    ini << "applications = desktop/applications\nmenus = desktop/menus\ndirectories = desktop/directories\n";
  WriteHostFile(IniPath(), ini.str());
  setenv("FENDRAL_PC", IniPath().c_str(), 1);
  Win16UnloadPc();
  if (!Win16LoadPc()) throw std::runtime_error("the test PC does not load: " + IniPath());
}

std::string TestPc::Disk(std::string_view name, std::string_view medium) {
  std::string dir = root_ + "/disks/" + std::string(name);
  fs::create_directories(dir);
  if (!medium.empty()) WriteHostFile(dir + "/.medium", std::string(medium) + "\n");
  return dir;
}

void TestPc::Insert(char letter, std::string_view disk) {
  Eject(letter);
  fs::create_symlink("../disks/" + std::string(disk), root_ + "/slots/" + Lower(letter));
}

void TestPc::Eject(char letter) {
  std::error_code ec;
  fs::remove(root_ + "/slots/" + Lower(letter), ec);
}

std::string TestPc::DriveDir(char letter) const {
  letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  if (letters_removable_.find(letter) != std::string::npos) return root_ + "/slots/" + Lower(letter);
  return root_ + "/drives/" + Lower(letter);
}

std::string TestPc::Host(std::string_view dosPath) const {
  if (dosPath.size() < 2 || dosPath[1] != ':') throw std::invalid_argument("not a full DOS path");
  std::string host = DriveDir(dosPath[0]);
  std::string_view rest = dosPath.substr(2);
  while (!rest.empty() && rest.front() == '\\') rest.remove_prefix(1);
  if (!rest.empty()) host += "/";
  for (char c : rest) host += c == '\\' ? '/' : c;
  return host;
}

void TestPc::Write(std::string_view dosPath, std::string_view content, FileMeta meta) {
  std::string host = Host(dosPath);
  fs::create_directories(fs::path(host).parent_path());
  WriteHostFile(host, content);
  SetMeta(host, meta);
}

void TestPc::MkDir(std::string_view dosPath) { fs::create_directories(Host(dosPath)); }

std::string TestPc::Read(std::string_view dosPath) const {
  std::ifstream in(Host(dosPath), std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

bool TestPc::Exists(std::string_view dosPath) const {
  std::error_code ec;
  return fs::exists(fs::symlink_status(Host(dosPath), ec));
}

std::vector<std::string> TestPc::LeftoverFiles() const {
  std::vector<std::string> found;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root_, fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (it->path().filename().string().rfind(".~fendral-", 0) == 0) found.push_back(it->path().string());
  }
  return found;
}

std::string TestPc::LeaveNewFile(const std::string &dir, const std::string &name, int pid) const {
  std::string host = Host(dir) + "/.~fendral-" + std::to_string(pid) + "-" + name;
  std::ofstream(host) << "left by a killed run";
  return host;
}

int EndedProcessId() {
  pid_t pid = fork();
  if (pid == 0) _exit(0);
  waitpid(pid, nullptr, 0);
  return pid;
}

}  // namespace fendral::test
