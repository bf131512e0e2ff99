// A drive picker's dialog driven by the robot: its menu bar from the
// keyboard and the mouse, and its controls on the screen.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "support/case_names.h"
#include "user/backend.h"

#include "win16/robot.h"
#include "win16/user/drive_dialog.h"

using ::testing::ElementsAreArray;
using namespace drives;

namespace {

int RunDrives(win16::Robot &robot, const win16::Robot::Script &script) {
  g_commands.clear();
  return robot.RunProgram(&kModule, drives::WinMain, script);
}

struct MenuCase {
  const char *name;
  std::vector<WORD> keys;
  std::vector<Command> commands;  // before OK's
};

class MenuKeys : public ::testing::TestWithParam<MenuCase> {};

TEST_P(MenuKeys, ReachTheMenuBarOrTheButtons) {
  const MenuCase &c = GetParam();
  win16::Robot robot;
  RunDrives(robot, [&](win16::Robot &r) {
    r.ExpectDialog("Drives");
    for (WORD vk : c.keys) {
      r.Key(vk, false, vk == 'H' && c.keys.size() == 1);
    }
    r.ExpectDialog("Drives");
    r.Click(kIdOk);
    r.ExpectEnd();
  });
  ASSERT_FALSE(robot.Failed()) << robot.Failure();
  std::vector<Command> expected = c.commands;
  expected.push_back(Command{kIdOk, true});
  EXPECT_THAT(g_commands, ElementsAreArray(expected));
}

INSTANTIATE_TEST_SUITE_P(
    Drives, MenuKeys,
    ::testing::Values(
        MenuCase{"F10EnterOpensEnterChooses", {VK_F10, VK_RETURN, VK_RETURN}, {{kIdAbout, false}}},
        MenuCase{"DownOpensAndMoves", {VK_F10, VK_DOWN, VK_DOWN, VK_RETURN}, {{kIdHelp, false}}},
        MenuCase{"TitleLetterThenItemLetter", {VK_F10, 'H', 'A'}, {{kIdAbout, false}}},
        MenuCase{"EscClosesThePopupThenTheBar", {VK_F10, VK_DOWN, VK_ESCAPE, VK_ESCAPE}, {}},
        MenuCase{"EscAfterEscIsTheDialogsAgain", {VK_F10, VK_ESCAPE, VK_RETURN}, {{kIdStart, true}}},
        MenuCase{"RightWrapsToTheOnlyTitle", {VK_F10, VK_RIGHT, VK_RETURN, VK_UP, VK_RETURN}, {{kIdHelp, false}}},
        // The dialog's controls take Alt+letter before the menu.
        MenuCase{"AltLetterIsTheButtons", {'H'}, {{kIdHelp, true}}}),
    fendral::test::ByItsName);

TEST(DrivesMenu, RobotMenuGoesThroughF10) {
  win16::Robot robot;
  RunDrives(robot, [&](win16::Robot &r) {
    r.ExpectDialog("Drives");
    r.Menu('H', 'H');
    r.Click(kIdOk);
    r.ExpectEnd();
  });
  ASSERT_FALSE(robot.Failed()) << robot.Failure();
  EXPECT_THAT(g_commands, ElementsAreArray({Command{kIdHelp, false}, Command{kIdOk, true}}));
}

TEST(DrivesMenu, AClickOnTheBarOpensThePopupAndOneOnAnItemChoosesIt) {
  win16::Robot robot;
  std::string open;
  RunDrives(robot, [&](win16::Robot &r) {
    r.ExpectDialog("Drives");
    r.ClickText("Help");  // the bar's title is the topmost "Help"
    open = r.Screen();
    r.ClickText("About Drives");
    r.ExpectDialog("Drives");
    r.Click(kIdOk);
    r.ExpectEnd();
  });
  ASSERT_FALSE(robot.Failed()) << robot.Failure();
  // The popup is framed, so that its items stand apart from the dialog's.
  EXPECT_THAT(open, ::testing::HasSubstr("| Help on Drives...  |"));
  EXPECT_THAT(open, ::testing::HasSubstr("+--------------------+"));
  EXPECT_THAT(g_commands, ElementsAreArray({Command{kIdAbout, false}, Command{kIdOk, true}}));
}

}  // namespace

namespace {

// Ways to open a combo box's list and to close it again.
struct DropCase {
  const char *name;
  std::function<void(win16::Robot &)> open, close;
};

void PressF4(win16::Robot &r) { r.Key(VK_F4); }
void ClickToArrow(win16::Robot &r) { r.ClickText("v        |"); }  // the To box's, by the frame

class DroppedList : public ::testing::TestWithParam<DropCase> {};

TEST_P(DroppedList, CoversWhatIsUnderItAndLeavesTheTabOrderAlone) {
  const DropCase &c = GetParam();
  win16::Robot robot;
  std::string before, open, after;
  std::vector<int> focus;
  RunDrives(robot, [&](win16::Robot &r) {
    r.ExpectDialog("Drives");
    r.Key(VK_TAB, /*fShift=*/true);
    r.Key(VK_TAB, true);
    r.Key(VK_TAB, true);  // Files, Name, To
    focus.push_back(r.FocusId());
    before = r.Screen();
    c.open(r);
    open = r.Screen();
    c.close(r);
    after = r.Screen();
    focus.push_back(r.FocusId());
    r.Key(VK_TAB, true);
    focus.push_back(r.FocusId());
    r.Key(VK_TAB);
    r.Key(VK_TAB);
    focus.push_back(r.FocusId());
    r.Click(kIdOk);
    r.ExpectEnd();
  });
  ASSERT_FALSE(robot.Failed()) << robot.Failure();
  EXPECT_THAT(focus, ElementsAreArray({kIdTo, kIdTo, kIdFrom, kIdName}));
  // The list, framed and as tall as its four items, over the Help button.
  EXPECT_THAT(open, ::testing::HasSubstr("|D:   |"));
  EXPECT_THAT(before, ::testing::HasSubstr("[   Help   ]"));
  EXPECT_THAT(open, ::testing::Not(::testing::HasSubstr("[   Help   ]")));
  EXPECT_EQ(after, before);  // nothing left blank
}

INSTANTIATE_TEST_SUITE_P(Drives, DroppedList,
                         ::testing::Values(DropCase{"F4AndF4", PressF4, PressF4},
                                           DropCase{"AltDownAndAltUp",
                                                    [](win16::Robot &r) { r.Key(VK_DOWN, false, true); },
                                                    [](win16::Robot &r) { r.Key(VK_UP, false, true); }},
                                           DropCase{"F4AndEscape", PressF4, [](win16::Robot &r) { r.Key(VK_ESCAPE); }},
                                           DropCase{"ArrowClickedTwice", ClickToArrow, ClickToArrow}),
                         fendral::test::ByItsName);

}  // namespace

namespace {

// The cells of a control of the active dialog on the screen.
struct ControlCells {
  std::vector<win16::gdi::Cell> cells;  // its first row, left to right
};

ControlCells FirstRowOf(win16::Robot &r, int nId) {
  RECT rc;
  GetWindowRect(GetDlgItem(r.Active(), nId), &rc);
  win16::gdi::CellRect cells = win16::gdi::CellsOf(rc);
  win16::gdi::Canvas screen = win16::user::ComposeScreen();
  ControlCells row;
  for (int col = cells.left; col < cells.right; ++col) {
    row.cells.push_back(screen.At(col, cells.top));
  }
  return row;
}

bool InField(const win16::gdi::Cell &cell) { return (cell.attr & win16::gdi::kAttrField) != 0; }
bool Highlighted(const win16::gdi::Cell &cell) {
  return cell.bg == win16::gdi::NearestPaletteIndex(GetSysColor(COLOR_HIGHLIGHT));
}

TEST(DrivesLook, FieldsShowWhereToTypeAndListsWhereTheyAre) {
  win16::Robot robot;
  ControlCells from, fromFocused, name;
  std::string screen, listFocused;
  RunDrives(robot, [&](win16::Robot &r) {
    r.ExpectDialog("Drives");
    from = FirstRowOf(r, kIdFrom);
    name = FirstRowOf(r, kIdName);
    screen = r.Screen();
    r.Key(VK_TAB);
    r.Key(VK_TAB);
    r.Key(VK_TAB);  // OK, Help, From
    fromFocused = FirstRowOf(r, kIdFrom);
    r.Key(VK_TAB);
    r.Key(VK_TAB);
    r.Key(VK_TAB);  // To, Name, Files
    listFocused = r.Screen();
    r.Click(kIdOk);
    r.ExpectEnd();
  });
  ASSERT_FALSE(robot.Failed()) << robot.Failure();
  // Every cell of a field is on its line; a combo box's last one is its arrow.
  ASSERT_GE(from.cells.size(), 3u);
  EXPECT_TRUE(std::all_of(from.cells.begin(), from.cells.end() - 1, InField));
  EXPECT_EQ(from.cells.back().ch, 'v');
  EXPECT_FALSE(std::any_of(from.cells.begin(), from.cells.end(), Highlighted));
  ASSERT_FALSE(name.cells.empty());
  EXPECT_TRUE(std::all_of(name.cells.begin(), name.cells.end(), InField));
  // An empty box with the focus shows its caret.
  EXPECT_TRUE(Highlighted(fromFocused.cells.front()));
  // A bordered list is framed, with '=' while it has the focus.
  EXPECT_THAT(screen, ::testing::HasSubstr("+----------------+"));
  EXPECT_THAT(screen, ::testing::HasSubstr("|ONE.TXT         |"));
  EXPECT_THAT(listFocused, ::testing::HasSubstr("+================+"));
}

// The terminal's cursor: on the focused edit field's caret, on a button's
// text.
TEST(DrivesLook, TheCursorStandsOnTheFocusedControl) {
  win16::Robot robot;
  struct Mark {
    bool fShown = false;
    int col = 0, row = 0;
  };
  auto cursor = [] {
    Mark mark;
    mark.fShown = win16::user::CursorCell(&mark.col, &mark.row);
    return mark;
  };
  Mark onName, afterTyping, onOk;
  win16::gdi::CellRect name, ok;
  RunDrives(robot, [&](win16::Robot &r) {
    r.ExpectDialog("Drives");
    RECT rc;
    GetWindowRect(GetDlgItem(r.Active(), kIdName), &rc);
    name = win16::gdi::CellsOf(rc);
    GetWindowRect(GetDlgItem(r.Active(), kIdOk), &rc);
    ok = win16::gdi::CellsOf(rc);
    r.Key(VK_TAB);  // OK
    onOk = cursor();
    for (int i = 0; i < 4; ++i) {
      r.Key(VK_TAB);  // Help, From, To, Name
    }
    onName = cursor();
    r.Type("AB");
    afterTyping = cursor();
    r.Click(kIdOk);
    r.ExpectEnd();
  });
  ASSERT_FALSE(robot.Failed()) << robot.Failure();
  ASSERT_TRUE(onName.fShown);
  EXPECT_EQ(onName.col, name.left);
  EXPECT_EQ(onName.row, name.top);
  ASSERT_TRUE(afterTyping.fShown);
  EXPECT_EQ(afterTyping.col, name.left + 2);
  EXPECT_EQ(afterTyping.row, name.top);
  ASSERT_TRUE(onOk.fShown);
  EXPECT_TRUE(ok.Contains(onOk.col, onOk.row));
}

}  // namespace

namespace {

TEST(DrivesDroppedList, TabOrAClickElsewhereClosesIt) {
  win16::Robot robot;
  std::vector<int> focus;
  std::vector<bool> open;
  RunDrives(robot, [&](win16::Robot &r) {
    auto look = [&] {
      focus.push_back(r.FocusId());
      open.push_back(r.Screen().find("|D:   |") != std::string::npos);
    };
    r.ExpectDialog("Drives");
    r.Key(VK_TAB, true);
    r.Key(VK_TAB, true);
    r.Key(VK_TAB, true);  // To
    r.Key(VK_F4);
    look();
    r.Key(VK_TAB);  // on to Name, the list gone
    look();
    r.Key(VK_TAB, true);
    r.Key(VK_F4);
    r.ClickText("From");  // a label: the focus stays, the list goes
    look();
    r.Click(kIdOk);
    r.ExpectEnd();
  });
  ASSERT_FALSE(robot.Failed()) << robot.Failure();
  EXPECT_THAT(focus, ElementsAreArray({kIdTo, kIdName, kIdTo}));
  EXPECT_THAT(open, ElementsAreArray({true, false, false}));
}

}  // namespace

namespace {

// A click on the arrow as the screen shows it opens the box's list, and a
// click on an item of the list picks that item, wherever the box sits
// between the cells.
struct ArrowCase {
  const char *name;
  int nId;
  const char *arrow;     // the text the arrow's cell starts on the screen
  const char *lastItem;  // the list's last item
  int xDialog;           // the dialog's left edge in pixels
};

class ArrowClick : public ::testing::TestWithParam<ArrowCase> {};

TEST_P(ArrowClick, OpensTheListAndAClickOnAnItemPicksIt) {
  const ArrowCase &c = GetParam();
  win16::Robot robot;
  bool fOpen = false;
  int nFocus = 0;
  std::string picked;
  RunDrives(robot, [&](win16::Robot &r) {
    r.ExpectDialog("Drives");
    RECT rc;
    GetWindowRect(r.Active(), &rc);
    MoveWindow(r.Active(), c.xDialog, rc.top, rc.right - rc.left, rc.bottom - rc.top, TRUE);
    r.Idle();
    r.ClickText(c.arrow);
    fOpen = r.Screen().find(std::string("|") + c.lastItem + "   |") != std::string::npos;
    nFocus = r.FocusId();
    if (fOpen) {
      r.ClickText(c.lastItem);
    }
    picked = r.Text(c.nId);
    r.Click(kIdOk);
    r.ExpectEnd();
  });
  ASSERT_FALSE(robot.Failed()) << robot.Failure();
  EXPECT_TRUE(fOpen);
  EXPECT_EQ(nFocus, c.nId);
  EXPECT_EQ(picked, c.lastItem);
}

INSTANTIATE_TEST_SUITE_P(Drives, ArrowClick,
                         ::testing::Values(ArrowCase{"From", kIdFrom, "v ", "B:", 40},
                                           ArrowCase{"To", kIdTo, "v        |", "D:", 40},
                                           ArrowCase{"FromOffTheCells", kIdFrom, "v ", "B:", 130},
                                           ArrowCase{"ToOffTheCells", kIdTo, "v        |", "D:", 130}),
                         fendral::test::ByItsName);

}  // namespace

namespace {

// A click on the frame of a menu's popup or of a dropped list picks no item.
TEST(DrivesFrames, AClickOnAPopupsFramePicksNothing) {
  win16::Robot robot;
  std::string to;
  RunDrives(robot, [&](win16::Robot &r) {
    r.ExpectDialog("Drives");
    RECT rc;
    GetWindowRect(r.Active(), &rc);
    MoveWindow(r.Active(), rc.left, 64, rc.right - rc.left, rc.bottom - rc.top, TRUE);  // on a cell's edge
    r.Idle();
    r.ClickText("Help");
    r.ClickText("---+");  // the popup's top edge
    r.Key(VK_ESCAPE);
    r.Key(VK_ESCAPE);
    r.Key(VK_TAB, true);
    r.Key(VK_TAB, true);
    r.Key(VK_TAB, true);  // To
    r.Key(VK_F4);
    r.ClickText("----+");  // the dropped list's top edge
    to = r.Text(kIdTo);
    r.Click(kIdOk);
    r.ExpectEnd();
  });
  ASSERT_FALSE(robot.Failed()) << robot.Failure();
  EXPECT_THAT(g_commands, ElementsAreArray({Command{kIdOk, true}}));
  EXPECT_EQ(to, "");
}

}  // namespace
