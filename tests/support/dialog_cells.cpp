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

// The cells a static's text takes: from its first written column to its
// last, on the rows that hold any; empty for none.
CellRect TextCells(const win16::gdi::Canvas &screen, const CellRect &rc) {
  CellRect text{rc.right, rc.bottom, rc.left, rc.top};
  for (int row = rc.top; row < rc.bottom; ++row) {
    for (int col = rc.left; col < rc.right; ++col) {
      if (screen.At(col, row).ch != ' ') {
        text = CellRect{std::min(text.left, col), std::min(text.top, row), std::max(text.right, col + 1),
                        std::max(text.bottom, row + 1)};
      }
    }
  }
  return text.Empty() ? CellRect{} : text;
}

bool IsTextStatic(HWND hwnd) {
  DWORD low = DWORD(GetWindowLong(hwnd, GWL_STYLE)) & 0x0F;
  return ClassOf(hwnd) == "static" && (low == SS_LEFT || low == SS_CENTER || low == SS_RIGHT) && !TextOf(hwnd).empty();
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
  if (rcDlg.left < 0 || rcDlg.top < 0 || rcDlg.right > GetSystemMetrics(SM_CXSCREEN) ||
      rcDlg.bottom > GetSystemMetrics(SM_CYSCREEN)) {
    faults.push_back("the dialog is not whole on the screen");
  }
  if (pTemplate) {
    RECT rcClient;
    GetClientRect(hwndDlg, &rcClient);
    // The template's size in cells: 2 pixels a unit, to the nearest cell.
    int cols = (pTemplate->cx * 2 + 4) / 8;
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
      std::string expected = Plain(text, (style & SS_NOPREFIX) == 0);
      if (shown != expected) {
        faults.push_back(Name(hwnd) + " reads \"" + shown + "\"");
      }
    }
    if (cls == "button" && (low == BS_PUSHBUTTON || low == BS_DEFPUSHBUTTON)) {
      std::string row = Row(screen, rc.top, rc.left, rc.right);
      bool fBrackets =
          row.size() >= 2 && (row.front() == '[' || row.front() == '<') && (row.back() == ']' || row.back() == '>');
      std::string inside = row.size() >= 2 ? Plain(row.substr(1, row.size() - 2), false) : "";
      if (!fBrackets || inside != Plain(text, true) || rc.bottom - rc.top != 1) {
        faults.push_back(Name(hwnd) + " shows as \"" + row + "\"");
      } else {
        // The text centred between its marks, a blank at least on each side.
        std::string between = row.substr(1, row.size() - 2);
        size_t nBefore = between.find_first_not_of(' ');
        size_t nAfter = between.size() - 1 - between.find_last_not_of(' ');
        if (nBefore < 1 || nAfter < 1 || (nBefore > nAfter ? nBefore - nAfter : nAfter - nBefore) > 1) {
          faults.push_back(Name(hwnd) + " is cramped or off centre: \"" + row + "\"");
        }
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
      if (k == i || PartOf(children[k]) != Part::kSolid) {
        continue;
      }
      CellRect b = SolidCells(children[k]);
      bool fFault = false;
      if (part == Part::kSolid) {
        fFault = k > i && Meets(a, b);
      } else if (part == Part::kRing) {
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
  // A text keeps a free cell from the dialog's frame and from the edges of
  // the frames and group boxes around it, and a blank from every control
  // beside it.
  // The columns inside the dialog's frame.
  CellRect client = CellsOfWindow(hwndDlg);
  client.left += 1;
  client.right -= 1;
  for (HWND hwnd : children) {
    if (!IsTextStatic(hwnd)) {
      continue;
    }
    CellRect rc = CellsOfWindow(hwnd);
    CellRect text = TextCells(screen, rc);
    if (text.Empty()) {
      continue;
    }
    if (text.left <= client.left || text.right >= client.right) {
      faults.push_back(Name(hwnd) + " touches the dialog's frame");
      continue;
    }
    // The field marks beside a text in a field are the field's own.
    CellRect field{};
    for (HWND hwndOther : children) {
      if (PartOf(hwndOther) == Part::kField && Within(text, CellsOfWindow(hwndOther))) {
        field = CellsOfWindow(hwndOther);
      }
    }
    for (HWND hwndOther : children) {
      CellRect b = CellsOfWindow(hwndOther);
      CellRect inside{b.left + 1, b.top + 1, b.right - 1, b.bottom - 1};
      if (PartOf(hwndOther) == Part::kRing && Within(text, inside) &&
          (text.left == inside.left || text.right == inside.right)) {
        faults.push_back(Name(hwnd) + " touches the edge of " + Name(hwndOther));
      }
    }
    for (int row = text.top; row < text.bottom; ++row) {
      std::string line = Row(screen, row, rc.left, rc.right);
      size_t first = line.find_first_not_of(' ');
      if (first == std::string::npos) {
        continue;
      }
      int colBefore = rc.left + int(first) - 1;
      int colAfter = rc.left + int(line.find_last_not_of(' ')) + 1;
      for (int col : {colBefore, colAfter}) {
        bool fMark = !field.Empty() && (col == field.left || col == field.right - 1);
        if (col > client.left && col < client.right - 1 && screen.At(col, row).ch != ' ' && !fMark) {
          faults.push_back(Name(hwnd) + " touches what stands beside it on row " + std::to_string(row));
        }
      }
    }
  }
  // Left-aligned texts that share their left edge in the template share it
  // on the screen: the paragraphs of a dialog stand in line.
  // Left-aligned texts that share their left edge in the template share it
  // on the screen: the paragraphs of a dialog stand in line.  The dialog's
  // children, bottom of the z-order first, are its template's items.
  std::vector<HWND> items;
  for (HWND hwnd = GetWindow(hwndDlg, GW_CHILD); hwnd; hwnd = GetWindow(hwnd, GW_HWNDNEXT)) items.push_back(hwnd);
  std::reverse(items.begin(), items.end());
  if (pTemplate && pTemplate->cItems == items.size()) {
    // A text in a field is a value shown, not a paragraph.
    auto inField = [&](HWND hwnd) {
      CellRect text = TextCells(screen, CellsOfWindow(hwnd));
      return std::any_of(children.begin(), children.end(), [&](HWND hwndField) {
        return PartOf(hwndField) == Part::kField && Within(text, CellsOfWindow(hwndField));
      });
    };
    auto isParagraph = [&](HWND hwnd) {
      return IsWindowVisible(hwnd) && IsTextStatic(hwnd) && (DWORD(GetWindowLong(hwnd, GWL_STYLE)) & 0x0F) == SS_LEFT &&
             !inField(hwnd);
    };
    for (size_t i = 0; i < items.size(); ++i) {
      for (size_t k = i + 1; k < items.size(); ++k) {
        if (pTemplate->pItems[i].x == pTemplate->pItems[k].x && isParagraph(items[i]) && isParagraph(items[k]) &&
            TextCells(screen, CellsOfWindow(items[i])).left != TextCells(screen, CellsOfWindow(items[k])).left) {
          faults.push_back(Name(items[i]) + " and " + Name(items[k]) + " do not share their left edge");
        }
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
