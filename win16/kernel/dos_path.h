// kernel/dos_path.h - full DOS paths, for the kernel calls that name files.
#pragma once

#include <string>

namespace win16 {

// The full path DOS would take `path` for: drive letter, colon, directories
// from the root with "." and ".." resolved, upper case ("C:\\FENDRAL\\X.INI").
// A path without a drive is on the current drive, a relative one below the
// current directory (below the root for another drive).  False for an empty
// path or a bad drive letter.
bool FullDosPath(const char *path, std::string *pFull);

// True when the name has a drive or a directory part.
bool HasDirectory(const char *path);

}  // namespace win16
