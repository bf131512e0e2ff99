// The layer's own calls for its profile code: replacing a file in one step
// and telling whether a file changed.
#include <fcntl.h>

#include <cctype>

#include "dos/files.h"
#include "dos/resolve.h"

using namespace win16::dos;

int Win16ReplaceFile(LPCSTR tmp, LPCSTR dest) {
  Pc *pc = Pc::Get();
  if (!pc) return FailCrt(DOSERR_INVALID_DRIVE);
  int err = RenameEntry(*pc, tmp, dest, true);
  return err ? FailCrt(err) : 0;
}

BOOL Win16GetFileVersion(LPCSTR dosPath, Win16FileVersion *pVersion) {
  Pc *pc = Pc::Get();
  if (!pc) return FailCrt(DOSERR_INVALID_DRIVE), FALSE;
  Target target;
  int err = Locate(*pc, dosPath, false, target);
  if (!err && (!target.fExists || target.IsDir())) err = DOSERR_FILE_NOT_FOUND;
  host::UniqueFd fd;
  host::FileStat st;
  if (!err && host::OpenBeneath(target.drive->RootFd(), target.Rel(), O_PATH, 0, fd) != 0) err = DOSERR_FILE_NOT_FOUND;
  if (!err && host::Stat(fd.Get(), st) != 0) err = DOSERR_FILE_NOT_FOUND;
  if (err) return FailCrt(err), FALSE;
  if (pVersion) {
    pVersion->dev = st.dev;
    pVersion->ino = st.ino;
    pVersion->size = st.size;
    pVersion->mtimeNs = st.mtimeNs;
    pVersion->mediumGeneration = target.drive->Generation();
  }
  return TRUE;
}

BOOL Win16IsRemovablePath(LPCSTR dosPath) {
  Pc *pc = Pc::Get();
  if (!pc || !dosPath) return FALSE;
  int nDrive = dosPath[0] && dosPath[1] == ':' ? std::toupper(static_cast<unsigned char>(dosPath[0])) - 'A'
                                               : pc->currentDrive;
  Drive *drive = pc->DriveAt(nDrive);
  return drive && drive->Kind() == DriveKind::Removable;
}
