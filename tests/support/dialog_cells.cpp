// dialog_cells.cpp - reading a dialog's cells and its layout's faults.
#include "support/dialog_cells.h"

#include <algorithm>

#include "gdi/canvas.h"
#include "user/backend.h"
#include "user/observe.h"

namespace fendral::test {

namespace {

using win16::gdi::CellRect;

// Checks a dialog's layout on the cells of the composed text screen rather than in pixels.
// ReadDialogCells first empties the message queue, so that waiting paints reach the screen, then
// returns the dialog's rows as text. DialogCellFaults does the same pumping and hands over to
// FaultsOnScreen, which compares what the cells show with the controls' texts and then tests the
// controls in pairs for shared cells. NestedDialogFaults leaves the queue alone and also compares
// frame edges along the owner chain. Cell rectangles exclude their right column and bottom row.
CellRect CellsOfWindow(HWND hwnd) {
  RECT rc;
  GetWindowRect(hwnd, &rc);
  return win16::gdi::CellsOf(rc);
}

// Lower case, so that the comparisons with "static", "button" and "combobox" hold however the
// class name was registered.
std::string ClassOf(HWND hwnd) {
  char szClass[32] = "";
  GetClassName(hwnd, szClass, sizeof szClass);
  std::string name = szClass;
  std::transform(name.begin(), name.end(), name.begin(), [](char ch) { return char(tolower(ch)); });
  return name;
}

// Holds 1023 characters; a longer text comes back cut and would be compared cut.
std::string TextOf(HWND hwnd) {
  char szText[1024] = "";
  GetWindowText(hwnd, szText, sizeof szText);
  return szText;
}

// Blanks run together and trimmed; '&' marks dropped unless fNoPrefix.
std::string Plain(const std::string &text, bool fPrefix) {
  std::string plain;
  for (size_t i = 0; i < text.size(); ++i) {
    char ch = text[i];
    // The character after the mark is taken as it is: "&OK" gives "OK" and "&&" gives "&". A mark
    // at the very end stays.
    if (fPrefix && ch == '&' && i + 1 < text.size()) {
      ch = text[++i];
    }
    if (ch == ' ' || ch == '\r' || ch == '\n' || ch == '\t') {
      // A blank goes in only after a non-blank, which drops leading blanks and leaves at most one
      // at the end for the loop below.
      if (!plain.empty() && plain.back() != ' ') {
        plain += ' ';
      }
      continue;
    }
    plain += ch;
  }
  while (!plain.empty() && plain.back() == ' ') {
    plain.pop_back();
  }
  return plain;
}

std::string Row(const win16::gdi::Canvas &screen, int row, int left, int right) {
  std::string line;
  for (int col = left; col < right; ++col) {
    line += screen.At(col, row).ch;
  }
  return line;
}

// A text's rows read back: a row that ends in a back-slash runs on into the
// next, any other ends a word.
std::string ReadBack(const win16::gdi::Canvas &screen, const CellRect &rc) {
  std::string joined;
  for (int row = rc.top; row < rc.bottom; ++row) {
    // No prefix handling here: an '&' on the screen is one that was drawn, not a mark.
    std::string line = Plain(Row(screen, row, rc.left, rc.right), false);
    if (line.empty()) {
      continue;
    }
    // The rows "C:\TRANSFER\" and "DEPARTMENT" join without a blank, while "Do you" and "want" get
    // one between them.
    if (!joined.empty() && joined.back() != '\\') {
      joined += ' ';
    }
    joined += line;
  }
  return joined;
}

// Which cells a control claims: kSolid its whole rectangle, kRing only the outer edge, kField only
// the left and right columns, kNone nothing.
enum class Part { kSolid, kRing, kField, kNone };

// A frame too small for its edges shows as a field: brackets at its sides.
Part PartOf(HWND hwnd) {
  std::string cls = ClassOf(hwnd);
  DWORD style = DWORD(GetWindowLong(hwnd, GWL_STYLE));
  DWORD low = style & 0x0F;
  if (cls == "static") {
    if (low == SS_BLACKFRAME || low == SS_GRAYFRAME || low == SS_WHITEFRAME) {
      return win16::user::IsFieldFrameWindow(hwnd) ? Part::kField : Part::kRing;
    }
    // A text control with no text shows nothing, so others may lie over it.
    if ((low == SS_LEFT || low == SS_CENTER || low == SS_RIGHT) && TextOf(hwnd).empty()) {
      return Part::kNone;
    }
    return Part::kSolid;
  }
  if (cls == "button" && low == BS_GROUPBOX) {
    return Part::kRing;
  }
  return Part::kSolid;
}

CellRect SolidCells(HWND hwnd) {
  CellRect rc = CellsOfWindow(hwnd);
  if (ClassOf(hwnd) == "combobox") {
    rc.bottom = rc.top + 1;  // the field; its list drops over the others
  }
  return rc;
}

bool Meets(const CellRect &a, const CellRect &b) { return !a.Intersect(b).Empty(); }

bool Within(const CellRect &inner, const CellRect &outer) {
  return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
         inner.bottom <= outer.bottom;
}

std::string Name(HWND hwnd) {
  return ClassOf(hwnd) + " " + std::to_string(GetDlgCtrlID(hwnd)) + " \"" + TextOf(hwnd) + "\"";
}

}  // namespace

DialogCells ReadDialogCells(HWND hwndDlg) {
  MSG msg;
  // Window 0 takes the messages of each window of this thread, so owners and controls paint too,
  // not just the dialog. The screen must be composed after this loop or it would show the state
  // before those paints.
  while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  win16::gdi::Canvas screen = win16::user::ComposeScreen();
  CellRect rc = CellsOfWindow(hwndDlg);
  DialogCells cells;
  for (int row = rc.top; row < rc.bottom; ++row) {
    cells.picture += Row(screen, row, rc.left, rc.right) + "\n";
  }
  return cells;
}

namespace {

std::vector<std::string> FaultsOnScreen(HWND hwndDlg, const DialogResource *pTemplate) {
  win16::gdi::Canvas screen = win16::user::ComposeScreen();
  std::vector<std::string> faults;
  RECT rcDlg;
  GetWindowRect(hwndDlg, &rcDlg);
  // The right and bottom pixels are exclusive, so a dialog that ends exactly at the screen's size
  // is still whole.
  if (rcDlg.left < 0 || rcDlg.top < 0 || rcDlg.right > GetSystemMetrics(SM_CXSCREEN) ||
      rcDlg.bottom > GetSystemMetrics(SM_CYSCREEN)) {
    faults.push_back("the dialog is not whole on the screen");
  }
  if (pTemplate) {
    RECT rcClient;
    GetClientRect(hwndDlg, &rcClient);
    // The template's size in cells: 2 pixels a unit, to the nearest cell.
    int cols = (pTemplate->cx * 2 + 4) / 8;
    // For a template 100 by 50 units: (200 + 4) / 8 = 25 columns and (100 + 8) / 16 = 6 rows.
    int rows = (pTemplate->cy * 2 + 8) / 16;
    if (rcClient.right / 8 < cols || rcClient.bottom / 16 < rows) {
      faults.push_back("the dialog is cut to the screen");
    }
  }
  std::vector<HWND> children;
  for (HWND hwnd = GetWindow(hwndDlg, GW_CHILD); hwnd; hwnd = GetWindow(hwnd, GW_HWNDNEXT)) {
    if (IsWindowVisible(hwnd)) {
      children.push_back(hwnd);
    }
  }
  for (HWND hwnd : children) {
    std::string cls = ClassOf(hwnd);
    DWORD style = DWORD(GetWindowLong(hwnd, GWL_STYLE));
    DWORD low = style & 0x0F;
    CellRect rc = CellsOfWindow(hwnd);
    std::string text = TextOf(hwnd);
    if (cls == "static" && (low == SS_LEFT || low == SS_CENTER || low == SS_RIGHT) && !text.empty()) {
      std::string shown = ReadBack(screen, rc);
      // With SS_NOPREFIX an '&' is ordinary text and must show on the screen.
      std::string expected = Plain(text, (style & SS_NOPREFIX) == 0);
      if (shown != expected) {
        faults.push_back(Name(hwnd) + " reads \"" + shown + "\"");
      }
    }
    if (cls == "button" && (low == BS_PUSHBUTTON || low == BS_DEFPUSHBUTTON)) {
      std::string row = Row(screen, rc.top, rc.left, rc.right);
      bool fBrackets =
          row.size() >= 2 && (row.front() == '[' || row.front() == '<') && (row.back() == ']' || row.back() == '>');
      // The size test comes first because substr(1) throws on an empty row and size() - 2 wraps
      // round on a row of one character.
      std::string inside = row.size() >= 2 ? Plain(row.substr(1, row.size() - 2), false) : "";
      if (!fBrackets || inside != Plain(text, true) || rc.bottom - rc.top != 1) {
        faults.push_back(Name(hwnd) + " shows as \"" + row + "\"");
      }
    }
  }
  for (size_t i = 0; i < children.size(); ++i) {
    Part part = PartOf(children[i]);
    if (part == Part::kNone) {
      continue;
    }
    CellRect a = part == Part::kSolid ? SolidCells(children[i]) : CellsOfWindow(children[i]);
    for (size_t k = 0; k < children.size(); ++k) {
      // The second control of a pair is a solid one, so two frames may cross or nest without a
      // fault.
      if (k == i || PartOf(children[k]) != Part::kSolid) {
        continue;
      }
      CellRect b = SolidCells(children[k]);
      bool fFault = false;
      if (part == Part::kSolid) {
        // Two solid controls come up in both orders; k > i reports them once.
        fFault = k > i && Meets(a, b);
      } else if (part == Part::kRing) {
        // A control may lie wholly outside the ring or wholly within it. A ring over columns 0 to
        // 9 has room for columns 1 to 8; a control that starts at column 0 and shares a row with
        // it is a fault.
        fFault = Meets(a, b) && !Within(b, CellRect{a.left + 1, a.top + 1, a.right - 1, a.bottom - 1});
      } else {
        fFault = Meets(CellRect{a.left, a.top, a.left + 1, a.bottom}, b) ||
                 Meets(CellRect{a.right - 1, a.top, a.right, a.bottom}, b);
      }
      if (fFault) {
        faults.push_back(Name(children[i]) + " and " + Name(children[k]) + " share cells");
      }
    }
  }
  return faults;
}

}  // namespace

std::vector<std::string> DialogCellFaults(HWND hwndDlg, const DialogResource *pTemplate) {
  // Called only for its painting; the picture is dropped.
  ReadDialogCells(hwndDlg);
  return FaultsOnScreen(hwndDlg, pTemplate);
}

std::vector<std::string> NestedDialogFaults(HWND hwndTop) {
  std::vector<std::string> faults = FaultsOnScreen(hwndTop, nullptr);
  std::vector<HWND> nesting;
  // From the top dialog down through its owners, so a higher index lies further under.
  for (HWND hwnd = hwndTop; hwnd; hwnd = GetWindow(hwnd, GW_OWNER)) {
    nesting.push_back(hwnd);
  }
  for (size_t i = 0; i < nesting.size(); ++i) {
    CellRect a = CellsOfWindow(nesting[i]);
    std::string name = "\"" + TextOf(nesting[i]) + "\"";
    if (a.left < 0 || a.top < 0 || a.right > win16::user::ScreenColumns() || a.bottom > win16::user::ScreenRows()) {
      faults.push_back(name + " is not whole on the screen");
    }
    for (size_t k = i + 1; k < nesting.size(); ++k) {
      // Its frame, and the frames and group boxes in it.
      std::vector<HWND> frames{nesting[k]};
      for (HWND hwnd = GetWindow(nesting[k], GW_CHILD); hwnd; hwnd = GetWindow(hwnd, GW_HWNDNEXT)) {
        if (IsWindowVisible(hwnd) && PartOf(hwnd) == Part::kRing) {
          frames.push_back(hwnd);
        }
      }
      for (HWND hwndFrame : frames) {
        CellRect b = CellsOfWindow(hwndFrame);
        // Without a common column the edges cannot run into each other, whatever their rows.
        bool fSideBySide = a.right <= b.left || b.right <= a.left;
        // Bottom is exclusive, so the last row is bottom - 1. A dialog with top 3 and bottom 10
        // has its edges on rows 3 and 9, and a frame under it with its top on row 9 is a fault.
        bool fRowMeets = a.top == b.top || a.top == b.bottom - 1 || a.bottom - 1 == b.top || a.bottom == b.bottom;
        if (!fSideBySide && fRowMeets) {
          faults.push_back(name + " and \"" + TextOf(hwndFrame) + "\" have an edge on one row");
        }
      }
    }
  }
  return faults;
}

}  // namespace fendral::test
