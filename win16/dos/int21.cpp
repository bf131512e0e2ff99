// INT 21h: the DOS functions the programs call directly, on the same core
// as the run time's calls.
#include <cstring>

#include "dos/diskfree.h"
#include "dos/files.h"

using namespace win16::dos;

namespace {

constexpr size_t kDtaSize = 43;
constexpr size_t kCwdSize = 64;

void Fail(DOSREGS &regs, int err) {
  regs.ax = static_cast<WORD>(FailDos(err));
  regs.cflag = 1;
}

void Succeed(DOSREGS &regs) { regs.cflag = 0; }

void Finish(DOSREGS &regs, int err) {
  if (err)
    Fail(regs, err);
  else
    Succeed(regs);
}

void Put16(unsigned char *at, unsigned value) {
  at[0] = static_cast<unsigned char>(value & 0xFF);
  at[1] = static_cast<unsigned char>((value >> 8) & 0xFF);
}

void FillDta(unsigned char *dta, const SearchState &state, const Found *found) {
  std::memcpy(dta, state.data(), state.size());
  if (!found) return;
  dta[21] = static_cast<unsigned char>(found->attrib);
  Put16(dta + 22, found->time);
  Put16(dta + 24, found->date);
  Put16(dta + 26, found->size & 0xFFFF);
  Put16(dta + 28, found->size >> 16);
  std::memset(dta + 30, 0, kDtaSize - 30);
  std::memcpy(dta + 30, found->name.data(), std::min<size_t>(found->name.size(), 12));
}

void Find(Pc &pc, DOSREGS &regs, bool fFirst) {
  auto *dta = static_cast<unsigned char *>(pc.dta);
  if (!dta) return Fail(regs, DOSERR_INVALID_DATA);
  SearchState state;
  Found found;
  int err;
  if (fFirst) {
    err = pc.searches.First(pc, static_cast<const char *>(regs.ds), regs.cx, state, found);
  } else {
    std::memcpy(state.data(), dta, state.size());
    err = pc.searches.Next(pc, state, found);
  }
  FillDta(dta, state, err ? nullptr : &found);
  Finish(regs, err);
}

void DiskFree(Pc &pc, DOSREGS &regs) {
  int nDrive = (regs.dx & 0xFF) == 0 ? pc.currentDrive : (regs.dx & 0xFF) - 1;
  Drive *drive = pc.DriveAt(nDrive);
  Space space;
  if (!drive || pc.Access(*drive, false) != 0 || GetSpace(pc, *drive, space) != 0) {
    FailDos(drive ? DOSERR_NOT_READY : DOSERR_INVALID_DRIVE);
    regs.ax = 0xFFFF;
    return;
  }
  space = ClampToRegisters(space);
  regs.ax = static_cast<WORD>(space.sectorsPerCluster);
  regs.bx = static_cast<WORD>(space.freeClusters);
  regs.cx = static_cast<WORD>(space.bytesPerSector);
  regs.dx = static_cast<WORD>(space.totalClusters);
}

void CurrentDirectory(Pc &pc, DOSREGS &regs) {
  int nDrive = (regs.dx & 0xFF) == 0 ? pc.currentDrive : (regs.dx & 0xFF) - 1;
  std::string dir;
  if (!regs.ds) return Fail(regs, DOSERR_INVALID_DATA);
  if (int err = CurrentDir(pc, nDrive, dir)) return Fail(regs, err);
  std::string text = dir.empty() ? "" : dir.substr(1);
  size_t len = std::min(text.size(), kCwdSize - 1);
  std::memcpy(regs.ds, text.data(), len);
  static_cast<char *>(regs.ds)[len] = '\0';
  Succeed(regs);
}

}  // namespace

void DOS3Call(LPDOSREGS pRegs) {
  if (!pRegs) return;
  DOSREGS &regs = *pRegs;
  Pc *pc = Pc::Get();
  if (!pc) return Fail(regs, DOSERR_INVALID_DRIVE);
  const char *path = static_cast<const char *>(regs.ds);
  switch (regs.ax >> 8) {
    case 0x0E:
      if (pc->DriveAt(regs.dx & 0xFF)) pc->currentDrive = regs.dx & 0xFF;
      regs.ax = static_cast<WORD>((regs.ax & 0xFF00) | static_cast<WORD>(pc->LastDrive() + 1));
      return;
    case 0x19:
      regs.ax = static_cast<WORD>((regs.ax & 0xFF00) | static_cast<WORD>(pc->currentDrive));
      return;
    case 0x1A:
      pc->dta = regs.ds;
      return;
    case 0x36:
      return DiskFree(*pc, regs);
    case 0x39:
      return Finish(regs, MakeDir(*pc, path));
    case 0x3B:
      return Finish(regs, ChangeDir(*pc, path));
    case 0x47:
      return CurrentDirectory(*pc, regs);
    case 0x4E:
      return Find(*pc, regs, true);
    case 0x4F:
      return Find(*pc, regs, false);
    case 0x59:
      // Class, action and locus are not kept: "unknown" for all three.
      regs.ax = static_cast<WORD>(pc->lastError);
      regs.bx = 0x0D05;
      regs.cx = static_cast<WORD>((regs.cx & 0x00FF) | 0x0100);
      return;
    default:
      return Fail(regs, DOSERR_INVALID_FUNCTION);
  }
}
