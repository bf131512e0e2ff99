// Device contexts: painting cells on the canvas a context was opened on,
// clipped to the context's clip rectangle, in the colours and modes the
// program chose.
#include "gdi/dc.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace win16::gdi {

namespace {

// BrushColor tells the kinds of brush apart by the handle's number alone, so the ranges of system
// colours, created objects and stock objects must stay apart.
constexpr HBRUSH kSystemBrushLast = 32;  // COLOR_x + 1 name the system colour brushes
constexpr HGDIOBJ kStockBase = 0x7F00;
constexpr HGDIOBJ kFirstObject = 0x7000;
constexpr HDC kFirstDC = 0x6000;
constexpr HDC kLastDC = 0x6FFF;

struct DeviceContext {
  Surface surface;
  COLORREF clrText = RGB(0, 0, 0);
  COLORREF clrBk = RGB(255, 255, 255);
  // The palette's nearest to them, found when they are set rather than for
  // every cell drawn.
  BYTE fg = NearestPaletteIndex(RGB(0, 0, 0));
  BYTE bg = NearestPaletteIndex(RGB(255, 255, 255));
  // The frames drawn through this context: their screen pixels and the
  // screen cells of their edges (sides only, or top and bottom only, for
  // the thin ones).
  struct Frame {
    RECT rcScreen;
    CellRect cells;
    bool fRows, fCols;
  };
  std::vector<Frame> frames;
};

// A map leaves its entries where they are when others come and go, so a pointer from LookupDC
// holds until that context itself is closed.
std::map<HDC, DeviceContext> g_dcs;
std::map<HGDIOBJ, COLORREF> g_brushes;  // solid brushes and their colours
HDC g_nextDC = kFirstDC;
HGDIOBJ g_nextObject = kFirstObject;

DeviceContext *LookupDC(HDC hdc) {
  auto it = g_dcs.find(hdc);
  return it == g_dcs.end() ? nullptr : &it->second;
}

// Handles are given out in a circle, so a closed one comes back only after the search has gone
// round the others. A full turn is 0x6FFF - 0x6000 + 1 = 4096 tries; if all are taken the result
// is 0.
HDC NewDC(const DeviceContext &dc) {
  for (int tries = 0; tries <= kLastDC - kFirstDC; ++tries) {
    HDC hdc = g_nextDC;
    g_nextDC = g_nextDC >= kLastDC ? kFirstDC : HDC(g_nextDC + 1);
    if (g_dcs.find(hdc) == g_dcs.end()) {
      g_dcs[hdc] = dc;
      return hdc;
    }
  }
  return 0;
}

// The canvas a context draws on and that canvas's first cell on the screen.
Canvas *Target(const DeviceContext &dc, int *pCol, int *pRow) {
  *pCol = dc.surface.col0;
  *pRow = dc.surface.row0;
  // Null once ForgetCanvas has been called for the canvas, so callers test it before they draw.
  return dc.surface.pCanvas;
}

// A rectangle of the context (client pixels) in screen pixels.
RECT OnScreen(const DeviceContext &dc, const RECT &rc) {
  POINT origin = dc.surface.origin;
  return RECT{rc.left + origin.x, rc.top + origin.y, rc.right + origin.x, rc.bottom + origin.y};
}

// A rectangle of the context (client pixels), clipped, as cells of the
// target canvas.
CellRect ClippedCells(const DeviceContext &dc, const RECT &rc, int col0, int row0) {
  RECT rcScreen = OnScreen(dc, rc);
  const RECT &rcClip = dc.surface.rcClip;
  RECT rcClipped{std::max(rcScreen.left, rcClip.left), std::max(rcScreen.top, rcClip.top),
                 std::min(rcScreen.right, rcClip.right), std::min(rcScreen.bottom, rcClip.bottom)};
  if (rcClipped.right <= rcClipped.left || rcClipped.bottom <= rcClipped.top) {
    return CellRect{};
  }
  CellRect cells = CellsOf(rcClipped);
  // What lies inside a frame, inset by however few pixels, lies inside its
  // edge cells: a pixel's inset is a cell's on the screen.
  for (const DeviceContext::Frame &frame : dc.frames) {
    const RECT &f = frame.rcScreen;
    bool fWithin =
        rcScreen.left >= f.left && rcScreen.right <= f.right && rcScreen.top >= f.top && rcScreen.bottom <= f.bottom;
    bool fWhole =
        rcScreen.left == f.left && rcScreen.right == f.right && rcScreen.top == f.top && rcScreen.bottom == f.bottom;
    if (fWithin && !fWhole) {
      if (frame.fCols) {
        cells.left = std::max(cells.left, frame.cells.left + 1);
        cells.right = std::min(cells.right, frame.cells.right - 1);
      }
      if (frame.fRows) {
        cells.top = std::max(cells.top, frame.cells.top + 1);
        cells.bottom = std::min(cells.bottom, frame.cells.bottom - 1);
      }
    }
  }
  if (cells.right <= cells.left || cells.bottom <= cells.top) {
    return CellRect{};
  }
  return CellRect{cells.left - col0, cells.top - row0, cells.right - col0, cells.bottom - row0};
}

// Drawing calls make this once at their end, after their last cell, so the callback sees the
// finished result.
void MarkChanged(const DeviceContext &dc) {
  if (dc.surface.pfnChanged) {
    dc.surface.pfnChanged();
  }
}

// Draws characters from a client point, each in its cell, within the
// clip cells; colours from the context.
void DrawChars(DeviceContext &dc, int x, int y, const char *psz, size_t cch, const CellRect &clip, int col0, int row0,
               Canvas *pCanvas, const BYTE *pAttrs) {
  // The point is rounded on the screen, not within the client area. With origin.x = 80 and col0 =
  // 10, x = 3 gives column 10 - 10 = 0 and x = 5 gives 11 - 10 = 1.
  int col = ColumnOf(dc.surface.origin.x + x) - col0;
  int row = RowOf(dc.surface.origin.y + y) - row0;
  for (size_t i = 0; i < cch; ++i, ++col) {
    // A character outside the clip still takes its column, so the visible rest of a partly hidden
    // text keeps its place.
    if (clip.Contains(col, row)) {
      // The background is written with the character; there is no transparent mode that would keep
      // the old one.
      pCanvas->Put(col, row, Cell{psz[i], dc.fg, dc.bg, pAttrs ? pAttrs[i] : BYTE(0)});
    }
  }
}

// The common end of all text output. pAttrs is null or holds one attribute byte per character. A
// null string is accepted with a count of 0, so that a caller can use ETO_OPAQUE just to clear a
// rectangle.
bool TextOutImpl(HDC hdc, int x, int y, UINT fuOptions, LPCRECT lprc, LPCSTR lpString, size_t cch, const BYTE *pAttrs) {
  DeviceContext *pDC = LookupDC(hdc);
  if (pDC == nullptr || (cch > 0 && lpString == nullptr)) {
    return false;
  }
  int col0 = 0, row0 = 0;
  Canvas *pCanvas = Target(*pDC, &col0, &row0);
  if (pCanvas == nullptr) {
    return false;
  }
  // Stands for "no rectangle given"; the surface's own clip rectangle then sets the limits.
  RECT rcAll{-32768, -32768, 32767, 32767};
  CellRect clip = ClippedCells(*pDC, (lprc && (fuOptions & ETO_CLIPPED)) ? *lprc : rcAll, col0, row0);
  // The background must come before the characters, or it would wipe them out. Without ETO_CLIPPED
  // the characters may run past this rectangle.
  if (lprc && (fuOptions & ETO_OPAQUE)) {
    pCanvas->Fill(ClippedCells(*pDC, *lprc, col0, row0), Cell{' ', pDC->fg, pDC->bg, 0});
  }
  DrawChars(*pDC, x, y, lpString, cch, clip, col0, row0, pCanvas, pAttrs);
  MarkChanged(*pDC);
  return true;
}

// The palette colour of a brush handle (stock, solid or system colour plus
// one); false for the null brush or a handle that names no brush.
bool BrushColor(const DeviceContext &dc, HBRUSH hbr, COLORREF *pColor) {
  // The handle is the colour's number plus one, because 0 is no handle: handle 1 asks for system
  // colour 0. A surface without the callback gives black.
  if (hbr >= 1 && hbr <= kSystemBrushLast) {
    *pColor = dc.surface.pfnSysColor ? dc.surface.pfnSysColor(hbr - 1) : 0;
    return true;
  }
  // The table follows the stock numbers from WHITE_BRUSH to BLACK_BRUSH. Later stock objects, the
  // null brush among them, fall through to the lookup below, which does not find them.
  if (hbr >= kStockBase && hbr <= kStockBase + BLACK_BRUSH) {
    static constexpr COLORREF kStock[] = {RGB(255, 255, 255), RGB(192, 192, 192), RGB(128, 128, 128), RGB(64, 64, 64),
                                          RGB(0, 0, 0)};
    *pColor = kStock[hbr - kStockBase];
    return true;
  }
  auto it = g_brushes.find(hbr);
  if (it != g_brushes.end()) {
    *pColor = it->second;
    return true;
  }
  return false;
}

}  // namespace

// Builds two strings of equal length, the visible characters and their attributes, and draws them
// in one call. "&File" becomes "File" with the F underlined and returns 4. The width is returned
// even if the context could not be drawn on.
int DrawMnemonicText(HDC hdc, int x, int y, LPCSTR lpString, bool fPrefix) {
  if (lpString == nullptr) {
    return 0;
  }
  std::string text;
  std::string attrs;
  for (const char *p = lpString; *p; ++p) {
    // An '&' at the very end marks nothing and is drawn as it is. TextCells has to count by this
    // same rule, or alignment and wrapping would not fit what is drawn.
    if (fPrefix && *p == '&' && p[1] != '\0') {
      ++p;
      text += *p;
      attrs += char(*p == '&' ? 0 : kAttrUnderline);
      continue;
    }
    text += *p;
    attrs += char(0);
  }
  TextOutImpl(hdc, x, y, 0, nullptr, text.data(), text.size(), reinterpret_cast<const BYTE *>(attrs.data()));
  return int(text.size());
}

bool DrawAttributedText(HDC hdc, int x, int y, const std::string &text, BYTE attr) {
  std::string attrs(text.size(), char(attr));
  return TextOutImpl(hdc, x, y, 0, nullptr, text.data(), text.size(), reinterpret_cast<const BYTE *>(attrs.data()));
}

// An '&' and the character after it count as one cell: "A&&B" takes 3, "&OK" takes 2, and a lone
// "&" takes 1.
int TextCells(const std::string &line, bool fPrefix) {
  int cells = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    if (fPrefix && line[i] == '&' && i + 1 < line.size()) {
      ++i;
    }
    ++cells;
  }
  return cells;
}

int WrappedText::Widest(bool fPrefix) const {
  int widest = 0;
  for (const std::string &line : lines) {
    widest = std::max(widest, TextCells(line, fPrefix));
  }
  return widest;
}

// The text is taken apart into pieces, and place() puts each on the current line or starts a new
// one. Blanks wait in their own string until the next piece shows whether the line goes on. The
// '&' marks stay in the lines, so a caller must measure and draw them with the same prefix
// setting.
WrappedText WrapText(const std::string &text, int nCols, UINT uFormat) {
  bool fPrefix = (uFormat & DT_NOPREFIX) == 0;
  bool fWrap = (uFormat & DT_WORDBREAK) && !(uFormat & DT_SINGLELINE);
  size_t cols = size_t(std::max(nCols, 1));
  WrappedText wrapped;
  std::string line;
  auto flush = [&]() {
    wrapped.lines.push_back(line);
    line.clear();
  };
  // A piece is what may not be broken: a word, or the part of one up to and
  // with a back-slash.  Blanks before a piece vanish where a line breaks.
  std::string blanks;
  // With 4 columns, "ab cd" puts "ab" on the line and holds the blank; "cd" would make 5 cells, so
  // "ab" is flushed, the blank dropped, and "cd" starts the next line.
  auto place = [&](std::string piece) {
    if (!fWrap) {
      line += blanks + piece;
      blanks.clear();
      return;
    }
    size_t cells = size_t(TextCells(line + blanks + piece, fPrefix));
    if (cells > cols && !line.empty()) {
      flush();
      blanks.clear();
    }
    line += blanks;
    blanks.clear();
    while (size_t(TextCells(line + piece, fPrefix)) > cols) {
      // Wider than the whole line: cut where the line is full.
      size_t n = 0;
      // Tries one character more at a time and measures the whole, since an '&' mark adds a
      // character but no cell. With 3 columns "abcdefg" is cut into "abc" and "def", and "g" stays
      // on the open line.
      while (n < piece.size() && size_t(TextCells(line + piece.substr(0, n + 1), fPrefix)) <= cols) {
        ++n;
      }
      // n can be 0 when blanks already fill the line; the flush then empties it and the next turn
      // has room. On an empty line at least one character goes, so the loop moves on.
      n = std::max<size_t>(n, line.empty() ? 1 : 0);
      line += piece.substr(0, n);
      piece.erase(0, n);
      wrapped.fWordCut = true;
      flush();
    }
    line += piece;
  };
  std::string piece;
  for (size_t i = 0; i < text.size(); ++i) {
    char ch = text[i];
    if ((ch == '\r' || ch == '\n') && !(uFormat & DT_SINGLELINE)) {
      // CR LF is one line break, so its LF is skipped here.
      if (ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
        ++i;
      }
      place(piece);
      piece.clear();
      blanks.clear();
      flush();
      continue;
    }
    if (ch == '\t' && (uFormat & DT_EXPANDTABS)) {
      place(piece);
      piece.clear();
      // Runs at least once, so a tab already on a stop goes to the next one: after "abc" it gives
      // 5 blanks, after 8 characters it gives 8.
      do {
        blanks += ' ';
      } while ((line.size() + blanks.size()) % 8 != 0);
      continue;
    }
    if (ch == ' ') {
      place(piece);
      piece.clear();
      blanks += ' ';
      continue;
    }
    piece += ch;
    // The back-slash ends the piece it belongs to, so a path may break after it: "C:\DOS\X" has
    // the pieces "C:\", "DOS\" and "X".
    if (ch == '\\') {
      place(piece);
      piece.clear();
    }
  }
  // The last piece has no blank or line end after it to place it. The flush is unconditional, so
  // even an empty text gives one empty line.
  place(piece);
  flush();
  return wrapped;
}

HDC OpenContext(const Surface &surface) {
  DeviceContext dc;
  dc.surface = surface;
  return NewDC(dc);
}

bool CloseContext(HDC hdc) { return g_dcs.erase(hdc) != 0; }

// A context holds a plain pointer, so this has to be called before the canvas is destroyed. The
// contexts stay open: their colours and device figures can still be asked for, and they still need
// CloseContext.
void ForgetCanvas(const Canvas *pCanvas) {
  for (auto &[hdc, dc] : g_dcs) {
    if (dc.surface.pCanvas == pCanvas) {
      dc.surface.pCanvas = nullptr;
    }
  }
}

}  // namespace win16::gdi

using namespace win16::gdi;

// ---------------------------------------------------------------------------
// Objects.

HGDIOBJ GetStockObject(int nObject) {
  if (nObject < WHITE_BRUSH || nObject > SYSTEM_FIXED_FONT || nObject == 9 || nObject == 15) {
    return 0;
  }
  return HGDIOBJ(kStockBase + nObject);
}

HBRUSH CreateSolidBrush(COLORREF clr) {
  HGDIOBJ h = g_nextObject++;
  g_brushes[h] = clr;
  return h;
}

// Only brushes from CreateSolidBrush are in the map; a stock or system colour brush gives FALSE
// and stays usable.
BOOL DeleteObject(HGDIOBJ hObject) { return g_brushes.erase(hObject) ? TRUE : FALSE; }

// ---------------------------------------------------------------------------
// Drawing.

int FillRect(HDC hdc, LPCRECT lprc, HBRUSH hbr) {
  DeviceContext *pDC = LookupDC(hdc);
  COLORREF clr;
  if (pDC == nullptr || lprc == nullptr || !BrushColor(*pDC, hbr, &clr)) {
    return 0;
  }
  int col0, row0;
  Canvas *pCanvas = Target(*pDC, &col0, &row0);
  if (pCanvas == nullptr) {
    return 0;
  }
  // A default cell is a blank without attributes, so filling also erases the text that stood
  // there.
  Cell cell;
  cell.bg = NearestPaletteIndex(clr);
  pCanvas->Fill(ClippedCells(*pDC, *lprc, col0, row0), cell);
  MarkChanged(*pDC);
  return 1;
}

int FrameRect(HDC hdc, LPCRECT lprc, HBRUSH hbr) {
  DeviceContext *pDC = LookupDC(hdc);
  COLORREF clr;
  if (pDC == nullptr || lprc == nullptr || !BrushColor(*pDC, hbr, &clr)) {
    return 0;
  }
  int col0, row0;
  Canvas *pCanvas = Target(*pDC, &col0, &row0);
  if (pCanvas == nullptr) {
    return 0;
  }
  // The frame's cells: the rectangle's outer cells.  A rectangle of fewer
  // than three rows gets its sides only (a field), one of fewer than three
  // columns its top and bottom only, so the frame never covers what it
  // frames; what is drawn inside it afterwards stays inside its edges.
  CellRect screenCells = CellsOf(OnScreen(*pDC, *lprc));
  CellRect all{screenCells.left - col0, screenCells.top - row0, screenCells.right - col0, screenCells.bottom - row0};
  CellRect clip = ClippedCells(*pDC, *lprc, col0, row0);
  if (all.Empty()) {
    return 1;
  }
  BYTE fg = NearestPaletteIndex(clr);
  auto put = [&](int col, int row, char ch) {
    if (clip.Contains(col, row)) {
      Cell cell = pCanvas->At(col, row);
      cell.ch = ch;
      cell.fg = fg;
      cell.attr = kAttrLine;
      pCanvas->Put(col, row, cell);
    }
  };
  bool fRows = all.bottom - all.top >= 3;
  bool fCols = all.right - all.left >= 3;
  if (!fRows && !fCols) {
    fCols = all.right - all.left >= 2;
  }
  pDC->frames.push_back(DeviceContext::Frame{OnScreen(*pDC, *lprc), screenCells, fRows, fCols});
  for (int col = all.left; col < all.right && fRows; ++col) {
    put(col, all.top, '-');
    put(col, all.bottom - 1, '-');
  }
  for (int row = all.top; row < all.bottom && fCols; ++row) {
    char ch = (fRows && (row == all.top || row == all.bottom - 1)) ? '+' : '|';
    put(all.left, row, ch);
    put(all.right - 1, row, ch);
  }
  MarkChanged(*pDC);
  return 1;
}

COLORREF SetBkColor(HDC hdc, COLORREF clr) {
  DeviceContext *pDC = LookupDC(hdc);
  if (pDC == nullptr) {
    return 0;
  }
  pDC->bg = NearestPaletteIndex(clr);
  // The result is the colour as the program last gave it, not the palette colour it was drawn in,
  // so putting it back restores the exact value.
  return std::exchange(pDC->clrBk, clr);
}

COLORREF GetBkColor(HDC hdc) {
  DeviceContext *pDC = LookupDC(hdc);
  return pDC ? pDC->clrBk : 0;
}

COLORREF SetTextColor(HDC hdc, COLORREF clr) {
  DeviceContext *pDC = LookupDC(hdc);
  if (pDC == nullptr) {
    return 0;
  }
  pDC->fg = NearestPaletteIndex(clr);
  return std::exchange(pDC->clrText, clr);
}

COLORREF GetTextColor(HDC hdc) {
  DeviceContext *pDC = LookupDC(hdc);
  return pDC ? pDC->clrText : 0;
}

BOOL TextOut(HDC hdc, int x, int y, LPCSTR lpString, int cbString) {
  if (cbString < 0) {
    return FALSE;
  }
  return TextOutImpl(hdc, x, y, 0, nullptr, lpString, size_t(cbString), nullptr);
}

// The unnamed last parameter, the spacing of the characters, is ignored: a character takes one
// cell whatever is asked for.
BOOL ExtTextOut(HDC hdc, int x, int y, UINT fuOptions, LPCRECT lprc, LPCSTR lpString, UINT cbString, const int *) {
  return TextOutImpl(hdc, x, y, fuOptions, lprc, lpString, cbString, nullptr);
}

// The text is not looked at, since all characters are equally wide; an '&' counts too. Five
// characters give 5 * 8 = 40 in the low word and 16 in the high word.
DWORD GetTextExtent(HDC hdc, LPCSTR, int cbString) {
  if (LookupDC(hdc) == nullptr || cbString < 0) {
    return 0;
  }
  return DWORD(MAKELONG(cbString * kCellWidth, kCellHeight));
}

int DrawText(HDC hdc, LPCSTR lpString, int nCount, LPRECT lprc, UINT uFormat) {
  if (LookupDC(hdc) == nullptr || lpString == nullptr || lprc == nullptr) {
    return 0;
  }
  // A count is an upper limit: the text ends at a terminator that comes sooner.
  std::string text = nCount < 0 ? std::string(lpString) : std::string(lpString, strnlen(lpString, size_t(nCount)));
  int cols = std::max(1, (lprc->right - lprc->left) / kCellWidth);
  bool fPrefix = (uFormat & DT_NOPREFIX) == 0;
  std::vector<std::string> lines = WrapText(text, cols, uFormat).lines;
  int cyText = int(lines.size()) * kCellHeight;
  // Only measures: right and bottom are moved to fit the text, and nothing is drawn. The width it
  // is wrapped to is that of the rectangle as passed in.
  if (uFormat & DT_CALCRECT) {
    int widest = 0;
    for (auto &l : lines) {
      widest = std::max(widest, TextCells(l, fPrefix));
    }
    lprc->right = lprc->left + widest * kCellWidth;
    lprc->bottom = lprc->top + cyText;
    return cyText;
  }
  // Centred by whole cells, so that a text's cells do not depend on where
  // the rectangle's pixels fall within a cell.
  int y = lprc->top;
  // Vertical placing is for single lines. A rectangle 48 pixels high leaves (48 - 16) / 16 = 2
  // free rows, half of them above, so y is top + 16; with 40 pixels the one free row is halved to
  // 0 and the text stays at the top.
  if ((uFormat & DT_SINGLELINE) && (uFormat & DT_VCENTER)) {
    y = lprc->top + std::max(0, (lprc->bottom - lprc->top - kCellHeight) / kCellHeight / 2) * kCellHeight;
  } else if ((uFormat & DT_SINGLELINE) && (uFormat & DT_BOTTOM)) {
    y = lprc->bottom - kCellHeight;
  }
  for (auto &l : lines) {
    int x = lprc->left;
    int cx = TextCells(l, fPrefix) * kCellWidth;
    if (uFormat & DT_CENTER) {
      // For 80 pixels and a text of 24 there are 56 / 8 = 7 free columns; 7 / 2 = 3 go to the
      // left, so x is left + 24.
      x = lprc->left + (lprc->right - lprc->left - cx) / kCellWidth / 2 * kCellWidth;
    } else if (uFormat & DT_RIGHT) {
      x = lprc->right - cx;
    }
    // The rectangle places the text but does not clip it; a line that is too long runs on up to
    // the context's own clip.
    DrawMnemonicText(hdc, x, y, l.c_str(), fPrefix);
    y += kCellHeight;
  }
  return cyText;
}

int GetDeviceCaps(HDC hdc, int nIndex) {
  DeviceContext *pDC = LookupDC(hdc);
  if (pDC == nullptr) {
    return 0;
  }
  const Surface &surface = pDC->surface;
  switch (nIndex) {
    case HORZRES:
      return surface.cxScreen;
    case VERTRES:
      return surface.cyScreen;
    case NUMCOLORS:
      return surface.nColors;
    case BITSPIXEL:
      return surface.nColors == 2 ? 1 : 4;
    case PLANES:
      return 1;
    case LOGPIXELSX:
    case LOGPIXELSY:
      return 96;
    default:
      return 0;
  }
}
