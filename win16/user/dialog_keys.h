// The dialog keyboard inside the layer, and the modal loop that runs it.
#pragma once

#include "user/window.h"

namespace win16::user {

// The id of the dialog's Cancel: IDCANCEL when a control has it, else the
// push button that reads "Cancel" (with or without its '&'), else IDCANCEL
// for the dialog procedure to take.  Esc and the system menu's Close press it.
int CancelButtonId(HWND hwndDlg);
// Runs the message loop of a modal window until fDone is set.  FALSE when
// a WM_QUIT ended it (the quit is posted again for the outer loop).
BOOL RunModalLoop(Window *pModal, const bool &fDone);

}  // namespace win16::user
