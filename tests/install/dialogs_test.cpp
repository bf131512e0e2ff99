// The dialog helpers: placement and INF texts, the two message boxes, the
// file-copy error dialog.
#include "install_pc.h"

namespace fendral::test {
namespace {

using win16::Robot;
using win16::RobotBox;

class DialogsTest : public InstallPcTest {
 protected:
  int Run(const Robot::Program &program, const Robot::Script &script) {
    int rc = robot.Run(program, script);
    EXPECT_FALSE(robot.Failed()) << robot.Failure();
    return rc;
  }
  Robot robot;
};

TEST_F(DialogsTest, ErrorDialogIsCentredWithItsTextAndAnswers) {
  ASSERT_NE(LoadInf("[dialog]\ncaption=\"Fendral Setup\"\n"), nullptr);
  char szText[] = "Write error; unable to copy file\nC:\\APP\\X.EXE";
  pErrMsg = szText;
  struct Case {
    int nButton, nResult;
  } cases[] = {{IDC_EXIT, 0}, {IDC_IGNORE, 1}, {IDC_RETRY, 2}};
  for (const Case &c : cases) {
    Robot one;
    int rc = one.Run([](HINSTANCE) { return fDialog(DLG_COPYERROR, 0, WSERRORDLG); },
                     [&](Robot &r) {
                       HWND hDlg = r.ExpectDialog("File Copy Error");
                       EXPECT_EQ(r.Text(IDC_ERRORTEXT), szText);
                       RECT rcDlg;
                       GetWindowRect(hDlg, &rcDlg);
                       EXPECT_EQ(rcDlg.left, (640 - (rcDlg.right - rcDlg.left)) / 2);
                       EXPECT_EQ(rcDlg.top, (480 - (rcDlg.bottom - rcDlg.top)) / 3);
                       r.Click(c.nButton);
                       r.ExpectEnd();
                     });
    EXPECT_FALSE(one.Failed()) << one.Failure();
    EXPECT_EQ(rc, c.nResult);
  }
}

// A dialog of 200 by 96 pixels: its frame and caption around 92 by 34
// dialog units, laid out in whole cells (23 by 4).
const DialogItemResource kProbeItems[] = {
    {"data.label", 10, "static", WS_CHILD | WS_VISIBLE | SS_LEFT, 4, 4, 80, 8},
    {"Version 1.0 of it.", 11, "static", WS_CHILD | WS_VISIBLE | SS_LEFT, 4, 14, 80, 8},
    {"OK", IDOK, "button", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 4, 30, 30, 14},
};
const DialogResource kProbeDialogs[] = {{{nullptr, 77},
                                         WS_POPUP | WS_VISIBLE | WS_CAPTION,
                                         0,
                                         0,
                                         92,
                                         34,
                                         "dialog.caption",
                                         nullptr,
                                         8,
                                         "Helv",
                                         kProbeItems,
                                         W16_COUNTOF(kProbeItems)}};
const ModuleResources kProbeModule = {"Probe", 4096, 1024, kProbeDialogs, 1, nullptr, 0, nullptr, 0, nullptr, 0};

BOOL ProbeProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM) {
  if (msg == WM_INITDIALOG) {
    WSDLGINIT(hDlg);
    return TRUE;
  }
  if (msg == WM_COMMAND && LOWORD(wParam) == IDOK) EndDialog(hDlg, 1);
  return FALSE;
}

TEST_F(DialogsTest, InitPlacesTheDialogAndFillsInfTexts) {
  struct Case {
    const char *inf, *caption, *label;
  } cases[] = {
      {"[dialog]\ncaption=\"Fendral Setup\"\n[data]\nlabel=\"Install to:\"\n", "Fendral Setup", "Install to:"},
      {"[dialog]\ntitle=x\n", "dialog.caption", "data.label"},
  };
  for (const Case &c : cases) {
    PINF pinf = LoadInf(c.inf);
    ASSERT_NE(pinf, nullptr);
    hInstWS = Win16CreateInstance(&kProbeModule);
    Robot one;
    int rc = one.Run([](HINSTANCE) { return fDialog(77, 0, ProbeProc); },
                     [&](Robot &r) {
                       HWND hDlg = r.ExpectDialog(c.caption);
                       r.Idle();
                       EXPECT_EQ(r.Text(10), c.label);
                       EXPECT_EQ(r.Text(11), "Version 1.0 of it.");
                       RECT rcDlg;
                       GetWindowRect(hDlg, &rcDlg);
                       EXPECT_EQ(rcDlg.right - rcDlg.left, 200);
                       EXPECT_EQ(rcDlg.bottom - rcDlg.top, 96);
                       EXPECT_EQ(rcDlg.left, 220);
                       EXPECT_EQ(rcDlg.top, 128);
                       r.Click(IDOK);
                       r.ExpectEnd();
                     });
    EXPECT_FALSE(one.Failed()) << one.Failure();
    EXPECT_EQ(rc, 1);
    INFCLOSE(pinf);
  }
}

// A 200x100 window on the 640x480 screen: centred across, a third of the
// free height above it.
TEST_F(DialogsTest, InitCentresAcrossWithAThirdOfTheFreeHeightAbove) {
  HWND hwnd = CreateWindow("static", "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, 0, 0, hInstWS, nullptr);
  ASSERT_NE(hwnd, 0);
  WSDLGINIT(hwnd);
  RECT rc;
  GetWindowRect(hwnd, &rc);
  EXPECT_EQ(rc.left, 220);
  EXPECT_EQ(rc.top, 126);
  EXPECT_EQ(rc.right - rc.left, 200);
  EXPECT_EQ(rc.bottom - rc.top, 100);
  DestroyWindow(hwnd);
}

TEST_F(DialogsTest, ErrorQuestionDefaultsToNo) {
  EXPECT_EQ(Run([](HINSTANCE) { return FNERRORMSG(IDS_EXITQUERY); },
                [](Robot &r) {
                  RobotBox box = r.ExpectMessageBox();
                  EXPECT_EQ(box.text,
                            "Application installation is not yet complete.\nAre you sure you want to exit Install ?");
                  EXPECT_EQ(box.caption, "Install Error");
                  EXPECT_EQ(box.owner, "");
                  EXPECT_EQ(box.flags, (UINT)(MB_SYSTEMMODAL | MB_ICONEXCLAMATION | MB_YESNO | MB_DEFBUTTON2));
                  r.Key(VK_RETURN);
                  r.ExpectEnd();
                }),
            0);
  Robot yes;
  EXPECT_EQ(yes.Run([](HINSTANCE) { return FNERRORMSG(IDS_EXITQUERY); },
                    [](Robot &r) {
                      r.ExpectMessageBox().Answer(IDYES);
                      r.ExpectEnd();
                    }),
            1);
  Robot ok;
  ok.Run(
      [](HINSTANCE) {
        FNOKMSGBOX(IDS_NODESTSPACE);
        return 0;
      },
      [](Robot &r) {
        RobotBox box = r.ExpectMessageBox();
        EXPECT_EQ(box.text, "Insufficent disk space on\nspecified destination drive.");
        EXPECT_EQ(box.flags, (UINT)(MB_SYSTEMMODAL | MB_ICONEXCLAMATION | MB_OK));
        box.Answer(IDOK);
        r.ExpectEnd();
      });
  EXPECT_FALSE(ok.Failed()) << ok.Failure();
}

}  // namespace
}  // namespace fendral::test
