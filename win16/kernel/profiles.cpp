// The profile calls on top of a cache of parsed files.
//
// Every call first compares the file's version on disk (identity, size,
// time, the disk in the drive) with the one the cache was read from, and
// reads the file again when they differ.  Changes are kept as a list of
// pending writes: a re-read replays them, so that a change made meanwhile by
// another program and the changes of this one both survive.  A file on a
// removable disk is written at once; other files when Win16FlushProfiles or
// WritePrivateProfileString(NULL, NULL, NULL, file) asks, and at exit.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "kernel/dos_path.h"
#include "kernel/profile_file.h"
#include "win16/dos.h"
#include "win16/kernel.h"

namespace {

using win16::ProfileFile;

struct PendingWrite {
  std::string section;
  std::optional<std::string> key;    // none: delete the section
  std::optional<std::string> value;  // none: delete the key
};

struct CachedProfile {
  std::string path;  // full DOS path
  bool removable = false;
  bool loaded = false;
  bool exists = false;
  bool readOnly = false;
  Win16FileVersion version{};
  ProfileFile file;
  std::vector<PendingWrite> pending;
};

std::unordered_map<std::string, std::unique_ptr<CachedProfile>> &Cache() {
  static std::unordered_map<std::string, std::unique_ptr<CachedProfile>> cache;
  return cache;
}

bool g_anyPending = false;
// Nonzero while a profile call runs: its own DOS calls must not flush.
int g_busy = 0;

struct BusyScope {
  BusyScope() { ++g_busy; }
  ~BusyScope() { --g_busy; }
  BusyScope(const BusyScope &) = delete;
  BusyScope &operator=(const BusyScope &) = delete;
};

bool SameVersion(const Win16FileVersion &a, const Win16FileVersion &b) {
  return a.dev == b.dev && a.ino == b.ino && a.size == b.size && a.mtimeNs == b.mtimeNs &&
         a.mediumGeneration == b.mediumGeneration;
}

// The cache entry for a file name; a name without drive or directory is in
// the Windows directory.  Null for a name that is no path.
CachedProfile *Lookup(LPCSTR lpszFilename) {
  if (lpszFilename == nullptr || lpszFilename[0] == '\0') {
    return nullptr;
  }
  std::string full;
  if (win16::HasDirectory(lpszFilename)) {
    if (!win16::FullDosPath(lpszFilename, &full)) {
      return nullptr;
    }
  } else {
    char szWindows[_MAX_PATH];
    UINT cch = GetWindowsDirectory(szWindows, sizeof szWindows);
    if (cch == 0 || cch >= sizeof szWindows) {
      return nullptr;
    }
    std::string joined = szWindows;
    if (joined.back() != '\\') {
      joined += '\\';
    }
    joined += lpszFilename;
    if (!win16::FullDosPath(joined.c_str(), &full)) {
      return nullptr;
    }
  }
  auto &slot = Cache()[full];
  if (!slot) {
    slot = std::make_unique<CachedProfile>();
    slot->path = full;
    slot->removable = Win16IsRemovablePath(full.c_str());
  }
  return slot.get();
}

bool ReadWholeFile(const char *path, std::string *pText) {
  int fd = _open(path, _O_RDONLY | _O_BINARY);
  if (fd < 0) {
    return false;
  }
  pText->clear();
  char chunk[32768];
  int n;
  while ((n = _read(fd, chunk, sizeof chunk)) > 0) {
    pText->append(chunk, static_cast<size_t>(n));
  }
  _close(fd);
  return n == 0;
}

bool Apply(ProfileFile &file, const PendingWrite &write) {
  if (!write.key) {
    return file.DeleteSection(write.section);
  }
  if (!write.value) {
    return file.DeleteKey(write.section, *write.key);
  }
  return file.Set(write.section, *write.key, *write.value);
}

// Brings the cache up to the file on disk.  False when the file is there but
// cannot be read (locked by another program, a read error).
bool Refresh(CachedProfile &profile) {
  Win16FileVersion version{};
  bool exists = Win16GetFileVersion(profile.path.c_str(), &version) != FALSE;
  if (profile.loaded && exists == profile.exists && (!exists || SameVersion(version, profile.version))) {
    return true;
  }
  std::string text;
  if (exists && !ReadWholeFile(profile.path.c_str(), &text)) {
    profile.loaded = false;
    return false;
  }
  unsigned attrib = 0;
  profile.readOnly = exists && _dos_getfileattr(profile.path.c_str(), &attrib) == 0 && (attrib & _A_RDONLY);
  profile.file.Parse(text);
  profile.exists = exists;
  profile.version = version;
  profile.loaded = true;
  for (const PendingWrite &write : profile.pending) {
    Apply(profile.file, write);
  }
  return true;
}

// A new file of a name of its own in the file's directory.
int CreateTempBeside(const std::string &path, std::string *pTemp) {
  std::string dir = path.substr(0, path.rfind('\\') + 1);
  for (unsigned n = 0; n <= 0xFFFF; ++n) {
    char name[16];
    wnsprintf(name, sizeof name, "~PRF%04X.TMP", n);
    *pTemp = dir + name;
    int fd = _open(pTemp->c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (fd >= 0 || errno != EEXIST) {
      return fd;
    }
  }
  return -1;
}

bool WriteFileAtomically(const CachedProfile &profile) {
  unsigned attrib = 0;
  if (profile.exists && _dos_getfileattr(profile.path.c_str(), &attrib) == 0 && (attrib & _A_RDONLY)) {
    return false;
  }
  std::string temp;
  int fd = CreateTempBeside(profile.path, &temp);
  if (fd < 0) {
    return false;
  }
  std::string text = profile.file.Text();
  bool ok = true;
  for (size_t done = 0; ok && done < text.size();) {
    unsigned count = static_cast<unsigned>(std::min<size_t>(text.size() - done, 32768));
    int n = _write(fd, text.data() + done, count);
    ok = n == static_cast<int>(count);
    done += count;
  }
  ok = _close(fd) == 0 && ok;
  if (ok && (attrib & (_A_HIDDEN | _A_SYSTEM))) {
    _dos_setfileattr(temp.c_str(), attrib | _A_ARCH);
  }
  ok = ok && Win16ReplaceFile(temp.c_str(), profile.path.c_str()) == 0;
  if (!ok) {
    _unlink(temp.c_str());
  }
  return ok;
}

// Writes the pending changes.  When the file cannot be written they are
// dropped and the file is read again at the next call: the cache never
// claims what the disk does not hold.
bool Flush(CachedProfile &profile) {
  if (profile.pending.empty()) {
    return true;
  }
  bool ok = WriteFileAtomically(profile);
  profile.pending.clear();
  Win16FileVersion version{};
  if (ok && Win16GetFileVersion(profile.path.c_str(), &version)) {
    profile.exists = true;
    profile.version = version;
  } else {
    profile.loaded = false;
  }
  return ok;
}

void FlushAtExit() { Win16FlushProfiles(); }

BOOL Write(LPCSTR lpszFilename, PendingWrite write) {
  BusyScope busy;
  CachedProfile *profile = Lookup(lpszFilename);
  if (profile == nullptr || !Refresh(*profile) || profile->readOnly) {
    return FALSE;
  }
  if (!Apply(profile->file, write)) {
    return TRUE;
  }
  profile->pending.push_back(std::move(write));
  if (profile->removable) {
    return Flush(*profile);
  }
  if (!g_anyPending) {
    static bool atExitSet = false;
    if (!atExitSet) {
      atExitSet = true;
      std::atexit(FlushAtExit);
    }
    g_anyPending = true;
  }
  return TRUE;
}

// Copies a list of names, each followed by a NUL, with one more NUL at the
// end.  A list that does not fit is cut and ends with two NULs.
class ListWriter {
 public:
  ListWriter(LPSTR buffer, int cb) : buffer_(buffer), cb_(static_cast<size_t>(cb)) {}
  void Add(std::string_view name) {
    if (cut_) {
      return;
    }
    if (cb_ >= 2 && len_ + name.size() + 1 <= cb_ - 1) {
      name.copy(buffer_ + len_, name.size());
      len_ += name.size();
      buffer_[len_++] = '\0';
      return;
    }
    cut_ = true;
    if (cb_ >= 2) {
      name.copy(buffer_ + len_, cb_ - 2 - len_);
      len_ = cb_ - 2;
    }
  }
  int Finish() {
    if (cb_ < 2) {
      buffer_[0] = '\0';
      return 0;
    }
    buffer_[len_] = '\0';
    if (cut_ || len_ == 0) {
      buffer_[len_ + 1] = '\0';
    }
    return static_cast<int>(len_);
  }

 private:
  LPSTR buffer_;
  size_t cb_;
  size_t len_ = 0;
  bool cut_ = false;
};

const char kWinIni[] = "WIN.INI";

}  // namespace

int GetPrivateProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszDefault,
                            LPSTR lpszReturnBuffer, int cbReturnBuffer, LPCSTR lpszFilename) {
  if (lpszReturnBuffer == nullptr || cbReturnBuffer <= 0) {
    return 0;
  }
  BusyScope busy;
  CachedProfile *profile = Lookup(lpszFilename);
  const ProfileFile *file = profile != nullptr && Refresh(*profile) ? &profile->file : nullptr;
  if (lpszSection == nullptr || lpszEntry == nullptr) {
    ListWriter list(lpszReturnBuffer, cbReturnBuffer);
    if (file != nullptr && lpszSection == nullptr) {
      file->ForEachSection([&](std::string_view name) { list.Add(name); });
    } else if (file != nullptr) {
      file->ForEachKey(lpszSection, [&](std::string_view name) { list.Add(name); });
    }
    return list.Finish();
  }
  const std::string *value = file != nullptr ? file->Find(lpszSection, lpszEntry) : nullptr;
  lstrcpyn(lpszReturnBuffer, value != nullptr ? value->c_str() : lpszDefault, cbReturnBuffer);
  return lstrlen(lpszReturnBuffer);
}

UINT GetPrivateProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nDefault, LPCSTR lpszFilename) {
  if (lpszSection == nullptr || lpszEntry == nullptr) {
    return static_cast<UINT>(nDefault);
  }
  BusyScope busy;
  CachedProfile *profile = Lookup(lpszFilename);
  const std::string *value =
      profile != nullptr && Refresh(*profile) ? profile->file.Find(lpszSection, lpszEntry) : nullptr;
  if (value == nullptr) {
    return static_cast<UINT>(nDefault);
  }
  UINT n = 0;
  for (char ch : *value) {
    if (ch < '0' || ch > '9') {
      break;
    }
    n = static_cast<UINT>(n * 10 + static_cast<UINT>(ch - '0'));
  }
  return n;
}

BOOL WritePrivateProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszString,
                               LPCSTR lpszFilename) {
  if (lpszSection == nullptr) {
    if (lpszEntry != nullptr || lpszString != nullptr) {
      return FALSE;
    }
    BusyScope busy;
    CachedProfile *profile = Lookup(lpszFilename);
    return profile != nullptr && Flush(*profile);
  }
  PendingWrite write{lpszSection, std::nullopt, std::nullopt};
  if (lpszEntry != nullptr) {
    write.key = lpszEntry;
    if (lpszString != nullptr) {
      write.value = lpszString;
    }
  }
  return Write(lpszFilename, std::move(write));
}

int GetProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszDefault, LPSTR lpszReturnBuffer,
                     int cbReturnBuffer) {
  return GetPrivateProfileString(lpszSection, lpszEntry, lpszDefault, lpszReturnBuffer, cbReturnBuffer,
                                 kWinIni);
}

UINT GetProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nDefault) {
  return GetPrivateProfileInt(lpszSection, lpszEntry, nDefault, kWinIni);
}

BOOL WriteProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszString) {
  return WritePrivateProfileString(lpszSection, lpszEntry, lpszString, kWinIni);
}

void Win16FlushProfiles(void) {
  if (!g_anyPending || g_busy != 0) {
    return;
  }
  BusyScope busy;
  g_anyPending = false;
  for (auto &entry : Cache()) {
    Flush(*entry.second);
  }
}
