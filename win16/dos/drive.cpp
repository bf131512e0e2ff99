#include "dos/drive.h"

#include <cctype>
#include <charconv>

#include "win16/dos.h"

namespace win16::dos {
namespace {

std::string_view Trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

bool ParseNumber(std::string_view text, uint64_t &out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// Largest cluster DOS has: 64 sectors of 512 bytes.
constexpr uint64_t kMaxCluster = 32768;

}  // namespace

bool ParseMediumOptions(std::string_view text, MediumOptions &out) {
  bool ok = true;
  while (!text.empty()) {
    size_t end = text.find_first_of(",\n");
    std::string_view item = Trim(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (item.empty() || item.front() == ';' || item.front() == '#') continue;
    size_t eq = item.find('=');
    std::string_view key = Trim(item.substr(0, eq));
    std::string_view value = eq == std::string_view::npos ? std::string_view("1") : Trim(item.substr(eq + 1));
    uint64_t number = 0;
    if (EqualsNoCase(key, "capacity")) {
      ok = ParseNumber(value, number) && ok;
      out.geometry.capacity = number;
    } else if (EqualsNoCase(key, "cluster")) {
      ok = ParseNumber(value, number) && number > 0 && number <= kMaxCluster && ok;
      if (number > 0 && number <= kMaxCluster) out.geometry.cluster = static_cast<uint32_t>(number);
    } else if (EqualsNoCase(key, "writeprotect")) {
      out.fWriteProtect = value == "1" || EqualsNoCase(value, "yes") || EqualsNoCase(value, "true");
    } else if (EqualsNoCase(key, "label")) {
      out.label = std::string(value.substr(0, 11));
    }
  }
  return ok;
}

Drive::Drive(int nIndex, DriveKind kind, std::string hostDir, MediumOptions options)
    : index_(nIndex), kind_(kind), hostDir_(std::move(hostDir)), options_(std::move(options)), medium_(options_) {}

int Drive::Refresh(bool *pfChanged) {
  *pfChanged = false;
  host::FileStat st;
  if (root_.Valid() && kind_ != DriveKind::Removable) return 0;
  if (host::StatHost(hostDir_, true, st) != 0 || !st.IsDir()) {
    if (root_.Valid()) *pfChanged = true;
    Unmount();
    return DOSERR_NOT_READY;
  }
  if (root_.Valid() && st.dev == rootDev_ && st.ino == rootIno_) return 0;
  host::UniqueFd root;
  if (host::OpenHost(hostDir_, host::kOpenPath | host::kOpenDirectory, root) != 0 || host::Stat(root.Get(), st) != 0) {
    Unmount();
    return DOSERR_NOT_READY;
  }
  root_ = std::move(root);
  rootDev_ = st.dev;
  rootIno_ = st.ino;
  ++generation_;
  *pfChanged = true;
  medium_ = options_;
  int err = 0;
  std::string text = host::ReadHostFile(hostDir_ + "/.medium", 4096, err);
  if (err == 0) ParseMediumOptions(text, medium_);
  return 0;
}

int Drive::CheckWritable() const {
  if (medium_.fWriteProtect) return DOSERR_WRITE_PROTECT;
  host::FsSpace space;
  if (host::StatFs(root_.Get(), space) == 0 && space.fReadOnly) return DOSERR_WRITE_PROTECT;
  // The mode bits count even for a superuser, whom the host would let write.
  host::FileStat st;
  if (host::Stat(root_.Get(), st) != 0 || (st.mode & 0222) == 0) return DOSERR_WRITE_PROTECT;
  return host::CanWriteDir(root_.Get()) ? 0 : DOSERR_WRITE_PROTECT;
}

int Drive::FlushWrites() {
  if (!fUnflushed_) return 0;
  host::UniqueFd root;  // the root is held as a path, which syncs nothing
  if (!root_.Valid() || host::OpenBeneath(root_.Get(), ".", host::kOpenRead | host::kOpenDirectory, 0, root) != 0 ||
      host::SyncFileSystem(root.Get()) != 0)
    return DOSERR_WRITE_FAULT;
  fUnflushed_ = false;
  return 0;
}

void Drive::Unmount() {
  FlushWrites();
  fUnflushed_ = false;
  if (root_.Valid()) ++generation_;
  root_.Reset();
  rootDev_ = rootIno_ = 0;
}

}  // namespace win16::dos
