// A dialog's items: found by id, its tab stops in order, the focus moved
// to one.
#include "user/dialog_items.h"

#include <algorithm>

#include "user/message_queue.h"
#include "win16/user.h"

namespace win16::user {

std::vector<HWND> TabStops(Window *pDialog) {
  std::vector<HWND> stops;
  for (HWND hwnd : pDialog->children) {
    Window *pChild = Lookup(hwnd);
    if (pChild && (pChild->style & WS_TABSTOP) && (pChild->style & WS_VISIBLE) && !(pChild->style & WS_DISABLED)) {
      stops.push_back(hwnd);
    }
  }
  return stops;
}

void FocusControl(HWND hwndControl) {
  if (hwndControl == 0 || !IsWindow(hwndControl)) {
    return;
  }
  SetFocus(hwndControl);
  if (SendMessage(hwndControl, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) {
    SendMessage(hwndControl, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
  }
}

}  // namespace win16::user

using namespace win16::user;

HWND GetDlgItem(HWND hwndDlg, int nIDDlgItem) {
  Window *pDialog = Lookup(hwndDlg);
  if (pDialog == nullptr) {
    return 0;
  }
  for (HWND hwnd : pDialog->children) {
    Window *pChild = Lookup(hwnd);
    if (pChild && pChild->nId == nIDDlgItem) {
      return hwnd;
    }
  }
  return 0;
}

int GetDlgCtrlID(HWND hwnd) {
  Window *pWindow = Lookup(hwnd);
  return pWindow && !IsTopLevel(pWindow) ? pWindow->nId : 0;
}

HWND GetNextDlgTabItem(HWND hwndDlg, HWND hwndCtl, BOOL fPrevious) {
  Window *pDialog = Lookup(hwndDlg);
  if (pDialog == nullptr) {
    return 0;
  }
  std::vector<HWND> stops = TabStops(pDialog);
  if (stops.empty()) {
    return 0;
  }
  auto it = std::find(stops.begin(), stops.end(), hwndCtl);
  if (it == stops.end()) {
    return fPrevious ? stops.back() : stops.front();
  }
  size_t i = size_t(it - stops.begin());
  size_t n = stops.size();
  return stops[fPrevious ? (i + n - 1) % n : (i + 1) % n];
}
