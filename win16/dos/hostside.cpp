// The layer's calls for a host program that writes onto the PC's drives
// (send): a host directory put in a drive, a disk's writes put on the
// device, and the entries of a directory that DOS does not show.
#include <algorithm>
#include <cctype>
#include <set>

#include "dos/pc.h"
#include "dos/resolve.h"

using namespace win16;
using namespace win16::dos;

BOOL Win16AttachDisk(int nDrive, LPCSTR lpszHostDir, DWORD dwCapacity) {
  Pc *pc = Pc::Get();
  if (!pc || nDrive < 0 || nDrive >= 26 || !lpszHostDir) return FALSE;
  MediumOptions options;
  options.geometry.capacity = dwCapacity;
  pc->drives[static_cast<size_t>(nDrive)] =
      std::make_unique<Drive>(nDrive, DriveKind::Removable, lpszHostDir, std::move(options));
  pc->listings.InvalidateDrive(nDrive);
  return TRUE;
}

int Win16SyncDisk(int nDrive) {
  Pc *pc = Pc::Get();
  Drive *drive = pc ? pc->DriveAt(nDrive) : nullptr;
  if (!drive) return FailCrt(DOSERR_INVALID_DRIVE);
  if (int err = pc->Access(*drive, false)) return FailCrt(err);
  drive->NoteUnflushedWrites();
  int err = pc->FlushWrites();
  return err ? FailCrt(err) : 0;
}

int Win16ListUnshownEntries(LPCSTR lpszDosDir, void (*pfnEntry)(LPCSTR lpszHostName, BOOL fDir, void *pParam),
                            void *pParam) {
  Pc *pc = Pc::Get();
  if (!pc) return FailCrt(DOSERR_INVALID_DRIVE);
  Target target;
  if (int err = Locate(*pc, lpszDosDir, false, target)) return FailCrt(err);
  if (!target.fRoot && (!target.fExists || !target.IsDir())) return FailCrt(DOSERR_PATH_NOT_FOUND);
  std::string rel = target.Rel();
  std::shared_ptr<const Listing> listing;
  if (int err = ListDir(*pc, *target.drive, rel, listing)) return FailCrt(err);
  host::UniqueFd dir;
  if (int err = host::OpenBeneath(target.drive->RootFd(), rel.empty() ? "." : rel,
                                  host::kOpenRead | host::kOpenDirectory, 0, dir))
    return FailCrt(DosErrorOfHost(err, true));
  std::vector<host::DirEntry> entries;
  if (int err = host::ReadDir(dir.Get(), entries)) return FailCrt(DosErrorOfHost(err, true));
  std::set<std::string> shown;
  for (Listing::Pos pos = listing->Begin(); pos != listing->End(); listing->Next(pos))
    shown.insert(std::string(listing->HostName(listing->At(pos))));
  int count = 0;
  for (const host::DirEntry &entry : entries) {
    if (shown.count(entry.name)) continue;
    host::FileStat st;
    bool fDir = host::StatAt(dir.Get(), entry.name, st) == 0 && st.IsDir();
    if (pfnEntry) pfnEntry(entry.name.c_str(), fDir, pParam);
    ++count;
  }
  return count;
}

UINT Win16GetDriveHostDir(int nDrive, LPSTR lpBuffer, UINT cbBuffer) {
  Pc *pc = Pc::Get();
  Drive *drive = pc ? pc->DriveAt(nDrive) : nullptr;
  if (!drive || !lpBuffer || cbBuffer == 0) return 0;
  const std::string &dir = drive->HostDir();
  size_t count = std::min<size_t>(dir.size(), cbBuffer - 1);
  dir.copy(lpBuffer, count);
  lpBuffer[count] = '\0';
  return static_cast<UINT>(count);
}
