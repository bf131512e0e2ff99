// The removable drives' disks, for the Drives menu: what is in a slot, and
// putting a disk in or taking it out by re-pointing the slot's symlink.
#include <cstring>

#include "dos/pc.h"

using namespace win16::dos;
namespace host = win16::host;

namespace {

// A null result stands for no PC, no such drive or a drive of another kind, so the callers need
// one test.
Drive *RemovableDrive(int nDrive) {
  Pc *pc = Pc::Get();
  Drive *drive = pc ? pc->DriveAt(nDrive) : nullptr;
  return drive && drive->Kind() == DriveKind::Removable ? drive : nullptr;
}

// Fixed is an entry that is no symlink, such as a real directory; insert and eject refuse to touch
// it.
enum class Slot { Empty, Symlink, Fixed };

// Looks at the link itself and not at its target, so a link to a directory that is gone still
// counts as Symlink and can be replaced. A failed stat counts as Empty.
Slot SlotOf(const Drive &drive) {
  host::FileStat st;
  if (host::StatHost(drive.HostDir(), false, st) != 0) return Slot::Empty;
  return st.IsLink() ? Slot::Symlink : Slot::Fixed;
}

}  // namespace

BOOL Win16GetDriveInfo(int nDrive, Win16DriveInfo *pInfo) {
  Pc *pc = Pc::Get();
  Drive *drive = pc ? pc->DriveAt(nDrive) : nullptr;
  if (!drive || !pInfo) return FALSE;
  std::memset(pInfo, 0, sizeof *pInfo);
  pInfo->letter = drive->Letter();
  pInfo->type = GetDriveType(nDrive);
  pInfo->nInserted = -1;
  host::FileStat st;
  pInfo->fReady = host::StatHost(drive->HostDir(), true, st) == 0 && st.IsDir();
  pInfo->fSlotFixed = drive->Kind() != DriveKind::Removable || SlotOf(*drive) == Slot::Fixed;
  // Canonical paths on both sides let a medium match through symlinks. When two media lead to the
  // same directory, the later index stays.
  std::string inserted = pInfo->fReady ? host::Canonical(drive->HostDir()) : std::string();
  size_t count = std::min<size_t>(drive->mediaText.size(), WIN16_MAX_MEDIA);
  pInfo->nMedia = static_cast<int>(count);
  for (size_t i = 0; i < count; ++i) {
    const std::string &text = drive->mediaText[i];
    size_t len = std::min(text.size(), sizeof pInfo->szMedium[i] - 1);
    std::memcpy(pInfo->szMedium[i], text.data(), len);
    if (!inserted.empty() && host::Canonical(drive->mediaHost[i]) == inserted) pInfo->nInserted = static_cast<int>(i);
  }
  return TRUE;
}

BOOL Win16InsertDisk(int nDrive, int iMedium) {
  Drive *drive = RemovableDrive(nDrive);
  if (!drive || iMedium < 0 || static_cast<size_t>(iMedium) >= drive->mediaHost.size()) return FALSE;
  Slot slot = SlotOf(*drive);
  if (slot == Slot::Fixed) return FALSE;
  // Making a symlink does not replace an existing name, so the old link has to go first.
  if (slot == Slot::Symlink && host::HostUnlink(drive->HostDir()) != 0) return FALSE;
  return host::HostSymlink(drive->mediaHost[static_cast<size_t>(iMedium)], drive->HostDir()) == 0;
}

BOOL Win16EjectDisk(int nDrive) {
  Drive *drive = RemovableDrive(nDrive);
  if (!drive) return FALSE;
  Slot slot = SlotOf(*drive);
  if (slot == Slot::Fixed) return FALSE;
  // Ejecting from an empty slot succeeds.
  return slot == Slot::Empty || host::HostUnlink(drive->HostDir()) == 0;
}
