// dos/host.h - the host calls under the DOS layer.  Every file the emulated
// PC touches is reached through a drive's root descriptor with openat2 and
// RESOLVE_BENEATH, so no path (and no symlink inside a drive) leads out of
// the drive's directory.  Results are 0 or a negative host errno.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace win16::dos::host {

// An owned file descriptor.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() { Reset(); }
  UniqueFd(UniqueFd &&other) noexcept : fd_(other.Release()) {}
  UniqueFd &operator=(UniqueFd &&other) noexcept {
    if (this != &other) {
      Reset();
      fd_ = other.Release();
    }
    return *this;
  }
  UniqueFd(const UniqueFd &) = delete;
  UniqueFd &operator=(const UniqueFd &) = delete;
  int Get() const { return fd_; }
  bool Valid() const { return fd_ >= 0; }
  int Release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void Reset(int fd = -1);

 private:
  int fd_ = -1;
};

struct FileStat {
  uint64_t dev = 0;
  uint64_t ino = 0;
  uint64_t size = 0;
  int64_t mtimeNs = 0;
  uint32_t mode = 0;
  uint32_t nlink = 0;
  bool IsDir() const;
  bool IsReg() const;
  bool IsLink() const;
  bool OwnerWritable() const;
};

// Opens rel (relative to root, "" for the root itself) beneath root.
int OpenBeneath(int rootFd, const std::string &rel, int flags, mode_t mode, UniqueFd &out);
// Opens a host path as given (for a drive's own directory).
int OpenHost(const std::string &path, int flags, UniqueFd &out);
// A second descriptor of the same open file.
int Dup(int fd, UniqueFd &out);
int Stat(int fd, FileStat &out);
// The entry itself, symlinks not followed.
int StatAt(int dirFd, const std::string &name, FileStat &out);
int StatHost(const std::string &path, bool fFollow, FileStat &out);

struct DirEntry {
  std::string name;
  bool fLink;
};
// The entries of an open directory, "." and ".." left out.
int ReadDir(int dirFd, std::vector<DirEntry> &out);

// DOS attributes of a file (its user.DOSATTRIB), reached through an open
// descriptor or an entry of an open directory.
// false when the file has none (or the file system keeps no xattrs).
bool GetDosAttrib(int fd, const char *entry, unsigned &attrib);
int SetDosAttrib(int fd, const char *entry, unsigned attrib);

int MkdirAt(int dirFd, const std::string &name);
int UnlinkAt(int dirFd, const std::string &name, bool fDir);
int RenameAt(int fromDir, const std::string &from, int toDir, const std::string &to);
int ChmodFd(int fd, uint32_t mode);
int SetMtime(int fd, int64_t seconds);

int Read(int fd, void *buffer, size_t count, size_t &done);
int Write(int fd, const void *buffer, size_t count, size_t &done);
int Seek(int fd, int64_t offset, int whence, int64_t &position);
int Truncate(int fd, uint64_t size);

// Open-file-description locks that mark a file as held for writing.
int LockForWriting(int fd);       // takes the marker, or -EACCES
int CheckNoWriter(int fd);        // -EACCES when another holder writes
int CheckNoDataLocks(int fd, bool fWrite);  // -EACCES when a foreign lock forbids it

struct FsSpace {
  uint64_t blockSize = 0;
  uint64_t totalBlocks = 0;
  uint64_t freeBlocks = 0;
  bool fReadOnly = false;
};
int StatFs(int fd, FsSpace &out);
// Whether the host lets this process write into the directory.
bool CanWriteDir(int dirFd);

// Watching directories for changes made by anyone.
int WatchInit(UniqueFd &out);
int WatchAdd(int inotifyFd, int dirFd);
void WatchRemove(int inotifyFd, int wd);
struct WatchEvent {
  int wd;
  bool fOverflow;
};
int WatchRead(int inotifyFd, std::vector<WatchEvent> &out);

std::string ReadHostFile(const std::string &path, size_t maxBytes, int &err);
int WriteHostFile(const std::string &path, const std::string &text);
int MakeHostDirs(const std::string &path);
int HostSymlink(const std::string &target, const std::string &path);
int HostUnlink(const std::string &path);
std::string HostCwd();
// The path with every symlink resolved, or "" when it does not exist.
std::string Canonical(const std::string &path);
int64_t NowSeconds();

}  // namespace win16::dos::host
