// Every dialog template of the programs, laid out on the cells of three
// screens at every origin within a cell, with the longest texts the
// programs put in it: every text shows whole, every push button shows both
// brackets, no two controls share a cell and no frame edge crosses a
// control, the dialog is whole on the screen and looks the same wherever
// it sits, also when the program moves it off the cells.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "support/dialog_cells.h"
#include "win16/boot.h"
#include "win16/resources.h"
#include "win16/user.h"

extern const ModuleResources UpdateModule;
extern const ModuleResources InstallModule;

namespace fendral::test {
namespace {

// 79 characters, as a path the programs show can be.
const char kLongPath[] = "C:\\TRANSFER\\DEPARTMENT\\ACCOUNTS\\QUARTERLY\\REPORTS\\ARCHIVE1\\SUMMARY\\BUDGET.XLS";
const char kCount[] = "4294967295";

// The longest conflict text: the newer-file question, a name of eight and
// three letters and two dates with four-digit years.
const char kConflict[] =
    "Fendral has found a newer verion of the file FILENAME.EXT dated 12/31/2046 12:59 pm  on the destination "
    "media. The older version on the transfer media has a date of 12/31/2046 12:59 pm . Do you wish to <CANCEL> "
    "this update, <OVERWRITE> the newer version of the file on the destination drive with the older verions of "
    "the file on the transfer disk, or <RENAME> to update this file to a different name on the destination disk?";
// The synchronize question with the longest path it names.
const std::string kVerify = std::string(
                                "When you transferred these files you enabled the synchronize option. "
                                "This option will delete the files within the transfer configurations "
                                "on this pc which no longer exist on the transfer pc. Do you want to "
                                "delete ") +
                            kLongPath + "?";

// What a program puts in its dialogs at run time, by dialog and control:
// the longest of each.  Controls not named keep their template's text.
using Fills = std::map<std::pair<std::string, int>, std::string>;

const Fills kUpdateFills = {
    {{"DISPLAYREST", 775}, "Comparing"}, {{"DISPLAYREST", 780}, "vs."},        {{"DISPLAYREST", 765}, kLongPath},
    {{"DISPLAYREST", 770}, kLongPath},   {{"DISPLAYREST", 338}, "Split File"}, {{"DISPLAYREST", 342}, kCount},
    {{"DISPLAYREST", 343}, kCount},      {{"DISPLAYREST", 349}, kCount},       {{"MVRESTCMPLTE", 411}, kCount},
    {{"MVRESTCMPLTE", 412}, kCount},     {{"UPDATEWARN", 101}, kConflict},     {{"FILERENAME", 100}, "FILENAME.EXT"},
    {{"SHADINFO", 910}, kLongPath},      {{"SHADINFO", 409}, kCount},          {{"VERIFY", 101}, kVerify},
};

const Fills kInstallFills = {
    {{"#16", 12}, "Fendral Program Disk 2 of 2"},
    {{"#16", 11}, kLongPath},
    {{"#19", 4001}, std::string("Path not found; unable to copy file ") + kLongPath},
};

std::string NameOf(const DialogResource &dialog) {
  return dialog.name.pszName ? dialog.name.pszName : "#" + std::to_string(dialog.name.wId);
}

BOOL CALLBACK QuietProc(HWND, UINT uMsg, WPARAM, LPARAM) { return uMsg == WM_INITDIALOG; }

void CheckModule(const ModuleResources &module, const Fills &fills) {
  HINSTANCE hInstance = Win16CreateInstance(&module);
  Win16InitWindows();
  ASSERT_GT(module.cDialogs, 0u);
  struct Screen {
    int cx, cy;
  };
  for (Screen screen : {Screen{640, 480}, Screen{800, 544}, Screen{1056, 688}}) {
    Win16SetScreen(screen.cx, screen.cy, 16);
    for (size_t i = 0; i < module.cDialogs; ++i) {
      const DialogResource &dialog = module.pDialogs[i];
      std::string name = NameOf(dialog);
      std::string first;
      for (int dy = 0; dy < 16; ++dy) {
        for (int dx = 0; dx < 8; ++dx) {
          // An owner whose client area starts dx, dy pixels into a cell.
          HWND hwndOwner = CreateWindow("static", "", WS_POPUP | WS_VISIBLE, dx, dy, 8, 16, 0, 0, hInstance, nullptr);
          LPCSTR lpName = dialog.name.pszName ? dialog.name.pszName : MAKEINTRESOURCE(dialog.name.wId);
          HWND hwnd = CreateDialog(hInstance, lpName, hwndOwner, QuietProc);
          ASSERT_NE(hwnd, 0) << name;
          for (const auto &[key, text] : fills) {
            if (key.first == name) {
              SetDlgItemText(hwnd, key.second, text.c_str());
            }
          }
          ShowWindow(hwnd, SW_SHOWNORMAL);
          std::string where = name + " at " + std::to_string(dx) + "," + std::to_string(dy) + " on " +
                              std::to_string(screen.cx) + "x" + std::to_string(screen.cy);
          DialogCells cells = ReadDialogCells(hwnd);
          for (const std::string &fault : DialogCellFaults(hwnd, dialog)) {
            ADD_FAILURE() << where << ": " << fault << "\n" << cells.picture;
          }
          if (first.empty()) {
            first = cells.picture;
          } else {
            EXPECT_EQ(cells.picture, first) << where << ": the dialog looks different here";
          }
          // Moved by the program to a pixel off the cells (the installer
          // centres its dialogs so), less than half a cell: it looks the same.
          RECT rc;
          GetWindowRect(hwnd, &rc);
          int mx = rc.left >= 4 ? dx - 4 : dx / 2;
          int my = rc.top >= 8 ? dy - 8 : dy / 2;
          SetWindowPos(hwnd, 0, rc.left + mx, rc.top + my, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
          EXPECT_EQ(ReadDialogCells(hwnd).picture, first)
              << where << ", moved by " << mx << "," << my << " pixels: the dialog looks different";
          DestroyWindow(hwnd);
          DestroyWindow(hwndOwner);
          if (::testing::Test::HasFailure()) {
            return;  // one dialog's faults are enough to read
          }
        }
      }
    }
  }
}

TEST(Templates, UpdateDialogsShowEveryTextWhole) { CheckModule(UpdateModule, kUpdateFills); }

TEST(Templates, InstallDialogsShowEveryTextWhole) { CheckModule(InstallModule, kInstallFills); }

}  // namespace
}  // namespace fendral::test
