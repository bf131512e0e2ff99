// dos/files.h - the file services' core, shared by the run time's calls and
// INT 21h.  Each returns 0 or a DOS error and does not touch errno.
#pragma once

#include <cstdint>

#include "dos/pc.h"

namespace win16::dos {

struct OpenRequest {
  bool fRead = true;
  bool fWrite = false;
  bool fCreate = false;     // make the file when it is not there
  bool fExclusive = false;  // ... and fail when it is
  bool fTruncate = false;
  bool fAppend = false;
  unsigned createAttrib = 0;  // _A_ bits of a file made
};

int OpenFileAt(Pc &pc, const char *path, const OpenRequest &request, int &handle);
int ReadHandle(Pc &pc, int handle, void *buffer, unsigned count, unsigned &done);
int WriteHandle(Pc &pc, int handle, const void *buffer, unsigned count, unsigned &done);
int CloseHandle(Pc &pc, int handle);
// The handle's file and its drive ready with the same disk in it.
int AccessHandle(Pc &pc, int handle, OpenFile *&file);

// A new file that only the handle wrote, renamed to target's name, with the
// attributes attrib (as they read): its directory's listing takes it as it
// is, with the time the handle set, else made's (read once it was whole).
void NoteReplaced(Pc &pc, const Target &target, const OpenFile &file, const host::FileStat &made, unsigned attrib);

// Renames a file or directory (a directory stays in its parent).  With
// fReplace an existing file newname is replaced in one step.
int RenameEntry(Pc &pc, const char *oldname, const char *newname, bool fReplace);
int MakeDir(Pc &pc, const char *path);
int RemoveDir(Pc &pc, const char *path);
int ChangeDir(Pc &pc, const char *path);
// "\A\B" of drive nDrive (0 = A:), "" for its root.
int CurrentDir(Pc &pc, int nDrive, std::string &out);

}  // namespace win16::dos
