// The terminal back end on curses.
//
// The screen is drawn from ComposePainted (as painted so far), one terminal cell per screen cell.
// While a program is busy (it only peeks at its queue) a change of the
// screen is drawn at most every kRedrawIntervalMs, so a copy loop that sets
// a text thousands of times a second costs a few redraws; once the program
// waits for input, the screen is drawn at once.  Input is looked at once
// per kInputPollMs while the program peeks.
#include "display/terminal.h"

#include <curses.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "display/terminal_keys.h"
#include "display/terminal_look.h"
#include "host/clock.h"
#include "host/environment.h"
#include "host/host.h"
#include "kernel/ansi.h"
#include "user/backend.h"
#include "user/metrics.h"
#include "win16/user.h"

namespace win16::display {

using user::Backend;
using user::ComposePainted;
using user::ScreenColumns;
using user::ScreenRows;
using user::SetBackend;

namespace {

constexpr int kInputPollMs = 2;
// How long curses gives the rest of a key's sequence that began with Esc
// and has not come whole: a terminal sends a key in one write, so this is
// only the time a lone Esc takes to be the Esc key.
constexpr int kEscapeDelayMs = 25;
constexpr char kBusyMark[] = "(busy)";

// What puts the terminal back after a crash or a terminating signal: only
// async-signal-safe calls, on data made ready when the terminal opened.
struct CrashRestore {
  volatile int fd = -1;
  host::TerminalModes saved{};
  char szReset[256] = "";
  size_t cchReset = 0;
};
CrashRestore g_crash;

void AppendReset(const char *psz) {
  if (psz == nullptr || psz == reinterpret_cast<const char *>(-1)) {
    return;
  }
  size_t cch = strlen(psz);
  if (g_crash.cchReset + cch < sizeof g_crash.szReset) {
    memcpy(g_crash.szReset + g_crash.cchReset, psz, cch);
    g_crash.cchReset += cch;
  }
}

void RestoreAfterSignal() {
  int fd = g_crash.fd;
  if (fd >= 0) {
    g_crash.fd = -1;
    host::WriteOnce(fd, g_crash.szReset, g_crash.cchReset);
    host::SetTerminalModes(fd, g_crash.saved);
  }
}

// How a line cell is drawn: the letter of the terminal's alternate
// character set, and the character of a UTF-8 locale.
struct LineCharacter {
  char chAlternate;
  wchar_t wchUnicode;
};
// In LineGlyph's order, from kHorizontal on.
constexpr LineCharacter kLineCharacters[] = {
    {'q', L'\u2500'}, {'q', L'\u2550'}, {'x', L'\u2502'}, {'l', L'\u250C'}, {'k', L'\u2510'}, {'m', L'\u2514'},
    {'j', L'\u2518'}, {'t', L'\u251C'}, {'u', L'\u2524'}, {'w', L'\u252C'}, {'v', L'\u2534'}, {'n', L'\u253C'},
};
static_assert(sizeof kLineCharacters / sizeof kLineCharacters[0] == size_t(LineGlyph::kCross));

const LineCharacter *LineCharacterOf(LineGlyph glyph) {
  return glyph == LineGlyph::kNone ? nullptr : &kLineCharacters[int(glyph) - 1];
}

// The status line as the terminal shows it: a blank, the keys, a blank,
// cut to the terminal's width; nothing when there is nothing to say.
std::string StatusLine(int nCols) {
  std::string text = user::StatusLineText();
  if (text.empty()) {
    return "";
  }
  std::string line = " " + text + " ";
  line.resize(std::min(line.size(), size_t(std::max(nCols, 0))));
  return line;
}

// Light text on black, so that it stands out of any desktop (reversed on a
// terminal without colours).
gdi::Cell StatusCell(char ch) {
  gdi::Cell cell;
  cell.ch = ch;
  cell.fg = 15;
  cell.bg = 0;
  return cell;
}

class TerminalBackend final : public Backend {
 public:
  bool Open(FILE *in, FILE *out);
  void Close();
  bool IsOpen() const { return screen_ != nullptr; }
  long Redraws() const { return nRedraws_; }

  bool NextInput(bool fWait, const std::vector<host::PollFd> &wakeOn, InputEvent *pEvent) override;
  void ScreenChanged() override;
  void Beep(UINT) override { beep(); }
  void SetBusy(bool fBusy) override;
  void Notice(const std::string &) override {}

 private:
  // What one key read from curses came to.
  enum class Read { kNothing, kEvent, kHandled };
  Read ReadKey(InputEvent *pEvent);
  bool ReadClick(InputEvent *pEvent);
  void Draw();
  void DrawIfDue();
  void ShowCursor(int nCols, int nRows);
  void PutCell(int row, int col, const gdi::Cell &cell, LineGlyph glyph = LineGlyph::kNone);
  short PairOf(short fg, short bg);
  bool WaitForInput(const std::vector<host::PollFd> &wakeOn);

  SCREEN *screen_ = nullptr;
  int fdIn_ = -1;
  ColourDepth depth_ = ColourDepth::kTwoColour;
  std::map<int, short> pairs_;
  ViewOrigin origin_;
  bool fDirty_ = true;
  bool fBusy_ = false;
  bool fCursorShown_ = false;
  int cxPc_ = 0;  // the PC's own screen, the least the screen is
  int cyPc_ = 0;
  uint64_t lastDrawMs_ = 0;
  uint64_t lastPollMs_ = 0;
  long nRedraws_ = 0;
};

// The screen is at least the PC's (cxPc x cyPc) and as big as the terminal
// less its bottom row, the status line's: a bigger terminal shows more,
// also after a resize.  Windows made later see it (GetSystemMetrics).
void FollowTerminalSize(int cxPc, int cyPc) {
  int nRows = 0;
  int nCols = 0;
  getmaxyx(stdscr, nRows, nCols);
  int cx = std::max(cxPc, nCols * gdi::kCellWidth);
  int cy = std::max(cyPc, (nRows - 1) * gdi::kCellHeight);
  if (cx != user::ScreenWidth() || cy != user::ScreenHeight()) {
    Win16SetScreen(cx, cy, user::ScreenColors());
  }
}

bool TerminalBackend::Open(FILE *in, FILE *out) {
  fdIn_ = fileno(in);
  int fdOut = fileno(out);
  if (!host::IsTerminal(fdIn_) || !host::IsTerminal(fdOut) || host::GetTerminalModes(fdOut, g_crash.saved) != 0) {
    return false;
  }
  host::UseUserCharacterSet();
  // Ours before curses starts: it then leaves SIGINT and SIGTERM alone
  // instead of ending the program with its own status.
  host::SetSignalCleanup(RestoreAfterSignal);
  screen_ = newterm(nullptr, out, in);
  if (screen_ == nullptr) {
    return false;
  }
  set_term(screen_);
  cxPc_ = user::ScreenWidth();
  cyPc_ = user::ScreenHeight();
  FollowTerminalSize(cxPc_, cyPc_);
  cbreak();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  nodelay(stdscr, TRUE);
  set_escdelay(kEscapeDelayMs);
  TeachXtermKeys();
  curs_set(0);
  fCursorShown_ = false;
  // Every press and release, and the wheel: curses reports each at once.
  // An event it was not asked for would make it read on for one it was,
  // and wait in the terminal's read (a click's release after its press).
  mousemask(ALL_MOUSE_EVENTS, nullptr);
  mouseinterval(0);
  depth_ = ColourDepth::kTwoColour;
  bool fTwoColourPc = user::ScreenColors() <= 2;
  if (!fTwoColourPc && has_colors() && start_color() == OK) {
    depth_ = COLORS >= 16 ? ColourDepth::kSixteen : COLORS >= 8 ? ColourDepth::kEight : ColourDepth::kTwoColour;
  }
  g_crash.cchReset = 0;
  AppendReset("\033[?1000l\033[?1002l\033[?1006l");  // mouse reports off
  for (const char *pszCapability : {"sgr0", "cnorm", "rmkx", "rmcup"}) {
    AppendReset(tigetstr(pszCapability));
  }
  g_crash.fd = fdOut;
  fDirty_ = true;
  return true;
}

void TerminalBackend::Close() {
  if (screen_ == nullptr) {
    return;
  }
  g_crash.fd = -1;
  host::SetSignalCleanup(nullptr);
  endwin();
  delscreen(screen_);
  screen_ = nullptr;
  pairs_.clear();
}

short TerminalBackend::PairOf(short fg, short bg) {
  if (depth_ == ColourDepth::kTwoColour) {
    return 0;
  }
  int key = fg * 16 + bg;
  auto it = pairs_.find(key);
  if (it != pairs_.end()) {
    return it->second;
  }
  // Pairs are made as the screen needs them; a terminal with few pairs
  // shows the rest in its own colours.
  int nPair = int(pairs_.size()) + 1;
  if (nPair >= COLOR_PAIRS || nPair > SHRT_MAX || init_pair(short(nPair), fg, bg) != OK) {
    return 0;
  }
  pairs_.emplace(key, short(nPair));
  return short(nPair);
}

void TerminalBackend::PutCell(int row, int col, const gdi::Cell &cell, LineGlyph glyph) {
  CellLook look = LookOf(cell, depth_);
  attr_t attrs = A_NORMAL;
  if (look.fBold) attrs |= A_BOLD;
  if (look.fDim) attrs |= A_DIM;
  if (look.fReverse) attrs |= A_REVERSE;
  if (look.fUnderline) attrs |= A_UNDERLINE;
  // Text is in the ANSI character set (Windows-1252); control characters
  // show as blanks, and on a terminal of single bytes what is not ASCII as '?'.
  BYTE b = BYTE(cell.ch);
  char32_t code = ansi::ToUnicode(char(b));
  wchar_t wch[2] = {L' ', L'\0'};
  if (b >= 0x20 && b < 0x7F) {
    wch[0] = wchar_t(b);
  } else if (b >= 0x80 && code != 0) {
    wch[0] = MB_CUR_MAX > 1 ? wchar_t(code) : L'?';
  }
  short nPair = PairOf(look.fg, look.bg);
  if (const LineCharacter *pLine = LineCharacterOf(glyph)) {
    if (MB_CUR_MAX == 1) {
      // The terminal's alternate character set; curses draws the ASCII
      // look where the terminal has none.
      mvaddch(row, col, NCURSES_ACS(pLine->chAlternate) | attrs | COLOR_PAIR(nPair));
      return;
    }
    wch[0] = pLine->wchUnicode;
  }
  cchar_t cc;
  setcchar(&cc, wch, attrs, nPair, nullptr);
  mvadd_wch(row, col, &cc);
}

void TerminalBackend::Draw() {
  gdi::Canvas screen = ComposePainted();
  int nRows = 0;
  int nCols = 0;
  getmaxyx(stdscr, nRows, nCols);
  RECT rcActiveWindow;
  GetWindowRect(GetActiveWindow(), &rcActiveWindow);
  gdi::CellRect rcActive = gdi::CellsOf(rcActiveWindow);
  origin_ = PlaceView(screen.Cols(), screen.Rows(), nCols, nRows, rcActive, origin_);
  // The status line on the bottom row: below the screen, or over the
  // desktop where the screen reaches that row (windows stay above it).
  std::string status = StatusLine(nCols);
  for (int row = 0; row < nRows; ++row) {
    for (int col = 0; col < nCols; ++col) {
      int sc = col + origin_.col;
      int sr = row + origin_.row;
      bool fInside = sc < screen.Cols() && sr < screen.Rows();
      bool fStatus = row == nRows - 1 && col < int(status.size()) && !(fInside && user::CellShowsWindow(sc, sr));
      if (fStatus) {
        PutCell(row, col, StatusCell(status[size_t(col)]));
      } else if (fInside) {
        PutCell(row, col, screen.At(sc, sr), LineGlyphAt(screen, sc, sr));
      } else {
        // Past the screen's edge: the terminal's own blank.
        mvaddch(row, col, ' ' | A_NORMAL);
      }
    }
  }
  if (fBusy_) {
    gdi::Cell mark;
    mark.fg = 15;
    mark.bg = 9;
    int col = std::max(nCols - int(sizeof kBusyMark - 1), 0);
    for (const char *p = kBusyMark; *p; ++p, ++col) {
      mark.ch = *p;
      PutCell(0, col, mark);
    }
  }
  ShowCursor(nCols, nRows);
  wnoutrefresh(stdscr);
  doupdate();
  fDirty_ = false;
  lastDrawMs_ = host::MonotonicMs();
  ++nRedraws_;
}

// The terminal's cursor stands on the focused control (an edit field's
// caret), hidden while there is none in view.
void TerminalBackend::ShowCursor(int nCols, int nRows) {
  int col = 0;
  int row = 0;
  bool fShown = user::CursorCell(&col, &row);
  col -= origin_.col;
  row -= origin_.row;
  fShown = fShown && col >= 0 && row >= 0 && col < nCols && row < nRows;
  if (fShown) {
    wmove(stdscr, row, col);
  }
  if (fShown != fCursorShown_) {
    curs_set(fShown ? 1 : 0);
    fCursorShown_ = fShown;
  }
}

void TerminalBackend::DrawIfDue() {
  if (fDirty_ && host::MonotonicMs() - lastDrawMs_ >= uint64_t(kRedrawIntervalMs)) {
    Draw();
  }
}

void TerminalBackend::ScreenChanged() {
  fDirty_ = true;
  DrawIfDue();
}

void TerminalBackend::SetBusy(bool fBusy) {
  if (fBusy != fBusy_) {
    fBusy_ = fBusy;
    ScreenChanged();
  }
}

bool TerminalBackend::ReadClick(InputEvent *pEvent) {
  MEVENT mouse;
  // The press is the click, or the click curses made of a press and its
  // release that came together; a release alone, the other buttons and the
  // wheel do nothing.
  if (getmouse(&mouse) != OK || (mouse.bstate & (BUTTON1_PRESSED | BUTTON1_CLICKED)) == 0) {
    return false;
  }
  int col = mouse.x + origin_.col;
  int row = mouse.y + origin_.row;
  if (col < 0 || row < 0 || col >= ScreenColumns() || row >= ScreenRows()) {
    return false;
  }
  *pEvent = InputEvent{};
  pEvent->kind = InputEvent::Kind::kClick;
  pEvent->pt = POINT{col * gdi::kCellWidth + gdi::kCellWidth / 2, row * gdi::kCellHeight + gdi::kCellHeight / 2};
  return true;
}

// The rest of a UTF-8 character whose first byte came (the terminal sends
// it whole), as the ANSI character the programs see: '?' for one the
// character set lacks.
int ReadUtf8Character(int nLead) {
  std::string bytes(1, char(nLead));
  size_t cb = ansi::Utf8Length(BYTE(nLead));
  while (bytes.size() < cb) {
    int nNext = wgetch(stdscr);
    if (nNext == ERR) break;
    if (nNext < 0x80 || nNext > 0xBF) {
      ungetch(nNext);
      break;
    }
    bytes.push_back(char(nNext));
  }
  return BYTE(ansi::FromUtf8(bytes)[0]);
}

TerminalBackend::Read TerminalBackend::ReadKey(InputEvent *pEvent) {
  int nCode = wgetch(stdscr);
  if (nCode == ERR) {
    return Read::kNothing;
  }
  if (nCode == KEY_RESIZE) {
    // The program's windows paint what the new screen shows of them.
    FollowTerminalSize(cxPc_, cyPc_);
    clearok(curscr, TRUE);
    fDirty_ = true;
    *pEvent = InputEvent{};
    pEvent->kind = InputEvent::Kind::kWake;
    return Read::kEvent;
  }
  if (nCode == KEY_MOUSE) {
    return ReadClick(pEvent) ? Read::kEvent : Read::kHandled;
  }
  bool fAlt = false;
  if (nCode == 27) {
    // Alt+key arrives as Esc and the key (a character, or an arrow as
    // some terminals send Alt+Down) in one write; a lone Esc is the Esc key.
    int nNext = wgetch(stdscr);
    bool fAltable = (nNext >= 0 && nNext <= 0xFF && nNext != 27) || nNext == KEY_UP || nNext == KEY_DOWN;
    if (fAltable) {
      nCode = nNext;
      fAlt = true;
    } else if (nNext != ERR) {
      ungetch(nNext);
    }
  }
  if (nCode >= 0x80 && nCode <= 0xFF && MB_CUR_MAX > 1) {
    nCode = ReadUtf8Character(nCode);
  }
  const char *pszName = TaughtKeyName(nCode);
  if (pszName == nullptr && nCode > KEY_MAX) {
    pszName = keyname(nCode);
  }
  if (!DecodeKey(nCode, pszName, fAlt, pEvent)) {
    return Read::kHandled;
  }
  return Read::kEvent;
}

// Until a key, a click, a resize or one of wakeOn comes; true for wakeOn.
bool TerminalBackend::WaitForInput(const std::vector<host::PollFd> &wakeOn) {
  std::vector<host::PollFd> fds{host::PollFd{fdIn_, host::kPollIn, 0}};
  fds.insert(fds.end(), wakeOn.begin(), wakeOn.end());
  if (host::Poll(fds, -1) <= 0) {
    return false;
  }
  for (size_t i = 1; i < fds.size(); ++i) {
    if (fds[i].revents != 0) {
      return true;
    }
  }
  return false;
}

bool TerminalBackend::NextInput(bool fWait, const std::vector<host::PollFd> &wakeOn, InputEvent *pEvent) {
  if (!fWait) {
    uint64_t nowMs = host::MonotonicMs();
    if (nowMs - lastPollMs_ < uint64_t(kInputPollMs)) {
      return false;
    }
    lastPollMs_ = nowMs;
  }
  for (;;) {
    Read read = ReadKey(pEvent);
    if (read == Read::kEvent) {
      return true;
    }
    if (read == Read::kHandled) {
      continue;
    }
    if (!fWait) {
      DrawIfDue();
      return false;
    }
    // Nothing to do until the user acts: show the screen as it is now.
    if (fDirty_) {
      Draw();
    }
    if (WaitForInput(wakeOn)) {
      *pEvent = InputEvent{};
      pEvent->kind = InputEvent::Kind::kWake;
      return true;
    }
  }
}

TerminalBackend g_terminal;

}  // namespace

bool OpenTerminal(FILE *in, FILE *out) {
  if (g_terminal.IsOpen()) {
    return true;
  }
  if (!g_terminal.Open(in, out)) {
    return false;
  }
  static bool fAtExit = false;
  if (!fAtExit) {
    fAtExit = true;
    host::AtExit(CloseTerminal);
  }
  SetBackend(&g_terminal);
  return true;
}

long TerminalRedraws() { return g_terminal.Redraws(); }

void CloseTerminal() {
  if (g_terminal.IsOpen()) {
    SetBackend(nullptr);
    g_terminal.Close();
  }
}

}  // namespace win16::display
