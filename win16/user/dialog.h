// Dialogs inside the layer.
#pragma once

#include "user/window.h"
#include "win16/resources.h"

namespace win16::user {

constexpr LPCSTR kDialogClass = "#32770";
// The static control that holds a message box's text.
constexpr int kMessageBoxTextId = 0xFF;

struct DialogState {
  DLGPROC pfnDlgProc = nullptr;
  WORD wDefId = IDOK;
  bool fHasDefault = false;
  bool fModal = false;
  bool fEnded = false;
  int nResult = 0;
  bool fMessageBox = false;
  UINT uBoxType = 0;  // a message box's MB_ flags
};

LRESULT DialogWndProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
// Makes a dialog from a template (hidden until its WM_INITDIALOG is done,
// then shown when the template says WS_VISIBLE or fShow).  0 on failure.
HWND CreateDialogFromTemplate(HINSTANCE hInstance, const DialogResource &dialog, HWND hwndOwner, DLGPROC pfnDlgProc,
                              LPARAM lParamInit, bool fModal);
// Runs a dialog made by CreateDialogFromTemplate modally: the owner (and
// with fTask every top-level window) is disabled meanwhile.
int RunModal(HWND hwndDlg, HWND hwndOwner, bool fTask);
// The default-button mark follows the focus: the focused push button shows
// it, else the dialog's default button.
void ShowDefaultMark(Window *pDialog, HWND hwndFocus);
// The state that makes a window a dialog; from then on the default-button
// mark follows the focus.
std::unique_ptr<DialogState> MakeDialogState();

}  // namespace win16::user
