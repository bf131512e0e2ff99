// Proxies of the previous instance's windows: a window of ours that stands
// for a window of another process, so that calls on it travel there.
#include "user/controls.h"
#include "user/dialog.h"
#include "user/window_table.h"

namespace win16::user {

HWND MakeRemoteProxy(HWND hwndRemote, const std::string &title) {
  for (const std::unique_ptr<Window> &pWindow : g_windows.Slots()) {
    if (pWindow && pWindow->hwndRemote == hwndRemote) {
      return pWindow->hwnd;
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
  g_windows.Add(std::move(pWindow));
  return hwnd;
}

}  // namespace win16::user
