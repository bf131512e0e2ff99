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

}  // namespace win16::user
