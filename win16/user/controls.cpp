// What the built-in controls share: notifications, painting set-up, the
// text being edited and lists of items; and the registration of the
// system's classes.
#include "user/controls.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "gdi/dc.h"
#include "host/ascii.h"
#include "kernel/ansi.h"
#include "user/message_queue.h"
#include "win16/gdi.h"

namespace win16::user {

void NotifyParent(HWND hwndControl, WORD wCode) {
  Window *pWindow = Lookup(hwndControl);
  if (pWindow && pWindow->hwndParent) {
    SendMessage(pWindow->hwndParent, WM_COMMAND, WPARAM(WORD(pWindow->nId)), MAKELPARAM(hwndControl, wCode));
  }
}

RECT ClientRect(HWND hwnd) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  return rc;
}

HDC BeginControlPaint(HWND hwnd, PAINTSTRUCT *pPaint, bool fDisabled) {
  HDC hdc = BeginPaint(hwnd, pPaint);
  SetBkColor(hdc, GetSysColor(COLOR_WINDOW));
  SetTextColor(hdc, GetSysColor(fDisabled ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
  return hdc;
}

char MnemonicOf(const std::string &text) {
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] == '&') {
      if (text[i + 1] != '&') {
        return char(toupper(BYTE(text[i + 1])));
      }
      ++i;
    }
  }
  return 0;
}

int DrawField(HDC hdc, int y, int nCols, const std::string &shown, size_t nFirst, const EditBuffer &buffer,
              bool fFocus) {
  COLORREF clrText = GetTextColor(hdc);
  COLORREF clrBk = GetBkColor(hdc);
  DWORD dwSelection = buffer.Selection();
  size_t start = LOWORD(dwSelection);
  size_t end = HIWORD(dwSelection);
  for (int col = 0; col < nCols; ++col) {
    size_t i = nFirst + size_t(col);
    bool fMarked = fFocus && (start != end ? (i >= start && i < end) : i == buffer.Caret());
    SetBkColor(hdc, fMarked ? GetSysColor(COLOR_HIGHLIGHT) : clrBk);
    SetTextColor(hdc, fMarked ? GetSysColor(COLOR_HIGHLIGHTTEXT) : clrText);
    gdi::DrawAttributedText(hdc, col * gdi::kCellWidth, y, std::string(1, i < shown.size() ? shown[i] : ' '),
                            gdi::kAttrField);
  }
  SetBkColor(hdc, clrBk);
  SetTextColor(hdc, clrText);
  return std::clamp(int(buffer.Caret()) - int(nFirst), 0, std::max(nCols - 1, 0));
}

void SetCursorMark(Window *pWindow, int col, int row) {
  pWindow->ptCursor = POINT{col, row};
  pWindow->fCursor = true;
}

size_t FirstShown(const EditBuffer &buffer, int nCols) {
  size_t cols = size_t(std::max(nCols, 1));
  return buffer.Caret() >= cols ? buffer.Caret() - cols + 1 : 0;
}

// ---------------------------------------------------------------------------

void EditBuffer::SetText(const std::string &text) {
  text_ = text.substr(0, limit_);
  start_ = end_ = text_.size();
}

void EditBuffer::SetLimit(size_t cchLimit) { limit_ = cchLimit == 0 ? 30000 : cchLimit; }

void EditBuffer::SetSelection(int nStart, int nEnd) {
  size_t size = text_.size();
  size_t start = nStart < 0 ? size : std::min(size_t(nStart), size);
  size_t end = nEnd < 0 ? size : std::min(size_t(nEnd), size);
  start_ = std::min(start, end);
  end_ = std::max(start, end);
}

void EditBuffer::DeleteSelection() {
  text_.erase(start_, end_ - start_);
  end_ = start_;
}

bool EditBuffer::Type(char ch, bool fUpper, size_t cchFit) {
  if (ch == '\b') {
    if (start_ != end_) {
      DeleteSelection();
      return true;
    }
    if (start_ == 0) {
      return false;
    }
    text_.erase(--start_, 1);
    end_ = start_;
    return true;
  }
  if (BYTE(ch) < 0x20) {
    return false;
  }
  size_t cchAfter = text_.size() - (end_ - start_) + 1;
  if (cchAfter > std::min(limit_, cchFit)) {
    return false;
  }
  DeleteSelection();
  text_.insert(start_, 1, fUpper ? ansi::ToUpper(ch) : ch);
  end_ = ++start_;
  return true;
}

bool EditBuffer::Key(WORD vk) {
  switch (vk) {
    case VK_LEFT:
      start_ = end_ = (start_ > 0 ? start_ - 1 : 0);
      return false;
    case VK_RIGHT:
      start_ = end_ = std::min(end_ + 1, text_.size());
      return false;
    case VK_HOME:
      start_ = end_ = 0;
      return false;
    case VK_END:
      start_ = end_ = text_.size();
      return false;
    case VK_DELETE:
      if (start_ == end_ && end_ < text_.size()) {
        ++end_;
      }
      if (start_ == end_) {
        return false;
      }
      DeleteSelection();
      return true;
    default:
      return false;
  }
}

// ---------------------------------------------------------------------------

int ItemList::Add(const std::string &text) {
  if (!fSorted_) {
    items_.push_back(text);
    return Count() - 1;
  }
  auto it = std::upper_bound(items_.begin(), items_.end(), text, [](const std::string &a, const std::string &b) {
    return ascii::CompareNoCase(a.c_str(), b.c_str()) < 0;
  });
  int nIndex = int(it - items_.begin());
  items_.insert(it, text);
  if (nSelected_ >= nIndex) {
    ++nSelected_;
  }
  return nIndex;
}

int ItemList::Insert(int nIndex, const std::string &text) {
  if (nIndex == -1) {
    nIndex = Count();
  }
  if (nIndex < 0 || nIndex > Count()) {
    return -1;
  }
  items_.insert(items_.begin() + nIndex, text);
  if (nSelected_ >= nIndex) {
    ++nSelected_;
  }
  return nIndex;
}

int ItemList::Delete(int nIndex) {
  if (!Valid(nIndex)) {
    return -1;
  }
  items_.erase(items_.begin() + nIndex);
  if (nSelected_ == nIndex) {
    nSelected_ = -1;
  } else if (nSelected_ > nIndex) {
    --nSelected_;
  }
  if (nTop_ >= Count()) {
    nTop_ = std::max(0, Count() - 1);
  }
  return Count();
}

LRESULT ItemList::CopyText(int nIndex, LPSTR lpBuffer) const {
  if (!Valid(nIndex) || lpBuffer == nullptr) {
    return -1;
  }
  const std::string &text = At(nIndex);
  memcpy(lpBuffer, text.c_str(), text.size() + 1);
  return LRESULT(text.size());
}

void ItemList::Clear() {
  items_.clear();
  nSelected_ = -1;
  nTop_ = 0;
}

int ItemList::FindPrefix(int nStart, const std::string &prefix) const {
  int n = Count();
  int nFirst = (nStart < 0 || nStart >= n) ? 0 : nStart + 1;
  for (int k = 0; k < n; ++k) {
    int i = (nFirst + k) % n;
    if (ascii::CompareNoCase(items_[size_t(i)].c_str(), prefix.c_str(), prefix.size()) == 0) {
      return i;
    }
  }
  return -1;
}

// ---------------------------------------------------------------------------


}  // namespace win16::user
