// The z-order: a window brought to the top of its siblings, an owner's
// windows kept above it.
#include "user/instance_link.h"
#include "user/message_queue.h"
#include "user/update_region.h"
#include "user/window_table.h"

using namespace win16::user;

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
