// The Drives menu's lines and what choosing them does to the slots.
#include "shell/drives_menu.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "support/pc.h"
#include "win16/dos.h"
#include "win16/robot.h"

namespace {

using Action = win16::shell::DrivesMenuLine::Action;
using fendral::test::TestPc;
using win16::shell::ChooseDrivesMenuLine;
using win16::shell::DrivesMenuLine;
using win16::shell::DrivesMenuLines;

// Checks the menu lines built from a PC's drive slots and the effect of choosing one, first
// through direct calls and then by keys typed at the menu on screen. Menu() cuts the lines down to
// text and action for comparing, Find picks the line to choose, and SlotTarget reads the link
// under slots/, so a result is seen apart from the menu's own words. The fixture starts with disk
// one in A and nothing in B. A list of lines is a snapshot: the tests build it again after a
// change.
struct Shown {
  std::string text;
  Action action;
  bool operator==(const Shown &) const = default;
};

// Builds the lines anew at each call, so the result shows the slots as they are at that moment.
std::vector<Shown> Menu() {
  std::vector<Shown> shown;
  for (const DrivesMenuLine &line : DrivesMenuLines()) {
    shown.push_back(Shown{line.text, line.action});
  }
  return shown;
}

// The pointer points into `lines` and dies when that vector is assigned again or destroyed. It is
// null when no text matches exactly, leading blanks included, so the tests assert on it before
// they use it.
const DrivesMenuLine *Find(const std::vector<DrivesMenuLine> &lines, const std::string &text) {
  for (const DrivesMenuLine &line : lines) {
    if (line.text == text) {
      return &line;
    }
  }
  return nullptr;
}

// The error_code form does not throw: a slot that is missing or is no symbolic link gives an empty
// string, which the tests read as an empty drive.
std::string SlotTarget(const TestPc &pc, char letter) {
  std::error_code ec;
  return std::filesystem::read_symlink(pc.Root() + "/slots/" + std::string(1, letter), ec).string();
}

class DrivesMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    pc_.Removable('A').Removable('B').Fixed('C').Media('A', {"one", "two"}).Media('B', {"three"});
    pc_.Disk("one");
    pc_.Disk("two");
    pc_.Disk("three");
    pc_.Insert('A', "one");
    pc_.Load();
  }
  TestPc pc_;
};

TEST_F(DrivesMenu, ListsRemovableDrivesTheirDiskAndTheOthers) {
  // The disk in the drive is not offered for insertion, an empty drive has no Eject line, and the
  // fixed drive C is left out.
  EXPECT_EQ(Menu(), (std::vector<Shown>{
                        {"A:  disks/one", Action::kNone},
                        {"      Insert disks/two", Action::kInsert},
                        {"      Eject", Action::kEject},
                        {"B:  no disk", Action::kNone},
                        {"      Insert disks/three", Action::kInsert},
                    }));
}

TEST_F(DrivesMenu, InsertAndEjectRepointTheSlot) {
  std::vector<DrivesMenuLine> lines = DrivesMenuLines();
  ASSERT_NE(Find(lines, "      Insert disks/two"), nullptr);
  EXPECT_EQ(ChooseDrivesMenuLine(*Find(lines, "      Insert disks/two")), "disks/two is in drive A:");
  EXPECT_THAT(SlotTarget(pc_, 'a'), ::testing::EndsWith("disks/two"));
  EXPECT_EQ(Menu()[0], (Shown{"A:  disks/two", Action::kNone}));

  // Pointers found in the old list end here. The new one is needed because disk two is now in the
  // drive.
  lines = DrivesMenuLines();
  ASSERT_NE(Find(lines, "      Eject"), nullptr);
  EXPECT_EQ(ChooseDrivesMenuLine(*Find(lines, "      Eject")), "Drive A: is empty");
  EXPECT_EQ(SlotTarget(pc_, 'a'), "");
  EXPECT_EQ(Menu()[0], (Shown{"A:  no disk", Action::kNone}));
}

TEST_F(DrivesMenu, SeesASlotChangedFromOutside) {
  pc_.Insert('B', "three");
  EXPECT_EQ(Menu()[3], (Shown{"B:  disks/three", Action::kNone}));
  // A directory the PC does not list.
  pc_.Disk("stray");
  pc_.Insert('A', "stray");
  EXPECT_EQ(Menu()[0], (Shown{"A:  a disk the PC does not list", Action::kNone}));
}

TEST_F(DrivesMenu, ARealDirectoryInTheSlotCannotBeSwapped) {
  // No link may be left at slots/b, or create_directory could not make a real directory of that
  // name.
  pc_.Eject('B');
  std::filesystem::create_directory(pc_.Root() + "/slots/b");
  std::vector<DrivesMenuLine> lines = DrivesMenuLines();
  EXPECT_EQ(Menu(), (std::vector<Shown>{
                        {"A:  disks/one", Action::kNone},
                        {"      Insert disks/two", Action::kInsert},
                        {"      Eject", Action::kEject},
                        {"B:  a directory or mount point (change it outside)", Action::kNone},
                    }));
  // A line made up for it anyway is refused and the directory stays.
  DrivesMenuLine eject{"", Action::kEject, 1, -1};
  // The third value is the drive counted from 0, so 1 is B: as the message below shows. The fourth
  // is the disk, -1 where the action needs none.
  DrivesMenuLine insert{"", Action::kInsert, 1, 0};
  EXPECT_EQ(ChooseDrivesMenuLine(eject), "The disk in drive B: cannot be changed here");
  EXPECT_EQ(ChooseDrivesMenuLine(insert), "The disk in drive B: cannot be changed here");
  EXPECT_TRUE(std::filesystem::is_directory(pc_.Root() + "/slots/b"));
  // So is a disk number the drive does not have.
  DrivesMenuLine wrong{"", Action::kInsert, 0, 7};
  EXPECT_EQ(ChooseDrivesMenuLine(wrong), "The disk in drive A: cannot be changed here");
  EXPECT_THAT(SlotTarget(pc_, 'a'), ::testing::EndsWith("disks/one"));
}

}  // namespace

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Runs the menu as a whole program: it ends when RunDrivesMenu returns, which is what a script's
// ExpectEnd waits for.
int RunMenu(win16::Robot &robot, const win16::Robot::Script &script) {
  return robot.Run(
      [](HINSTANCE) {
        win16::shell::RunDrivesMenu();
        return 0;
      },
      script);
}

TEST_F(DrivesMenu, OnScreenUpDownEnterAndEsc) {
  win16::Robot robot;
  std::string before, after;
  RunMenu(robot, [&](win16::Robot &r) {
    r.ExpectDialog("Drives");
    before = r.Screen();
    r.Key(VK_DOWN);    // from "Insert disks/two" to "Eject"
    r.Key(VK_RETURN);  // the disk comes out and the menu closes
    r.ExpectEnd();
  });
  ASSERT_FALSE(robot.Failed()) << robot.Failure();
  EXPECT_THAT(before, HasSubstr("A:  disks/one"));
  EXPECT_THAT(before, HasSubstr("Esc: close"));
  // An empty target shows that Enter acted on the Eject line and not on the Insert line above it.
  EXPECT_EQ(SlotTarget(pc_, 'a'), "");
  // A second run of the menu shows the drive empty.
  win16::Robot again;
  RunMenu(again, [&](win16::Robot &r) {
    r.ExpectDialog("Drives");
    after = r.Screen();
    r.Key(VK_ESCAPE);
    r.ExpectEnd();
  });
  ASSERT_FALSE(again.Failed()) << again.Failure();
  EXPECT_THAT(after, HasSubstr("A:  no disk"));
}

TEST(DrivesMenuLong, ThePickedLineStaysInViewWhenTheLinesDoNotFit) {
  // Two drives of 16 disks each: 34 lines, more than the screen's 30 rows.
  TestPc pc;
  for (char letter : {'A', 'B'}) {
    std::vector<std::string> disks;
    for (int i = 1; i <= WIN16_MAX_MEDIA; ++i) {
      // 'B' + 'a' - 'A' is 'b', so the disks are a1 to a16 and b1 to b16, and a name tells its
      // drive.
      disks.push_back(std::string(1, char(letter + 'a' - 'A')) + std::to_string(i));
      pc.Disk(disks.back());
    }
    pc.Removable(letter).Media(letter, disks);
  }
  pc.Load();
  win16::Robot robot;
  std::string first, last;
  RunMenu(robot, [&](win16::Robot &r) {
    r.ExpectDialog("Drives");
    first = r.Screen();
    // The drives are empty, so there are 2 headings and 32 Insert lines. The selection starts on
    // the first Insert line and skips headings, so 31 steps down end on b16.
    for (int i = 1; i < 2 * WIN16_MAX_MEDIA; ++i) {
      r.Key(VK_DOWN);
    }
    last = r.Screen();
    r.Key(VK_RETURN);  // the disk goes in and the menu closes
    r.ExpectEnd();
  });
  ASSERT_FALSE(robot.Failed()) << robot.Failure();
  // The blank after a1 matters: without it the text would also match a10 to a16, and the check
  // below that a1 has scrolled away could fail.
  EXPECT_THAT(first, HasSubstr("Insert disks/a1 "));
  EXPECT_THAT(first, Not(HasSubstr("Insert disks/b16")));
  EXPECT_THAT(last, HasSubstr("Insert disks/b16"));
  EXPECT_THAT(last, Not(HasSubstr("Insert disks/a1 ")));
  EXPECT_THAT(last, HasSubstr("Esc: close"));
  // The choice reached the slot of B, so the line picked after scrolling is the one that was
  // shown.
  EXPECT_THAT(SlotTarget(pc, 'b'), ::testing::EndsWith("disks/b16"));
}

}  // namespace
