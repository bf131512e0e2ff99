// The profile calls on top of a cache of parsed files.
//
// A read call first makes sure that the cached file is still the one on
// disk.  On a fixed drive that is one look at the DOS layer's change queue
// (Win16FileUnchanged); only when something changed in the file's directory
// is the file's version (identity, size, time, the disk in the drive)
// compared, and the file read again when it differs.  A file on a removable
// disk is always compared, since only that sees another disk in the drive.
//
// Changes are kept as a list of pending writes: a re-read replays them, so
// that a change made meanwhile by another program and the changes of this
// one both survive.  A file on a removable disk is written at once.  On a
// fixed disk a write call looks at the disk only once after each read of the
// file, to make sure that a new file can be made beside it (the rewrite
// needs one), and fails when it cannot; otherwise the file is written
// when Win16FlushProfiles or WritePrivateProfileString(NULL, NULL, NULL,
// file) asks, before any other DOS call reaches it by its path (the DOS
// layer's file access hook, set while changes are held), when the PC is
// unloaded, and at exit; each of these looks at the disk first and replays
// the pending writes onto what is there.
//
// The last file named is remembered by its name as given, so that a program
// that names the same file call after call does not have it resolved again:
// a name with a drive and a full path means the same file whatever the
// current directory, and a bare name does while the Windows directory stays.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "host/clock.h"
#include "host/environment.h"
#include "kernel/ansi.h"
#include "kernel/dos_path.h"
#include "kernel/profile_file.h"
#include "win16/dos.h"
#include "win16/kernel.h"

namespace {

using win16::ProfileFile;

// One write call's change.
struct PendingWrite {
  LPCSTR section;
  LPCSTR key;    // null: delete the section
  LPCSTR value;  // null: delete the key
};

// The writes not on disk yet, in their order, packed into one buffer: for
// each, the number of its strings, then the strings, each ended by a NUL.
class PendingLog {
 public:
  bool Empty() const { return bytes_.empty(); }
  void Clear() { bytes_.clear(); }
  void Add(const PendingWrite &write) {
    LPCSTR strings[] = {write.section, write.key, write.value};
    size_t count = write.key == nullptr ? 1 : (write.value == nullptr ? 2 : 3);
    bytes_ += static_cast<char>('0' + count);
    for (size_t i = 0; i < count; ++i) {
      bytes_.append(strings[i], std::strlen(strings[i]) + 1);
    }
  }
  template <typename F>
  void ForEach(F &&f) const {
    for (const char *at = bytes_.data(), *end = at + bytes_.size(); at < end;) {
      size_t count = static_cast<size_t>(*at++ - '0');
      LPCSTR strings[3] = {};
      for (size_t i = 0; i < count; ++i) {
        strings[i] = at;
        at += std::strlen(at) + 1;
      }
      f(PendingWrite{strings[0], strings[1], strings[2]});
    }
  }

 private:
  std::string bytes_;
};

struct CachedProfile {
  std::string path;  // full DOS path
  bool removable = false;
  bool loaded = false;
  bool exists = false;
  bool readOnly = false;
  bool writable = false;  // a new file was made beside it since it was read
  bool dirty = false;     // the file in memory differs from the one read
  Win16FileVersion version{};
  ProfileFile file;
  PendingLog pending;
};

// Whether a file holds pending writes; the file access hook is set then.
bool g_anyPending = false;
// Since when a change has been held.
uint64_t g_heldSinceMs = 0;
// Changes held longer reach the disk at the next look at the message queue.
constexpr uint64_t kLongestHoldMs = 1000;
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

bool IsSeparator(char ch) { return ch == '\\' || ch == '/'; }

// "X:\..." names one file whatever the current drive and directory are.
bool IsFullPath(LPCSTR lpszFilename) {
  return lpszFilename[0] != '\0' && lpszFilename[1] == ':' && IsSeparator(lpszFilename[2]);
}

std::string WindowsDirectory() {
  char szWindows[_MAX_PATH];
  UINT cch = GetWindowsDirectory(szWindows, sizeof szWindows);
  return cch != 0 && cch < sizeof szWindows ? std::string(szWindows, cch) : std::string();
}

// The full DOS path of a profile's name; a name without drive or directory
// is in the Windows directory.  False for a name that is no path.
bool FullProfilePath(LPCSTR lpszFilename, const std::string &windows, std::string *pFull) {
  if (win16::HasDirectory(lpszFilename)) {
    return win16::FullDosPath(lpszFilename, pFull);
  }
  if (windows.empty()) {
    return false;
  }
  std::string joined = windows;
  if (joined.back() != '\\') {
    joined += '\\';
  }
  joined += lpszFilename;
  return win16::FullDosPath(joined.c_str(), pFull);
}

std::unordered_map<std::string, std::unique_ptr<CachedProfile>> &Cache() {
  static std::unordered_map<std::string, std::unique_ptr<CachedProfile>> cache;
  return cache;
}

struct LastName {
  std::string name;     // as the program gave it
  std::string windows;  // the Windows directory then, for a bare name
  CachedProfile *profile = nullptr;
};

// The cache entry for a file name.  Null for a name that is no path.
CachedProfile *Lookup(LPCSTR lpszFilename) {
  static LastName last;
  if (lpszFilename == nullptr || lpszFilename[0] == '\0') {
    return nullptr;
  }
  bool fullPath = IsFullPath(lpszFilename);
  bool bare = !win16::HasDirectory(lpszFilename);
  if (last.profile != nullptr && (fullPath || bare) && last.name == lpszFilename &&
      (fullPath || last.windows == WindowsDirectory())) {
    return last.profile;
  }
  std::string windows = bare ? WindowsDirectory() : std::string();
  std::string full;
  if (!FullProfilePath(lpszFilename, windows, &full)) {
    return nullptr;
  }
  auto &slot = Cache()[full];
  if (!slot) {
    slot = std::make_unique<CachedProfile>();
    slot->path = full;
    slot->removable = Win16IsRemovablePath(full.c_str());
  }
  if (fullPath || bare) {
    last = {lpszFilename, std::move(windows), slot.get()};
  }
  return slot.get();
}

// Parses the file as it is on the disk, read in pieces: a ledger of a
// hundred thousand files is never held whole beside its lines.  False when
// it cannot be read.
bool ParseFile(const char *path, ProfileFile &file) {
  int fd = _open(path, _O_RDONLY | _O_BINARY);
  if (fd < 0) {
    return false;
  }
  bool ok = file.Parse([fd](const std::function<void(std::string_view)> &give) {
    if (_lseek(fd, 0, SEEK_SET) != 0) {
      return false;
    }
    char chunk[32768];
    int n;
    while ((n = _read(fd, chunk, sizeof chunk)) > 0) {
      give(std::string_view(chunk, static_cast<size_t>(n)));
    }
    return n == 0;
  });
  _close(fd);
  return ok;
}

bool Apply(ProfileFile &file, const PendingWrite &write) {
  if (write.key == nullptr) {
    return file.DeleteSection(write.section);
  }
  if (write.value == nullptr) {
    return file.DeleteKey(write.section, write.key);
  }
  return file.Set(write.section, write.key, write.value);
}

// Brings the cache up to the file on disk.  False when the file is there but
// cannot be read (locked by another program, a read error).
bool Refresh(CachedProfile &profile) {
  if (profile.loaded && profile.exists && Win16FileUnchanged(&profile.version)) {
    return true;
  }
  Win16FileVersion version{};
  bool exists = Win16GetFileVersion(profile.path.c_str(), &version) != FALSE;
  if (!exists && errno != ENOENT) {
    // Not absent: its directory could not be read, so nothing is known of it.
    profile.loaded = false;
    return false;
  }
  if (profile.loaded && exists == profile.exists && (!exists || SameVersion(version, profile.version))) {
    profile.version = version;  // the same file, found in a newer listing
    return true;
  }
  if (!exists) {
    profile.file.Parse("");
  } else if (!ParseFile(profile.path.c_str(), profile.file)) {
    profile.loaded = false;
    return false;
  }
  unsigned attrib = 0;
  profile.readOnly = exists && _dos_getfileattr(profile.path.c_str(), &attrib) == 0 && (attrib & _A_RDONLY);
  profile.writable = false;
  profile.exists = exists;
  profile.version = version;
  profile.loaded = true;
  profile.dirty = false;
  profile.pending.ForEach(
      [&profile](const PendingWrite &write) { profile.dirty = Apply(profile.file, write) || profile.dirty; });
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

// Whether the file's directory takes a new file now, as its rewrite needs:
// false when the directory is missing, the disk write-protected, the
// directory read-only or the file itself read-only.  Asked once after each
// read of the file, so that a held write fails at the call when the file
// cannot be written.
bool CanWrite(CachedProfile &profile) {
  if (profile.readOnly) {
    return false;
  }
  if (!profile.writable) {
    std::string probe;
    int fd = CreateTempBeside(profile.path, &probe);
    if (fd >= 0) {
      _close(fd);
      profile.writable = _unlink(probe.c_str()) == 0;
    }
  }
  return profile.writable;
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
  // Written piece by piece: a ledger of a hundred thousand files is never
  // copied whole.
  bool ok = profile.file.WriteText([fd](std::string_view piece) {
    for (size_t done = 0; done < piece.size();) {
      unsigned count = static_cast<unsigned>(std::min<size_t>(piece.size() - done, 32768));
      if (_write(fd, piece.data() + done, count) != static_cast<int>(count)) return false;
      done += count;
    }
    return true;
  });
  ok = ok && _commit(fd) == 0;
  ok = _close(fd) == 0 && ok;
  if (ok && (attrib & (_A_HIDDEN | _A_SYSTEM))) {
    _dos_setfileattr(temp.c_str(), attrib | _A_ARCH);
  }
  // What the profile records (a ledger of copies) must not reach the disk
  // before the files it names: those go first.
  ok = ok && Win16FlushWrites() == 0;
  ok = ok && Win16ReplaceFile(temp.c_str(), profile.path.c_str()) == 0;
  if (!ok) {
    _unlink(temp.c_str());
  }
  return ok;
}

// Writes the pending changes onto what the disk holds now.  When the file
// cannot be written they are dropped and the file is read again at the next
// call: the cache never claims what the disk does not hold.
bool Flush(CachedProfile &profile) {
  if (profile.pending.Empty()) {
    return true;
  }
  bool ok = Refresh(profile) && !profile.readOnly;
  bool known = ok;
  if (ok && profile.dirty) {
    Win16FileVersion version{};
    ok = WriteFileAtomically(profile);
    known = ok && Win16GetFileVersion(profile.path.c_str(), &version);
    profile.exists = true;
    profile.version = version;
  }
  profile.pending.Clear();
  profile.dirty = false;
  profile.loaded = profile.loaded && known;
  return ok;
}

// Whether path is dir or lies below it (both full DOS paths).
bool IsAtOrBelow(const std::string &path, std::string_view dir) {
  if (path.size() < dir.size() || !win16::ansi::FoldedEqual()(std::string_view(path).substr(0, dir.size()), dir)) {
    return false;
  }
  return path.size() == dir.size() || dir.back() == '\\' || path[dir.size()] == '\\';
}

void FlushTouched(LPCSTR lpszDosPath);
void FlushAtExit() { Win16FlushProfiles(); }

void NoteWhetherPending() {
  bool any =
      std::any_of(Cache().begin(), Cache().end(), [](const auto &entry) { return !entry.second->pending.Empty(); });
  if (any == g_anyPending) {
    return;
  }
  static bool atExitSet = false;
  if (any && !atExitSet) {
    atExitSet = true;
    win16::host::AtExit(FlushAtExit);
  }
  g_anyPending = any;
  g_heldSinceMs = win16::host::MonotonicMs();
  Win16SetFileAccessHook(any ? FlushTouched : nullptr);
}

// Flushes the files at or below a DOS path, all of them for null; the DOS
// layer calls it before it reaches that path.
void FlushTouched(LPCSTR lpszDosPath) {
  if (!g_anyPending || g_busy != 0) {
    return;
  }
  BusyScope busy;
  for (auto &entry : Cache()) {
    if (lpszDosPath == nullptr || IsAtOrBelow(entry.second->path, lpszDosPath)) {
      Flush(*entry.second);
    }
  }
  NoteWhetherPending();
}

BOOL Write(LPCSTR lpszFilename, const PendingWrite &write) {
  BusyScope busy;
  CachedProfile *profile = Lookup(lpszFilename);
  if (profile == nullptr) {
    return FALSE;
  }
  if (profile->removable) {
    if (!Refresh(*profile) || profile->readOnly) {
      return FALSE;
    }
    if (!Apply(profile->file, write)) {
      return TRUE;
    }
    profile->pending.Add(write);
    profile->dirty = true;
    return Flush(*profile);
  }
  if ((!profile->loaded && !Refresh(*profile)) || !CanWrite(*profile)) {
    return FALSE;
  }
  // Kept even when it changes nothing here: the disk may hold another value
  // by the time the file is written.
  profile->dirty = Apply(profile->file, write) || profile->dirty;
  profile->pending.Add(write);
  if (!g_anyPending) {
    NoteWhetherPending();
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
      // The names before may fill the buffer to its last byte but one.
      if (len_ < cb_ - 2) {
        name.copy(buffer_ + len_, cb_ - 2 - len_);
      }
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

std::string_view DefaultWithoutTrailingBlanks(LPCSTR lpszDefault) {
  std::string_view def = lpszDefault != nullptr ? lpszDefault : "";
  while (!def.empty() && (def.back() == ' ' || def.back() == '\t')) {
    def.remove_suffix(1);
  }
  return def;
}

}  // namespace

int GetPrivateProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszDefault, LPSTR lpszReturnBuffer,
                            int cbReturnBuffer, LPCSTR lpszFilename) {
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
  std::optional<std::string_view> value = file != nullptr ? file->Find(lpszSection, lpszEntry) : std::nullopt;
  std::string_view copied = value ? ProfileFile::Unquote(*value) : DefaultWithoutTrailingBlanks(lpszDefault);
  copied = copied.substr(0, copied.find('\0'));  // a program sees a C string
  size_t cch = std::min(copied.size(), static_cast<size_t>(cbReturnBuffer) - 1);
  copied.copy(lpszReturnBuffer, cch);
  lpszReturnBuffer[cch] = '\0';
  return static_cast<int>(cch);
}

UINT GetPrivateProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nDefault, LPCSTR lpszFilename) {
  if (lpszSection == nullptr || lpszEntry == nullptr) {
    return static_cast<UINT>(nDefault);
  }
  BusyScope busy;
  CachedProfile *profile = Lookup(lpszFilename);
  std::optional<std::string_view> value =
      profile != nullptr && Refresh(*profile) ? profile->file.Find(lpszSection, lpszEntry) : std::nullopt;
  if (!value) {
    return static_cast<UINT>(nDefault);
  }
  UINT n = 0;
  for (char ch : ProfileFile::Unquote(*value)) {
    if (ch < '0' || ch > '9') {
      break;
    }
    n = static_cast<UINT>(n * 10 + static_cast<UINT>(ch - '0'));
  }
  return n;
}

BOOL WritePrivateProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszString, LPCSTR lpszFilename) {
  if (lpszSection == nullptr) {
    if (lpszEntry != nullptr || lpszString != nullptr) {
      return FALSE;
    }
    BusyScope busy;
    CachedProfile *profile = Lookup(lpszFilename);
    bool ok = profile != nullptr && Flush(*profile);
    NoteWhetherPending();
    return ok;
  }
  return Write(lpszFilename, PendingWrite{lpszSection, lpszEntry, lpszEntry != nullptr ? lpszString : nullptr});
}

BOOL Win16ProfileUnreadable(LPCSTR lpszFilename) {
  BusyScope busy;
  CachedProfile *profile = Lookup(lpszFilename);
  return profile != nullptr && !profile->loaded;
}

int GetProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszDefault, LPSTR lpszReturnBuffer,
                     int cbReturnBuffer) {
  return GetPrivateProfileString(lpszSection, lpszEntry, lpszDefault, lpszReturnBuffer, cbReturnBuffer, kWinIni);
}

UINT GetProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nDefault) {
  return GetPrivateProfileInt(lpszSection, lpszEntry, nDefault, kWinIni);
}

BOOL WriteProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszString) {
  return WritePrivateProfileString(lpszSection, lpszEntry, lpszString, kWinIni);
}

void Win16FlushProfiles(void) {
  FlushTouched(nullptr);
  Win16FlushWrites();
}

void Win16FlushHeldProfiles(void) {
  if (g_anyPending && win16::host::MonotonicMs() - g_heldSinceMs >= kLongestHoldMs) {
    FlushTouched(nullptr);
  }
}
