// members.cpp - a member's bytes: the file as it is, or compressed.
//
// A compressed member is the 10-byte signature and then the stream of the
// kit's implode; update expands a member that opens with the signature.  A
// plain file that happens to open with those bytes would be taken for a
// compressed member, so such a file always goes compressed.
#include <win16.h>
#include <win16/dcl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "send.h"

namespace send {
namespace {

// The mark of a compressed member, as update's signature test reads it.
constexpr unsigned char kSignature[10] = {'S', 'Z', 'M', 'V', 'L', 0x06, 0x57, 0x13, 0x40, 0x36};
constexpr unsigned kReadSize = 262144;

// Whether the open file still has the size, date and time it was gathered
// with, and that size is what was read of it.
bool SameAsGathered(const SourceFile &file, int handle, uint64_t cbRead) {
  unsigned date = 0;
  unsigned time = 0;
  return cbRead == file.size && _filelength(handle) == static_cast<LONG>(file.size) &&
         _dos_getftime(handle, &date, &time) == 0 && date == file.date && time == file.time;
}

class MemoryContent : public Content {
 public:
  MemoryContent(std::string bytes, bool fCompressed, bool fChanged)
      : bytes_(std::move(bytes)), fCompressed_(fCompressed), fChanged_(fChanged) {}
  long Read(char *buf, unsigned size) override {
    size_t count = std::min<size_t>(size, bytes_.size() - next_);
    std::memcpy(buf, bytes_.data() + next_, count);
    next_ += count;
    return static_cast<long>(count);
  }
  bool Compressed() const override { return fCompressed_; }
  bool ChangedWhileRead() const override { return fChanged_; }

 private:
  std::string bytes_;
  size_t next_ = 0;
  bool fCompressed_;
  bool fChanged_;
};

// A plain file read as it is written out, to its end whatever its size now:
// the bytes read first to look at its head, then the rest.
class FileContent : public Content {
 public:
  FileContent(const SourceFile &file, int handle, std::string head)
      : file_(file), handle_(handle), head_(std::move(head)), cbRead_(head_.size()) {}
  ~FileContent() override { _close(handle_); }
  FileContent(const FileContent &) = delete;
  FileContent &operator=(const FileContent &) = delete;
  long Read(char *buf, unsigned size) override {
    if (headAt_ < head_.size()) {
      size_t count = std::min<size_t>(size, head_.size() - headAt_);
      std::memcpy(buf, head_.data() + headAt_, count);
      headAt_ += count;
      return static_cast<long>(count);
    }
    int count = _read(handle_, buf, size);
    if (count > 0) cbRead_ += static_cast<unsigned>(count);
    if (count == 0) fChanged_ = !SameAsGathered(file_, handle_, cbRead_);
    return count;
  }
  bool Compressed() const override { return false; }
  bool ChangedWhileRead() const override { return fChanged_; }

 private:
  const SourceFile &file_;
  int handle_;
  std::string head_;
  size_t headAt_ = 0;
  uint64_t cbRead_;
  bool fChanged_ = false;
};

// The smallest dictionary that holds the whole file, 4 KB at most: a larger
// one only costs bits in every distance.
unsigned Dictionary(size_t size) { return size <= 1024 ? 1024 : size <= 2048 ? 2048 : 4096; }

std::string Compress(const std::string &data) {
  struct Io {
    const std::string &in;
    size_t read;
    std::string out;
  } io{data, 0, std::string(reinterpret_cast<const char *>(kSignature), sizeof kSignature)};
  static std::vector<char> work(IMP_BUFFER_SIZE);  // one run compresses one member at a time
  implode(
      [](char *buf, unsigned int *size, void *param) -> unsigned int {
        auto *self = static_cast<Io *>(param);
        size_t count = std::min<size_t>(*size, self->in.size() - self->read);
        std::memcpy(buf, self->in.data() + self->read, count);
        self->read += count;
        return static_cast<unsigned int>(count);
      },
      [](char *buf, unsigned int *size, void *param) { static_cast<Io *>(param)->out.append(buf, *size); },
      work.data(), &io, implode_mode_for(data.data(), data.size()), Dictionary(data.size()));
  return io.out;
}

// Reads the rest of the file onto data; false (errno) on a read error.
bool ReadAll(int handle, std::string &data) {
  std::vector<char> buffer(kReadSize);
  for (;;) {
    int count = _read(handle, buffer.data(), kReadSize);
    if (count == -1) return false;
    if (count == 0) return true;
    data.append(buffer.data(), static_cast<size_t>(count));
  }
}

}  // namespace

std::unique_ptr<Content> MemberContent(const SourceFile &file, bool fCompress, uint64_t &cbStored) {
  int handle = _open(file.dosPath.c_str(), _O_RDONLY | _O_BINARY);
  if (handle == -1) return nullptr;
  // The head of the file, which tells whether it would pass for a
  // compressed member: as much as one read takes, the whole of a small file.
  std::string data(std::min<size_t>(file.size, kReadSize) + 1, '\0');
  int cbHead = _read(handle, data.data(), static_cast<unsigned>(data.size()));
  bool fOk = cbHead != -1;
  data.resize(fOk ? static_cast<size_t>(cbHead) : 0);
  bool fLooksCompressed =
      data.size() >= sizeof kSignature && std::memcmp(data.data(), kSignature, sizeof kSignature) == 0;
  if (fOk && (fCompress || fLooksCompressed)) fOk = ReadAll(handle, data);
  if (!fOk) {
    int err = errno;
    _close(handle);
    errno = err;
    return nullptr;
  }
  if (!fCompress && !fLooksCompressed) {
    cbStored = file.size;
    return std::make_unique<FileContent>(file, handle, std::move(data));
  }
  bool fChanged = !SameAsGathered(file, handle, data.size());
  _close(handle);
  std::string compressed = Compress(data);
  bool fCompressed = fLooksCompressed || compressed.size() < data.size();
  cbStored = fCompressed ? compressed.size() : data.size();
  return std::make_unique<MemoryContent>(fCompressed ? std::move(compressed) : std::move(data), fCompressed, fChanged);
}

std::unique_ptr<Content> TextContent(std::string text) {
  return std::make_unique<MemoryContent>(std::move(text), false, false);
}

}  // namespace send
