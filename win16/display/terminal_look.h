// How the screen's cells look on a terminal: their colours on terminals of
// 16, 8 or no colours, and which part of the screen a terminal smaller than
// it shows.
#pragma once

#include "gdi/canvas.h"

namespace win16::display {

// The colours a terminal can show.  kTwoColour also serves a PC whose
// display has two colours.
enum class ColourDepth { kTwoColour, kEight, kSixteen };

// A cell's look in the terminal's terms: curses colour numbers (-1 for
// the terminal's own) and attributes.
struct CellLook {
  short fg = -1;
  short bg = -1;
  bool fBold = false;
  bool fDim = false;
  bool fReverse = false;
  bool fUnderline = false;
  bool operator==(const CellLook &) const = default;
};

CellLook LookOf(const gdi::Cell &cell, ColourDepth depth);

// The line character a line cell of the screen (kAttrLine) is drawn with:
// its own for '-', '=' and '|'; for a '+', the corner, joint or crossing
// that the line cells around it (and its join marks) make.  kNone for a
// cell that is no line, or a '+' that joins nothing.
enum class LineGlyph {
  kNone,
  kHorizontal,
  kDoubleHorizontal,
  kVertical,
  kTopLeft,
  kTopRight,
  kBottomLeft,
  kBottomRight,
  kTeeRight,  // a vertical line with a branch to the right
  kTeeLeft,
  kTeeDown,  // a horizontal line with a branch down
  kTeeUp,
  kCross,
};
LineGlyph LineGlyphAt(const gdi::Canvas &screen, int col, int row);

// The screen cell at the terminal's top-left corner.
struct ViewOrigin {
  int col = 0;
  int row = 0;
  bool operator==(const ViewOrigin &) const = default;
};

// Where a terminal of cols x rows looks at the screen: the whole screen
// when it fits, else a part that holds the active window whole (its
// top-left part when even the window does not fit), moving as little as
// it can from the previous origin.
ViewOrigin PlaceView(int nScreenCols, int nScreenRows, int nTermCols, int nTermRows, const gdi::CellRect &rcActive,
                     ViewOrigin previous);

}  // namespace win16::display
