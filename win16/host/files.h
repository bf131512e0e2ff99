// host/files.h - files and directories: on a drive (beneath its root
// descriptor) and on the host as given, their status and their data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace win16::host {

// How a file is opened: one access, and any of the others.
enum OpenFlags : int {
  kOpenRead = 0x00,
  kOpenWrite = 0x01,
  kOpenReadWrite = 0x02,
  kOpenCreate = 0x04,     // with a mode
  kOpenExclusive = 0x08,  // with kOpenCreate: fails when the file exists
  kOpenDirectory = 0x10,  // fails when it is no directory
  kOpenPath = 0x20,       // names the file without opening its data
  kOpenNoFollow = 0x40,   // a symlink at the last step is not followed
};
constexpr int operator|(OpenFlags a, OpenFlags b) { return int(a) | int(b); }

// Where a seek counts from (the values of DOS's SEEK_SET, _CUR, _END).
enum Whence : int { kFromStart = 0, kFromCurrent = 1, kFromEnd = 2 };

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
  uint32_t uid = 0;
  bool IsDir() const;
  bool IsReg() const;
  bool IsLink() const;
  bool OwnerWritable() const;
};

// Opens rel (relative to root, "" for the root itself) beneath root.
int OpenBeneath(int rootFd, const std::string &rel, int flags, uint32_t mode, UniqueFd &out);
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
// The same, each handed to each as it is read (the name only lasts the
// call), so that a large directory needs no list of its names.
int ReadDir(int dirFd, const std::function<void(std::string_view name, bool fLink)> &each);

int MkdirAt(int dirFd, const std::string &name);
int UnlinkAt(int dirFd, const std::string &name, bool fDir);
int RenameAt(int fromDir, const std::string &from, int toDir, const std::string &to);
int ChmodFd(int fd, uint32_t mode);
int SetMtime(int fd, int64_t seconds);

// Reads until count bytes came or the end.
int Read(int fd, void *buffer, size_t count, size_t &done);
// One read of a regular file, which returns fewer bytes than asked for only
// at its end: no second read to learn of it.
int ReadFile(int fd, void *buffer, size_t count, size_t &done);
int Write(int fd, const void *buffer, size_t count, size_t &done);
int Seek(int fd, int64_t offset, int whence, int64_t &position);
int Truncate(int fd, uint64_t size);
// The file's data and size on stable storage (a directory's entries too).
int Fsync(int fd);
// Starts writing the file's dirty data out to the device, without waiting.
// The file system gives the blocks their places as it starts, so a journal
// that orders data before metadata (ext4's default) writes them before it
// commits any later change, such as a rename.  Where the host cannot start
// the write of a range, a whole Fsync.  With a length, only that range,
// and no Fsync where the host cannot.
int StartWriteOut(int fd, int64_t offset = 0, int64_t length = 0);
// Everything written to the file system that fd is on, on stable storage.
int SyncFileSystem(int fd);
int Close(int fd);

struct FsSpace {
  uint64_t blockSize = 0;
  uint64_t totalBlocks = 0;
  uint64_t freeBlocks = 0;
  bool fReadOnly = false;
};
int StatFs(int fd, FsSpace &out);
// Whether the host lets this process write into the directory.
bool CanWriteDir(int dirFd);

std::string ReadHostFile(const std::string &path, size_t maxBytes, int &err);
int WriteHostFile(const std::string &path, const std::string &text);
int MakeHostDirs(const std::string &path);
int HostSymlink(const std::string &target, const std::string &path);
int HostUnlink(const std::string &path);
int HostRename(const std::string &from, const std::string &to);
std::string HostCwd();
// The path with every symlink resolved, or "" when it does not exist.
std::string Canonical(const std::string &path);
int64_t NowSeconds();
int Chmod(int dirFd, const std::string &name, uint32_t mode);

}  // namespace win16::host
