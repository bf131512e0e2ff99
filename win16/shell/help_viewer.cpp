// The help viewer's window.
#include "shell/help_viewer.h"

#include <algorithm>
#include <string>

#include "gdi/canvas.h"
#include "shell/help_viewer_format.h"
#include "user/metrics.h"
#include "win16/dos.h"
#include "win16/gdi.h"
#include "win16/user.h"

namespace win16::shell {

namespace {

constexpr char kClassName[] = "Win16HelpViewer";
constexpr char kCaption[] = "Help";
constexpr char kKeys[] = " Esc: close   Up/Down, PgUp/PgDn, Home/End: scroll";
// A help file is read up to this size; the rest is left out.
constexpr long kMaxHelpBytes = 1L << 20;
// A blank column on either side of the text, inside the frame.
constexpr int kMarginCols = 1;

constexpr const char *kHelpOnHelp[] = {
    "The help viewer shows one topic of a program's help file.",
    "",
    "  Up, Down         scroll by a line",
    "  PgUp, PgDn       scroll by a page",
    "  Home, End        go to the start or the end of the topic",
    "  Esc              close the viewer and go back to the program",
};

struct Viewer {
  HWND hwnd = 0;
  HWND hwndBack = 0;  // active when the viewer opened
  std::string title;
  std::vector<std::string> lines;  // the topic as written
  std::vector<std::string> shown;  // wrapped to the window
  int nTop = 0;
};
Viewer g_viewer;

bool ReadHelpFile(LPCSTR lpszPath, std::string *pText) {
  int fh = _open(lpszPath, _O_RDONLY | _O_BINARY);
  if (fh < 0) {
    return false;
  }
  char buffer[8192];
  int cb = 0;
  while (long(pText->size()) < kMaxHelpBytes && (cb = _read(fh, buffer, sizeof buffer)) > 0) {
    pText->append(buffer, size_t(std::min<long>(cb, kMaxHelpBytes - long(pText->size()))));
  }
  _close(fh);
  return cb >= 0;
}

int TextRows(HWND hwnd) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  return std::max(int(rc.bottom / gdi::kCellHeight) - 1, 1);
}

int LastTop(HWND hwnd) { return std::max(int(g_viewer.shown.size()) - TextRows(hwnd), 0); }

void ScrollTo(HWND hwnd, int nTop) {
  nTop = std::clamp(nTop, 0, LastTop(hwnd));
  if (nTop != g_viewer.nTop) {
    g_viewer.nTop = nTop;
    InvalidateRect(hwnd, nullptr, TRUE);
  }
}

void Paint(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(hwnd, &ps);
  RECT rc;
  GetClientRect(hwnd, &rc);
  FillRect(hdc, &rc, HBRUSH(COLOR_WINDOW + 1));
  SetBkColor(hdc, GetSysColor(COLOR_WINDOW));
  SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
  int nRows = TextRows(hwnd);
  for (int row = 0; row < nRows && g_viewer.nTop + row < int(g_viewer.shown.size()); ++row) {
    const std::string &line = g_viewer.shown[size_t(g_viewer.nTop + row)];
    TextOut(hdc, kMarginCols * gdi::kCellWidth, row * gdi::kCellHeight, line.c_str(), int(line.size()));
  }
  std::string footer = kKeys;
  if (int(g_viewer.shown.size()) > nRows) {
    int nLast = std::min(g_viewer.nTop + nRows, int(g_viewer.shown.size()));
    footer += "   lines " + std::to_string(g_viewer.nTop + 1) + "-" + std::to_string(nLast) + " of " +
              std::to_string(g_viewer.shown.size());
  }
  RECT rcFooter{0, nRows * gdi::kCellHeight, rc.right, (nRows + 1) * gdi::kCellHeight};
  SetBkColor(hdc, GetSysColor(COLOR_HIGHLIGHT));
  SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
  ExtTextOut(hdc, 0, rcFooter.top, ETO_OPAQUE | ETO_CLIPPED, &rcFooter, footer.c_str(), UINT(footer.size()), nullptr);
  EndPaint(hwnd, &ps);
}

void Close(HWND hwnd) {
  HWND hwndBack = g_viewer.hwndBack;
  DestroyWindow(hwnd);
  if (IsWindow(hwndBack)) {
    SetActiveWindow(hwndBack);
  }
}

LRESULT CALLBACK HelpViewerProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  switch (uMsg) {
    case WM_PAINT:
      Paint(hwnd);
      return 0;
    case WM_KEYDOWN: {
      int nPage = std::max(TextRows(hwnd) - 1, 1);
      switch (wParam) {
        case VK_ESCAPE:
          Close(hwnd);
          break;
        case VK_UP:
          ScrollTo(hwnd, g_viewer.nTop - 1);
          break;
        case VK_DOWN:
          ScrollTo(hwnd, g_viewer.nTop + 1);
          break;
        case VK_PRIOR:
          ScrollTo(hwnd, g_viewer.nTop - nPage);
          break;
        case VK_NEXT:
          ScrollTo(hwnd, g_viewer.nTop + nPage);
          break;
        case VK_HOME:
          ScrollTo(hwnd, 0);
          break;
        case VK_END:
          ScrollTo(hwnd, LastTop(hwnd));
          break;
        default:
          break;
      }
      return 0;
    }
    case WM_DESTROY:
      g_viewer = Viewer{};
      return 0;
    default:
      return DefWindowProc(hwnd, uMsg, wParam, lParam);
  }
}

HWND CreateViewerWindow() {
  WNDCLASS wc{};
  wc.lpfnWndProc = HelpViewerProc;
  wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
  wc.lpszClassName = kClassName;
  RegisterClass(&wc);  // fails harmlessly when it is already there
  // The screen's width, so that a line of the screen's columns less four
  // (the frame and the margins: 76 on 80 columns) shows whole; a row's gap
  // above and below.
  int x = 0;
  int y = gdi::kCellHeight;
  int cx = user::ScreenWidth();
  int cy = user::ScreenHeight() - 2 * y;
  return CreateWindow(kClassName, kCaption, WS_POPUP | WS_CAPTION | WS_BORDER, x, y, cx, cy, 0, 0, 0, nullptr);
}

// FALSE when there is no window to show it in.
BOOL Show(const std::string &title, std::vector<std::string> lines) {
  if (!IsWindow(g_viewer.hwnd)) {
    HWND hwndBack = GetActiveWindow();
    g_viewer = Viewer{};
    g_viewer.hwnd = CreateViewerWindow();
    g_viewer.hwndBack = hwndBack;
    if (g_viewer.hwnd == 0) {
      return FALSE;
    }
  }
  HWND hwnd = g_viewer.hwnd;
  g_viewer.title = title;
  g_viewer.lines = std::move(lines);
  RECT rc;
  GetClientRect(hwnd, &rc);
  g_viewer.shown = WrapHelpLines(g_viewer.lines, int(rc.right / gdi::kCellWidth) - 2 * kMarginCols);
  g_viewer.nTop = 0;
  std::string caption = title.empty() ? std::string(kCaption) : std::string(kCaption) + " - " + title;
  SetWindowText(hwnd, caption.c_str());
  ShowWindow(hwnd, SW_SHOW);
  InvalidateRect(hwnd, nullptr, TRUE);
  SetActiveWindow(hwnd);
  SetFocus(hwnd);
  return TRUE;
}

// A path as DOS reads it: a run of back-slashes is one (a directory and a
// name joined at a drive's root double the one between them).
std::string AsDosReadsIt(const std::string &path) {
  std::string out;
  for (char ch : path) {
    if (ch != '\\' || out.empty() || out.back() != '\\') out.push_back(ch);
  }
  return out;
}

BOOL Complain(HWND hwndMain, const std::string &text) {
  MessageBox(hwndMain, text.c_str(), kCaption, MB_OK | MB_ICONEXCLAMATION);
  return FALSE;
}

}  // namespace

BOOL ShowHelp(HWND hwndMain, LPCSTR lpszHelpFile, UINT fuCommand, DWORD dwData) {
  if (fuCommand == HELP_QUIT) {
    if (IsWindow(g_viewer.hwnd)) {
      Close(g_viewer.hwnd);
    }
    return TRUE;
  }
  if (fuCommand == HELP_SETINDEX) {
    return TRUE;
  }
  if (fuCommand == HELP_HELPONHELP) {
    return Show("Using Help", std::vector<std::string>(std::begin(kHelpOnHelp), std::end(kHelpOnHelp)));
  }
  std::string path = AsDosReadsIt(lpszHelpFile ? lpszHelpFile : "");
  std::string text;
  if (path.empty() || !ReadHelpFile(path.c_str(), &text)) {
    return Complain(hwndMain, "Cannot open the help file " + path + ".");
  }
  HelpFile file = ParseHelpText(text);
  const HelpTopic *pTopic = file.topics.empty() ? nullptr : &file.topics.front();
  if (fuCommand == HELP_CONTEXT) {
    pTopic = FindHelpContext(file, dwData);
  }
  if (pTopic == nullptr) {
    return Complain(hwndMain, fuCommand == HELP_CONTEXT
                                  ? "The help file " + path + " has no topic " + std::to_string(dwData) + "."
                                  : "The help file " + path + " has no topics.");
  }
  return Show(pTopic->title, pTopic->lines);
}

int RunHelpProgram(LPCSTR lpszCmdLine) {
  std::string file = lpszCmdLine ? lpszCmdLine : "";
  size_t start = file.find_first_not_of(' ');
  file = start == std::string::npos ? std::string() : file.substr(start, file.find_last_not_of(' ') - start + 1);
  if (file.size() >= 2 && file.front() == '"' && file.back() == '"') file = file.substr(1, file.size() - 2);
  BOOL fShown = file.empty() ? ShowHelp(0, nullptr, HELP_HELPONHELP, 0) : ShowHelp(0, file.c_str(), HELP_INDEX, 0);
  if (!fShown) return 1;
  MSG msg;
  while (IsWindow(g_viewer.hwnd) && GetMessage(&msg, 0, 0, 0)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  return 0;
}

}  // namespace win16::shell
