// The records of the calls between instances, as both ends write and read
// them: a fixed request, a fixed answer.
#pragma once

#include <cstdint>
#include <cstring>

#include "host/host.h"
#include "win16/user.h"

namespace win16::user::instance_records {

enum class Op : BYTE { kFindWindow = 1, kShowWindow = 2, kSetActiveWindow = 3, kGreet = 4, kBringForward = 5 };

struct Request {
  Op op;
  BYTE fHasClass;
  BYTE fHasTitle;
  BYTE reserved;
  WORD hwnd;
  int16_t nArg;
  char szClass[64];
  char szTitle[128];
};

struct Reply {
  WORD wResult;
  char szTitle[128];
};

// Moves a whole record through a stream, or false when the stream ends
// or fails first.
inline bool WriteAll(int fd, const void *pData, size_t cb) {
  size_t done = 0;
  return host::Write(fd, pData, cb, done) == 0 && done == cb;
}

inline bool ReadAll(int fd, void *pData, size_t cb) {
  size_t done = 0;
  return host::Read(fd, pData, cb, done) == 0 && done == cb;
}

inline void CopyBounded(char *dest, size_t cbDest, LPCSTR src) {
  size_t n = strnlen(src, cbDest - 1);
  memcpy(dest, src, n);
  dest[n] = '\0';
}

// A show command that puts a window in front of the user.
inline bool ShowsInFront(int nCmdShow) {
  return nCmdShow != SW_HIDE && nCmdShow != SW_MINIMIZE && nCmdShow != SW_SHOWMINIMIZED &&
         nCmdShow != SW_SHOWMINNOACTIVE;
}

}  // namespace win16::user::instance_records
