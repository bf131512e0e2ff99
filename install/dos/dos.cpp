// dos.cpp - thin wrappers around INT 21h: load the registers, issue one
// function, turn the carry flag into a result; and the drive's free space.
#include "dos/dos.h"

namespace {

// The function number goes into AH; AL and the other registers start at zero, so callers set only
// what their function reads.
DOSREGS NewRegs(BYTE bFunction) {
  DOSREGS regs = {};
  regs.ax = (WORD)(bFunction << 8);
  return regs;
}

int Result(const DOSREGS &regs) { return regs.cflag ? regs.ax : 0; }

// The search state lives in the caller's block, so DOSFINDNEXT needs the block that DOSFINDFIRST
// filled. Both set the transfer area again, as another search may have moved it.
void SetTransferArea(FINDDATA *pfd) {
  DOSREGS regs = NewRegs(0x1A);
  regs.ds = pfd;
  DOS3Call(&regs);
}

}  // namespace

int DOSFINDFIRST(FINDDATA *pfd, LPCSTR lpszPattern, WORD wAttrib) {
  SetTransferArea(pfd);
  DOSREGS regs = NewRegs(0x4E);
  regs.cx = wAttrib;
  regs.ds = const_cast<LPSTR>(lpszPattern);
  DOS3Call(&regs);
  return regs.cflag ? 0 : 1;
}

int DOSFINDNEXT(FINDDATA *pfd) {
  SetTransferArea(pfd);
  DOSREGS regs = NewRegs(0x4F);
  DOS3Call(&regs);
  return regs.cflag ? 0 : 1;
}

int DOSMKDIR(LPCSTR lpszPath) {
  DOSREGS regs = NewRegs(0x39);
  regs.ds = const_cast<LPSTR>(lpszPath);
  DOS3Call(&regs);
  // The extended code must be fetched before another DOS call replaces it.
  return regs.cflag ? DosLastError() : 0;
}

int DosLastError(void) {
  DOSREGS regs = NewRegs(0x59);
  DOS3Call(&regs);
  return regs.ax;
}

int GetCurrentDrive(void) {
  DOSREGS regs = NewRegs(0x19);
  DOS3Call(&regs);
  return LOBYTE(regs.ax);
}

int SetCurrentDrive(int nDrive) {
  DOSREGS regs = NewRegs(0x0E);
  regs.dx = (WORD)nDrive;
  DOS3Call(&regs);
  return LOBYTE(regs.ax);
}

int DOSCWD(LPSTR lpszOut) {
  int nDrive = GetCurrentDrive();
  lpszOut[0] = (char)('A' + nDrive);
  lpszOut[1] = ':';
  lpszOut[2] = '\\';
  lpszOut[3] = '\0';
  // Function 47h counts drives from 1 and gives the path without drive or leading back-slash. For
  // C:\WIN the drive is 2, DX is 3, and "WIN" lands after the three characters already written.
  DOSREGS regs = NewRegs(0x47);
  regs.dx = (WORD)(nDrive + 1);
  regs.ds = lpszOut + 3;
  DOS3Call(&regs);
  return Result(regs);
}

int DosChDir(LPCSTR lpszPath) {
  // Function 3Bh changes a drive's directory but not the current drive, so the drive is selected
  // first.
  if (lpszPath[0] != '\0' && lpszPath[1] == ':') {
    SetCurrentDrive(((lpszPath[0] | 0x20) - 'a') & 0xFF);
  }
  DOSREGS regs = NewRegs(0x3B);
  regs.ds = const_cast<LPSTR>(lpszPath);
  DOS3Call(&regs);
  return Result(regs);
}

int DOSVALIDDIR(LPCSTR lpszPath) {
  char szSaved[128];
  DOSCWD(szSaved);
  BOOL fValid = DosChDir(lpszPath) == 0;
  // The saved path starts with its drive letter, so this brings back the drive as well.
  DosChDir(szSaved);
  return fValid ? 1 : 0;
}

// INT 21h function 36h holds at most 65,535 clusters (2 GB) in its 16-bit
// registers; the run time's call gives a large drive's real count.
long long DOSDISKFREESPACE(int nDrive) {
  if (nDrive < 0) return -1;
  struct diskfree_t df;
  if (_dos_getdiskfree((unsigned)nDrive, &df) != 0) return -1;
  return (long long)((unsigned long long)df.avail_clusters * df.sectors_per_cluster * df.bytes_per_sector);
}
