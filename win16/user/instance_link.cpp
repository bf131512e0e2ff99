// The second-instance calls over a stream.
#include "user/instance_link.h"

#include <cstring>

#include "host/host.h"
#include "user/window.h"
#include "win16/gdi.h"
#include "win16/user.h"

namespace win16::user {

namespace {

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

int g_link = -1;
bool g_fBroughtForward = false;  // a call of this instance brought the previous one forward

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

bool IsLocal(const Window *pWindow) { return pWindow && pWindow->hwndRemote == 0; }

// For the transcript: the window brought forward instead of the one asked.
std::string Forwarded(HWND hwndAsked, HWND hwndForward) {
  if (hwndForward == hwndAsked) {
    return "";
  }
  char szTitle[128] = "";
  GetWindowText(hwndForward, szTitle, sizeof szTitle);
  return std::string(" (\"") + szTitle + "\" brought forward)";
}

bool CanWorkIn(const Window *pWindow) {
  return IsLocal(pWindow) && !pWindow->fNoActivate && IsShown(pWindow) && IsReachable(pWindow);
}

// The window that a later instance's call brings forward: the asked one
// when the user can work in it, else the one the user works in (the
// active window, or the topmost shown and enabled one), so that a hidden
// main window is not shown over the dialog that runs the program and a
// window a modal dialog disables gives way to that dialog.  The asked one
// when nothing else is up.
HWND WorkingWindow(HWND hwndAsked) {
  if (CanWorkIn(Lookup(hwndAsked))) {
    return hwndAsked;
  }
  if (CanWorkIn(Lookup(GetActiveWindow()))) {
    return GetActiveWindow();
  }
  const std::vector<HWND> &topLevels = TopLevelWindows();
  for (auto it = topLevels.rbegin(); it != topLevels.rend(); ++it) {
    if (CanWorkIn(Lookup(*it))) {
      return *it;
    }
  }
  return hwndAsked;
}

// Activates the window and has it painted anew, whole.
void BringForward(HWND hwnd) {
  SetActiveWindow(hwnd);
  InvalidateRect(hwnd, nullptr, TRUE);
}

// What a user calls the program: the title of its main window (the first
// of its own top-level windows that has one), else the active window's.
std::string ProgramName() {
  HWND hwndMain = 0;
  for (HWND hwnd : TopLevelWindows()) {
    const Window *pWindow = Lookup(hwnd);
    if (IsLocal(pWindow) && pWindow->pClass && !pWindow->pClass->fSystem && !pWindow->text.empty() &&
        (hwndMain == 0 || hwnd < hwndMain)) {
      hwndMain = hwnd;
    }
  }
  const Window *pMain = Lookup(hwndMain ? hwndMain : GetActiveWindow());
  return pMain ? pMain->text : std::string();
}

// A show command that puts a window in front of the user.
bool ShowsInFront(int nCmdShow) {
  return nCmdShow != SW_HIDE && nCmdShow != SW_MINIMIZE && nCmdShow != SW_SHOWMINIMIZED &&
         nCmdShow != SW_SHOWMINNOACTIVE;
}

}  // namespace

void SetPreviousInstanceLink(int fd) {
  g_link = fd;
  g_fBroughtForward = false;
}

bool GreetPreviousInstance(std::string *pName) {
  Request request{};
  request.op = Op::kGreet;
  Reply reply{};
  if (!Call(request, &reply) || reply.wResult == 0) {
    return false;
  }
  reply.szTitle[sizeof reply.szTitle - 1] = '\0';
  *pName = reply.szTitle;
  return true;
}

bool BringPreviousInstanceForward() {
  if (!g_fBroughtForward) {
    Request request{};
    request.op = Op::kBringForward;
    Reply reply{};
    g_fBroughtForward = Call(request, &reply) && reply.wResult != 0;
  }
  return g_fBroughtForward;
}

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
  bool fDone = Call(request, &reply) && reply.wResult != 0;
  g_fBroughtForward = g_fBroughtForward || (fDone && ShowsInFront(nCmdShow));
  return fDone;
}

BOOL RemoteSetActiveWindow(HWND hwndRemote) {
  Request request{};
  request.op = Op::kSetActiveWindow;
  request.hwnd = hwndRemote;
  Reply reply{};
  bool fDone = Call(request, &reply) && reply.wResult != 0;
  g_fBroughtForward = g_fBroughtForward || fDone;
  return fDone;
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
      bool fLocal = IsLocal(Lookup(request.hwnd));
      HWND hwndForward = fLocal && ShowsInFront(request.nArg) ? WorkingWindow(request.hwnd) : request.hwnd;
      if (fLocal && hwndForward != request.hwnd) {
        BringForward(hwndForward);
      } else if (fLocal) {
        ShowWindow(request.hwnd, request.nArg);
      }
      reply.wResult = fLocal;
      line = "ShowWindow \"" + std::string(szTitle) + "\" " + std::to_string(request.nArg) +
             Forwarded(request.hwnd, hwndForward);
      break;
    }
    case Op::kSetActiveWindow: {
      bool fLocal = IsLocal(Lookup(request.hwnd));
      HWND hwndForward = fLocal ? WorkingWindow(request.hwnd) : request.hwnd;
      if (fLocal) {
        BringForward(hwndForward);
      }
      reply.wResult = fLocal;
      line = "SetActiveWindow \"" + std::string(szTitle) + "\"" + Forwarded(request.hwnd, hwndForward);
      break;
    }
    case Op::kGreet: {
      reply.wResult = 1;
      CopyBounded(reply.szTitle, sizeof reply.szTitle, ProgramName().c_str());
      line = "greeted";
      break;
    }
    case Op::kBringForward: {
      HWND hwndForward = WorkingWindow(0);
      if (hwndForward) {
        BringForward(hwndForward);
      }
      reply.wResult = hwndForward != 0;
      line = "brought forward" + Forwarded(0, hwndForward);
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
