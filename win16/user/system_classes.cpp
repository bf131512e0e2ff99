// The window system's own classes: the built-in controls, the dialog
// class and a combo box's dropped list.
#include "user/system_classes.h"

#include "user/controls.h"
#include "user/dialog.h"
#include "user/window_table.h"

namespace win16::user {

void RegisterSystemClasses() {
  static bool fDone = false;
  if (fDone) {
    return;
  }
  fDone = true;
  struct Builtin {
    LPCSTR name;
    WNDPROCFN proc;
    int cbWndExtra;
  };
  const Builtin builtins[] = {
      {"button", ButtonProc, 0},
      {"static", StaticProc, 0},
      {"edit", EditProc, 0},
      {"combobox", ComboBoxProc, 0},
      {"listbox", ListBoxProc, 0},
      {kComboListClass, ComboListProc, 2},  // the combo box it belongs to
      {kDialogClass, DialogWndProc, 12},    // DWL_MSGRESULT, DWL_DLGPROC, DWL_USER
  };
  for (const Builtin &b : builtins) {
    WNDCLASS wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = b.proc;
    wc.hbrBackground = COLOR_WINDOW + 1;
    wc.lpszClassName = b.name;
    wc.cbWndExtra = b.cbWndExtra;
    AddClass(wc)->fSystem = true;
  }
}

}  // namespace win16::user
