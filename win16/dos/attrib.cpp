#include "dos/attrib.h"

#include <cerrno>

#include "win16/dos.h"

namespace win16::dos {

unsigned ReadAttrib(int fd, const char *entry, const host::FileStat &st) {
  unsigned stored = 0;
  bool fStored = entry ? host::GetDosAttribAt(fd, entry, stored) : host::GetDosAttrib(fd, nullptr, stored);
  unsigned attrib = fStored ? stored & kStoredAttribs : 0;
  if (st.IsDir()) return attrib | _A_SUBDIR;
  if (!st.OwnerWritable()) attrib |= _A_RDONLY;
  return attrib;
}

int WriteAttrib(int fd, const host::FileStat &st, unsigned attrib) {
  attrib &= kStoredAttribs;
  int err = host::SetDosAttrib(fd, nullptr, attrib | (st.IsDir() ? _A_SUBDIR : 0));
  if (err == -ENOTSUP || err == -EOPNOTSUPP) err = 0;  // read-only still survives below
  if (err) return err;
  if (st.IsDir()) return 0;
  uint32_t mode = st.mode & 07777;
  uint32_t wanted = (attrib & _A_RDONLY) ? mode & ~0222u : mode | 0200u;
  return wanted == mode ? 0 : host::ChmodFd(fd, wanted);
}

}  // namespace win16::dos
