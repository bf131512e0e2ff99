// The layout pass in cells (see dialog_layout.h).
#include "user/dialog_layout.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "gdi/dc.h"
#include "user/controls.h"
#include "user/metrics.h"
#include "win16/gdi.h"
#include "win16/user.h"

namespace win16::user {

namespace {

using gdi::CellRect;
using gdi::kCellHeight;
using gdi::kCellWidth;

// The nearest cell edge to a pixel coordinate.
int SnapColumn(int x) { return (x >= 0 ? x + kCellWidth / 2 : x - kCellWidth / 2 + 1) / kCellWidth; }
int SnapRow(int y) { return (y >= 0 ? y + kCellHeight / 2 : y - kCellHeight / 2 + 1) / kCellHeight; }

enum class Kind { kText, kPushButton, kCheck, kEdit, kCombo, kIcon, kFrame, kGroupBox, kOther };

Kind KindOf(const Window *pWindow) {
  const std::string &name = pWindow->pClass ? pWindow->pClass->name : std::string();
  DWORD low = pWindow->style & 0x0F;
  if (name == "static") {
    if (low == SS_LEFT || low == SS_CENTER || low == SS_RIGHT || low == SS_SIMPLE || low == SS_LEFTNOWORDWRAP) {
      return Kind::kText;
    }
    if (low == SS_ICON) {
      return Kind::kIcon;
    }
    if (low == SS_BLACKFRAME || low == SS_GRAYFRAME || low == SS_WHITEFRAME) {
      return Kind::kFrame;
    }
    return Kind::kOther;
  }
  if (name == "button") {
    if (low == BS_PUSHBUTTON || low == BS_DEFPUSHBUTTON) {
      return Kind::kPushButton;
    }
    return low == BS_GROUPBOX ? Kind::kGroupBox : Kind::kCheck;
  }
  if (name == "edit") {
    return (pWindow->style & ES_MULTILINE) ? Kind::kOther : Kind::kEdit;
  }
  return name == "combobox" ? Kind::kCombo : Kind::kOther;
}

}  // namespace

bool IsFieldFrame(const Window *pFrame) {
  return pFrame->fLaidOut && KindOf(pFrame) == Kind::kFrame &&
         pFrame->cellsTemplate.bottom - pFrame->cellsTemplate.top < 3;
}

namespace {

bool IsField(const Window *pFrame) { return IsFieldFrame(pFrame); }

// A frame or group box of three rows or more: its outer cells are its edge.
bool IsRing(const Window *pWindow) {
  Kind kind = KindOf(pWindow);
  return kind == Kind::kGroupBox || (kind == Kind::kFrame && !IsField(pWindow));
}

bool Intersects(const CellRect &a, const CellRect &b) { return !a.Intersect(b).Empty(); }

bool Inside(const CellRect &inner, const CellRect &outer) {
  return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
         inner.bottom <= outer.bottom;
}

CellRect ClientCellsOf(const Window *pWindow) {
  const Window *pParent = Lookup(pWindow->hwndParent);
  RECT rc = pWindow->rcWindow;
  if (pParent) {
    OffsetRect(&rc, -pParent->rcClient.left, -pParent->rcClient.top);
  }
  return gdi::CellsOf(rc);
}

// The cells a control shows something in: a combo box's field row only.
CellRect Occupied(const Window *pWindow) {
  CellRect rc = ClientCellsOf(pWindow);
  if (KindOf(pWindow) == Kind::kCombo) {
    rc.bottom = std::min(rc.bottom, rc.top + 1);
  }
  return rc;
}

void PlaceCells(Window *pWindow, const CellRect &rc, int cyKeep = 0) {
  int cy = std::max(cyKeep, (rc.bottom - rc.top) * kCellHeight);
  MoveWindow(pWindow->hwnd, rc.left * kCellWidth, rc.top * kCellHeight, (rc.right - rc.left) * kCellWidth, cy, TRUE);
}

// The first of the other laid-out, visible controls of pWindow's dialog for
// which f is true, or null.
template <typename F>
Window *FindSibling(const Window *pWindow, F f) {
  if (const Window *pParent = Lookup(pWindow->hwndParent)) {
    for (HWND hwnd : pParent->children) {
      Window *pSibling = Lookup(hwnd);
      if (pSibling && pSibling != pWindow && pSibling->fLaidOut && (pSibling->style & WS_VISIBLE) && f(pSibling)) {
        return pSibling;
      }
    }
  }
  return nullptr;
}

std::vector<Window *> Siblings(const Window *pWindow) {
  std::vector<Window *> siblings;
  FindSibling(pWindow, [&](Window *pSibling) {
    siblings.push_back(pSibling);
    return false;
  });
  return siblings;
}

// The field (a small frame) that a control's template cells lie in.
Window *FieldOf(const Window *pWindow) {
  return FindSibling(pWindow, [pWindow](const Window *pSibling) {
    const CellRect &frame = pSibling->cellsTemplate;
    return IsField(pSibling) &&
           Inside(pWindow->cellsTemplate, CellRect{frame.left + 1, frame.top, frame.right - 1, frame.bottom});
  });
}

// What a control grows in: its dialog's client cells, the others' cells.
// A text keeps a free column inside the dialog's frame, and a text or a
// push button one between itself and a control beside it.
struct Room {
  Window *pSelf = nullptr;
  Window *pField = nullptr;
  Window *pDialog = nullptr;
  int cols = 0, rows = 0;
  int margin = 0;        // free columns inside the dialog's frame
  bool fSpaced = false;  // a blank column from the controls beside it

  bool FreeFor(const CellRect &rc, const Window *pExcept) const {
    if (rc.left < margin || rc.top < 0 || rc.right > cols - margin || rc.bottom > rows) {
      return false;
    }
    return FindSibling(pSelf, [&](const Window *pOther) {
             if (pOther == pExcept || pOther == pField) {
               return false;
             }
             CellRect other = Occupied(pOther);
             if (IsRing(pOther)) {
               // A text stands a column off the ring's sides.
               int nSide = margin + 1;
               CellRect interior{other.left + nSide, other.top + 1, other.right - nSide, other.bottom - 1};
               return Intersects(rc, other) && !Inside(rc, interior);
             }
             return Intersects(rc, other);
           }) == nullptr;
  }

  // The control's cells and, in a field, the field's around them; with
  // fSpaced a blank column between them and any control beside them.
  bool Free(const CellRect &rc) const {
    if (!FreeFor(rc, pSelf)) {
      return false;
    }
    if (pField && !FreeFor(CellRect{rc.left - 1, rc.top, rc.right + 1, rc.bottom}, pSelf)) {
      return false;
    }
    int nAround = pField ? 2 : 1;  // beyond the field's marks
    return !fSpaced || !TouchesControl(CellRect{rc.left - nAround, rc.top, rc.right + nAround, rc.bottom});
  }

  bool TouchesControl(const CellRect &rc) const {
    return FindSibling(pSelf, [&](const Window *pOther) {
             return pOther != pField && !IsRing(pOther) && Intersects(rc, Occupied(pOther));
           }) != nullptr;
  }

  // The right edge a control can reach before the dialog widens.
  int RightEnd() const { return cols - margin; }

  // The last resort: one more column for the dialog, within the screen.
  bool Widen() {
    RECT rcDialog;
    GetWindowRect(pDialog->hwnd, &rcDialog);
    if (rcDialog.right - rcDialog.left + kCellWidth > ScreenWidth()) {
      return false;
    }
    MoveWindow(pDialog->hwnd, rcDialog.left, rcDialog.top, rcDialog.right - rcDialog.left + kCellWidth,
               rcDialog.bottom - rcDialog.top, TRUE);
    ++cols;
    return true;
  }
};

UINT DrawFormat(const Window *pWindow) {
  DWORD low = pWindow->style & 0x0F;
  UINT prefix = (pWindow->style & SS_NOPREFIX) ? DT_NOPREFIX : 0;
  bool fOneLine = low == SS_SIMPLE || low == SS_LEFTNOWORDWRAP;
  return (fOneLine ? DT_SINGLELINE : DT_WORDBREAK) | DT_EXPANDTABS | prefix;
}

int IconCols(const Window *pWindow, int *pRows) {
  const IconResource *pIcon = Win16FindIcon(pWindow->hInstance, pWindow->text.c_str());
  int cols = 0;
  *pRows = 0;
  if (pIcon && pIcon->pszCells) {
    for (const char *p = pIcon->pszCells; *p;) {
      const char *end = p;
      while (*end && *end != '\n') {
        ++end;
      }
      cols = std::max(cols, int(end - p));
      ++*pRows;
      p = *end ? end + 1 : end;
    }
  }
  return cols;
}

// What a static text's lines take at a width of cols cells.
struct TextExtent {
  int nLines = 1;
  int widest = 0;
  bool fWordCut = false;
};

TextExtent MeasureText(const Window *pWindow, int cols) {
  UINT uFormat = DrawFormat(pWindow);
  bool fPrefix = (uFormat & DT_NOPREFIX) == 0;
  const std::string &text = pWindow->text;
  // The common case: a text with no breaks or tabs that fits the width (a
  // count, a file name) is one line of its own cells, nothing to wrap.
  if (text.find_first_of("\r\n\t") == std::string::npos) {
    int cells = gdi::TextCells(text, fPrefix);
    if (cells <= std::max(cols, 1)) {
      return TextExtent{1, cells, false};
    }
  }
  gdi::WrappedText wrapped = gdi::WrapText(text, cols, uFormat);
  return TextExtent{int(wrapped.lines.size()), wrapped.Widest(fPrefix), wrapped.fWordCut};
}

bool Fits(const Window *pWindow, const CellRect &rc) {
  int cols = rc.right - rc.left;
  int rows = rc.bottom - rc.top;
  switch (KindOf(pWindow)) {
    case Kind::kText: {
      TextExtent extent = MeasureText(pWindow, cols);
      return !extent.fWordCut && extent.nLines <= rows && extent.widest <= cols;
    }
    case Kind::kPushButton:
      // The marks and a blank on each side of the text.
      return gdi::TextCells(pWindow->text, true) + 4 <= cols;
    case Kind::kCheck:
      return gdi::TextCells(pWindow->text, true) + 4 <= cols;
    case Kind::kIcon: {
      int nRows = 0;
      int nCols = IconCols(pWindow, &nRows);
      return nCols <= cols && nRows <= rows;
    }
    default:
      return true;
  }
}

enum class Way { kLeft, kRight, kDown };

CellRect Grown(const CellRect &rc, Way way) {
  switch (way) {
    case Way::kLeft:
      return CellRect{rc.left - 1, rc.top, rc.right, rc.bottom};
    case Way::kRight:
      return CellRect{rc.left, rc.top, rc.right + 1, rc.bottom};
    case Way::kDown:
      return CellRect{rc.left, rc.top, rc.right, rc.bottom + 1};
  }
  return rc;
}

// Grows rc one cell at a time the given ways in turn (a way that is
// blocked drops out) until the control fits or nothing is free.
bool GrowWays(const Window *pWindow, const Room &room, CellRect *pRc, std::vector<Way> ways) {
  while (!Fits(pWindow, *pRc) && !ways.empty()) {
    for (size_t i = 0; i < ways.size() && !Fits(pWindow, *pRc);) {
      CellRect next = Grown(*pRc, ways[i]);
      if (room.Free(next)) {
        *pRc = next;
        ++i;
      } else {
        ways.erase(ways.begin() + long(i));
      }
    }
  }
  return Fits(pWindow, *pRc);
}

// The ways a control grows: along its alignment, then down.  Growing back
// against its alignment (ways of its own) comes after the dialog widened:
// a left-aligned paragraph keeps the left edge it shares with the others.
std::vector<std::vector<Way>> WaysOf(const Window *pWindow) {
  Kind kind = KindOf(pWindow);
  DWORD low = pWindow->style & 0x0F;
  if (kind == Kind::kPushButton) {
    return {{Way::kRight, Way::kLeft}};
  }
  if (kind == Kind::kText && low == SS_CENTER) {
    return {{Way::kRight, Way::kLeft}, {Way::kDown}};
  }
  if (kind == Kind::kText && low == SS_RIGHT) {
    return {{Way::kLeft}, {Way::kDown}};
  }
  return {{Way::kRight}, {Way::kDown}};
}

// The way back, for a text that cannot fit otherwise.
std::vector<Way> BackWayOf(const Window *pWindow) {
  if (KindOf(pWindow) != Kind::kText) {
    return {};
  }
  DWORD low = pWindow->style & 0x0F;
  return low == SS_RIGHT    ? std::vector<Way>{Way::kRight}
         : low == SS_CENTER ? std::vector<Way>{}
                            : std::vector<Way>{Way::kLeft};
}

// The cells a static text's lines take inside rc.
CellRect InkOf(const Window *pWindow, const CellRect &rc) {
  TextExtent extent = MeasureText(pWindow, rc.right - rc.left);
  int widest = std::min(extent.widest, rc.right - rc.left);
  int rows = std::min(extent.nLines, rc.bottom - rc.top);
  if (pWindow->text.empty() || widest == 0) {
    return rc;
  }
  int left = rc.left;
  DWORD low = pWindow->style & 0x0F;
  if (low == SS_RIGHT) {
    left = rc.right - widest;
  } else if (low == SS_CENTER) {
    left = rc.left + (rc.right - rc.left - widest) / 2;
  }
  return CellRect{left, rc.top, left + widest, rc.top + std::max(rows, 1)};
}

void Fit(Window *pWindow) {
  Window *pDialog = Lookup(pWindow->hwndParent);
  if (pDialog == nullptr) {
    return;
  }
  RECT rcClient;
  GetClientRect(pDialog->hwnd, &rcClient);
  Kind kind = KindOf(pWindow);
  Room room{pWindow, FieldOf(pWindow), pDialog, rcClient.right / kCellWidth, rcClient.bottom / kCellHeight};
  room.fSpaced = kind == Kind::kText || kind == Kind::kPushButton;
  CellRect rc = pWindow->cellsTemplate;
  if (kind == Kind::kText && room.cols > 2 && room.pField == nullptr && !pWindow->text.empty()) {
    // Off the dialog's frame by a column, where the template reaches it.
    room.margin = 1;
    rc.left = std::min(std::max(rc.left, 1), room.cols - 2);
    rc.right = std::max(rc.left + 1, std::min(rc.right, room.cols - 1));
  }
  bool fFits = Fits(pWindow, rc);
  if (!fFits) {
    for (const std::vector<Way> &ways : WaysOf(pWindow)) {
      // A number in a field (right-aligned) stays on the field's row: it
      // grows sideways rather than break.
      if (room.pField && (pWindow->style & 0x0F) == SS_RIGHT && ways == std::vector<Way>{Way::kDown}) {
        continue;
      }
      fFits = fFits || GrowWays(pWindow, room, &rc, ways);
    }
  }
  while (!fFits && rc.right == room.RightEnd() && room.Widen()) {
    CellRect next = Grown(rc, Way::kRight);
    if (room.Free(next)) {
      rc = next;
    }
    fFits = Fits(pWindow, rc);
  }
  if (!fFits) {
    fFits = GrowWays(pWindow, room, &rc, BackWayOf(pWindow));
  }
  int cyKeep = 0;
  if (kind == Kind::kText) {
    rc = InkOf(pWindow, rc);
  } else if (kind == Kind::kCombo) {
    cyKeep = pWindow->rcWindow.bottom - pWindow->rcWindow.top;
  }
  if (Window *pField = room.pField) {
    const CellRect &frame = pField->cellsTemplate;
    CellRect around{std::min(frame.left, rc.left - 1), rc.top, std::max(frame.right, rc.right + 1), rc.bottom};
    if (!(ClientCellsOf(pField) == around)) {
      PlaceCells(pField, around);
    }
  }
  if (!(ClientCellsOf(pWindow) == rc)) {
    PlaceCells(pWindow, rc, cyKeep);
  }
}

// The template's cells made one row where the control shows one: the row
// that holds the template's middle.
void SnapToRows(Window *pWindow, int nMiddleRow) {
  CellRect rc = pWindow->cellsTemplate;
  switch (KindOf(pWindow)) {
    case Kind::kPushButton:
    case Kind::kCheck:
    case Kind::kEdit: {
      int row = std::clamp(nMiddleRow, rc.top, std::max(rc.top, rc.bottom - 1));
      rc.top = row;
      rc.bottom = row + 1;
      break;
    }
    case Kind::kCombo:
      rc.bottom = rc.top + 1;
      break;
    default:
      break;
  }
  pWindow->cellsTemplate = rc;
}

// The push buttons of one row, side by side, each as wide as its text
// needs with a blank column between neighbours: a button that needs more
// moves those to its right along, where the row has the room.
void SpaceButtonRows(Window *pDialog, int cols) {
  std::vector<Window *> buttons;
  for (HWND hwnd : pDialog->children) {
    Window *pChild = Lookup(hwnd);
    if (pChild && KindOf(pChild) == Kind::kPushButton) {
      buttons.push_back(pChild);
    }
  }
  std::sort(buttons.begin(), buttons.end(), [](const Window *a, const Window *b) {
    return a->cellsTemplate.top != b->cellsTemplate.top ? a->cellsTemplate.top < b->cellsTemplate.top
                                                        : a->cellsTemplate.left < b->cellsTemplate.left;
  });
  for (size_t first = 0; first < buttons.size();) {
    size_t end = first;
    while (end < buttons.size() && buttons[end]->cellsTemplate.top == buttons[first]->cellsTemplate.top) {
      ++end;
    }
    std::vector<CellRect> placed;
    int right = -1;
    for (size_t i = first; i < end; ++i) {
      CellRect rc = buttons[i]->cellsTemplate;
      int width = std::max(rc.right - rc.left, gdi::TextCells(buttons[i]->text, true) + 4);
      rc.left = std::max(rc.left, right + 1);
      rc.right = rc.left + width;
      right = rc.right;
      placed.push_back(rc);
    }
    // Only where nothing else stands in the way.
    bool fFree = right <= cols;
    for (size_t i = first; i < end && fFree; ++i) {
      fFree = FindSibling(buttons[i], [&](const Window *pOther) {
                return KindOf(pOther) != Kind::kPushButton && !IsRing(pOther) &&
                       Intersects(placed[i - first], Occupied(pOther));
              }) == nullptr;
    }
    for (size_t i = first; i < end && fFree; ++i) {
      buttons[i]->cellsTemplate = placed[i - first];
    }
    first = end;
  }
}

}  // namespace

int TemplateMiddleRow(const DialogItemResource &item) { return (item.y + item.cy / 2) * kPixelsPerUnit / kCellHeight; }

CellRect TemplateCells(const DialogItemResource &item) {
  int left = SnapColumn(item.x * kPixelsPerUnit);
  int top = SnapRow(item.y * kPixelsPerUnit);
  int right = std::max(left + 1, SnapColumn((item.x + item.cx) * kPixelsPerUnit));
  int bottom = std::max(top + 1, SnapRow((item.y + item.cy) * kPixelsPerUnit));
  return CellRect{left, top, right, bottom};
}

CellRect DialogClientCells(const DialogResource &dialog, POINT ptOwnerClient) {
  int left = SnapColumn(ptOwnerClient.x + dialog.x * kPixelsPerUnit);
  int top = SnapRow(ptOwnerClient.y + dialog.y * kPixelsPerUnit);
  int cols = std::max(1, SnapColumn(dialog.cx * kPixelsPerUnit));
  int rows = std::max(1, SnapRow(dialog.cy * kPixelsPerUnit));
  return CellRect{left, top, left + cols, top + rows};
}

void LayOutDialog(HWND hwndDlg, const std::vector<int> &middleRows) {
  Window *pDialog = Lookup(hwndDlg);
  if (pDialog == nullptr) {
    return;
  }
  std::vector<HWND> children = pDialog->children;
  for (size_t i = 0; i < children.size(); ++i) {
    if (Window *pChild = Lookup(children[i])) {
      pChild->cellsTemplate = ClientCellsOf(pChild);
      SnapToRows(pChild, i < middleRows.size() ? middleRows[i] : pChild->cellsTemplate.top);
      pChild->fLaidOut = true;
    }
  }
  // Small frames become fields over the rows of what they frame.
  for (HWND hwnd : children) {
    Window *pFrame = Lookup(hwnd);
    if (pFrame == nullptr || !IsField(pFrame)) {
      continue;
    }
    CellRect &frame = pFrame->cellsTemplate;
    CellRect rows{frame.left, frame.bottom, frame.right, frame.top};
    for (Window *pSibling : Siblings(pFrame)) {
      CellRect &inner = pSibling->cellsTemplate;
      if (KindOf(pSibling) != Kind::kFrame && Inside(inner, frame)) {
        inner.left = std::max(inner.left, frame.left + 1);
        inner.right = std::min(inner.right, frame.right - 1);
        rows.top = std::min(rows.top, inner.top);
        rows.bottom = std::max(rows.bottom, inner.bottom);
      }
    }
    if (rows.top < rows.bottom) {
      frame.top = rows.top;
      frame.bottom = rows.bottom;
    } else {
      frame.bottom = frame.top + 1;
    }
  }
  RECT rcClient;
  GetClientRect(hwndDlg, &rcClient);
  SpaceButtonRows(pDialog, rcClient.right / kCellWidth);
  for (HWND hwnd : children) {
    if (Window *pChild = Lookup(hwnd)) {
      int cyKeep = KindOf(pChild) == Kind::kCombo ? pChild->rcWindow.bottom - pChild->rcWindow.top : 0;
      PlaceCells(pChild, pChild->cellsTemplate, cyKeep);
    }
  }
  for (HWND hwnd : children) {
    if (Window *pChild = Lookup(hwnd)) {
      Fit(pChild);
    }
  }
  KeepOnScreen(hwndDlg);
}

void FitControl(HWND hwnd) {
  Window *pWindow = Lookup(hwnd);
  if (pWindow == nullptr || !pWindow->fLaidOut) {
    return;
  }
  Window *pDialog = Lookup(pWindow->hwndParent);
  RECT rcDialog = pDialog ? pDialog->rcWindow : RECT{};
  Fit(pWindow);
  // Only a dialog that widened for the text needs placing again.
  if (pDialog && !EqualRect(&rcDialog, &pDialog->rcWindow)) {
    KeepOnScreen(pDialog->hwnd);
  }
}

namespace {

// Two frames on one line read as one, and on lines side by side as a
// double one: an edge of a within nNear of a row (a column) of an edge of b
// where the two overlap.
bool EdgesMeet(const CellRect &a, const CellRect &b, int nNear) {
  auto near = [nNear](int p, int q) { return std::abs(p - q) <= nNear; };
  auto linesMeet = [&](int aLow, int aHigh, int bLow, int bHigh) {
    return near(aLow, bLow) || near(aLow, bHigh - 1) || near(aHigh - 1, bLow) || near(aHigh - 1, bHigh - 1);
  };
  bool fColumnsOverlap = a.left < b.right && b.left < a.right;
  bool fRowsOverlap = a.top < b.bottom && b.top < a.bottom;
  return (fColumnsOverlap && linesMeet(a.top, a.bottom, b.top, b.bottom)) ||
         (fRowsOverlap && linesMeet(a.left, a.right, b.left, b.right));
}

// The place nearest rc (cells, inside a screen of cols x rows), within two
// cells, where no edge of it meets an edge of a window under pWindow or of
// a frame or group box in one: better with a blank line between them,
// else at least not on one line; rc itself when there is none.
CellRect OffTheEdgesUnder(const Window *pWindow, const CellRect &rc, int cols, int rows) {
  std::vector<CellRect> under;
  for (HWND hwnd : TopLevelWindows()) {
    const Window *pOther = Lookup(hwnd);
    if (pOther == pWindow) {
      break;
    }
    if (pOther == nullptr || !IsShown(pOther) || pOther->fMinimized) {
      continue;
    }
    under.push_back(pOther->cellsWindow);
    for (HWND hwndChild : pOther->children) {
      const Window *pChild = Lookup(hwndChild);
      if (pChild && IsShown(pChild) && IsRing(pChild)) {
        under.push_back(gdi::CellsOf(pChild->rcWindow));
      }
    }
  }
  constexpr int kSteps[] = {0, -1, 1, -2, 2};
  for (int nNear : {1, 0}) {
    for (int nDistance = 0; nDistance <= 4; ++nDistance) {
      for (int dy : kSteps) {
        for (int dx : kSteps) {
          if (std::abs(dx) + std::abs(dy) != nDistance) {
            continue;
          }
          CellRect moved{rc.left + dx, rc.top + dy, rc.right + dx, rc.bottom + dy};
          bool fInside = moved.left >= 0 && moved.top >= 0 && moved.right <= cols && moved.bottom <= rows;
          if (fInside && std::none_of(under.begin(), under.end(),
                                      [&](const CellRect &other) { return EdgesMeet(moved, other, nNear); })) {
            return moved;
          }
        }
      }
    }
  }
  return rc;
}

}  // namespace

void KeepOnScreen(HWND hwnd) {
  Window *pWindow = Lookup(hwnd);
  if (pWindow == nullptr) {
    return;
  }
  RECT rc = pWindow->rcWindow;
  int cols = ScreenWidth() / kCellWidth;
  int rows = ScreenHeight() / kCellHeight;
  int cx = std::min(int(rc.right - rc.left), cols * kCellWidth);
  int cy = std::min(int(rc.bottom - rc.top), rows * kCellHeight);
  int x = rc.left;
  int y = rc.top;
  bool fInside = rc.left >= 0 && rc.top >= 0 && rc.right <= ScreenWidth() && rc.bottom <= ScreenHeight();
  if (!fInside) {
    RECT rcNear{0, 0, ScreenWidth(), ScreenHeight()};
    if (Window *pOwner = Lookup(pWindow->hwndOwner)) {
      rcNear = pOwner->rcWindow;
    }
    x = (rcNear.left + rcNear.right - cx) / 2 / kCellWidth * kCellWidth;
    y = (rcNear.top + rcNear.bottom - cy) / 2 / kCellHeight * kCellHeight;
    x = std::clamp(x, 0, cols * kCellWidth - cx);
    y = std::clamp(y, 0, rows * kCellHeight - cy);
  }
  // A window's cells start on a cell edge (the layout pass put it there).
  CellRect cells{x / kCellWidth, y / kCellHeight, (x + cx) / kCellWidth, (y + cy) / kCellHeight};
  bool fOnCells = x % kCellWidth == 0 && y % kCellHeight == 0;
  CellRect placed = fOnCells ? OffTheEdgesUnder(pWindow, cells, cols, rows) : cells;
  x += (placed.left - cells.left) * kCellWidth;
  y += (placed.top - cells.top) * kCellHeight;
  if (x != rc.left || y != rc.top || cx != rc.right - rc.left || cy != rc.bottom - rc.top) {
    MoveWindow(hwnd, x, y, cx, cy, TRUE);
  }
}

}  // namespace win16::user
