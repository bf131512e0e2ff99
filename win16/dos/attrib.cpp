#include "dos/attrib.h"

#include <cerrno>

#include "win16/dos.h"

namespace win16::dos {

unsigned ReadAttrib(int fd, const char *entry, const host::FileStat &st) {
  unsigned stored = 0;
  unsigned attrib = host::GetDosAttrib(fd, entry, stored) ? stored & kStoredAttribs : 0;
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
  int err = fNoneStored && attrib == 0 ? 0 : host::SetDosAttrib(fd, nullptr, attrib | (st.IsDir() ? _A_SUBDIR : 0));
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
