// The system's critical-error box: what DOS asks when a drive is not ready
// or a disk is write-protected, answered with Retry or Cancel.
#include <cstdio>

#include "shell/shell.h"
#include "win16/dos.h"
#include "win16/user.h"

namespace win16::shell {

namespace {

int CriticalErrorBox(int nDrive, int nError) {
  char szText[128];
  char chDrive = char('A' + (nDrive >= 0 && nDrive < 26 ? nDrive : 0));
  if (nError == DOSERR_WRITE_PROTECT) {
    snprintf(szText, sizeof szText, "Cannot write to drive %c: the disk is write-protected.", chDrive);
  } else {
    snprintf(szText, sizeof szText, "Cannot read from drive %c.", chDrive);
  }
  int nAnswer = MessageBox(0, szText, "System Error", MB_RETRYCANCEL | MB_ICONHAND | MB_SYSTEMMODAL);
  return nAnswer == IDRETRY ? IDRETRY : IDCANCEL;
}

}  // namespace

void InstallCriticalErrorBox() { Win16SetCriticalErrorProc(CriticalErrorBox); }

}  // namespace win16::shell
