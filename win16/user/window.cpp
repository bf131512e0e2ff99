// Window classes, windows and their handles, geometry, visibility, enabling,
// focus and activation.
#include "user/window.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

#include "gdi/dc.h"
#include "user/backend.h"
#include "user/controls.h"
#include "user/dialog.h"
#include "user/instance_link.h"
#include "user/message_queue.h"

namespace win16::user {

Window::~Window() { gdi::ForgetCanvas(&canvas); }

namespace {

// Window handles count up from here and are not reused soon, so a stale
// handle names no window.
constexpr HWND kFirstWindow = 0x0200;
constexpr HWND kLastWindow = 0xFFF0;
constexpr HWND kDesktop = 0x0010;

int g_screenWidth = 640;
int g_screenHeight = 480;
int g_screenColors = 16;

std::vector<std::unique_ptr<WindowClass>> g_classes;
std::map<HWND, std::unique_ptr<Window>> g_windows;
std::vector<HWND> g_topLevels;
HWND g_nextHandle = kFirstWindow;
HWND g_hwndFocus = 0;
HWND g_hwndActive = 0;

HWND AllocateHandle() {
  for (int tries = 0; tries <= kLastWindow - kFirstWindow; ++tries) {
    HWND hwnd = g_nextHandle;
    g_nextHandle = g_nextHandle >= kLastWindow ? kFirstWindow : HWND(g_nextHandle + 1);
    if (g_windows.find(hwnd) == g_windows.end()) {
      return hwnd;
    }
  }
  return 0;
}

std::string ClassKey(LPCSTR lpClassName) {
  if (IS_INTRESOURCE(lpClassName)) {
    std::string key(1, '#');
    key += std::to_string((uintptr_t)lpClassName);
    return key;
  }
  return lpClassName;
}

void EraseFrom(std::vector<HWND> &list, HWND hwnd) { list.erase(std::remove(list.begin(), list.end(), hwnd), list.end()); }

RECT ClientFromWindow(const Window *pWindow) {
  RECT insets = NonClientInsets(pWindow->style, IsTopLevel(pWindow) && pWindow->hMenu != 0);
  RECT rc = pWindow->rcWindow;
  rc.left += insets.left;
  rc.top += insets.top;
  rc.right = std::max(rc.left, rc.right - insets.right);
  rc.bottom = std::max(rc.top, rc.bottom - insets.bottom);
  return rc;
}

void Reframe(Window *pWindow) {
  pWindow->rcClient = ClientFromWindow(pWindow);
  if (IsTopLevel(pWindow)) {
    pWindow->cellsWindow = gdi::CellsOf(pWindow->rcWindow);
    pWindow->canvas.Resize(pWindow->cellsWindow.right - pWindow->cellsWindow.left,
                           pWindow->cellsWindow.bottom - pWindow->cellsWindow.top);
  }
}

void MoveChildren(Window *pWindow, int dx, int dy) {
  for (HWND hwndChild : pWindow->children) {
    if (Window *pChild = Lookup(hwndChild)) {
      OffsetRect(&pChild->rcWindow, dx, dy);
      OffsetRect(&pChild->rcClient, dx, dy);
      MoveChildren(pChild, dx, dy);
    }
  }
}

// The next top-level window to activate when hwndGoing goes: its owner when
// that can take it, else the topmost other visible, enabled one.
HWND NextToActivate(HWND hwndGoing) {
  Window *pGoing = Lookup(hwndGoing);
  if (pGoing && pGoing->hwndOwner) {
    Window *pOwner = Lookup(pGoing->hwndOwner);
    if (pOwner && !pOwner->fDestroying && IsShown(pOwner) && IsReachable(pOwner)) {
      return pOwner->hwnd;
    }
  }
  for (auto it = g_topLevels.rbegin(); it != g_topLevels.rend(); ++it) {
    Window *pWindow = Lookup(*it);
    if (*it != hwndGoing && pWindow && !pWindow->fDestroying && IsShown(pWindow) && IsReachable(pWindow)) {
      return *it;
    }
  }
  return 0;
}

void DestroyTree(Window *pWindow) {
  HWND hwnd = pWindow->hwnd;
  pWindow->fDestroying = true;
  // Owned windows go first, then the window itself, then its children.
  std::vector<HWND> owned;
  for (HWND hwndTop : g_topLevels) {
    Window *pTop = Lookup(hwndTop);
    if (pTop && pTop->hwndOwner == hwnd && !pTop->fDestroying) {
      owned.push_back(hwndTop);
    }
  }
  for (HWND hwndOwned : owned) {
    if (Window *pOwned = Lookup(hwndOwned)) {
      DestroyTree(pOwned);
    }
  }
  if (Lookup(hwnd) == nullptr) {
    return;
  }
  if (IsShown(pWindow)) {
    pWindow->style &= ~WS_VISIBLE;
    if (Window *pParent = Lookup(pWindow->hwndParent)) {
      Invalidate(pParent, nullptr, true);
    }
    ScreenDirty();
  }
  if (g_hwndActive == hwnd) {
    HWND hwndNext = NextToActivate(hwnd);
    g_hwndActive = 0;
    if (hwndNext) {
      SetActiveWindow(hwndNext);
    }
  }
  if (g_hwndFocus == hwnd || IsChild(hwnd, g_hwndFocus)) {
    g_hwndFocus = 0;
  }
  Deliver(pWindow, WM_DESTROY, 0, 0);
  std::vector<HWND> children = pWindow->children;
  for (HWND hwndChild : children) {
    if (Window *pChild = Lookup(hwndChild)) {
      DestroyTree(pChild);
    }
  }
  Deliver(pWindow, WM_NCDESTROY, 0, 0);
  DropMessagesFor(hwnd);
  if (Window *pParent = Lookup(pWindow->hwndParent)) {
    EraseFrom(pParent->children, hwnd);
  }
  EraseFrom(g_topLevels, hwnd);
  if (g_hwndFocus == hwnd) {
    g_hwndFocus = 0;
  }
  g_windows.erase(hwnd);
}

}  // namespace

int ScreenWidth() { return g_screenWidth; }
int ScreenHeight() { return g_screenHeight; }
int ScreenColors() { return g_screenColors; }

Window *Lookup(HWND hwnd) {
  auto it = g_windows.find(hwnd);
  return it == g_windows.end() ? nullptr : it->second.get();
}

WindowClass *FindClass(LPCSTR lpClassName) {
  if (lpClassName == nullptr) {
    return nullptr;
  }
  std::string key = ClassKey(lpClassName);
  for (auto &pClass : g_classes) {
    if (strcasecmp(pClass->name.c_str(), key.c_str()) == 0) {
      return pClass.get();
    }
  }
  return nullptr;
}

const std::vector<HWND> &TopLevelWindows() { return g_topLevels; }

bool IsTopLevel(const Window *pWindow) { return (pWindow->style & WS_CHILD) == 0; }

Window *TopLevelOf(Window *pWindow) {
  while (pWindow && !IsTopLevel(pWindow)) {
    pWindow = Lookup(pWindow->hwndParent);
  }
  return pWindow;
}

bool IsShown(const Window *pWindow) {
  while (pWindow) {
    if ((pWindow->style & WS_VISIBLE) == 0) {
      return false;
    }
    if (IsTopLevel(pWindow)) {
      return true;
    }
    pWindow = Lookup(pWindow->hwndParent);
  }
  return false;
}

bool IsReachable(const Window *pWindow) {
  while (pWindow) {
    if (pWindow->style & WS_DISABLED) {
      return false;
    }
    if (IsTopLevel(pWindow)) {
      return true;
    }
    pWindow = Lookup(pWindow->hwndParent);
  }
  return false;
}

namespace {

HWND DeepestAt(Window *pWindow, POINT pt) {
  for (auto it = pWindow->children.rbegin(); it != pWindow->children.rend(); ++it) {
    Window *pChild = Lookup(*it);
    if (pChild && (pChild->style & WS_VISIBLE) && PtInRect(&pChild->rcWindow, pt)) {
      return DeepestAt(pChild, pt);
    }
  }
  return pWindow->hwnd;
}

}  // namespace

HWND WindowFromScreenPoint(POINT pt) {
  for (auto it = g_topLevels.rbegin(); it != g_topLevels.rend(); ++it) {
    Window *pWindow = Lookup(*it);
    if (pWindow && IsShown(pWindow) && PtInRect(&pWindow->rcWindow, pt)) {
      return DeepestAt(pWindow, pt);
    }
  }
  return 0;
}

HWND MakeRemoteProxy(HWND hwndRemote, const std::string &title) {
  for (auto &[hwnd, pWindow] : g_windows) {
    if (pWindow->hwndRemote == hwndRemote) {
      return hwnd;
    }
  }
  HWND hwnd = AllocateHandle();
  if (hwnd == 0) {
    return 0;
  }
  auto pWindow = std::make_unique<Window>();
  pWindow->hwnd = hwnd;
  pWindow->hwndRemote = hwndRemote;
  pWindow->text = title;
  g_windows[hwnd] = std::move(pWindow);
  return hwnd;
}

RECT NonClientInsets(DWORD style, bool fMenu) {
  RECT insets{0, 0, 0, 0};
  bool fFramed = (style & (WS_BORDER | WS_DLGFRAME | WS_THICKFRAME)) != 0 || (style & DS_MODALFRAME) != 0;
  if (style & WS_CHILD) {
    return insets;
  }
  if (fFramed || (style & WS_CAPTION) == WS_CAPTION) {
    // One cell of frame on every side; the caption sits in the top frame row.
    insets = RECT{gdi::kCellWidth, gdi::kCellHeight, gdi::kCellWidth, gdi::kCellHeight};
  }
  if (fMenu) {
    insets.top += gdi::kCellHeight;
  }
  return insets;
}

void PlaceWindow(Window *pWindow, const RECT &rcWindow) {
  int dx = rcWindow.left - pWindow->rcWindow.left;
  int dy = rcWindow.top - pWindow->rcWindow.top;
  pWindow->rcWindow = rcWindow;
  Reframe(pWindow);
  MoveChildren(pWindow, dx, dy);
  Invalidate(pWindow, nullptr, true);
  if (Window *pParent = Lookup(pWindow->hwndParent)) {
    Invalidate(pParent, nullptr, true);
  }
  ScreenDirty();
}

void ShowSystemPopup(HWND hwnd) {
  if (Window *pWindow = Lookup(hwnd)) {
    pWindow->fNoActivate = true;
    SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  }
}

void RememberFocus(Window *pTopLevel, HWND hwndFocus) {
  if (pTopLevel && pTopLevel->pDialog) {
    pTopLevel->pDialog->hwndFocusSaved = hwndFocus;
  }
}

}  // namespace win16::user

using namespace win16::user;
namespace gdi = win16::gdi;

void Win16SetScreen(int cx, int cy, int nColors) {
  g_screenWidth = std::clamp(cx, 320, 4096);
  g_screenHeight = std::clamp(cy, 200, 4096);
  g_screenColors = nColors <= 2 ? 2 : 16;
}

// ---------------------------------------------------------------------------
// Classes.

ATOM RegisterClass(const WNDCLASS *lpWndClass) {
  if (lpWndClass == nullptr || lpWndClass->lpszClassName == nullptr || lpWndClass->lpfnWndProc == nullptr ||
      lpWndClass->cbClsExtra < 0 || lpWndClass->cbWndExtra < 0 || lpWndClass->cbClsExtra > 256 ||
      lpWndClass->cbWndExtra > 256) {
    return 0;
  }
  if (!IS_INTRESOURCE(lpWndClass->lpszClassName) && lpWndClass->lpszClassName[0] == '\0') {
    return 0;
  }
  RegisterSystemClasses();
  if (FindClass(lpWndClass->lpszClassName)) {
    return 0;
  }
  auto pClass = std::make_unique<WindowClass>();
  pClass->name = ClassKey(lpWndClass->lpszClassName);
  pClass->wc = *lpWndClass;
  pClass->wc.lpszClassName = nullptr;
  if (lpWndClass->lpszMenuName && !IS_INTRESOURCE(lpWndClass->lpszMenuName)) {
    pClass->menuName = lpWndClass->lpszMenuName;
  }
  pClass->extra.assign(size_t(lpWndClass->cbClsExtra), 0);
  g_classes.push_back(std::move(pClass));
  WindowClass *pStored = g_classes.back().get();
  if (!pStored->menuName.empty()) {
    pStored->wc.lpszMenuName = pStored->menuName.c_str();
  }
  return ATOM(0xC000 + g_classes.size());
}

BOOL UnregisterClass(LPCSTR lpClassName, HINSTANCE) {
  WindowClass *pClass = FindClass(lpClassName);
  if (pClass == nullptr || pClass->fSystem) {
    return FALSE;
  }
  for (auto &[hwnd, pWindow] : g_windows) {
    if (pWindow->pClass == pClass) {
      return FALSE;
    }
  }
  g_classes.erase(std::find_if(g_classes.begin(), g_classes.end(), [&](auto &p) { return p.get() == pClass; }));
  return TRUE;
}

BOOL GetClassInfo(HINSTANCE, LPCSTR lpClassName, LPWNDCLASS lpWndClass) {
  RegisterSystemClasses();
  WindowClass *pClass = FindClass(lpClassName);
  if (pClass == nullptr || lpWndClass == nullptr) {
    return FALSE;
  }
  *lpWndClass = pClass->wc;
  lpWndClass->lpszClassName = lpClassName;
  return TRUE;
}

int GetClassName(HWND hwnd, LPSTR lpClassName, int cchClassName) {
  Window *pWindow = Lookup(hwnd);
  if (pWindow == nullptr || pWindow->pClass == nullptr || lpClassName == nullptr || cchClassName <= 0) {
    return 0;
  }
  size_t n = std::min(pWindow->pClass->name.size(), size_t(cchClassName - 1));
  memcpy(lpClassName, pWindow->pClass->name.data(), n);
  lpClassName[n] = '\0';
  return int(n);
}

// ---------------------------------------------------------------------------
// Creating and destroying.

HWND CreateWindowEx(DWORD, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int x, int y, int nWidth,
                    int nHeight, HWND hwndParent, HMENU hMenu, HINSTANCE hInstance, LPVOID lpParam) {
  RegisterSystemClasses();
  WindowClass *pClass = FindClass(lpClassName);
  if (pClass == nullptr) {
    return 0;
  }
  Window *pParent = nullptr;
  if (hwndParent) {
    pParent = Lookup(hwndParent);
    if (pParent == nullptr || pParent->fDestroying || pParent->hwndRemote) {
      return 0;
    }
  } else if (dwStyle & WS_CHILD) {
    return 0;
  }
  HWND hwnd = AllocateHandle();
  if (hwnd == 0) {
    return 0;
  }
  auto pOwned = std::make_unique<Window>();
  Window *pWindow = pOwned.get();
  pWindow->hwnd = hwnd;
  pWindow->pClass = pClass;
  pWindow->pfnProc = pClass->wc.lpfnWndProc;
  pWindow->hInstance = hInstance;
  pWindow->text = lpWindowName ? lpWindowName : "";
  pWindow->style = dwStyle;
  pWindow->extra.assign(size_t(pClass->wc.cbWndExtra), 0);
  bool fChild = (dwStyle & WS_CHILD) != 0;
  if (fChild) {
    pWindow->hwndParent = hwndParent;
    pWindow->nId = (short)hMenu;
  } else {
    // A top-level window's "parent" is its owner, and a window is owned by a
    // top-level window.
    Window *pOwner = TopLevelOf(pParent);
    pWindow->hwndOwner = pOwner ? pOwner->hwnd : 0;
    pWindow->hMenu = hMenu ? hMenu : (pClass->wc.lpszMenuName ? LoadMenu(hInstance, pClass->wc.lpszMenuName) : 0);
  }
  if (x == CW_USEDEFAULT) {
    x = fChild ? 0 : 8 * gdi::kCellWidth;
    y = fChild ? 0 : 2 * gdi::kCellHeight;
  }
  if (nWidth == CW_USEDEFAULT) {
    nWidth = fChild ? 0 : g_screenWidth * 3 / 4;
    nHeight = fChild ? 0 : g_screenHeight * 3 / 4;
  }
  nWidth = std::max(nWidth, 0);
  nHeight = std::max(nHeight, 0);
  POINT origin{x, y};
  if (fChild) {
    origin.x += pParent->rcClient.left;
    origin.y += pParent->rcClient.top;
  }
  pWindow->rcWindow = RECT{origin.x, origin.y, origin.x + nWidth, origin.y + nHeight};
  g_windows[hwnd] = std::move(pOwned);
  if (fChild) {
    pParent->children.push_back(hwnd);
  } else {
    g_topLevels.push_back(hwnd);
  }
  Reframe(pWindow);

  CREATESTRUCT cs{lpParam, hInstance, hMenu, hwndParent, nHeight, nWidth, y, x, LONG(dwStyle), lpWindowName,
                  lpClassName, 0};
  if (Deliver(pWindow, WM_NCCREATE, 0, (LPARAM)&cs) == 0 || Lookup(hwnd) == nullptr ||
      Deliver(pWindow, WM_CREATE, 0, (LPARAM)&cs) == -1) {
    if (Lookup(hwnd)) {
      DestroyWindow(hwnd);
    }
    return 0;
  }
  if (Lookup(hwnd) == nullptr) {
    return 0;
  }
  if (pWindow->style & WS_VISIBLE) {
    pWindow->style &= ~WS_VISIBLE;
    ShowWindow(hwnd, SW_SHOW);
  }
  return hwnd;
}

HWND CreateWindow(LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int x, int y, int nWidth, int nHeight,
                  HWND hwndParent, HMENU hMenu, HINSTANCE hInstance, LPVOID lpParam) {
  return CreateWindowEx(0, lpClassName, lpWindowName, dwStyle, x, y, nWidth, nHeight, hwndParent, hMenu,
                        hInstance, lpParam);
}

BOOL DestroyWindow(HWND hwnd) {
  Window *pWindow = Lookup(hwnd);
  if (pWindow == nullptr || pWindow->fDestroying) {
    return FALSE;
  }
  if (pWindow->hwndRemote) {
    g_windows.erase(hwnd);
    return TRUE;
  }
  DestroyTree(pWindow);
  return TRUE;
}

BOOL IsWindow(HWND hwnd) { return Lookup(hwnd) != nullptr; }

BOOL IsChild(HWND hwndParent, HWND hwnd) {
  Window *pWindow = Lookup(hwnd);
  while (pWindow && !IsTopLevel(pWindow)) {
    if (pWindow->hwndParent == hwndParent) {
      return TRUE;
    }
    pWindow = Lookup(pWindow->hwndParent);
  }
  return FALSE;
}

HWND GetParent(HWND hwnd) {
  Window *pWindow = Lookup(hwnd);
  if (pWindow == nullptr) {
    return 0;
  }
  return IsTopLevel(pWindow) ? pWindow->hwndOwner : pWindow->hwndParent;
}

HWND SetParent(HWND hwndChild, HWND hwndNewParent) {
  Window *pChild = Lookup(hwndChild);
  Window *pParent = Lookup(hwndNewParent);
  if (pChild == nullptr || pParent == nullptr || IsTopLevel(pChild) || hwndChild == hwndNewParent ||
      IsChild(hwndChild, hwndNewParent)) {
    return 0;
  }
  HWND hwndOld = pChild->hwndParent;
  if (Window *pOld = Lookup(hwndOld)) {
    EraseFrom(pOld->children, hwndChild);
    Invalidate(pOld, nullptr, true);
  }
  pChild->hwndParent = hwndNewParent;
  pParent->children.push_back(hwndChild);
  Invalidate(pParent, nullptr, true);
  return hwndOld;
}

HWND GetWindow(HWND hwnd, UINT uCmd) {
  Window *pWindow = Lookup(hwnd);
  if (pWindow == nullptr) {
    return 0;
  }
  if (uCmd == GW_OWNER) {
    return IsTopLevel(pWindow) ? pWindow->hwndOwner : 0;
  }
  if (uCmd == GW_CHILD) {
    // Windows lists the top of the z-order first.
    return pWindow->children.empty() ? 0 : pWindow->children.back();
  }
  std::vector<HWND> siblings;
  if (IsTopLevel(pWindow)) {
    siblings = g_topLevels;
  } else if (Window *pParent = Lookup(pWindow->hwndParent)) {
    siblings = pParent->children;
  }
  std::reverse(siblings.begin(), siblings.end());
  auto it = std::find(siblings.begin(), siblings.end(), hwnd);
  switch (uCmd) {
    case GW_HWNDFIRST:
      return siblings.empty() ? 0 : siblings.front();
    case GW_HWNDLAST:
      return siblings.empty() ? 0 : siblings.back();
    case GW_HWNDNEXT:
      return (it == siblings.end() || it + 1 == siblings.end()) ? 0 : *(it + 1);
    case GW_HWNDPREV:
      return (it == siblings.end() || it == siblings.begin()) ? 0 : *(it - 1);
    default:
      return 0;
  }
}

HWND GetDesktopWindow(void) { return kDesktop; }

HWND FindWindow(LPCSTR lpClassName, LPCSTR lpWindowName) {
  RegisterSystemClasses();
  WindowClass *pClass = nullptr;
  if (lpClassName) {
    pClass = FindClass(lpClassName);
    if (pClass == nullptr) {
      return RemoteFindWindow(lpClassName, lpWindowName);
    }
  }
  for (auto it = g_topLevels.rbegin(); it != g_topLevels.rend(); ++it) {
    Window *pWindow = Lookup(*it);
    if (pWindow && !pWindow->fDestroying && (pClass == nullptr || pWindow->pClass == pClass) &&
        (lpWindowName == nullptr || pWindow->text == lpWindowName)) {
      return *it;
    }
  }
  return RemoteFindWindow(lpClassName, lpWindowName);
}

// ---------------------------------------------------------------------------
// Showing, enabling, z-order.

BOOL ShowWindow(HWND hwnd, int nCmdShow) {
  Window *pWindow = Lookup(hwnd);
  if (pWindow == nullptr) {
    return FALSE;
  }
  if (pWindow->hwndRemote) {
    return RemoteShowWindow(pWindow->hwndRemote, nCmdShow);
  }
  BOOL fWasVisible = (pWindow->style & WS_VISIBLE) != 0;
  bool fShow = nCmdShow != SW_HIDE;
  pWindow->fMinimized = nCmdShow == SW_MINIMIZE || nCmdShow == SW_SHOWMINIMIZED || nCmdShow == SW_SHOWMINNOACTIVE;
  if (fShow != bool(fWasVisible)) {
    Deliver(pWindow, WM_SHOWWINDOW, fShow, 0);
    if (Lookup(hwnd) == nullptr) {
      return fWasVisible;
    }
    pWindow->style = fShow ? (pWindow->style | WS_VISIBLE) : (pWindow->style & ~WS_VISIBLE);
    Invalidate(pWindow, nullptr, true);
    if (Window *pParent = Lookup(pWindow->hwndParent)) {
      Invalidate(pParent, nullptr, true);
    }
    ScreenDirty();
  }
  if (IsTopLevel(pWindow)) {
    bool fActivate = nCmdShow == SW_SHOWNORMAL || nCmdShow == SW_SHOW || nCmdShow == SW_RESTORE ||
                     nCmdShow == SW_SHOWMAXIMIZED;
    if (!fShow && g_hwndActive == hwnd) {
      HWND hwndNext = NextToActivate(hwnd);
      g_hwndActive = 0;
      if (hwndNext) {
        SetActiveWindow(hwndNext);
      }
    } else if (fActivate) {
      SetActiveWindow(hwnd);
    }
  } else if (!fShow && (g_hwndFocus == hwnd || IsChild(hwnd, g_hwndFocus))) {
    SetFocus(0);
  }
  return fWasVisible;
}

BOOL IsWindowVisible(HWND hwnd) {
  Window *pWindow = Lookup(hwnd);
  return pWindow && IsShown(pWindow);
}

BOOL IsIconic(HWND hwnd) {
  Window *pWindow = Lookup(hwnd);
  return pWindow && pWindow->fMinimized;
}

BOOL EnableWindow(HWND hwnd, BOOL fEnable) {
  Window *pWindow = Lookup(hwnd);
  if (pWindow == nullptr || pWindow->hwndRemote) {
    return FALSE;
  }
  BOOL fWasDisabled = (pWindow->style & WS_DISABLED) != 0;
  if (bool(fEnable) == bool(fWasDisabled)) {
    pWindow->style = fEnable ? (pWindow->style & ~WS_DISABLED) : (pWindow->style | WS_DISABLED);
    if (!fEnable && (g_hwndFocus == hwnd || IsChild(hwnd, g_hwndFocus))) {
      SetFocus(0);
    }
    Deliver(pWindow, WM_ENABLE, fEnable ? TRUE : FALSE, 0);
    if (Lookup(hwnd)) {
      Invalidate(pWindow, nullptr, true);
    }
  }
  return fWasDisabled;
}

BOOL IsWindowEnabled(HWND hwnd) {
  Window *pWindow = Lookup(hwnd);
  return pWindow && (pWindow->style & WS_DISABLED) == 0;
}

BOOL BringWindowToTop(HWND hwnd) {
  Window *pWindow = Lookup(hwnd);
  if (pWindow == nullptr) {
    return FALSE;
  }
  if (pWindow->hwndRemote) {
    return RemoteShowWindow(pWindow->hwndRemote, SW_SHOW);
  }
  std::vector<HWND> *pList = &g_topLevels;
  if (!IsTopLevel(pWindow)) {
    Window *pParent = Lookup(pWindow->hwndParent);
    if (pParent == nullptr) {
      return FALSE;
    }
    pList = &pParent->children;
  }
  EraseFrom(*pList, hwnd);
  pList->push_back(hwnd);
  if (IsTopLevel(pWindow)) {
    // Owned windows stay above their owner.
    std::vector<HWND> owned;
    for (HWND h : g_topLevels) {
      Window *p = Lookup(h);
      if (p && p->hwndOwner == hwnd) {
        owned.push_back(h);
      }
    }
    for (HWND h : owned) {
      EraseFrom(g_topLevels, h);
      g_topLevels.push_back(h);
    }
  }
  Invalidate(pWindow, nullptr, false);
  ScreenDirty();
  return TRUE;
}

// ---------------------------------------------------------------------------
// Focus and activation.

HWND SetActiveWindow(HWND hwnd) {
  Window *pWindow = Lookup(hwnd);
  if (pWindow == nullptr) {
    return 0;
  }
  if (pWindow->hwndRemote) {
    return RemoteSetActiveWindow(pWindow->hwndRemote) ? g_hwndActive : 0;
  }
  pWindow = TopLevelOf(pWindow);
  HWND hwndOld = g_hwndActive;
  if (hwndOld == pWindow->hwnd) {
    BringWindowToTop(hwndOld);
    return hwndOld;
  }
  if (Window *pOld = Lookup(hwndOld)) {
    RememberFocus(pOld, g_hwndFocus);
    Deliver(pOld, WM_ACTIVATE, WA_INACTIVE, MAKELPARAM(pWindow->hwnd, 0));
    Invalidate(pOld, nullptr, false);
  }
  g_hwndActive = pWindow->hwnd;
  BringWindowToTop(pWindow->hwnd);
  Deliver(pWindow, WM_ACTIVATE, WA_ACTIVE, MAKELPARAM(hwndOld, 0));
  return hwndOld;
}

HWND GetActiveWindow(void) { return g_hwndActive; }

HWND SetFocus(HWND hwnd) {
  HWND hwndOld = g_hwndFocus;
  Window *pWindow = nullptr;
  if (hwnd) {
    pWindow = Lookup(hwnd);
    if (pWindow == nullptr || pWindow->hwndRemote || pWindow->fDestroying) {
      return 0;
    }
    Window *pTop = TopLevelOf(pWindow);
    if (pTop && pTop->hwnd != g_hwndActive) {
      RememberFocus(pTop, hwnd);
      SetActiveWindow(pTop->hwnd);
    }
  }
  if (hwndOld == hwnd) {
    return hwndOld;
  }
  g_hwndFocus = hwnd;
  if (Window *pOld = Lookup(hwndOld)) {
    Deliver(pOld, WM_KILLFOCUS, hwnd, 0);
  }
  if (pWindow && g_hwndFocus == hwnd && Lookup(hwnd)) {
    RememberFocus(TopLevelOf(pWindow), hwnd);
    Deliver(pWindow, WM_SETFOCUS, hwndOld, 0);
  }
  return hwndOld;
}

HWND GetFocus(void) { return g_hwndFocus; }

// ---------------------------------------------------------------------------
// Text and words.

void SetWindowText(HWND hwnd, LPCSTR lpString) {
  if (Window *pWindow = Lookup(hwnd)) {
    Deliver(pWindow, WM_SETTEXT, 0, (LPARAM)(lpString ? lpString : ""));
  }
}

int GetWindowText(HWND hwnd, LPSTR lpString, int nMaxCount) {
  Window *pWindow = Lookup(hwnd);
  if (pWindow == nullptr || lpString == nullptr || nMaxCount <= 0) {
    return 0;
  }
  if (pWindow->hwndRemote) {
    size_t n = std::min(pWindow->text.size(), size_t(nMaxCount - 1));
    memcpy(lpString, pWindow->text.data(), n);
    lpString[n] = '\0';
    return int(n);
  }
  lpString[0] = '\0';
  return int(Deliver(pWindow, WM_GETTEXT, WPARAM(nMaxCount), (LPARAM)lpString));
}

int GetWindowTextLength(HWND hwnd) {
  Window *pWindow = Lookup(hwnd);
  return pWindow ? int(Deliver(pWindow, WM_GETTEXTLENGTH, 0, 0)) : 0;
}

namespace {

bool ExtraInRange(const std::vector<BYTE> &extra, int nIndex, size_t cb) {
  return nIndex >= 0 && size_t(nIndex) + cb <= extra.size();
}

template <typename T>
T ReadExtra(const std::vector<BYTE> &extra, int nIndex) {
  T value{};
  memcpy(&value, extra.data() + nIndex, sizeof value);
  return value;
}

template <typename T>
T WriteExtra(std::vector<BYTE> &extra, int nIndex, T value) {
  T old = ReadExtra<T>(extra, nIndex);
  memcpy(extra.data() + nIndex, &value, sizeof value);
  return old;
}

}  // namespace

WORD GetWindowWord(HWND hwnd, int nIndex) {
  Window *pWindow = Lookup(hwnd);
  if (pWindow == nullptr) {
    return 0;
  }
  switch (nIndex) {
    case GWW_HINSTANCE:
      return pWindow->hInstance;
    case GWW_HWNDPARENT:
      return GetParent(hwnd);
    case GWW_ID:
      return WORD(pWindow->nId);
    default:
      return ExtraInRange(pWindow->extra, nIndex, 2) ? ReadExtra<WORD>(pWindow->extra, nIndex) : 0;
  }
}

WORD SetWindowWord(HWND hwnd, int nIndex, WORD wNewWord) {
  Window *pWindow = Lookup(hwnd);
  if (pWindow == nullptr) {
    return 0;
  }
  if (nIndex == GWW_ID) {
    WORD old = WORD(pWindow->nId);
    pWindow->nId = (short)wNewWord;
    return old;
  }
  return ExtraInRange(pWindow->extra, nIndex, 2) ? WriteExtra<WORD>(pWindow->extra, nIndex, wNewWord) : 0;
}

LONG GetWindowLong(HWND hwnd, int nIndex) {
  Window *pWindow = Lookup(hwnd);
  if (pWindow == nullptr) {
    return 0;
  }
  if (nIndex == GWL_STYLE) {
    return LONG(pWindow->style);
  }
  return ExtraInRange(pWindow->extra, nIndex, 4) ? ReadExtra<LONG>(pWindow->extra, nIndex) : 0;
}

LONG SetWindowLong(HWND hwnd, int nIndex, LONG lNewLong) {
  Window *pWindow = Lookup(hwnd);
  if (pWindow == nullptr) {
    return 0;
  }
  if (nIndex == GWL_STYLE) {
    LONG old = LONG(pWindow->style);
    pWindow->style = DWORD(lNewLong);
    Invalidate(pWindow, nullptr, true);
    return old;
  }
  return ExtraInRange(pWindow->extra, nIndex, 4) ? WriteExtra<LONG>(pWindow->extra, nIndex, lNewLong) : 0;
}

WORD GetClassWord(HWND hwnd, int nIndex) {
  Window *pWindow = Lookup(hwnd);
  if (pWindow == nullptr || pWindow->pClass == nullptr) {
    return 0;
  }
  WNDCLASS &wc = pWindow->pClass->wc;
  switch (nIndex) {
    case GCW_HICON:
      return wc.hIcon;
    case GCW_HCURSOR:
      return wc.hCursor;
    case GCW_HBRBACKGROUND:
      return wc.hbrBackground;
    case GCW_STYLE:
      return wc.style;
    case GCW_CBWNDEXTRA:
      return WORD(wc.cbWndExtra);
    case GCW_CBCLSEXTRA:
      return WORD(wc.cbClsExtra);
    case GCW_HMODULE:
      return wc.hInstance;
    default:
      return ExtraInRange(pWindow->pClass->extra, nIndex, 2) ? ReadExtra<WORD>(pWindow->pClass->extra, nIndex) : 0;
  }
}

WORD SetClassWord(HWND hwnd, int nIndex, WORD wNewWord) {
  Window *pWindow = Lookup(hwnd);
  if (pWindow == nullptr || pWindow->pClass == nullptr) {
    return 0;
  }
  WNDCLASS &wc = pWindow->pClass->wc;
  auto swap = [&](auto &field) {
    WORD old = WORD(field);
    field = decltype(+field)(wNewWord);
    return old;
  };
  switch (nIndex) {
    case GCW_HICON:
      return swap(wc.hIcon);
    case GCW_HCURSOR:
      return swap(wc.hCursor);
    case GCW_HBRBACKGROUND:
      return swap(wc.hbrBackground);
    case GCW_STYLE:
      return swap(wc.style);
    default:
      return ExtraInRange(pWindow->pClass->extra, nIndex, 2) ? WriteExtra<WORD>(pWindow->pClass->extra, nIndex, wNewWord)
                                                              : 0;
  }
}

// ---------------------------------------------------------------------------
// Geometry.

BOOL SetWindowPos(HWND hwnd, HWND hwndInsertAfter, int x, int y, int cx, int cy, UINT fuFlags) {
  Window *pWindow = Lookup(hwnd);
  if (pWindow == nullptr || pWindow->hwndRemote) {
    return FALSE;
  }
  RECT rc = pWindow->rcWindow;
  if ((fuFlags & SWP_NOMOVE) == 0) {
    POINT origin{x, y};
    if (Window *pParent = Lookup(pWindow->hwndParent)) {
      origin.x += pParent->rcClient.left;
      origin.y += pParent->rcClient.top;
    }
    OffsetRect(&rc, origin.x - rc.left, origin.y - rc.top);
  }
  if ((fuFlags & SWP_NOSIZE) == 0) {
    rc.right = rc.left + std::max(cx, 0);
    rc.bottom = rc.top + std::max(cy, 0);
  }
  if (!EqualRect(&rc, &pWindow->rcWindow)) {
    PlaceWindow(pWindow, rc);
    Deliver(pWindow, WM_MOVE, 0, MAKELPARAM(pWindow->rcClient.left, pWindow->rcClient.top));
    Deliver(pWindow, WM_SIZE, 0,
            MAKELPARAM(pWindow->rcClient.right - pWindow->rcClient.left,
                       pWindow->rcClient.bottom - pWindow->rcClient.top));
  }
  if ((fuFlags & SWP_NOZORDER) == 0 && hwndInsertAfter == HWND_TOP && Lookup(hwnd)) {
    BringWindowToTop(hwnd);
  }
  if ((fuFlags & SWP_SHOWWINDOW) && Lookup(hwnd)) {
    ShowWindow(hwnd, (fuFlags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
  } else if ((fuFlags & SWP_HIDEWINDOW) && Lookup(hwnd)) {
    ShowWindow(hwnd, SW_HIDE);
  }
  return TRUE;
}

void MoveWindow(HWND hwnd, int x, int y, int nWidth, int nHeight, BOOL) {
  SetWindowPos(hwnd, 0, x, y, nWidth, nHeight, SWP_NOZORDER | SWP_NOACTIVATE);
}

void GetWindowRect(HWND hwnd, LPRECT lprc) {
  Window *pWindow = Lookup(hwnd);
  if (lprc == nullptr) {
    return;
  }
  if (hwnd == kDesktop) {
    *lprc = RECT{0, 0, g_screenWidth, g_screenHeight};
  } else if (pWindow) {
    *lprc = pWindow->rcWindow;
  } else {
    SetRectEmpty(lprc);
  }
}

void GetClientRect(HWND hwnd, LPRECT lprc) {
  Window *pWindow = Lookup(hwnd);
  if (lprc == nullptr) {
    return;
  }
  if (hwnd == kDesktop) {
    *lprc = RECT{0, 0, g_screenWidth, g_screenHeight};
  } else if (pWindow) {
    *lprc = RECT{0, 0, pWindow->rcClient.right - pWindow->rcClient.left,
                 pWindow->rcClient.bottom - pWindow->rcClient.top};
  } else {
    SetRectEmpty(lprc);
  }
}

void ClientToScreen(HWND hwnd, LPPOINT lppt) {
  Window *pWindow = Lookup(hwnd);
  if (pWindow && lppt) {
    lppt->x += pWindow->rcClient.left;
    lppt->y += pWindow->rcClient.top;
  }
}

void ScreenToClient(HWND hwnd, LPPOINT lppt) {
  Window *pWindow = Lookup(hwnd);
  if (pWindow && lppt) {
    lppt->x -= pWindow->rcClient.left;
    lppt->y -= pWindow->rcClient.top;
  }
}
