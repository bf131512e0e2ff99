// The layout pass in cells: a dialog's template, written in dialog units for
// a proportional font, laid out on the screen's text cells.
//
// - A dialog unit is 2x2 pixels; the dialog's origin and every control edge
//   snap to the nearest cell edge (relative to the dialog's client area,
//   which itself starts on a cell), so a template looks the same wherever
//   it sits.  A push button, a check box, a radio button and an edit field
//   take one row, the one that holds their template's middle; a combo box's
//   field is its top row.
// - A frame too small for three rows becomes a field: the rows of what it
//   frames, marked at its two side columns, never over the text.
// - The push buttons of a row get the width their text needs, with a blank
//   column between neighbours, moving along the row where it has room.
// - A control whose text does not fit grows into the free cells beside it,
//   first in the direction of its alignment (a centred one both ways), then
//   down; it stops at other controls, at the edges of frames and group
//   boxes and at the dialog's edge.  Then the dialog widens, never past the
//   screen, and only then does a text grow against its alignment (so that
//   left-aligned paragraphs keep their common left edge).  A text keeps a
//   free column inside the dialog's frame and beside the sides of frames
//   and group boxes, and a text or push button a blank column from the
//   controls beside it.  A number in a field (right-aligned) stays on the
//   field's row.  A push button needs its text, a blank on each
//   side and both brackets; a static text ends up covering only the cells
//   its lines take.  Text breaks at blanks and after back-slashes
//   (gdi::WrapText).
#pragma once

#include <vector>

#include "gdi/canvas.h"
#include "user/window.h"
#include "win16/resources.h"

namespace win16::user {

constexpr int kPixelsPerUnit = 2;

// A control's cells from its template (client cells of the dialog), and
// the row that holds its middle.
gdi::CellRect TemplateCells(const DialogItemResource &item);
int TemplateMiddleRow(const DialogItemResource &item);
// The dialog's client size in cells and its client origin on the screen
// (pixels, on a cell) for an owner's client origin (pixels).
gdi::CellRect DialogClientCells(const DialogResource &dialog, POINT ptOwnerClient);

// Once a dialog's controls exist (its children in template order, with
// their templates' middle rows): one row for buttons and edits, fields for
// small frames, every text fitted; then the dialog inside the screen.
void LayOutDialog(HWND hwndDlg, const std::vector<int> &middleRows);
// A frame of a laid-out dialog that shows as a field.
bool IsFieldFrame(const Window *pFrame);
// Fits a control of a laid-out dialog to its text again (a new text).
void FitControl(HWND hwnd);
// Moves a top-level window inside the screen whole: where it is when it
// fits, else centred on its owner (the screen for none) and pushed in;
// then by a cell or two where an edge of its frame would lie on or beside a
// row or column of an edge of a window under it or of a frame or group box
// in one (two frames on one line read as one, side by side as a double
// one).
void KeepOnScreen(HWND hwnd);

}  // namespace win16::user
