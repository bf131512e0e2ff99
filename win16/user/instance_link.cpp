// The second-instance calls over a stream.
#include "user/instance_link.h"

#include <cstring>

#include "host/host.h"
#include "user/window.h"
#include "win16/user.h"

namespace win16::user {

namespace {

enum class Op : BYTE { kFindWindow = 1, kShowWindow = 2, kSetActiveWindow = 3 };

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

int g_link = -1;

// Moves a whole record through a stream, or false when the stream ends
// or fails first.
bool WriteAll(int fd, const void *pData, size_t cb) {
  size_t done = 0;
  return host::Write(fd, pData, cb, done) == 0 && done == cb;
}

bool ReadAll(int fd, void *pData, size_t cb) {
  size_t done = 0;
  return host::Read(fd, pData, cb, done) == 0 && done == cb;
}

void CopyBounded(char *dest, size_t cbDest, LPCSTR src) {
  size_t n = strnlen(src, cbDest - 1);
  memcpy(dest, src, n);
  dest[n] = '\0';
}

bool Call(const Request &request, Reply *pReply) {
  return g_link >= 0 && WriteAll(g_link, &request, sizeof request) && ReadAll(g_link, pReply, sizeof *pReply);
}

std::string Quote(const char *psz, bool fPresent) { return fPresent ? std::string("\"") + psz + "\"" : "null"; }

}  // namespace

void SetPreviousInstanceLink(int fd) { g_link = fd; }

HWND RemoteFindWindow(LPCSTR lpClassName, LPCSTR lpWindowName) {
  if (g_link < 0 || (lpClassName && IS_INTRESOURCE(lpClassName))) {
    return 0;
  }
  Request request{};
  request.op = Op::kFindWindow;
  request.fHasClass = lpClassName != nullptr;
  request.fHasTitle = lpWindowName != nullptr;
  CopyBounded(request.szClass, sizeof request.szClass, lpClassName ? lpClassName : "");
  CopyBounded(request.szTitle, sizeof request.szTitle, lpWindowName ? lpWindowName : "");
  Reply reply{};
  if (!Call(request, &reply) || reply.wResult == 0) {
    return 0;
  }
  reply.szTitle[sizeof reply.szTitle - 1] = '\0';
  return MakeRemoteProxy(reply.wResult, reply.szTitle);
}

BOOL RemoteShowWindow(HWND hwndRemote, int nCmdShow) {
  Request request{};
  request.op = Op::kShowWindow;
  request.hwnd = hwndRemote;
  request.nArg = int16_t(nCmdShow);
  Reply reply{};
  return Call(request, &reply) && reply.wResult != 0;
}

BOOL RemoteSetActiveWindow(HWND hwndRemote) {
  Request request{};
  request.op = Op::kSetActiveWindow;
  request.hwnd = hwndRemote;
  Reply reply{};
  return Call(request, &reply) && reply.wResult != 0;
}

bool ServeInstanceCall(int fd, std::string *describe) {
  Request request{};
  if (!ReadAll(fd, &request, sizeof request)) {
    return false;
  }
  request.szClass[sizeof request.szClass - 1] = '\0';
  request.szTitle[sizeof request.szTitle - 1] = '\0';
  Reply reply{};
  std::string line;
  char szTitle[128] = "";
  GetWindowText(request.hwnd, szTitle, sizeof szTitle);
  switch (request.op) {
    case Op::kFindWindow: {
      HWND hwnd =
          FindWindow(request.fHasClass ? request.szClass : nullptr, request.fHasTitle ? request.szTitle : nullptr);
      // Only this process's own windows answer.
      Window *pWindow = Lookup(hwnd);
      reply.wResult = (pWindow && pWindow->hwndRemote == 0) ? hwnd : 0;
      if (reply.wResult) {
        GetWindowText(hwnd, reply.szTitle, sizeof reply.szTitle);
      }
      line = "FindWindow " + Quote(request.szClass, request.fHasClass) + " " +
             Quote(request.szTitle, request.fHasTitle) + (reply.wResult ? " found" : " not found");
      break;
    }
    case Op::kShowWindow: {
      Window *pWindow = Lookup(request.hwnd);
      bool fLocal = pWindow && pWindow->hwndRemote == 0;
      if (fLocal) {
        ShowWindow(request.hwnd, request.nArg);
      }
      reply.wResult = fLocal;
      line = "ShowWindow \"" + std::string(szTitle) + "\" " + std::to_string(request.nArg);
      break;
    }
    case Op::kSetActiveWindow: {
      Window *pWindow = Lookup(request.hwnd);
      bool fLocal = pWindow && pWindow->hwndRemote == 0;
      if (fLocal) {
        SetActiveWindow(request.hwnd);
      }
      reply.wResult = fLocal;
      line = "SetActiveWindow \"" + std::string(szTitle) + "\"";
      break;
    }
    default:
      return false;
  }
  if (describe) {
    *describe = line;
  }
  return WriteAll(fd, &reply, sizeof reply);
}

}  // namespace win16::user
