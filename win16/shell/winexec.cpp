// WinExec: the Program Manager stand-in, or a program on a PC drive.  It
// lives with the shell, which holds the stand-in.
#include <string>

#include "dos/programs.h"
#include "host/ascii.h"
#include "kernel/ansi.h"
#include "shell/progman.h"
#include "win16/dos.h"
#include "win16/kernel.h"

namespace {

// What a started program's instance is called here; instances of every
// module start with the same handle.
constexpr UINT kStarted = 0x0100;

bool IsProgman(const std::string &program) {
  return win16::ascii::EqualNoCase(program.c_str(), "PROGMAN") ||
         win16::ascii::EqualNoCase(program.c_str(), "PROGMAN.EXE");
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
  // The command tail reaches the program as host text, which its start
  // turns back into the ANSI character set.
  int err = win16::dos::StartProgramFile(of.szPathName, win16::ansi::ToUtf8(arguments));
  return err == 0 ? kStarted : UINT(err);
}
