// The cell canvas and the mapping of pixels onto cells.
#include "gdi/canvas.h"

#include <algorithm>
#include <climits>

namespace win16::gdi {

namespace {

// ceil(a / b) for any sign of a, b > 0.
int CeilDiv(int a, int b) { return a >= 0 ? (a + b - 1) / b : -((-a) / b); }

// The classic 16-colour VGA palette.
constexpr COLORREF kPalette[16] = {
    RGB(0, 0, 0),     RGB(128, 0, 0),     RGB(0, 128, 0),     RGB(128, 128, 0),   RGB(0, 0, 128), RGB(128, 0, 128),
    RGB(0, 128, 128), RGB(192, 192, 192), RGB(128, 128, 128), RGB(255, 0, 0),     RGB(0, 255, 0), RGB(255, 255, 0),
    RGB(0, 0, 255),   RGB(255, 0, 255),   RGB(0, 255, 255),   RGB(255, 255, 255),
};

}  // namespace

// Rectangles that do not overlap come out with right below left or bottom below top, which Empty()
// reports; nothing is put back to zero.
CellRect CellRect::Intersect(const CellRect &other) const {
  return CellRect{std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
                  std::min(bottom, other.bottom)};
}

// An edge on a centre counts as inside at the left and outside at the right: pixels 4 to 12 give
// ceil(0 / 8) = 0 and ceil(8 / 8) = 1, so cell 0 alone.
CellRect CellsOf(const RECT &rc) {
  // Cell c covers pixels [8c, 8c + 8) and has its centre at 8c + 4.
  return CellRect{CeilDiv(rc.left - kCellWidth / 2, kCellWidth), CeilDiv(rc.top - kCellHeight / 2, kCellHeight),
                  CeilDiv(rc.right - kCellWidth / 2, kCellWidth), CeilDiv(rc.bottom - kCellHeight / 2, kCellHeight)};
}

// Rounds to the nearest column, a tie going left: x = 4 gives column 0, x = 5 gives column 1. Uses
// the same rule as CellsOf, so text and fills line up.
int ColumnOf(int x) { return CeilDiv(x - kCellWidth / 2, kCellWidth); }
int RowOf(int y) { return CeilDiv(y - kCellHeight / 2, kCellHeight); }

COLORREF PaletteColor(BYTE index) { return kPalette[index & 15]; }

BYTE NearestPaletteIndex(COLORREF clr) {
  BYTE best = 0;
  long bestDistance = LONG_MAX;
  for (BYTE i = 0; i < 16; ++i) {
    long dr = long(GetRValue(clr)) - GetRValue(kPalette[i]);
    long dg = long(GetGValue(clr)) - GetGValue(kPalette[i]);
    long db = long(GetBValue(clr)) - GetBValue(kPalette[i]);
    long distance = dr * dr + dg * dg + db * db;
    // Strictly less, so of two equally near colours the lower index wins.
    if (distance < bestDistance) {
      bestDistance = distance;
      best = i;
    }
  }
  return best;
}

Canvas::Canvas(int cols, int rows) { Resize(cols, rows); }

// The old contents are dropped, not moved to the new size; a negative size counts as 0.
void Canvas::Resize(int cols, int rows) {
  cols_ = std::max(cols, 0);
  rows_ = std::max(rows, 0);
  cells_.assign(size_t(cols_) * size_t(rows_), Cell{});
}

void Canvas::Fill(const CellRect &rc, const Cell &cell) {
  // The cells lie row after row in one vector, so an unclipped right edge would run on into the
  // next row.
  CellRect clipped = rc.Intersect(CellRect{0, 0, cols_, rows_});
  for (int row = clipped.top; row < clipped.bottom; ++row) {
    std::fill_n(cells_.begin() + row * cols_ + clipped.left, clipped.right - clipped.left, cell);
  }
}

std::string Canvas::Text() const {
  std::string text;
  for (int row = 0; row < rows_; ++row) {
    std::string line;
    for (int col = 0; col < cols_; ++col) {
      line += At(col, row).ch;
    }
    // For a line of blanks the search gives npos, and npos + 1 wraps to 0, so the whole line is
    // erased.
    line.erase(line.find_last_not_of(' ') + 1);
    text += line;
    text += '\n';
  }
  return text;
}

}  // namespace win16::gdi
