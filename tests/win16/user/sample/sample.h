// A small program for the window system's tests: a modal main dialog with
// a combo box, an edit field and buttons; a modal child dialog without a
// default button; a modeless progress dialog with a custom painted gauge;
// message boxes; and the single-instance rule.
#pragma once

#include <vector>

#include "win16.h"

namespace sample {

// Ids of the main dialog "Sample Main".
enum {
  kIdCombo = 100,
  kIdEdit = 101,
  kIdGo = 10,        // default button: a message box owned by the dialog
  kIdModal = 11,     // the child dialog "Child"
  kIdProgress = 12,  // the modeless dialog "Progress"
  kIdChildYes = 20,
  kIdChildBox = 21,  // a task-modal message box over the child
  kIdGauge = 31,
  kIdProgressCancel = 32,
};

extern const ModuleResources kModule;
int WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow);

// What the program saw, for the tests to read.
struct Seen {
  std::vector<int> mainCommands;   // ids of WM_COMMAND in the main dialog
  std::vector<WORD> comboNotices;  // CBN_ codes from the combo box
  std::vector<int> childCommands;
  int nGaugePaints = 0;
  int nChildBoxAnswer = 0;
  bool fCancelled = false;
  HWND hwndMain = 0;
  HWND hwndProgress = 0;
};
extern Seen g_seen;

}  // namespace sample
