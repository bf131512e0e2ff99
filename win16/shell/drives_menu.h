// The Drives menu (F12): the PC's removable drives, the disk in each and
// the disks the PC lists for it; choosing a line inserts a disk (the slot
// is re-pointed at it) or ejects the one in the drive.  A slot that is a
// real directory or mount point shows as such and cannot be changed here.
#pragma once

#include <string>
#include <vector>

namespace win16::shell {

struct DrivesMenuLine {
  enum class Action { kNone, kInsert, kEject };
  std::string text;
  Action action = Action::kNone;
  int nDrive = 0;  // 0 = A:
  int iMedium = -1;
};

// The menu as the drives are now.
std::vector<DrivesMenuLine> DrivesMenuLines();
// Does what the line says.  Returns what the user is told about it.
std::string ChooseDrivesMenuLine(const DrivesMenuLine &line);

// The menu on screen over whatever the program shows; it holds the keyboard
// and the mouse until the user leaves it with Esc.
void RunDrivesMenu();

}  // namespace win16::shell
