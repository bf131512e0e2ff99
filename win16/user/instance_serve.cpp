// The first instance's end of the calls between instances: it makes a
// later instance's call on this process's windows.
#include "user/instance_serve.h"

#include <string>
#include <vector>

#include "user/instance_records.h"
#include "user/window.h"
#include "win16/gdi.h"
#include "win16/user.h"

namespace win16::user {

namespace {

using namespace instance_records;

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

}  // namespace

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
