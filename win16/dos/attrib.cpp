#include "dos/attrib.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "win16/dos.h"

namespace win16::dos {
namespace {

constexpr char kAttribName[] = "user.DOSATTRIB";

// The attributes in an xattr's value of len bytes (negative: none) read
// into text, which has room for the terminator.
bool ParseDosAttrib(char *text, long len, unsigned &attrib) {
  if (len < 0) return false;
  text[len] = '\0';
  // Samba writes "0x%x", possibly followed by a binary blob.
  if (len < 3 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X')) return false;
  attrib = static_cast<unsigned>(std::strtoul(text + 2, nullptr, 16));
  return true;
}

// The DOS attributes stored on a file, reached through an open descriptor
// or an entry of an open directory; false when the file has none (or the
// file system keeps no xattrs).
bool GetDosAttrib(int fd, const char *entry, unsigned &attrib) {
  char text[64];
  return ParseDosAttrib(text, host::GetXattr(fd, entry, kAttribName, text, sizeof text - 1), attrib);
}

int SetDosAttrib(int fd, const char *entry, unsigned attrib) {
  char text[16];
  int len = std::snprintf(text, sizeof text, "0x%x", attrib);
  return host::SetXattr(fd, entry, kAttribName, text, static_cast<size_t>(len));
}

}  // namespace

unsigned ReadAttrib(int fd, const char *entry, const host::FileStat &st) {
  unsigned stored = 0;
  unsigned attrib = GetDosAttrib(fd, entry, stored) ? stored & kStoredAttribs : 0;
  if (st.IsDir()) return attrib | _A_SUBDIR;
  if (!st.OwnerWritable()) attrib |= _A_RDONLY;
  return attrib;
}

int WriteAttrib(int fd, const host::FileStat &st, unsigned attrib, bool fNoneStored, unsigned *pRead) {
  attrib &= kStoredAttribs;
  uint32_t mode = st.mode & 07777;
  uint32_t wanted = st.IsDir() ? mode : (attrib & _A_RDONLY) ? mode & ~0222u : mode | 0200u;
  // Linux lets the owner (no superuser) change the xattr of a file only while
  // the file is writable: a file that becomes writable gets its bits first,
  // one that becomes read-only loses them last.
  bool fWritableFirst = (wanted & 0200u) && !(mode & 0200u);
  if (fWritableFirst) {
    if (int err = host::ChmodFd(fd, wanted)) return err;
  }
  // Without an xattr a file reads as having none of the stored bits.
  int err = fNoneStored && attrib == 0 ? 0 : SetDosAttrib(fd, nullptr, attrib | (st.IsDir() ? _A_SUBDIR : 0));
  bool fStored = err == 0;
  if (err == -ENOTSUP || err == -EOPNOTSUPP) err = 0;  // read-only still survives below
  if (err) return err;
  if (!fWritableFirst && wanted != mode) {
    if (int errMode = host::ChmodFd(fd, wanted)) return errMode;
  }
  if (pRead) {
    *pRead = fStored ? attrib : 0;
    if (st.IsDir()) *pRead |= _A_SUBDIR;
    if (!st.IsDir() && !(wanted & 0200u)) *pRead |= _A_RDONLY;
  }
  return 0;
}

}  // namespace win16::dos
