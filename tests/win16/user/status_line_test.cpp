// The status line: the keys that work in the active window, and the key
// that changes the disk while one is asked for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/pc.h"
#include "win16.h"
#include "win16/robot.h"

namespace {

struct BoxCase {
  const char *what;
  const char *text;
  UINT flags;
  const char *status;
};

// A PC with one removable drive, A:, and a fixed C:; the message boxes
// that programs and the system show.
TEST(StatusLine, NamesTheKeysOfEachMessageBoxAndTheDiskOneAsksFor) {
  fendral::test::TestPc pc;
  pc.Removable('A').Fixed('C').Load();
  const BoxCase cases[] = {
      {"a plain box", "To drive not specified", MB_OK, "F12 Drives  Enter OK"},
      {"a question", "Do you want to delete it?", MB_YESNOCANCEL,
       "F12 Drives  Enter Yes  Esc Cancel  Alt+letter buttons"},
      {"a disk asked for in a drive", "Please insert disk #2 into drive A:.", MB_OKCANCEL,
       "F12: change the disk in A:  Enter OK  Esc Cancel"},
      {"the wrong disk", "The disk in drive A: is not disk number 2. Please replace this with disk number 2",
       MB_RETRYCANCEL, "F12: change the disk in A:  Enter Retry  Esc Cancel  Alt+letter buttons"},
      {"a disk asked for without a drive: the only removable one",
       "The file has been split. Please insert disk 2 to begin restoring this file.", MB_OK,
       "F12: change the disk in A:  Enter OK"},
      {"a fixed drive named: the removable one", "Please insert disk #1 into drive C:.", MB_OK,
       "F12: change the disk in A:  Enter OK"},
      {"a text about disks that asks for none",
       "Do you wish to <OVERWRITE> the file on the destination disk with the one from A:?", MB_OKCANCEL,
       "F12 Drives  Enter OK  Esc Cancel"},
  };
  std::vector<std::string> seen;
  win16::Robot robot;
  robot.Run(
      [&](HINSTANCE) {
        for (const BoxCase &c : cases) {
          MessageBox(0, c.text, "Fendral", c.flags);
        }
        // The system's own box for an empty drive.
        Win16EjectDisk(0);
        SetErrorMode(0);
        struct find_t ft;
        _dos_findfirst("A:\\*.*", _A_NORMAL, &ft);
        return 0;
      },
      [&](win16::Robot &r) {
        for (size_t i = 0; i < std::size(cases); ++i) {
          win16::RobotBox box = r.ExpectMessageBox();
          seen.push_back(r.StatusLine());
          box.Answer(cases[i].flags == MB_RETRYCANCEL ? IDCANCEL : (cases[i].flags == MB_YESNOCANCEL ? IDNO : IDOK));
        }
        win16::RobotBox critical = r.ExpectMessageBox();
        seen.push_back(r.StatusLine());
        critical.Answer(IDCANCEL);
        r.ExpectEnd();
      });
  ASSERT_FALSE(robot.Failed()) << robot.Failure();
  ASSERT_EQ(seen.size(), std::size(cases) + 1);
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(seen[i], cases[i].status) << cases[i].what;
  }
  EXPECT_EQ(seen.back(), "F12: change the disk in A:  Enter Retry  Esc Cancel  Alt+letter buttons")
      << "the critical-error box";
}

// With two removable drives the line names the one the text names, and
// none when the text names none.
TEST(StatusLine, NamesTheDriveTheTextNames) {
  fendral::test::TestPc pc;
  pc.Removable('A').Removable('B').Fixed('C').Load();
  std::vector<std::string> seen;
  win16::Robot robot;
  robot.Run(
      [&](HINSTANCE) {
        MessageBox(0, "Please insert disk #1 into drive B:.", "Fendral", MB_OK);
        MessageBox(0, "Please insert the next disk.", "Fendral", MB_OK);
        return 0;
      },
      [&](win16::Robot &r) {
        for (int i = 0; i < 2; ++i) {
          win16::RobotBox box = r.ExpectMessageBox();
          seen.push_back(r.StatusLine());
          box.Answer(IDOK);
        }
        r.ExpectEnd();
      });
  ASSERT_FALSE(robot.Failed()) << robot.Failure();
  EXPECT_EQ(seen, (std::vector<std::string>{"F12: change the disk in B:  Enter OK", "F12: change the disk  Enter OK"}));
}

// A dialog: Help, the menu bar, the button Enter presses (it follows the
// focus), letters marked with &; without a removable drive, no F12.
BOOL MainDialogProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM) {
  if (uMsg == WM_COMMAND && LOWORD(wParam) == IDOK) {
    EndDialog(hDlg, 1);
  }
  return uMsg == WM_INITDIALOG;
}

TEST(StatusLine, FollowsTheDialogsButtonsAndFocus) {
  fendral::test::TestPc pc;
  pc.Fixed('C').Load();
  const DialogItemResource items[] = {
      {"&Start", 10, "button", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 10, 10, 40, 14},
      {"Help", 11, "button", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 60, 10, 40, 14},
      {"OK", IDOK, "button", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 110, 10, 40, 14},
  };
  const DialogResource dialog = {
      {"MAIN", 0},       WS_POPUP | WS_VISIBLE | WS_CAPTION, 10, 10, 160, 40, "Main", nullptr, 8, "Helv", items,
      W16_COUNTOF(items)};
  const ModuleResources module = {"Status", 4096, 1024, &dialog, 1, nullptr, 0, nullptr, 0, nullptr, 0};
  std::string first;
  std::string focusedHelp;
  win16::Robot robot;
  robot.Run(
      [&](HINSTANCE) {
        HINSTANCE hInstance = Win16CreateInstance(&module);
        DialogBox(hInstance, "MAIN", 0, MainDialogProc);
        return 0;
      },
      [&](win16::Robot &r) {
        r.ExpectDialog("Main");
        first = r.StatusLine();
        r.Key(VK_TAB);
        r.Idle();
        focusedHelp = r.StatusLine();
        r.Click(IDOK);
        r.ExpectEnd();
      });
  ASSERT_FALSE(robot.Failed()) << robot.Failure();
  EXPECT_EQ(first, "F1 Help  Enter Start  Alt+letter buttons");
  EXPECT_EQ(focusedHelp, "F1 Help  Enter Help  Alt+letter buttons");
}

}  // namespace
