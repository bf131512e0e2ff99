// The message queue, painting, control messages and bad input, without a
// user: windows made and driven directly.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/fake_clock.h"
#include "support/pc.h"
#include "user/backend.h"
#include "win16.h"
#include "win16/robot.h"

namespace {

int g_nPaints = 0;

LRESULT CountingProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg == WM_PAINT) {
    ++g_nPaints;
  }
  if (uMsg == WM_DESTROY) {
    // A message posted to a window that is being destroyed is refused.
    EXPECT_FALSE(PostMessage(hwnd, WM_USER, 0, 0));
  }
  return DefWindowProc(hwnd, uMsg, wParam, lParam);
}

class Windows : public ::testing::Test {
 protected:
  void SetUp() override {
    Win16InitWindows();
    WNDCLASS wc{};
    wc.lpfnWndProc = CountingProc;
    wc.hbrBackground = COLOR_WINDOW + 1;
    wc.lpszClassName = "Counting";
    ASSERT_NE(RegisterClass(&wc), 0);
    hwnd = CreateWindow("Counting", "Top", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 320, 200, 0, 0, 0, nullptr);
    ASSERT_NE(hwnd, 0);
  }
  HWND Child(LPCSTR cls, DWORD style, int nId) {
    return CreateWindow(cls, "", WS_CHILD | WS_VISIBLE | style, 8, 16, 160, 96, hwnd, HMENU(nId), 0, nullptr);
  }
  void Drain() {
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
      DispatchMessage(&msg);
    }
  }
  // As a program that waits for the user: with nobody to give input, the
  // wait ends in WM_QUIT.
  void Wait() {
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) {
      DispatchMessage(&msg);
    }
  }
  HWND hwnd = 0;
};

TEST_F(Windows, MessageRangeFilters) {
  Drain();
  PostMessage(hwnd, WM_USER + 5, 0, 0);
  PostMessage(hwnd, WM_COMMAND, 1, 0);
  PostMessage(hwnd, WM_USER + 1, 0, 0);
  struct Case {
    UINT wMin, wMax;
    UINT uExpected;  // WM_NULL: nothing
  } cases[] = {
      {WM_USER, WM_USER + 3, WM_USER + 1},
      {WM_COMMAND, WM_COMMAND, WM_COMMAND},
      {WM_DDE_FIRST, WM_DDE_LAST, WM_NULL},
      {0, 0, WM_USER + 5},
  };
  for (const Case &c : cases) {
    MSG msg{};
    BOOL fGot = PeekMessage(&msg, 0, c.wMin, c.wMax, PM_REMOVE);
    EXPECT_EQ(fGot != 0, c.uExpected != WM_NULL) << c.wMin;
    if (fGot) {
      EXPECT_EQ(msg.message, c.uExpected);
    }
  }
}

TEST_F(Windows, InvalidationsCoalesceIntoOnePaint) {
  Wait();
  g_nPaints = 0;
  for (int i = 0; i < 100; ++i) {
    RECT rc{i, i, i + 10, i + 10};
    InvalidateRect(hwnd, &rc, TRUE);
  }
  Wait();
  EXPECT_EQ(g_nPaints, 1);
  Wait();
  EXPECT_EQ(g_nPaints, 1);
}

// A busy program that sets a text and peeks thousands of times paints a
// frame at a time; what it set last is on the screen for whoever looks,
// and painted before the program waits.
TEST_F(Windows, ABusyProgramPaintsAFrameAtATime) {
  HWND hwndCount = Child("static", SS_LEFT, 4);
  fendral::test::FakeClock clock;
  clock.Advance(30);  // past the frame that making the windows painted
  g_nPaints = 0;
  int nSet = 0;
  auto busy = [&] {
    for (int i = 0; i < 1000; ++i, ++nSet) {
      SetWindowText(hwndCount, std::to_string(nSet).c_str());
      InvalidateRect(hwnd, nullptr, TRUE);
      Drain();
    }
  };
  busy();
  EXPECT_EQ(g_nPaints, 1) << "a frame at the start, and none while the clock stands";
  clock.Advance(29);
  busy();
  EXPECT_EQ(g_nPaints, 1) << "a frame before the last one's interval is over";
  clock.Advance(1);
  busy();
  EXPECT_EQ(g_nPaints, 2);
  std::string shown = std::to_string(nSet - 1);
  EXPECT_THAT(win16::user::ComposeScreen().Text(), ::testing::HasSubstr(shown));

  SetWindowText(hwndCount, "done");
  Drain();
  Wait();
  EXPECT_THAT(win16::user::ComposePainted().Text(), ::testing::HasSubstr("done"));
}

// A message's time is GetTickCount's, read off the same clock, also where
// the 32 bits wrap around.
TEST_F(Windows, AMessageCarriesTheTimeOfGetTickCount) {
  Drain();
  fendral::test::FakeClock clock((uint64_t(1) << 32) * 3 - 2);
  for (DWORD dwExpected : {0xFFFFFFFEu, 0x00000005u}) {
    EXPECT_EQ(GetTickCount(), dwExpected);
    PostMessage(hwnd, WM_USER, 0, 0);
    MSG msg{};
    ASSERT_TRUE(PeekMessage(&msg, hwnd, WM_USER, WM_USER, PM_REMOVE));
    EXPECT_EQ(msg.time, dwExpected);
    clock.Advance(7);
  }
}

// Two changes on either side of a label, before the parent paints: the
// parent's paint takes in the label between them, and the label paints
// again over it rather than being wiped.
TEST_F(Windows, AChildBetweenTwoInvalidatedPartsPaintsAgain) {
  CreateWindow("static", "left", WS_CHILD | WS_VISIBLE | SS_LEFT, 8, 16, 40, 16, hwnd, 0, 0, nullptr);
  CreateWindow("static", "Label", WS_CHILD | WS_VISIBLE | SS_LEFT, 64, 16, 48, 16, hwnd, 0, 0, nullptr);
  CreateWindow("static", "right", WS_CHILD | WS_VISIBLE | SS_LEFT, 128, 16, 48, 16, hwnd, 0, 0, nullptr);
  Wait();
  ASSERT_THAT(win16::user::ComposePainted().Text(), ::testing::HasSubstr("Label"));
  // The parts of the two outer ones, in the parent's client area.
  RECT rcLeft{8, 16, 48, 32}, rcRight{128, 16, 176, 32};
  InvalidateRect(hwnd, &rcLeft, TRUE);
  InvalidateRect(hwnd, &rcRight, TRUE);
  Wait();
  EXPECT_THAT(win16::user::ComposePainted().Text(), ::testing::HasSubstr("Label"));
}

TEST_F(Windows, ActivatingAWindowThatAModalDialogDisabledActivatesTheDialog) {
  HWND hwndOwned = CreateWindow("Counting", "Owned", WS_POPUP | WS_VISIBLE, 0, 0, 160, 96, hwnd, 0, 0, nullptr);
  HWND hwndModal = CreateWindow("Counting", "Modal", WS_POPUP | WS_VISIBLE, 0, 0, 160, 96, hwndOwned, 0, 0, nullptr);
  ASSERT_NE(hwndModal, 0);
  EnableWindow(hwnd, FALSE);
  EnableWindow(hwndOwned, FALSE);
  SetActiveWindow(hwnd);
  EXPECT_EQ(GetActiveWindow(), hwndModal);
  // An enabled window takes the activation itself.
  EnableWindow(hwnd, TRUE);
  SetActiveWindow(hwnd);
  EXPECT_EQ(GetActiveWindow(), hwnd);
}

TEST_F(Windows, QuitComesWhateverTheFilter) {
  PostQuitMessage(3);
  MSG msg{};
  EXPECT_FALSE(GetMessage(&msg, hwnd, WM_DDE_FIRST, WM_DDE_LAST));
  EXPECT_EQ(msg.message, UINT(WM_QUIT));
  EXPECT_EQ(msg.wParam, 3u);
}

TEST_F(Windows, BadHandlesFailCleanly) {
  HWND hwndGone = Child("static", SS_LEFT, 5);
  ASSERT_TRUE(DestroyWindow(hwndGone));
  char szBuffer[8] = "xxxxxxx";
  for (HWND bad : {HWND(0x1234), hwndGone}) {
    EXPECT_FALSE(IsWindow(bad));
    EXPECT_FALSE(PostMessage(bad, WM_USER, 0, 0));
    EXPECT_EQ(SendMessage(bad, WM_GETTEXTLENGTH, 0, 0), 0);
    EXPECT_FALSE(ShowWindow(bad, SW_SHOW));
    EXPECT_FALSE(DestroyWindow(bad));
    EXPECT_EQ(GetWindowText(bad, szBuffer, sizeof szBuffer), 0);
    EXPECT_EQ(SetFocus(bad), 0);
    EXPECT_EQ(GetDlgItem(bad, 1), 0);
  }
  EXPECT_EQ(GetDlgItemText(hwnd, 999, szBuffer, sizeof szBuffer), 0);
  EXPECT_STREQ(szBuffer, "");
}

TEST_F(Windows, LongTextIsCutToTheBuffer) {
  HWND hwndStatic = Child("static", SS_LEFT, 7);
  SetWindowText(hwndStatic, "a text longer than the buffer");
  char szBuffer[12];
  memset(szBuffer, '#', sizeof szBuffer);
  EXPECT_EQ(GetDlgItemText(hwnd, 7, szBuffer, 6), 5);
  EXPECT_STREQ(szBuffer, "a tex");
  EXPECT_EQ(szBuffer[6], '#');
}

// A push button shows its marks around its text when both fit; a text
// that fills the button shows whole, without marks.
TEST_F(Windows, ButtonTextsShowWhole) {
  struct Case {
    LPCSTR pszText;
    DWORD style;
    int cx;
    const char *pszShown;
  } cases[] = {
      {"Cancel", BS_PUSHBUTTON, 80, "[ Cancel ]"},
      {"&OK", BS_DEFPUSHBUTTON, 64, "<  OK  >"},
      {"Overwrite", BS_PUSHBUTTON, 88, "[Overwrite]"},
      {"Overwrite", BS_PUSHBUTTON, 80, "|Overwrite  "},  // then the window's blank
      {"A longer text", BS_PUSHBUTTON, 80, "|A longer t "},
  };
  for (const Case &c : cases) {
    HWND hwndButton =
        CreateWindow("button", c.pszText, WS_CHILD | WS_VISIBLE | c.style, 0, 0, c.cx, 16, hwnd, HMENU(1), 0, nullptr);
    Drain();
    std::string screen = win16::user::ComposeScreen().Text();
    EXPECT_THAT(screen, ::testing::HasSubstr(c.pszShown)) << c.pszText << " in " << c.cx;
    DestroyWindow(hwndButton);
  }
}

TEST_F(Windows, BorderedListsOfAnySizeAreDrawn) {
  // A list too small for a frame of its own shows its items without one.
  struct Case {
    int cx, cy;
    const char *pszShown;  // at the top left of the main window's client area
  } cases[] = {{64, 64, "\n|+------+"}, {8, 64, "\n|I  "}, {64, 16, "\n|Item  "}};
  for (const Case &c : cases) {
    HWND hwndList =
        CreateWindow("listbox", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 0, 0, c.cx, c.cy, hwnd, HMENU(1), 0, nullptr);
    SendMessage(hwndList, LB_ADDSTRING, 0, LPARAM("Item"));
    Drain();
    std::string screen = win16::user::ComposeScreen().Text();
    EXPECT_THAT(screen, ::testing::HasSubstr(c.pszShown)) << c.cx << "x" << c.cy << "\n" << screen;
    DestroyWindow(hwndList);
  }
}

TEST_F(Windows, AFrameLeavesWhatItSurroundsWhole) {
  // A right-aligned number in a black frame one cell larger, the frame made
  // last, and both frames of two that overlap.
  HWND hwndNumber =
      CreateWindow("static", "40000", WS_CHILD | WS_VISIBLE | SS_RIGHT, 2, 4, 86, 16, hwnd, HMENU(1), 0, nullptr);
  CreateWindow("static", "", WS_CHILD | WS_VISIBLE | SS_BLACKFRAME, 0, 0, 90, 24, hwnd, HMENU(2), 0, nullptr);
  CreateWindow("static", "", WS_CHILD | WS_VISIBLE | SS_BLACKFRAME, 0, 0, 60, 24, hwnd, HMENU(3), 0, nullptr);
  Drain();
  EXPECT_THAT(win16::user::ComposeScreen().Text(), ::testing::HasSubstr("40000"));
  SetWindowText(hwndNumber, "65104");
  Drain();
  EXPECT_THAT(win16::user::ComposeScreen().Text(), ::testing::HasSubstr("65104"));
}

// A static text set again as it stands is not painted again; another text is.
TEST_F(Windows, AStaticTextSetAgainIsNotPaintedAgain) {
  HWND hwndStatic = Child("static", SS_LEFT, 4);
  SetWindowText(hwndStatic, "Copying");
  Drain();
  MSG msg;
  SetWindowText(hwndStatic, "Copying");
  EXPECT_FALSE(PeekMessage(&msg, hwndStatic, WM_PAINT, WM_PAINT, PM_NOREMOVE));
  SetWindowText(hwndStatic, "Copied");
  EXPECT_TRUE(PeekMessage(&msg, hwndStatic, WM_PAINT, WM_PAINT, PM_NOREMOVE));
  Drain();
  EXPECT_THAT(win16::user::ComposeScreen().Text(), ::testing::HasSubstr("Copied"));
}

TEST_F(Windows, ComboBoxMessages) {
  HWND hwndCombo = Child("combobox", CBS_DROPDOWN | CBS_SORT, 359);
  for (LPCSTR item : {"C:", "A:", "D:", "B:"}) {
    SendMessage(hwndCombo, CB_ADDSTRING, 0, (LPARAM)item);
  }
  EXPECT_EQ(SendMessage(hwndCombo, CB_GETCOUNT, 0, 0), 4);
  EXPECT_EQ(SendMessage(hwndCombo, CB_GETCURSEL, 0, 0), CB_ERR);
  struct Case {
    int nStart;
    LPCSTR prefix;
    LRESULT lExpected;
    int nSelectedAfter;
  } cases[] = {
      {-1, "C", 2, 2},        // C: sorted third
      {-1, "b:", 1, 1},       // without regard to case
      {-1, "X:", CB_ERR, 1},  // no match leaves the selection
      {1, "", 2, 2},          // from after the start index
      {3, "A", 0, 0},         // wrapping round
  };
  for (const Case &c : cases) {
    EXPECT_EQ(SendMessage(hwndCombo, CB_SELECTSTRING, WPARAM(c.nStart), (LPARAM)c.prefix), c.lExpected) << c.prefix;
    EXPECT_EQ(SendMessage(hwndCombo, CB_GETCURSEL, 0, 0), c.nSelectedAfter) << c.prefix;
  }
  char szItem[8];
  EXPECT_EQ(SendMessage(hwndCombo, CB_GETLBTEXT, 3, (LPARAM)szItem), 2);
  EXPECT_STREQ(szItem, "D:");
  EXPECT_EQ(SendMessage(hwndCombo, CB_GETLBTEXT, 9, (LPARAM)szItem), CB_ERR);
}

TEST_F(Windows, ListBoxMessages) {
  HWND hwndList = Child("listbox", LBS_NOTIFY, 354);
  struct Case {
    UINT uMsg;
    WPARAM wParam;
    LPCSTR text;
    LRESULT lExpected;
  } cases[] = {
      {LB_ADDSTRING, 0, "ONE.TXT", 0}, {LB_ADDSTRING, 0, "TWO.TXT", 1},  {LB_ADDSTRING, 0, "ALPHA.TXT", 2},
      {LB_GETCOUNT, 0, nullptr, 3},    {LB_DELETESTRING, 0, nullptr, 2}, {LB_DELETESTRING, 5, nullptr, LB_ERR},
      {LB_GETCOUNT, 0, nullptr, 2},    {LB_GETTEXTLEN, 1, nullptr, 9},   {LB_GETCURSEL, 0, nullptr, LB_ERR},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(SendMessage(hwndList, c.uMsg, c.wParam, (LPARAM)c.text), c.lExpected) << c.uMsg << " " << c.wParam;
  }
  HWND hwndSorted = Child("listbox", LBS_SORT, 355);
  for (LPCSTR item : {"b", "c", "a"}) {
    SendMessage(hwndSorted, LB_ADDSTRING, 0, (LPARAM)item);
  }
  char szItem[4];
  SendMessage(hwndSorted, LB_GETTEXT, 0, (LPARAM)szItem);
  EXPECT_STREQ(szItem, "a");
}

TEST_F(Windows, EditFieldLimitsAndSelection) {
  HWND hwndEdit = Child("edit", ES_UPPERCASE, 100);
  SendMessage(hwndEdit, EM_LIMITTEXT, 4, 0);
  for (char ch : std::string("abcdef")) {
    SendMessage(hwndEdit, WM_CHAR, WPARAM(BYTE(ch)), 0);
  }
  char szText[16];
  GetWindowText(hwndEdit, szText, sizeof szText);
  EXPECT_STREQ(szText, "ABCD");
  SendMessage(hwndEdit, EM_SETSEL, 0, MAKELPARAM(1, 3));
  EXPECT_EQ(DWORD(SendMessage(hwndEdit, EM_GETSEL, 0, 0)), DWORD(MAKELONG(1, 3)));
  SendMessage(hwndEdit, WM_CHAR, 'z', 0);
  GetWindowText(hwndEdit, szText, sizeof szText);
  EXPECT_STREQ(szText, "AZD");
  // Without ES_AUTOHSCROLL typing stops where the box (20 cells) is full.
  HWND hwndNarrow = Child("edit", 0, 101);
  for (int i = 0; i < 40; ++i) {
    SendMessage(hwndNarrow, WM_CHAR, 'x', 0);
  }
  EXPECT_EQ(GetWindowTextLength(hwndNarrow), 20);
}

TEST_F(Windows, ADialogThatLeavesTheScreenIsMovedOnto) {
  static const DialogItemResource kItems[] = {{"x", 1, "button", BS_PUSHBUTTON, 300, 300, 40, 12}};
  static const DialogResource kDialogs[] = {
      {{"WIDE", 0}, WS_POPUP | WS_CAPTION, 200, 200, 313, 157, "Wide", nullptr, 8, "Helv", kItems, 1}};
  static const ModuleResources kModule = {"Wide", 0, 0, kDialogs, 1, nullptr, 0, nullptr, 0, nullptr, 0};
  HWND hwndDlg = CreateDialog(Win16CreateInstance(&kModule), "WIDE", 0, nullptr);
  ASSERT_NE(hwndDlg, 0);
  RECT rc;
  GetWindowRect(hwndDlg, &rc);
  EXPECT_GE(rc.left, 0);
  EXPECT_LE(rc.right, 640);
  EXPECT_LE(rc.bottom, 480);
  EXPECT_NE(GetDlgItem(hwndDlg, 1), 0);
}

}  // namespace

namespace {

// A DDE client's commands, posted and sent to a server window, as the
// robot's transcript has them.
TEST(DdeTranscript, RecordsEveryExecuteCommand) {
  win16::Robot robot;
  robot.Run(
      [](HINSTANCE) {
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "Server";
        RegisterClass(&wc);
        HWND hwndServer = CreateWindow("Server", "PROGMAN", WS_POPUP, 0, 0, 80, 40, 0, 0, 0, nullptr);
        auto commands = [](const char *psz, DWORD cb) {
          HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, cb);
          memcpy(GlobalLock(h), psz, cb);
          GlobalUnlock(h);
          return h;
        };
        HGLOBAL hPosted = commands("[CreateGroup(Fendral)]", 23);
        HGLOBAL hSent = commands("[ShowGroup(Fendral,1)]", 23);
        HGLOBAL hUnended = commands("[AddItem(A)]xyz", 12);  // no terminator in the block
        PostMessage(hwndServer, WM_DDE_EXECUTE, hwndServer, MAKELPARAM(0, hPosted));
        SendMessage(hwndServer, WM_DDE_EXECUTE, hwndServer, MAKELPARAM(0, hSent));
        SendMessage(hwndServer, WM_DDE_EXECUTE, hwndServer, MAKELPARAM(0, hUnended));
        SendMessage(hwndServer, WM_DDE_EXECUTE, hwndServer, MAKELPARAM(0, 0x7777));  // no block
        SendMessage(hwndServer, WM_DDE_ACK, hwndServer, MAKELPARAM(0x8000, hSent));  // not a command
        for (HGLOBAL h : {hPosted, hSent, hUnended}) {
          GlobalFree(h);
        }
        return 0;
      },
      [](win16::Robot &r) { r.ExpectEnd(); });
  ASSERT_FALSE(robot.Failed()) << robot.Failure();
  EXPECT_THAT(robot.Transcript(),
              ::testing::ElementsAre("dde execute \"[CreateGroup(Fendral)]\"", "dde execute \"[ShowGroup(Fendral,1)]\"",
                                     "dde execute \"[AddItem(A)]\""));
}

}  // namespace

namespace {

// What a program's profiles hold is on the disk while it waits for the user,
// so another program reads it and a program killed then keeps it.
TEST(WaitingForTheUser, WritesHeldProfileChanges) {
  fendral::test::TestPc pc;
  pc.Fixed('C').Load();
  win16::Robot robot;
  std::string onDisk;
  robot.Run(
      [](HINSTANCE) {
        WritePrivateProfileString("update.settings", "From", "A:", "C:\\FENDRAL.INI");
        MessageBox(0, "Waiting", "Test", MB_OK);
        return 0;
      },
      [&](win16::Robot &r) {
        win16::RobotBox box = r.ExpectMessageBox();
        onDisk = pc.Read("C:\\FENDRAL.INI");
        box.Answer(IDOK);
        r.ExpectEnd();
      });
  ASSERT_FALSE(robot.Failed()) << robot.Failure();
  EXPECT_EQ(onDisk, "[update.settings]\r\nFrom=A:\r\n");
}

}  // namespace
