/*
 * Turns a DOS path into its full upper-case form. FullDosPath settles the drive first, then
 * gathers the directories in a list, those of the current directory before those of the path
 * itself, so that ".." in the path can remove either. The list is finally joined behind the drive
 * letter.
 */
#include "kernel/dos_path.h"

#include <vector>

#include "kernel/ansi.h"
#include "win16/dos.h"

namespace win16 {

namespace {

bool IsSeparator(char ch) { return ch == '\\' || ch == '/'; }

// Appends the components of rel to parts, resolving "." and "..";
// ".." stops at the root.
void AddComponents(std::string_view rel, std::vector<std::string> *parts) {
  while (!rel.empty()) {
    size_t end = 0;
    while (end < rel.size() && !IsSeparator(rel[end])) {
      ++end;
    }
    std::string_view part = rel.substr(0, end);
    // Takes the separator too; doubled or trailing ones give empty parts, which are skipped.
    rel.remove_prefix(end < rel.size() ? end + 1 : end);
    if (part.empty() || part == ".") {
      continue;
    }
    if (part == "..") {
      if (!parts->empty()) {
        parts->pop_back();
      }
      continue;
    }
    std::string upper(part);
    for (char &ch : upper) {
      ch = ansi::ToUpper(ch);
    }
    parts->push_back(std::move(upper));
  }
}

}  // namespace

bool HasDirectory(const char *path) {
  for (const char *p = path; *p != '\0'; ++p) {
    if (*p == ':' || IsSeparator(*p)) {
      return true;
    }
  }
  return false;
}

bool FullDosPath(const char *path, std::string *pFull) {
  if (path == nullptr || path[0] == '\0') {
    return false;
  }
  std::string_view rest(path);
  char drive;
  if (rest.size() >= 2 && rest[1] == ':') {
    drive = ansi::ToUpper(rest[0]);
    rest.remove_prefix(2);
  } else {
    // Drives count from 1, so 3 becomes 'C'.
    int current = _getdrive();
    if (current < 1 || current > 26) {
      return false;
    }
    drive = static_cast<char>('A' + current - 1);
  }
  if (drive < 'A' || drive > 'Z') {
    return false;
  }
  std::vector<std::string> parts;
  if (rest.empty() || !IsSeparator(rest[0])) {
    char cwd[_MAX_PATH];
    // The current directory applies only when it is on the wanted drive; otherwise the path starts
    // at the root. Adding 2 skips its "C:".
    if (_getdrive() == drive - 'A' + 1 && _getcwd(cwd, sizeof cwd) != nullptr && cwd[0] != '\0' && cwd[1] == ':') {
      AddComponents(cwd + 2, &parts);
    }
  }
  AddComponents(rest, &parts);
  pFull->assign(1, drive);
  *pFull += ":";
  for (const std::string &part : parts) {
    *pFull += '\\';
    *pFull += part;
  }
  // Without parts the result is the root, "C:\", not a bare "C:".
  if (parts.empty()) {
    *pFull += '\\';
  }
  return true;
}

}  // namespace win16
