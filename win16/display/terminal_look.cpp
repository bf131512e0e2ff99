// Cell colours on the terminal and the view of a small terminal.
#include "display/terminal_look.h"

#include <algorithm>
#include <cstring>

namespace win16::display {

namespace {

// Perceived brightness, 0..255.
int Luminance(BYTE index) {
  COLORREF clr = gdi::PaletteColor(index);
  return (299 * GetRValue(clr) + 587 * GetGValue(clr) + 114 * GetBValue(clr)) / 1000;
}

// The palette's order (black, maroon, green, olive, navy, purple, teal,
// silver, then their bright kin) is the order of curses' colours.
short CursesColour(BYTE index, ColourDepth depth) {
  return short(depth == ColourDepth::kSixteen ? (index & 15) : (index & 7));
}

// One axis of the view.
int PlaceAxis(int nScreen, int nTerm, int nLow, int nHigh, int nPrevious) {
  if (nTerm >= nScreen) {
    return 0;
  }
  int origin = nPrevious;
  if (nHigh > origin + nTerm) {
    origin = nHigh - nTerm;
  }
  if (nLow < origin || nHigh - nLow > nTerm) {
    origin = nLow;
  }
  return std::clamp(origin, 0, nScreen - nTerm);
}

}  // namespace

CellLook LookOf(const gdi::Cell &cell, ColourDepth depth) {
  CellLook look;
  bool fMnemonic = (cell.attr & gdi::kAttrUnderline) != 0;
  bool fField = (cell.attr & gdi::kAttrField) != 0;
  bool fReverse = (cell.attr & gdi::kAttrReverse) != 0;
  bool fDarkBackground = Luminance(cell.bg) < 128;
  if (depth == ColourDepth::kTwoColour) {
    // Light text on dark is the terminal's plain look, so a dark background
    // (captions, selections) shows reversed; grey text (disabled) dims; a
    // field is a line to type on.
    look.fReverse = fDarkBackground != fReverse;
    look.fDim = !fDarkBackground && (cell.fg == 7 || cell.fg == 8);
    look.fUnderline = fMnemonic || fField;
    return look;
  }
  look.fg = CursesColour(cell.fg, depth);
  look.bg = CursesColour(cell.bg, depth);
  // Eight colours show the bright ones as bold.
  look.fBold = depth == ColourDepth::kEight && cell.fg >= 8;
  look.fUnderline = fMnemonic;
  // A field stands out of the dialog in reverse video (a terminal that
  // cannot underline in colour, such as the Linux console, still shows
  // it); its caret and selection keep the highlight's colours.
  look.fReverse = fReverse != (fField && !fDarkBackground);
  if (depth == ColourDepth::kEight) {
    // Silver and white are one colour here: a button's face turns cyan so
    // that it stands out of the dialog.
    if (cell.bg == 7) {
      look.bg = 6;
    }
    // Underlining is lost beside colours on some terminals: a mnemonic
    // letter is bright red (yellow on dark) as well, unless it is grey
    // (disabled).
    bool fGrey = cell.fg == 7 || cell.fg == 8;
    if (fMnemonic && !fGrey) {
      look.fg = fDarkBackground ? 3 : 1;
      look.fBold = true;
    }
  }
  return look;
}

namespace {

bool IsLine(const gdi::Cell &cell, const char *pszChars) {
  return (cell.attr & gdi::kAttrLine) != 0 && cell.ch != '\0' && strchr(pszChars, cell.ch) != nullptr;
}

}  // namespace

LineGlyph LineGlyphAt(const gdi::Canvas &screen, int col, int row) {
  gdi::Cell cell = screen.At(col, row);
  if ((cell.attr & gdi::kAttrLine) == 0) {
    return LineGlyph::kNone;
  }
  switch (cell.ch) {
    case '-':
      return LineGlyph::kHorizontal;
    case '=':
      return LineGlyph::kDoubleHorizontal;
    case '|':
      return LineGlyph::kVertical;
    case '+':
      break;
    default:
      return LineGlyph::kNone;
  }
  bool fLeft = (cell.attr & gdi::kAttrJoinLeft) || IsLine(screen.At(col - 1, row), "-=+");
  bool fRight = (cell.attr & gdi::kAttrJoinRight) || IsLine(screen.At(col + 1, row), "-=+");
  bool fUp = IsLine(screen.At(col, row - 1), "|+");
  bool fDown = IsLine(screen.At(col, row + 1), "|+");
  bool fAcross = fLeft || fRight;
  bool fAlong = fUp || fDown;
  if (fAcross && !fAlong) {
    return LineGlyph::kHorizontal;
  }
  if (fAlong && !fAcross) {
    return LineGlyph::kVertical;
  }
  if (fLeft && fRight) {
    return fUp && fDown ? LineGlyph::kCross : fDown ? LineGlyph::kTeeDown : LineGlyph::kTeeUp;
  }
  if (fUp && fDown) {
    return fRight ? LineGlyph::kTeeRight : fLeft ? LineGlyph::kTeeLeft : LineGlyph::kNone;
  }
  if (fRight) {
    return fDown ? LineGlyph::kTopLeft : fUp ? LineGlyph::kBottomLeft : LineGlyph::kNone;
  }
  if (fLeft) {
    return fDown ? LineGlyph::kTopRight : fUp ? LineGlyph::kBottomRight : LineGlyph::kNone;
  }
  return LineGlyph::kNone;
}

ViewOrigin PlaceView(int nScreenCols, int nScreenRows, int nTermCols, int nTermRows, const gdi::CellRect &rcActive,
                     ViewOrigin previous) {
  if (rcActive.Empty()) {
    return ViewOrigin{PlaceAxis(nScreenCols, nTermCols, previous.col, previous.col, previous.col),
                      PlaceAxis(nScreenRows, nTermRows, previous.row, previous.row, previous.row)};
  }
  return ViewOrigin{PlaceAxis(nScreenCols, nTermCols, rcActive.left, rcActive.right, previous.col),
                    PlaceAxis(nScreenRows, nTermRows, rcActive.top, rcActive.bottom, previous.row)};
}

}  // namespace win16::display
