// The progress bar as the screen shows it after painting through GDI: the
// done part in the bar colour with the percentage in the background colour,
// the rest the other way round; nested opens.
#include <string>

#include "gauge/gauge.h"
#include "gdi/canvas.h"
#include "install_pc.h"
#include "support/case_names.h"
#include "user/backend.h"

namespace fendral::test {
namespace {

using win16::Robot;
using win16::gdi::NearestPaletteIndex;

struct BarCase {
  WORD wRange, wPos;
  int nAdds;  // PRODELTAPOS(1) after the position is set
  BOOL fMono;
  const char *text;
};

class GaugeTest : public InstallPcTest, public ::testing::WithParamInterface<BarCase> {};

TEST_P(GaugeTest, BarIsPaintedInTwoColoursWithThePercentage) {
  const BarCase &c = GetParam();
  fMono = c.fMono;
  Robot robot;
  robot.Run(
      [&](HINSTANCE) {
        CONTROLINIT(0, hInstWS);
        PROINIT(0, hInstWS);
        PROOPEN(0, 0);
        PROSETBARRANGE(c.wRange);
        PROSETBARPOS(c.wPos);
        for (int i = 0; i < c.nAdds; ++i) PRODELTAPOS(1);
        return 0;
      },
      [](Robot &r) { r.ExpectEnd(); });
  ASSERT_FALSE(robot.Failed()) << robot.Failure();
  HWND hwndBar = GetDlgItem(hwndProDlg, IDC_PROBAR);
  RECT rc;
  GetWindowRect(hwndBar, &rc);
  win16::gdi::Canvas screen = win16::user::ComposeScreen();
  int row = win16::gdi::RowOf(rc.top + ((rc.bottom - 1 - rc.top) - 16) / 2);
  // The bar's frame, two rows high, shows as a field: its two side columns
  // on every row, the bar between them.
  int colFrame = win16::gdi::ColumnOf(rc.left), colFrameEnd = win16::gdi::ColumnOf(rc.right);
  int colFirst = colFrame + 1, colEnd = colFrameEnd - 1;
  for (int r = win16::gdi::RowOf(rc.top); r < win16::gdi::RowOf(rc.bottom); ++r) {
    EXPECT_EQ(screen.At(colFrame, r).ch, '|') << "row " << r;
    EXPECT_EQ(screen.At(colFrameEnd - 1, r).ch, '|') << "row " << r;
  }
  std::string line;
  for (int col = colFirst; col < colEnd; ++col) line += screen.At(col, row).ch;
  EXPECT_NE(line.find(c.text), std::string::npos) << "[" << line << "]";

  // The split as the bar's own figures give it.
  WORD wRange = c.wRange ? c.wRange : 1;
  WORD wPos = (WORD)(c.wPos + c.nAdds) > wRange ? wRange : (WORD)(c.wPos + c.nAdds);
  int xSplit = rc.left + (int)((DWORD)(rc.right - rc.left - 1) * wPos / wRange + 1);
  BYTE fore = NearestPaletteIndex(c.fMono ? RGB(0, 0, 0) : RGB(0, 0, 255));
  BYTE back = NearestPaletteIndex(RGB(255, 255, 255));
  for (int col = colFirst; col < colEnd; ++col) {
    win16::gdi::Cell cell = screen.At(col, row);
    bool fDone = col * 8 + 4 < xSplit;
    EXPECT_EQ(cell.bg, fDone ? fore : back) << "column " << col - colFirst;
    if (cell.ch != ' ') {
      EXPECT_EQ(cell.fg, fDone ? back : fore) << "column " << col - colFirst;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Bars, GaugeTest,
                         ::testing::Values(BarCase{100, 0, 0, FALSE, "  0%"}, BarCase{5, 0, 3, FALSE, " 60%"},
                                           BarCase{100, 100, 0, FALSE, "100%"}, BarCase{0, 0, 0, FALSE, "  0%"},
                                           BarCase{0, 1, 0, FALSE, "100%"}, BarCase{10, 7, 5, FALSE, "100%"},
                                           BarCase{5, 0, 3, TRUE, " 60%"}),
                         [](const auto &test) {
                           const BarCase &c = test.param;
                           return "Range" + std::to_string(c.wRange) + "At" + std::to_string(c.wPos) + "Plus" +
                                  std::to_string(c.nAdds) + (c.fMono ? "Mono" : "");
                         });

TEST_F(InstallPcTest, OpensNestAndEachResetsTheBar) {
  Robot robot;
  robot.Run(
      [](HINSTANCE) {
        CONTROLINIT(0, hInstWS);
        PROINIT(0, hInstWS);
        HWND hwnd = PROOPEN(0, 0);
        PROSETBARRANGE(5);
        PROSETBARPOS(4);
        EXPECT_EQ(PROOPEN(0, 0), hwnd);
        EXPECT_EQ(GetWindowWord(GetDlgItem(hwnd, IDC_PROBAR), PROW_POS), 0);
        EXPECT_EQ(GetWindowWord(GetDlgItem(hwnd, IDC_PROBAR), PROW_RANGE), 100);
        PROCLOSE();
        EXPECT_TRUE(IsWindow(hwnd));
        PROCLOSE();
        EXPECT_FALSE(IsWindow(hwnd));
        EXPECT_EQ(PROSETTEXT(IDC_PROLINE1, "x"), 0);
        EXPECT_EQ(PRODELTAPOS(1), 0);
        return 0;
      },
      [](Robot &r) { r.ExpectEnd(); });
  EXPECT_FALSE(robot.Failed()) << robot.Failure();
}

}  // namespace
}  // namespace fendral::test
