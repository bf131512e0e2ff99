// The second instance's end of the calls between instances: it asks the
// previous instance over the link.
#include "user/instance_link.h"

#include "user/instance_records.h"
#include "user/window.h"

namespace win16::user {

namespace {

using namespace instance_records;

int g_link = -1;
bool g_fBroughtForward = false;  // a call of this instance brought the previous one forward

bool Call(const Request &request, Reply *pReply) {
  return g_link >= 0 && WriteAll(g_link, &request, sizeof request) && ReadAll(g_link, pReply, sizeof *pReply);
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

}  // namespace win16::user
