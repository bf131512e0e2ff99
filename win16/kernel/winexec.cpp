// WinExec: the Program Manager stand-in, or a program on a PC drive.
#include <strings.h>

#include <string>

#include "dos/programs.h"
#include "shell/progman.h"
#include "win16/dos.h"
#include "win16/kernel.h"

namespace {

// What a started program's instance is called here; instances of every
// module start with the same handle.
constexpr UINT kStarted = 0x0100;

bool IsProgman(const std::string &program) {
  return strcasecmp(program.c_str(), "PROGMAN") == 0 || strcasecmp(program.c_str(), "PROGMAN.EXE") == 0;
}

}  // namespace

UINT WinExec(LPCSTR lpszCmdLine, UINT) {
  std::string program;
  std::string arguments;
  win16::dos::SplitCommandLine(lpszCmdLine ? lpszCmdLine : "", program, arguments);
  if (program.empty()) return DOSERR_FILE_NOT_FOUND;
  if (IsProgman(program)) return win16::shell::StartProgman() ? kStarted : 0;
  OFSTRUCT of;
  if (OpenFile(program.c_str(), &of, OF_EXIST) == HFILE_ERROR) {
    return of.nErrCode == DOSERR_ACCESS_DENIED ? DOSERR_ACCESS_DENIED : DOSERR_FILE_NOT_FOUND;
  }
  int err = win16::dos::StartProgramFile(of.szPathName, arguments);
  return err == 0 ? kStarted : UINT(err);
}
