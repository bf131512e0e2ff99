// Cell colours on terminals of 16, 8 and two colours, and the view of a
// terminal smaller than the screen.
#include "display/terminal_look.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using win16::display::CellLook;
using win16::display::ColourDepth;
using win16::display::LookOf;
using win16::display::PlaceView;
using win16::display::ViewOrigin;
using win16::gdi::Cell;
using win16::gdi::CellRect;
using win16::gdi::kAttrField;
using win16::gdi::kAttrReverse;
using win16::gdi::kAttrUnderline;

Cell MakeCell(BYTE fg, BYTE bg, BYTE attr = 0) {
  Cell cell;
  cell.fg = fg;
  cell.bg = bg;
  cell.attr = attr;
  return cell;
}

CellLook Look(short fg, short bg, bool fBold, bool fDim, bool fReverse, bool fUnderline) {
  CellLook look;
  look.fg = fg;
  look.bg = bg;
  look.fBold = fBold;
  look.fDim = fDim;
  look.fReverse = fReverse;
  look.fUnderline = fUnderline;
  return look;
}

struct LookCase {
  const char *what;
  Cell cell;
  ColourDepth depth;
  CellLook expected;
};

const LookCase kLookCases[] = {
    {"black on white", MakeCell(0, 15), ColourDepth::kSixteen, Look(0, 15, false, false, false, false)},
    {"caption: white on navy", MakeCell(15, 4), ColourDepth::kSixteen, Look(15, 4, false, false, false, false)},
    {"mnemonic underlined", MakeCell(0, 7, kAttrUnderline), ColourDepth::kSixteen,
     Look(0, 7, false, false, false, true)},
    {"focus reversed", MakeCell(0, 7, kAttrReverse), ColourDepth::kSixteen, Look(0, 7, false, false, true, false)},
    {"8 colours: bright text bold", MakeCell(15, 4), ColourDepth::kEight, Look(7, 4, true, false, false, false)},
    {"8 colours: bright background dark", MakeCell(0, 15), ColourDepth::kEight, Look(0, 7, false, false, false, false)},
    {"8 colours: grey text bold black", MakeCell(8, 15), ColourDepth::kEight, Look(0, 7, true, false, false, false)},
    {"2 colours: dark on light plain", MakeCell(0, 15), ColourDepth::kTwoColour,
     Look(-1, -1, false, false, false, false)},
    {"2 colours: caption reversed", MakeCell(15, 4), ColourDepth::kTwoColour, Look(-1, -1, false, false, true, false)},
    {"2 colours: selection reversed", MakeCell(0, 15, kAttrReverse), ColourDepth::kTwoColour,
     Look(-1, -1, false, false, true, false)},
    {"2 colours: reversed on dark is plain", MakeCell(15, 0, kAttrReverse), ColourDepth::kTwoColour,
     Look(-1, -1, false, false, false, false)},
    {"2 colours: disabled grey text dims", MakeCell(8, 15), ColourDepth::kTwoColour,
     Look(-1, -1, false, true, false, false)},
    {"2 colours: mnemonic underlined", MakeCell(0, 15, kAttrUnderline), ColourDepth::kTwoColour,
     Look(-1, -1, false, false, false, true)},
    {"field reversed", MakeCell(0, 15, kAttrField), ColourDepth::kSixteen, Look(0, 15, false, false, true, false)},
    {"field's caret in the highlight", MakeCell(15, 4, kAttrField), ColourDepth::kSixteen,
     Look(15, 4, false, false, false, false)},
    {"8 colours: field reversed", MakeCell(0, 15, kAttrField), ColourDepth::kEight,
     Look(0, 7, false, false, true, false)},
    {"8 colours: button face cyan", MakeCell(0, 7), ColourDepth::kEight, Look(0, 6, false, false, false, false)},
    {"8 colours: mnemonic bright red", MakeCell(0, 15, kAttrUnderline), ColourDepth::kEight,
     Look(1, 7, true, false, false, true)},
    {"8 colours: mnemonic on the highlight yellow", MakeCell(15, 4, kAttrUnderline), ColourDepth::kEight,
     Look(3, 4, true, false, false, true)},
    {"8 colours: disabled mnemonic stays grey", MakeCell(8, 15, kAttrUnderline), ColourDepth::kEight,
     Look(0, 7, true, false, false, true)},
    {"2 colours: field underlined", MakeCell(0, 15, kAttrField), ColourDepth::kTwoColour,
     Look(-1, -1, false, false, false, true)},
};

TEST(TerminalLook, CellColoursOnEachDepth) {
  for (const LookCase &c : kLookCases) {
    EXPECT_EQ(LookOf(c.cell, c.depth), c.expected) << c.what;
  }
}

struct ViewCase {
  const char *what;
  int termCols, termRows;
  CellRect active;
  ViewOrigin previous;
  ViewOrigin expected;
};

// The screen is 80x30 cells.
const ViewCase kViewCases[] = {
    {"the screen fits", 100, 40, {60, 20, 79, 29}, {0, 0}, {0, 0}},
    {"the screen fits exactly", 80, 30, {10, 5, 70, 25}, {3, 3}, {0, 0}},
    {"active window at the top-left fits", 40, 12, {2, 1, 30, 10}, {0, 0}, {0, 0}},
    {"active window at the bottom-right", 40, 12, {50, 20, 78, 29}, {0, 0}, {38, 17}},
    {"window wider than the terminal: its left part", 40, 12, {10, 2, 70, 8}, {20, 0}, {10, 0}},
    {"a window in view does not move the view", 40, 12, {25, 5, 50, 12}, {20, 4}, {20, 4}},
    {"never past the screen's edge", 40, 12, {60, 25, 100, 40}, {0, 0}, {40, 18}},
    {"no active window keeps the view", 40, 12, {0, 0, 0, 0}, {10, 5}, {10, 5}},
    {"no active window, terminal grew", 80, 30, {0, 0, 0, 0}, {10, 5}, {0, 0}},
};

TEST(TerminalLook, SmallTerminalShowsTheActiveWindowWhole) {
  for (const ViewCase &c : kViewCases) {
    EXPECT_EQ(PlaceView(80, 30, c.termCols, c.termRows, c.active, c.previous), c.expected) << c.what;
  }
}

}  // namespace

namespace {

using win16::display::LineGlyph;
using win16::display::LineGlyphAt;

// A canvas from lines of text: '+', '-', '=', '|' are line cells, except
// where the same place in plain holds a blank (drawn as text there);
// < and > are corners that join their row on that side.
win16::gdi::Canvas LineCanvas(const std::vector<std::string> &lines, const std::vector<std::string> &plain = {}) {
  win16::gdi::Canvas canvas(int(lines[0].size()), int(lines.size()));
  for (int row = 0; row < int(lines.size()); ++row) {
    for (int col = 0; col < int(lines[size_t(row)].size()); ++col) {
      Cell cell;
      char ch = lines[size_t(row)][size_t(col)];
      bool fText = row < int(plain.size()) && plain[size_t(row)][size_t(col)] == 'T';
      cell.ch = ch == '<' || ch == '>' ? '+' : ch;
      if (!fText && strchr("+-=|<>", ch) != nullptr) {
        cell.attr = win16::gdi::kAttrLine;
      }
      if (ch == '<') cell.attr |= win16::gdi::kAttrJoinRight;
      if (ch == '>') cell.attr |= win16::gdi::kAttrJoinLeft;
      canvas.Put(col, row, cell);
    }
  }
  return canvas;
}

TEST(LineGlyphs, CornersJointsAndEdgesFollowTheLinesAround) {
  // A window (its top corners beside the caption bar), a group box in it
  // with a joint, a focused list box's double edge, and a '+' of text.
  win16::gdi::Canvas canvas = LineCanvas({"<  Title   >",  //
                                          "|+-+--+ C++|",  //
                                          "|| |  |  x |",  //
                                          "|+-+--+ +=+|",  //
                                          "|       | ||",  //
                                          "+-------+-++"},
                                         {"            ",  //
                                          "         TT ",  //
                                          "            ",  //
                                          "            ",  //
                                          "            ",  //
                                          "            "});
  struct Case {
    int col, row;
    LineGlyph glyph;
  } cases[] = {
      {0, 0, LineGlyph::kTopLeft},      {11, 0, LineGlyph::kTopRight},  {0, 2, LineGlyph::kVertical},
      {1, 1, LineGlyph::kTopLeft},      {3, 1, LineGlyph::kTeeDown},    {6, 1, LineGlyph::kTopRight},
      {2, 1, LineGlyph::kHorizontal},   {1, 3, LineGlyph::kBottomLeft}, {3, 3, LineGlyph::kTeeUp},
      {6, 3, LineGlyph::kBottomRight},  {8, 3, LineGlyph::kTopLeft},    {9, 3, LineGlyph::kDoubleHorizontal},
      {10, 3, LineGlyph::kTopRight},    {0, 5, LineGlyph::kBottomLeft}, {8, 5, LineGlyph::kTeeUp},
      {11, 5, LineGlyph::kBottomRight},
  };
  // A '+' of text, and the caption.
  EXPECT_EQ(LineGlyphAt(canvas, 9, 1), LineGlyph::kNone);
  EXPECT_EQ(LineGlyphAt(canvas, 4, 0), LineGlyph::kNone);
  for (const Case &c : cases) {
    EXPECT_EQ(LineGlyphAt(canvas, c.col, c.row), c.glyph) << c.col << "," << c.row;
  }
}

}  // namespace
