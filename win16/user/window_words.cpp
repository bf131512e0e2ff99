// A window's text and the extra words of windows and classes.
#include <cstring>
#include <string>

#include "user/instance_link.h"
#include "user/message_queue.h"
#include "user/window_table.h"

using namespace win16::user;
namespace gdi = win16::gdi;

// Gives access to a window's text and to the words stored with windows and classes. Text travels
// as messages through Deliver, so the window's own procedure decides what it is; only a proxy's
// text is read straight from its stored title. Words are either named fields, chosen by special
// indices, or bytes in an extra vector, which ExtraInRange must approve before ReadExtra or
// WriteExtra touches them. Setters return the former value, and 0 stands for a failed call as well
// as a stored 0.
void SetWindowText(HWND hwnd, LPCSTR lpString) {
  if (Window *pWindow = Lookup(hwnd)) {
    Deliver(pWindow, WM_SETTEXT, 0, (LPARAM)(lpString ? lpString : ""));
  }
}

int GetWindowText(HWND hwnd, LPSTR lpString, int nMaxCount) {
  Window *pWindow = Lookup(hwnd);
  // Refusing counts below 1 also keeps nMaxCount - 1 from wrapping to a huge size below.
  if (pWindow == nullptr || lpString == nullptr || nMaxCount <= 0) {
    return 0;
  }
  if (pWindow->hwndRemote) {
    // One place is kept for the terminator: a title of 10 characters with nMaxCount 5 copies 4 and
    // ends at index 4.
    size_t n = std::min(pWindow->text.size(), size_t(nMaxCount - 1));
    memcpy(lpString, pWindow->text.data(), n);
    lpString[n] = '\0';
    return int(n);
  }
  // The buffer holds a valid empty string even if the handler writes nothing.
  lpString[0] = '\0';
  return int(Deliver(pWindow, WM_GETTEXT, WPARAM(nMaxCount), (LPARAM)lpString));
}

int GetWindowTextLength(HWND hwnd) {
  Window *pWindow = Lookup(hwnd);
  return pWindow ? int(Deliver(pWindow, WM_GETTEXTLENGTH, 0, 0)) : 0;
}

namespace {

bool ExtraInRange(const std::vector<BYTE> &extra, int nIndex, size_t cb) {
  // The sign is tested before the cast, which would turn -1 into a huge number. With 4 extra
  // bytes, a word fits at index 2 but not at 3, as 3 + 2 exceeds 4.
  return nIndex >= 0 && size_t(nIndex) + cb <= extra.size();
}

template <typename T>
T ReadExtra(const std::vector<BYTE> &extra, int nIndex) {
  T value{};
  // Copied bytewise because nIndex may be odd, where a direct read through a pointer could be
  // misaligned.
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
      // Negative indices not named above fail the range check and give 0.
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
    // Kept signed, yet the round trip is exact: 0xFFFF is stored as -1 and reads back as 0xFFFF.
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

WORD SetClassWord(HWND hwnd, int nIndex, WORD wNewWord) {
  Window *pWindow = Lookup(hwnd);
  if (pWindow == nullptr || pWindow->pClass == nullptr) {
    return 0;
  }
  // The class record is shared, so a change here reaches every window that points to it.
  WNDCLASS &wc = pWindow->pClass->wc;
  auto swap = [&](auto &field) {
    WORD old = WORD(field);
    // The unary plus makes decltype yield a plain value type; field itself is a reference.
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
      return ExtraInRange(pWindow->pClass->extra, nIndex, 2)
                 ? WriteExtra<WORD>(pWindow->pClass->extra, nIndex, wNewWord)
                 : 0;
  }
}
