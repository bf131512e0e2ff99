// Message boxes: a modal dialog made from the text, the caption and the
// MB_ flags, with the buttons, icon and default button that they ask for.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "gdi/canvas.h"
#include "user/dialog.h"
#include "user/message_queue.h"
#include "user/system_classes.h"
#include "win16/gdi.h"

namespace win16::user {

namespace {

// The caption of a box that is given none, as Windows 3.x shows it.
constexpr LPCSTR kDefaultCaption = "Error";
constexpr size_t kMaxTextColumns = 60;
constexpr int kButtonColumns = 10;
constexpr int kIconTextId = 0xFE;

struct ButtonSpec {
  int nId;
  LPCSTR pszText;
};

std::vector<ButtonSpec> ButtonsFor(UINT uType) {
  switch (uType & MB_TYPEMASK) {
    case MB_OKCANCEL:
      return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case MB_ABORTRETRYIGNORE:
      return {{IDABORT, "&Abort"}, {IDRETRY, "&Retry"}, {IDIGNORE, "&Ignore"}};
    case MB_YESNOCANCEL:
      return {{IDYES, "&Yes"}, {IDNO, "&No"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO:
      return {{IDYES, "&Yes"}, {IDNO, "&No"}};
    case MB_RETRYCANCEL:
      return {{IDRETRY, "&Retry"}, {IDCANCEL, "Cancel"}};
    default:
      return {{IDOK, "OK"}};
  }
}

LPCSTR IconText(UINT uType) {
  switch (uType & MB_ICONMASK) {
    case MB_ICONHAND:
      return "(X)";
    case MB_ICONQUESTION:
      return "(?)";
    case MB_ICONEXCLAMATION:
      return "(!)";
    case MB_ICONASTERISK:
      return "(i)";
    default:
      return nullptr;
  }
}

std::string Escaped(const std::string &text) {
  std::string out;
  for (char ch : text) {
    switch (ch) {
      case '\r':
        out += "\\r";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        out += ch;
    }
  }
  return out;
}

BOOL MessageBoxProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM) {
  if (uMsg == WM_COMMAND) {
    int nId = int(WORD(wParam));
    // Esc on a box without Cancel: its only button is OK, which it answers.
    if (nId == IDCANCEL && GetDlgItem(hwnd, IDCANCEL) == 0) {
      if (GetDlgItem(hwnd, IDOK) == 0 || GetDlgItem(hwnd, IDNO) != 0) {
        return TRUE;
      }
      nId = IDOK;
    }
    if (GetDlgItem(hwnd, nId)) {
      EndDialog(hwnd, nId);
    }
    return TRUE;
  }
  return uMsg == WM_INITDIALOG;
}

// The lines of the text as the box shows them: breaks at CR, LF and CR LF,
// tabs to the next 8th column, long lines wrapped at blanks.
int CountLines(const std::string &text, size_t *pWidest) {
  RECT rc{0, 0, int(kMaxTextColumns) * gdi::kCellWidth, 0};
  HDC hdc = GetDC(0);
  int cy = DrawText(hdc, text.c_str(), -1, &rc, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
  ReleaseDC(0, hdc);
  *pWidest = size_t(std::max(1, rc.right / gdi::kCellWidth));
  return std::max(1, cy / gdi::kCellHeight);
}

}  // namespace

std::string MessageBoxFlagNames(UINT uType) {
  static const char *const kTypes[] = {"MB_OK",          "MB_OKCANCEL", "MB_ABORTRETRYIGNORE",
                                       "MB_YESNOCANCEL", "MB_YESNO",    "MB_RETRYCANCEL"};
  std::string names = (uType & MB_TYPEMASK) < 6 ? kTypes[uType & MB_TYPEMASK] : "MB_OK";
  switch (uType & MB_ICONMASK) {
    case MB_ICONHAND:
      names += "|MB_ICONHAND";
      break;
    case MB_ICONQUESTION:
      names += "|MB_ICONQUESTION";
      break;
    case MB_ICONEXCLAMATION:
      names += "|MB_ICONEXCLAMATION";
      break;
    case MB_ICONASTERISK:
      names += "|MB_ICONINFORMATION";
      break;
    default:
      break;
  }
  if ((uType & MB_DEFMASK) == MB_DEFBUTTON2) {
    names += "|MB_DEFBUTTON2";
  } else if ((uType & MB_DEFMASK) == MB_DEFBUTTON3) {
    names += "|MB_DEFBUTTON3";
  }
  if (uType & MB_SYSTEMMODAL) {
    names += "|MB_SYSTEMMODAL";
  }
  if (uType & MB_TASKMODAL) {
    names += "|MB_TASKMODAL";
  }
  return names;
}

std::string AnswerName(int nAnswer) {
  static const char *const kNames[] = {"0", "IDOK", "IDCANCEL", "IDABORT", "IDRETRY", "IDIGNORE", "IDYES", "IDNO"};
  return nAnswer >= 0 && nAnswer <= 7 ? kNames[nAnswer] : std::to_string(nAnswer);
}

}  // namespace win16::user

using namespace win16::user;
using win16::gdi::kCellHeight;
using win16::gdi::kCellWidth;

int MessageBox(HWND hwndOwner, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
  RegisterSystemClasses();
  if (hwndOwner && !IsWindow(hwndOwner)) {
    hwndOwner = 0;  // a stale owner: the box is owned by no window
  }
  std::string text = lpText ? lpText : "";
  std::string caption = lpCaption ? lpCaption : kDefaultCaption;
  std::vector<ButtonSpec> buttons = ButtonsFor(uType);
  LPCSTR pszIcon = IconText(uType);

  size_t widest = 0;
  int nLines = CountLines(text, &widest);
  int iconCols = pszIcon ? 5 : 0;
  int buttonsCols = int(buttons.size()) * (kButtonColumns + 2) - 2;
  int clientCols = std::max(int(widest) + iconCols, buttonsCols) + 4;
  int clientRows = nLines + 3;
  int cx = (clientCols + 2) * kCellWidth;
  int cy = (clientRows + 2) * kCellHeight;
  int x = std::max(0, (ScreenWidth() - cx) / 2 / kCellWidth * kCellWidth);
  int y = std::max(0, (ScreenHeight() - cy) / 3 / kCellHeight * kCellHeight);
  HWND hwnd = CreateWindow(kDialogClass, caption.c_str(), WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, x, y, cx,
                           cy, hwndOwner, 0, 0, nullptr);
  Window *pBox = Lookup(hwnd);
  if (pBox == nullptr) {
    return 0;
  }
  pBox->pDialog = MakeDialogState();
  pBox->pDialog->pfnDlgProc = MessageBoxProc;
  pBox->pDialog->fModal = true;
  pBox->pDialog->fMessageBox = true;
  pBox->pDialog->uBoxType = uType;
  if (pszIcon) {
    CreateWindow("static", pszIcon, WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 2 * kCellWidth, kCellHeight,
                 3 * kCellWidth, kCellHeight, hwnd, HMENU(kIconTextId), 0, nullptr);
  }
  CreateWindow("static", text.c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, (2 + iconCols) * kCellWidth,
               kCellHeight, int(widest) * kCellWidth, nLines * kCellHeight, hwnd, HMENU(kMessageBoxTextId), 0, nullptr);
  size_t nDefault = std::min(size_t((uType & MB_DEFMASK) >> 8), buttons.size() - 1);
  int col = (clientCols - buttonsCols) / 2;
  HWND hwndDefault = 0;
  for (size_t i = 0; i < buttons.size(); ++i) {
    DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (i == nDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    HWND hwndButton = CreateWindow("button", buttons[i].pszText, style, col * kCellWidth, (nLines + 2) * kCellHeight,
                                   kButtonColumns * kCellWidth, kCellHeight, hwnd, HMENU(buttons[i].nId), 0, nullptr);
    if (i == nDefault) {
      hwndDefault = hwndButton;
      pBox->pDialog->wDefId = WORD(buttons[i].nId);
      pBox->pDialog->fHasDefault = true;
    }
    col += kButtonColumns + 2;
  }
  pBox->hwndFocusSaved = hwndDefault;
  char szOwner[128] = "";
  GetWindowText(hwndOwner, szOwner, sizeof szOwner);
  std::string line = "box owner=";
  if (hwndOwner) {
    line.append(1, '"').append(szOwner).append(1, '"');
  } else {
    line.append("none");
  }
  line.append(" caption=\"").append(caption).append("\" text=\"").append(Escaped(text)).append("\" flags=");
  line.append(MessageBoxFlagNames(uType));
  ShowWindow(hwnd, SW_SHOWNORMAL);
  bool fTask = (uType & (MB_TASKMODAL | MB_SYSTEMMODAL)) != 0;
  int nAnswer = RunModal(hwnd, hwndOwner, fTask);
  Notice(line + " answer=" + AnswerName(nAnswer));
  return nAnswer < 0 ? 0 : nAnswer;
}
