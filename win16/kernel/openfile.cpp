// OpenFile: the kernel's open, with the search for a name without a path.
#include <cstring>
#include <string>
#include <vector>

#include "kernel/dos_path.h"
#include "kernel/module.h"
#include "win16/dos.h"
#include "win16/kernel.h"

namespace {

// Where a name without drive or directory is looked for, in order: the
// current directory, the Windows directory, its SYSTEM directory, the
// program's directory, the directories of PATH.
std::vector<std::string> SearchDirectories() {
  std::vector<std::string> dirs{"."};
  char buf[_MAX_PATH];
  UINT cch = GetWindowsDirectory(buf, sizeof buf);
  if (cch != 0 && cch < sizeof buf) {
    dirs.emplace_back(buf);
  }
  cch = GetSystemDirectory(buf, sizeof buf);
  if (cch != 0 && cch < sizeof buf) {
    dirs.emplace_back(buf);
  }
  if (win16::module::StartDirectory()[0] != '\0') {
    dirs.emplace_back(win16::module::StartDirectory());
  }
  for (const char *env = GetDOSEnvironment(); env != nullptr && *env != '\0'; env += strlen(env) + 1) {
    if (strncmp(env, "PATH=", 5) != 0) {
      continue;
    }
    std::string_view path(env + 5);
    while (!path.empty()) {
      size_t semi = path.find(';');
      std::string_view dir = path.substr(0, semi);
      if (!dir.empty()) {
        dirs.emplace_back(dir);
      }
      path.remove_prefix(semi == std::string_view::npos ? path.size() : semi + 1);
    }
  }
  return dirs;
}

std::vector<std::string> Candidates(LPCSTR lpszFileName, UINT fuMode) {
  std::vector<std::string> paths;
  std::string full;
  if (win16::HasDirectory(lpszFileName) || (fuMode & (OF_CREATE | OF_PARSE))) {
    if (win16::FullDosPath(lpszFileName, &full)) {
      paths.push_back(full);
    }
    return paths;
  }
  for (const std::string &dir : SearchDirectories()) {
    std::string joined = dir == "." ? std::string(lpszFileName) : dir + "\\" + lpszFileName;
    if (win16::FullDosPath(joined.c_str(), &full)) {
      paths.push_back(full);
    }
  }
  return paths;
}

UINT DosErrorOf(int err) {
  switch (err) {
    case EACCES:
      return DOSERR_ACCESS_DENIED;
    case EMFILE:
      return DOSERR_TOO_MANY_OPEN_FILES;
    default:
      return DOSERR_FILE_NOT_FOUND;
  }
}

// Opens (or creates, deletes) one path as the mode asks: the DOS handle, 0
// for a delete, -1 with errno on failure.
int OpenOne(const std::string &path, UINT fuMode) {
  if (fuMode & OF_DELETE) {
    return _unlink(path.c_str());
  }
  if (fuMode & OF_CREATE) {
    return _open(path.c_str(), _O_CREAT | _O_TRUNC | _O_RDWR | _O_BINARY, _S_IREAD | _S_IWRITE);
  }
  static const int kAccess[] = {_O_RDONLY, _O_WRONLY, _O_RDWR, _O_RDONLY};
  return _open(path.c_str(), kAccess[fuMode & 3] | _O_BINARY);
}

}  // namespace

HFILE OpenFile(LPCSTR lpszFileName, LPOFSTRUCT lpOpenBuff, UINT fuMode) {
  if (lpOpenBuff == nullptr) {
    return HFILE_ERROR;
  }
  std::string name = (fuMode & OF_REOPEN) ? lpOpenBuff->szPathName : (lpszFileName ? lpszFileName : "");
  lpOpenBuff->cBytes = sizeof(OFSTRUCT);
  lpOpenBuff->nErrCode = 0;
  std::vector<std::string> candidates = Candidates(name.c_str(), fuMode);
  if (fuMode & OF_PARSE) {
    if (candidates.empty()) {
      lpOpenBuff->nErrCode = DOSERR_PATH_NOT_FOUND;
      return HFILE_ERROR;
    }
    lstrcpyn(lpOpenBuff->szPathName, candidates.front().c_str(), OFS_MAXPATHNAME);
    lpOpenBuff->fFixedDisk = !Win16IsRemovablePath(candidates.front().c_str());
    return 0;
  }
  int firstError = ENOENT;
  for (const std::string &path : candidates) {
    int fd = OpenOne(path, fuMode);
    if (fd < 0) {
      if (firstError == ENOENT) {
        firstError = errno;
      }
      continue;
    }
    lstrcpyn(lpOpenBuff->szPathName, path.c_str(), OFS_MAXPATHNAME);
    lpOpenBuff->fFixedDisk = !Win16IsRemovablePath(path.c_str());
    if (fuMode & OF_DELETE) {
      return 1;
    }
    if (fuMode & OF_EXIST) {
      _close(fd);
    }
    return static_cast<HFILE>(fd);
  }
  lpOpenBuff->nErrCode = DosErrorOf(firstError);
  return HFILE_ERROR;
}
