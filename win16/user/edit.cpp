// Edit fields (single line): a text limit, upper-case conversion, and
// without ES_AUTOHSCROLL the typing stops where the box is full.
#include <algorithm>
#include <cstring>
#include <memory>

#include "gdi/canvas.h"
#include "user/controls.h"
#include "user/message_queue.h"
#include "user/update_region.h"
#include "win16/gdi.h"

namespace win16::user {

namespace {

struct EditState : ControlState {
  EditBuffer buffer;
  bool fModified = false;
};

EditState *StateOf(Window *pWindow) { return static_cast<EditState *>(pWindow->pControl.get()); }

size_t Fit(Window *pWindow) {
  if (pWindow->style & ES_AUTOHSCROLL) {
    return size_t(-1);
  }
  RECT rc = ClientRect(pWindow->hwnd);
  return size_t(std::max(1, rc.right / gdi::kCellWidth));
}

void Changed(Window *pWindow) {
  StateOf(pWindow)->fModified = true;
  Invalidate(pWindow, nullptr, true);
  NotifyParent(pWindow->hwnd, EN_UPDATE);
  NotifyParent(pWindow->hwnd, EN_CHANGE);
}

void PaintEdit(Window *pWindow) {
  PAINTSTRUCT ps;
  HDC hdc = BeginControlPaint(pWindow->hwnd, &ps, !IsReachable(pWindow));
  const EditBuffer &buffer = StateOf(pWindow)->buffer;
  RECT rc = ClientRect(pWindow->hwnd);
  int cols = std::max(1, rc.right / gdi::kCellWidth);
  std::string shown = (pWindow->style & ES_PASSWORD) ? std::string(buffer.Text().size(), '*') : buffer.Text();
  int y = std::max(0, (rc.bottom - gdi::kCellHeight) / 2);
  int col = DrawField(hdc, y, cols, shown, FirstShown(buffer, cols), buffer, GetFocus() == pWindow->hwnd);
  SetCursorMark(pWindow, col, y / gdi::kCellHeight);
  EndPaint(pWindow->hwnd, &ps);
}

}  // namespace

LRESULT EditProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  Window *pWindow = Lookup(hwnd);
  if (pWindow == nullptr) {
    return 0;
  }
  switch (uMsg) {
    case WM_CREATE: {
      auto pState = std::make_unique<EditState>();
      pState->buffer.SetText(pWindow->text);
      pWindow->pControl = std::move(pState);
      return 0;
    }
    case WM_PAINT:
      PaintEdit(pWindow);
      return 0;
    case WM_GETDLGCODE:
      return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    case WM_SETTEXT: {
      LPCSTR psz = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
      StateOf(pWindow)->buffer.SetText(psz);
      pWindow->text = StateOf(pWindow)->buffer.Text();
      Invalidate(pWindow, nullptr, true);
      return TRUE;
    }
    case WM_CHAR:
      if (StateOf(pWindow)->buffer.Type(char(wParam), (pWindow->style & ES_UPPERCASE) != 0, Fit(pWindow))) {
        pWindow->text = StateOf(pWindow)->buffer.Text();
        Changed(pWindow);
      }
      return 0;
    case WM_KEYDOWN:
      if (StateOf(pWindow)->buffer.Key(WORD(wParam))) {
        pWindow->text = StateOf(pWindow)->buffer.Text();
        Changed(pWindow);
      } else {
        Invalidate(pWindow, nullptr, true);
      }
      return 0;
    case WM_LBUTTONDOWN:
      SetFocus(hwnd);
      return 0;
    case WM_SETFOCUS:
      Invalidate(pWindow, nullptr, true);
      NotifyParent(hwnd, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      Invalidate(pWindow, nullptr, true);
      NotifyParent(hwnd, EN_KILLFOCUS);
      return 0;
    case WM_ENABLE:
      Invalidate(pWindow, nullptr, true);
      return 0;
    case EM_SETSEL:
      // Win16 packs both ends into lParam; 0xFFFF (-1) is the end of the text.
      StateOf(pWindow)->buffer.SetSelection(short(LOWORD(lParam)), short(HIWORD(lParam)));
      Invalidate(pWindow, nullptr, true);
      return TRUE;
    case EM_GETSEL:
      return LRESULT(StateOf(pWindow)->buffer.Selection());
    case EM_LIMITTEXT:
      StateOf(pWindow)->buffer.SetLimit(size_t(WORD(wParam)));
      return 0;
    case EM_GETMODIFY:
      return StateOf(pWindow)->fModified;
    case EM_SETMODIFY:
      StateOf(pWindow)->fModified = wParam != 0;
      return 0;
    case EM_GETLINECOUNT:
      return 1;
    case EM_LINELENGTH:
      return LRESULT(StateOf(pWindow)->buffer.Text().size());
    case EM_REPLACESEL: {
      LPCSTR psz = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
      bool fChanged = false;
      for (const char *p = psz; *p; ++p) {
        fChanged |= StateOf(pWindow)->buffer.Type(*p, (pWindow->style & ES_UPPERCASE) != 0, size_t(-1));
      }
      if (fChanged) {
        pWindow->text = StateOf(pWindow)->buffer.Text();
        Changed(pWindow);
      }
      return 0;
    }
    default:
      return DefWindowProc(hwnd, uMsg, wParam, lParam);
  }
}

}  // namespace win16::user
