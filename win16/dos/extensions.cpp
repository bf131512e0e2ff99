// The layer's own calls for its profile code: replacing a file in one step
// and telling whether a file changed.  A profile read on a fixed drive costs
// one read of the change queue when nothing changed: the listing cache's
// watches already see every change, so a file's version carries the serial
// of the listing it came from, and that serial stays live until a change.
#include <cctype>
#include <cstdio>
#include <iterator>

#include "dos/files.h"
#include "dos/resolve.h"

using namespace win16::dos;

int Win16ReplaceFile(LPCSTR tmp, LPCSTR dest) {
  Pc *pc = Pc::Get();
  if (!pc) return FailCrt(DOSERR_INVALID_DRIVE);
  int err = RenameEntry(*pc, tmp, dest, true);
  // The rename named dest's drive already: no second walk to find it.
  DosPath path;
  if (!err && (err = ParseDosPath(*pc, dest, false, path)) == 0) pc->DriveAt(path.nDrive)->NoteUnflushedWrites();
  return err ? FailCrt(err) : 0;
}

BOOL Win16GetFileVersion(LPCSTR dosPath, Win16FileVersion *pVersion) {
  Pc *pc = Pc::Get();
  if (!pc) return FailCrt(DOSERR_INVALID_DRIVE), FALSE;
  // The entry is as fresh as the directory's listing, which any change drops.
  Target target;
  int err = Locate(*pc, dosPath, false, target);
  if (!err && (!target.fExists || target.IsDir())) err = DOSERR_FILE_NOT_FOUND;
  if (err) return FailCrt(err), FALSE;
  if (pVersion) {
    pVersion->dev = target.entry.dev;
    pVersion->ino = target.entry.ino;
    pVersion->size = target.entry.size;
    pVersion->mtimeNs = target.entry.mtimeNs;
    pVersion->mediumGeneration = target.drive->Generation();
    pVersion->watch = target.listingSerial;
  }
  return TRUE;
}

BOOL Win16FileUnchanged(const Win16FileVersion *pVersion) {
  Pc *pc = Pc::Get();
  if (!pc || !pVersion || pVersion->watch == 0) return FALSE;
  pc->listings.Poll();
  int nDrive = 0;
  if (!pc->listings.IsLive(pVersion->watch, nDrive)) return FALSE;
  // Only a look at its slot tells whether a removable drive holds another disk.
  Drive *drive = pc->DriveAt(nDrive);
  return drive && drive->Kind() != DriveKind::Removable && !pc->faults.NotReady(nDrive) &&
         drive->Generation() == pVersion->mediumGeneration;
}

BOOL Win16IsRemovablePath(LPCSTR dosPath) {
  Pc *pc = Pc::Get();
  if (!pc || !dosPath) return FALSE;
  int nDrive =
      dosPath[0] && dosPath[1] == ':' ? std::toupper(static_cast<unsigned char>(dosPath[0])) - 'A' : pc->currentDrive;
  Drive *drive = pc->DriveAt(nDrive);
  return drive && drive->Kind() == DriveKind::Removable;
}

BOOL Win16FindOversizeFile(LPCSTR lpszDir, UINT iFile, LPSTR lpszName) {
  std::shared_ptr<const Listing> listing;
  int rc = CrtCall([&](Pc &pc) {
    Target target;
    if (int err = Locate(pc, lpszDir, false, target)) return err;
    if (!target.IsDir()) return static_cast<int>(DOSERR_PATH_NOT_FOUND);
    return ListDir(pc, *target.drive, target.Rel(), listing);
  });
  if (rc != 0 || iFile >= listing->oversized.size()) return FALSE;
  auto it = listing->oversized.begin();
  std::advance(it, iFile);
  std::snprintf(lpszName, 13, "%s", it->c_str());
  return TRUE;
}
