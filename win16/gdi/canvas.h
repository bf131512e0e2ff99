// The screen's cell canvas: text cells of 8x16 pixels, each a character with
// a foreground and a background colour of the 16-colour palette.
#pragma once

#include <string>
#include <vector>

#include "win16/types.h"

namespace win16::gdi {

constexpr int kCellWidth = 8;
constexpr int kCellHeight = 16;

// Cell attributes.
constexpr BYTE kAttrUnderline = 0x01;  // a mnemonic letter
constexpr BYTE kAttrReverse = 0x02;    // selection, focus
constexpr BYTE kAttrField = 0x04;      // a field where the user types
// A cell of a drawn line: a frame's '-', '|', '+' (a corner or a joint)
// or '=' (a double line), which a terminal that can draws as a line.
constexpr BYTE kAttrLine = 0x08;
// A line cell that joins the row on its left or right although no line
// cell stands there (a frame's corner beside the caption bar).
constexpr BYTE kAttrJoinLeft = 0x10;
constexpr BYTE kAttrJoinRight = 0x20;

struct Cell {
  char ch = ' ';
  BYTE fg = 0;  // palette index 0..15
  BYTE bg = 15;
  BYTE attr = 0;
  bool operator==(const Cell &) const = default;
};

// A rectangle of cells, right and bottom exclusive.
struct CellRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool Empty() const { return right <= left || bottom <= top; }
  bool Contains(int col, int row) const { return col >= left && col < right && row >= top && row < bottom; }
  CellRect Intersect(const CellRect &other) const;
  bool operator==(const CellRect &) const = default;
};

// The cells whose centres lie inside a pixel rectangle.
CellRect CellsOf(const RECT &rcPixels);
// The cell in which a character drawn at a pixel point lands.
int ColumnOf(int x);
int RowOf(int y);

// The 16 palette colours and the nearest of them to any colour.
COLORREF PaletteColor(BYTE index);
BYTE NearestPaletteIndex(COLORREF clr);

class Canvas {
 public:
  Canvas() = default;
  Canvas(int cols, int rows);
  int Cols() const { return cols_; }
  int Rows() const { return rows_; }
  void Resize(int cols, int rows);
  // Cells outside the canvas are ignored when written and blank when read.
  void Put(int col, int row, const Cell &cell) {
    if (Inside(col, row)) {
      cells_[size_t(row) * size_t(cols_) + size_t(col)] = cell;
    }
  }
  Cell At(int col, int row) const {
    return Inside(col, row) ? cells_[size_t(row) * size_t(cols_) + size_t(col)] : Cell{};
  }
  void Fill(const CellRect &rc, const Cell &cell);
  // Lines of characters, trailing blanks cut.
  std::string Text() const;

 private:
  bool Inside(int col, int row) const { return col >= 0 && col < cols_ && row >= 0 && row < rows_; }
  int cols_ = 0;
  int rows_ = 0;
  std::vector<Cell> cells_;
};

}  // namespace win16::gdi
