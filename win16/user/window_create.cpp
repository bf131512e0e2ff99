// Creating and destroying windows, and the family of a window (parent,
// owner, children, siblings).
#include <algorithm>
#include <string>

#include "gdi/dc.h"
#include "user/controls.h"
#include "user/dialog.h"
#include "user/instance_link.h"
#include "user/message_queue.h"
#include "user/system_classes.h"
#include "user/update_region.h"
#include "user/window_table.h"

namespace win16::user {

Window::~Window() { gdi::ForgetCanvas(&canvas); }

namespace {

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
  g_windows.Erase(hwnd);
}

}  // namespace

}  // namespace win16::user

using namespace win16::user;
namespace gdi = win16::gdi;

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
    nWidth = fChild ? 0 : ScreenWidth() * 3 / 4;
    nHeight = fChild ? 0 : ScreenHeight() * 3 / 4;
  }
  nWidth = std::max(nWidth, 0);
  nHeight = std::max(nHeight, 0);
  POINT origin{x, y};
  if (fChild) {
    origin.x += pParent->rcClient.left;
    origin.y += pParent->rcClient.top;
  }
  pWindow->rcWindow = RECT{origin.x, origin.y, origin.x + nWidth, origin.y + nHeight};
  g_windows.Add(std::move(pOwned));
  if (fChild) {
    pParent->children.push_back(hwnd);
  } else {
    g_topLevels.push_back(hwnd);
  }
  Reframe(pWindow);

  CREATESTRUCT cs{lpParam, hInstance, hMenu,         hwndParent,   nHeight,     nWidth,
                  y,       x,         LONG(dwStyle), lpWindowName, lpClassName, 0};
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
  return CreateWindowEx(0, lpClassName, lpWindowName, dwStyle, x, y, nWidth, nHeight, hwndParent, hMenu, hInstance,
                        lpParam);
}

BOOL DestroyWindow(HWND hwnd) {
  Window *pWindow = Lookup(hwnd);
  if (pWindow == nullptr || pWindow->fDestroying) {
    return FALSE;
  }
  if (pWindow->hwndRemote) {
    g_windows.Erase(hwnd);
    return TRUE;
  }
  DestroyTree(pWindow);
  return TRUE;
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
  const std::vector<HWND> *pSiblings = nullptr;
  if (IsTopLevel(pWindow)) {
    pSiblings = &g_topLevels;
  } else if (Window *pParent = Lookup(pWindow->hwndParent)) {
    pSiblings = &pParent->children;
  } else {
    return 0;
  }
  // The lists hold the bottom of the z-order first: Windows' first is our
  // last, and its next is our previous.
  const std::vector<HWND> &siblings = *pSiblings;
  auto it = std::find(siblings.begin(), siblings.end(), hwnd);
  switch (uCmd) {
    case GW_HWNDFIRST:
      return siblings.empty() ? 0 : siblings.back();
    case GW_HWNDLAST:
      return siblings.empty() ? 0 : siblings.front();
    case GW_HWNDNEXT:
      return (it == siblings.end() || it == siblings.begin()) ? 0 : *(it - 1);
    case GW_HWNDPREV:
      return (it == siblings.end() || it + 1 == siblings.end()) ? 0 : *(it + 1);
    default:
      return 0;
  }
}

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
