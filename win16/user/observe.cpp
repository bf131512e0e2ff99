#include "user/observe.h"

#include "user/dialog.h"
#include "user/dialog_layout.h"
#include "user/window.h"

namespace win16::user {

std::string TextOf(HWND hwnd) {
  const Window *pWindow = Lookup(hwnd);
  return pWindow ? pWindow->text : std::string();
}

std::string ClassNameOf(HWND hwnd) {
  const Window *pWindow = Lookup(hwnd);
  return pWindow && pWindow->pClass ? pWindow->pClass->name : std::string();
}

RECT WindowRectOf(HWND hwnd) {
  const Window *pWindow = Lookup(hwnd);
  return pWindow ? pWindow->rcWindow : RECT{};
}

bool IsShownWindow(HWND hwnd) {
  const Window *pWindow = Lookup(hwnd);
  return pWindow && IsShown(pWindow);
}

bool IsReachableWindow(HWND hwnd) {
  const Window *pWindow = Lookup(hwnd);
  return pWindow && IsReachable(pWindow);
}

HWND OwnerOf(HWND hwnd) {
  const Window *pWindow = Lookup(hwnd);
  return pWindow ? pWindow->hwndOwner : HWND(0);
}

bool IsFieldFrameWindow(HWND hwnd) {
  const Window *pWindow = Lookup(hwnd);
  return pWindow && IsFieldFrame(pWindow);
}

bool IsMessageBoxWindow(HWND hwnd, UINT *puType) {
  const Window *pWindow = Lookup(hwnd);
  if (!pWindow || !pWindow->pDialog || !pWindow->pDialog->fMessageBox) return false;
  if (puType) *puType = pWindow->pDialog->uBoxType;
  return true;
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
  const std::vector<HWND> &topLevels = TopLevelWindows();
  for (auto it = topLevels.rbegin(); it != topLevels.rend(); ++it) {
    Window *pWindow = Lookup(*it);
    if (pWindow && IsShown(pWindow) && PtInRect(&pWindow->rcWindow, pt)) {
      return DeepestAt(pWindow, pt);
    }
  }
  return 0;
}


}  // namespace win16::user
