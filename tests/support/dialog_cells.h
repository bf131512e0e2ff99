// dialog_cells.h - what a dialog shows on the screen's cells, and the
// faults of its layout that a user would see.
#pragma once

#include <string>
#include <vector>

#include "win16/resources.h"
#include "win16/user.h"

namespace fendral::test {

struct DialogCells {
  // The dialog's cells as text, one line a row.
  std::string picture;
};

// Paints what waits to be painted and reads the dialog off the screen.
DialogCells ReadDialogCells(HWND hwndDlg);

// The faults of a shown dialog on top of the screen: a static text that
// does not read as its text (cut, or a word broken where it need not be),
// a push button without both brackets or with its text cramped or off
// centre, two controls on one cell, a frame's edge across a control, a text
// touching the dialog's frame, the edge of a frame around it or a control
// beside it, the dialog off the screen or smaller than its template; with a
// template also left-aligned texts that share a left edge there but not on
// the screen.
std::vector<std::string> DialogCellFaults(HWND hwndDlg, const DialogResource *pTemplate = nullptr);
inline std::vector<std::string> DialogCellFaults(HWND hwndDlg, const DialogResource &dialog) {
  return DialogCellFaults(hwndDlg, &dialog);
}

// The faults of a dialog of a nesting as the screen shows it now, painted
// already (a robot's script reads it while the program waits for the user):
// the top one's as above; of each dialog of it, a frame off the screen or
// with an edge on a row of an edge of a dialog under it, or of a frame or
// group box in one.
std::vector<std::string> NestedDialogFaults(HWND hwndTop);

}  // namespace fendral::test
