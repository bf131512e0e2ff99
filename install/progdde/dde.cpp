// dde.cpp - the DDE client: the conversation's window, initiate, execute
// and the wait for acknowledgements.
#include "progdde/progdde.h"

HWND hwndDDE;
BOOL fInitiate;
HWND hwndServer;
BOOL fAck;
DWORD dwDdeTimeout = 3000;
BOOL fDdeTimedOut;

namespace {

const char szDdeClass[] = "ddeClass";

}  // namespace

HWND DDEINIT(HINSTANCE hInstance, HINSTANCE hPrevInstance) {
  if (hPrevInstance == 0) {
    WNDCLASS wc = {};
    wc.lpfnWndProc = ddeWndProc;
    wc.hInstance = hInstance;
    wc.lpszClassName = szDdeClass;
    if (!RegisterClass(&wc)) return 0;
  }
  hwndDDE = CreateWindow(szDdeClass, "", 0, 0, 0, 0, 0, 0, 0, hInstance, nullptr);
  return hwndDDE;
}

HWND DDESENDINITIATE(ATOM aService, ATOM aTopic) {
  fInitiate = TRUE;
  hwndServer = 0;
  SendMessage(HWND_BROADCAST, WM_DDE_INITIATE, (WPARAM)hwndDDE, MAKELONG(aService, aTopic));
  fInitiate = FALSE;
  return hwndServer;
}

HWND DDEINITIATE(LPCSTR lpszService, LPCSTR lpszTopic) {
  ATOM aService = GlobalAddAtom(lpszService);
  ATOM aTopic = GlobalAddAtom(lpszTopic);
  HWND hwnd = DDESENDINITIATE(aService, aTopic);
  if (hwnd == 0 && WinExec(lpszService, SW_SHOWNORMAL) >= 32) hwnd = DDESENDINITIATE(aService, aTopic);
  GlobalDeleteAtom(aService);
  GlobalDeleteAtom(aTopic);
  return hwnd;
}

int DDEEXEC(HWND hwndTo, LPCSTR lpszCommand) {
  if (hwndTo == 0) return 0;
  HGLOBAL hCommand = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, (DWORD)lstrlen(lpszCommand) + 1);
  if (hCommand == 0) return 0;
  LPSTR lpCommand = (LPSTR)GlobalLock(hCommand);
  if (lpCommand == nullptr) {
    GlobalFree(hCommand);
    return 0;
  }
  lstrcpy(lpCommand, lpszCommand);
  GlobalUnlock(hCommand);
  int nResult = 0;
  if (PostMessage(hwndTo, WM_DDE_EXECUTE, (WPARAM)hwndDDE, MAKELONG(0, hCommand))) nResult = DDEWAIT(hwndTo);
  GlobalFree(hCommand);
  return nResult;
}

int DDEWAIT(HWND hwndFrom) {
  LockData(0);
  DWORD dwStart = GetTickCount();
  int nResult = 0;
  fDdeTimedOut = FALSE;
  for (;;) {
    MSG msg;
    if (!PeekMessage(&msg, 0, WM_DDE_FIRST, WM_DDE_LAST, PM_REMOVE)) {
      DWORD dwWaited = GetTickCount() - dwStart;
      if (dwWaited >= dwDdeTimeout) {
        fDdeTimedOut = TRUE;
        break;
      }
      // Asleep until a DDE message comes or the time is up.
      Win16WaitMessage(WM_DDE_FIRST, WM_DDE_LAST, dwDdeTimeout - dwWaited);
      continue;
    }
    if (msg.message == WM_QUIT) {
      // The program is ending: the waits after this one end at once too.
      PostQuitMessage((int)msg.wParam);
      break;
    }
    TranslateMessage(&msg);
    DispatchMessage(&msg);
    if ((HWND)msg.wParam != hwndFrom) continue;
    if (msg.message == WM_DDE_ACK) {
      nResult = fAck;
      break;
    }
    if (msg.message == WM_DDE_DATA) {
      nResult = 1;
      break;
    }
    if (msg.message == WM_DDE_TERMINATE) break;  // the server ended the conversation
  }
  UnlockData(0);
  return nResult;
}

int DDETERMINATE(HWND hwndFrom) {
  PostMessage(hwndFrom, WM_DDE_TERMINATE, (WPARAM)hwndDDE, 0);
  if (hwndFrom == hwndServer) hwndServer = 0;
  if (hwndFrom == hWndProgman) hWndProgman = 0;
  return 1;
}

LRESULT ddeWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_DDE_ACK:
      if (fInitiate) {
        hwndServer = (HWND)wParam;
        GlobalDeleteAtom(LOWORD(lParam));
        GlobalDeleteAtom(HIWORD(lParam));
      } else {
        fAck = (LOWORD(lParam) & 0x8000) != 0;
      }
      return 0;
    case WM_DDE_TERMINATE:
      DDETERMINATE((HWND)wParam);
      return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}
