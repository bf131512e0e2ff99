// Curses key codes to virtual keys.
#include "display/terminal_keys.h"

#include <curses.h>

#include <cstring>
#include <string>
#include <vector>

#include "kernel/ansi.h"
#include "win16/user.h"

namespace win16::display {

namespace {

struct NamedKey {
  int nCode;
  WORD vk;
  bool fShift;
};

constexpr NamedKey kCursesKeys[] = {
    {KEY_UP, VK_UP, false},       {KEY_DOWN, VK_DOWN, false},      {KEY_LEFT, VK_LEFT, false},
    {KEY_RIGHT, VK_RIGHT, false}, {KEY_HOME, VK_HOME, false},      {KEY_END, VK_END, false},
    {KEY_PPAGE, VK_PRIOR, false}, {KEY_NPAGE, VK_NEXT, false},     {KEY_IC, VK_INSERT, false},
    {KEY_DC, VK_DELETE, false},   {KEY_SR, VK_UP, true},           {KEY_SF, VK_DOWN, true},
    {KEY_SLEFT, VK_LEFT, true},   {KEY_SRIGHT, VK_RIGHT, true},    {KEY_SHOME, VK_HOME, true},
    {KEY_SEND, VK_END, true},     {KEY_SPREVIOUS, VK_PRIOR, true}, {KEY_SNEXT, VK_NEXT, true},
    {KEY_SDC, VK_DELETE, true},   {KEY_SIC, VK_INSERT, true},
};

// The extended names of a terminal description: a key's name and a digit
// for its modifiers, as xterm sends them ("kDN3" is Alt+Down).
struct ExtendedKey {
  const char *pszName;
  WORD vk;
};

constexpr ExtendedKey kExtendedKeys[] = {
    {"kUP", VK_UP},   {"kDN", VK_DOWN},   {"kLFT", VK_LEFT}, {"kRIT", VK_RIGHT}, {"kHOM", VK_HOME},
    {"kEND", VK_END}, {"kPRV", VK_PRIOR}, {"kNXT", VK_NEXT}, {"kIC", VK_INSERT}, {"kDC", VK_DELETE},
};

// Punctuation on a US keyboard: the key's virtual key, its plain character
// and the one it types with Shift.
struct PunctuationKey {
  WORD vk;
  char chPlain;
  char chShifted;
};

constexpr PunctuationKey kPunctuation[] = {
    {0xBA, ';', ':'}, {0xBB, '=', '+'}, {0xBC, ',', '<'},  {0xBD, '-', '_'}, {0xBE, '.', '>'},  {0xBF, '/', '?'},
    {0xC0, '`', '~'}, {0xDB, '[', '{'}, {0xDC, '\\', '|'}, {0xDD, ']', '}'}, {0xDE, '\'', '"'},
};

// The characters that Shift makes of the digit keys 0..9.
constexpr char kShiftedDigits[] = ")!@#$%^&*(";

// xterm's sequences for the keys without modifiers.
struct XtermKey {
  const char *pszSequence;
  int nCode;
};

const XtermKey kXtermKeys[] = {
    {"\033OP", KEY_F(1)},   {"\033OQ", KEY_F(2)},    {"\033OR", KEY_F(3)},    {"\033OS", KEY_F(4)},
    {"\033[11~", KEY_F(1)}, {"\033[12~", KEY_F(2)},  {"\033[13~", KEY_F(3)},  {"\033[14~", KEY_F(4)},
    {"\033[15~", KEY_F(5)}, {"\033[17~", KEY_F(6)},  {"\033[18~", KEY_F(7)},  {"\033[19~", KEY_F(8)},
    {"\033[20~", KEY_F(9)}, {"\033[21~", KEY_F(10)}, {"\033[23~", KEY_F(11)}, {"\033[24~", KEY_F(12)},
    {"\033[A", KEY_UP},     {"\033[B", KEY_DOWN},    {"\033[C", KEY_RIGHT},   {"\033[D", KEY_LEFT},
    {"\033OA", KEY_UP},     {"\033OB", KEY_DOWN},    {"\033OC", KEY_RIGHT},   {"\033OD", KEY_LEFT},
    {"\033[H", KEY_HOME},   {"\033[F", KEY_END},     {"\033[1~", KEY_HOME},   {"\033[4~", KEY_END},
    {"\033[2~", KEY_IC},    {"\033[3~", KEY_DC},     {"\033[5~", KEY_PPAGE},  {"\033[6~", KEY_NPAGE},
    {"\033[Z", KEY_BTAB},
};

// The keys that xterm sends with a modifier parameter: "\033[1;3B" is
// Alt+Down, "\033[5;5~" Ctrl+PgUp.
struct ModifiedKey {
  const char *pszName;    // kExtendedKeys' name
  const char *pszPrefix;  // before the modifier digit
  char chFinal;
};

constexpr ModifiedKey kModifiedKeys[] = {
    {"kUP", "\033[1;", 'A'},  {"kDN", "\033[1;", 'B'},  {"kRIT", "\033[1;", 'C'}, {"kLFT", "\033[1;", 'D'},
    {"kHOM", "\033[1;", 'H'}, {"kEND", "\033[1;", 'F'}, {"kIC", "\033[2;", '~'},  {"kDC", "\033[3;", '~'},
    {"kPRV", "\033[5;", '~'}, {"kNXT", "\033[6;", '~'},
};

// Codes of our own for the modified keys, well above those curses gives
// the extended keys of a terminal description.
constexpr int kTaughtBase = KEY_MAX + 1000;
std::vector<std::string> g_taughtNames;

void Set(InputEvent *pEvent, WORD vk, char ch, bool fShift, bool fCtrl, bool fAlt) {
  *pEvent = InputEvent{};
  pEvent->vk = vk;
  pEvent->ch = ch;
  pEvent->fShift = fShift;
  pEvent->fCtrl = fCtrl;
  pEvent->fAlt = fAlt;
}

bool DecodeCharacter(int nCode, bool fAlt, InputEvent *pEvent) {
  char ch = char(nCode);
  switch (nCode) {
    case '\t':
      Set(pEvent, VK_TAB, '\t', false, false, fAlt);
      return true;
    case '\n':
    case '\r':
      Set(pEvent, VK_RETURN, '\r', false, false, fAlt);
      return true;
    case 27:
      Set(pEvent, VK_ESCAPE, 27, false, false, fAlt);
      return true;
    case 8:
    case 127:
      Set(pEvent, VK_BACK, '\b', false, false, fAlt);
      return true;
    case ' ':
      Set(pEvent, VK_SPACE, ' ', false, false, fAlt);
      return true;
    default:
      break;
  }
  if (nCode >= 1 && nCode <= 26) {
    Set(pEvent, WORD('A' + nCode - 1), ch, false, true, fAlt);
    return true;
  }
  if (ch >= 'a' && ch <= 'z') {
    Set(pEvent, WORD(ch - 'a' + 'A'), ch, false, false, fAlt);
    return true;
  }
  if ((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9')) {
    Set(pEvent, WORD(ch), ch, ch >= 'A', false, fAlt);
    return true;
  }
  if (const char *pDigit = nCode > 0 && nCode < 128 ? strchr(kShiftedDigits, ch) : nullptr) {
    Set(pEvent, WORD('0' + (pDigit - kShiftedDigits)), ch, true, false, fAlt);
    return true;
  }
  for (const PunctuationKey &key : kPunctuation) {
    if (ch == key.chPlain || ch == key.chShifted) {
      Set(pEvent, key.vk, ch, ch == key.chShifted, false, fAlt);
      return true;
    }
  }
  if (nCode >= 0x80 && nCode <= 0xFF && ansi::ToUnicode(ch) != 0) {
    // A character of the ANSI character set beyond ASCII: no key of its own.
    Set(pEvent, 0, ch, false, false, fAlt);
    return true;
  }
  return false;
}

bool DecodeExtended(const char *lpszName, bool fAlt, InputEvent *pEvent) {
  for (const ExtendedKey &key : kExtendedKeys) {
    size_t cchName = strlen(key.pszName);
    if (strncmp(lpszName, key.pszName, cchName) != 0) {
      continue;
    }
    const char *pszModifiers = lpszName + cchName;
    // xterm's modifier parameter: 1 + (Shift 1 | Alt 2 | Ctrl 4).
    if (pszModifiers[0] < '2' || pszModifiers[0] > '8' || pszModifiers[1] != '\0') {
      return false;
    }
    int bits = pszModifiers[0] - '1';
    Set(pEvent, key.vk, 0, (bits & 1) != 0, (bits & 4) != 0, fAlt || (bits & 2) != 0);
    return true;
  }
  return false;
}

}  // namespace

void TeachXtermKeys() {
  for (const XtermKey &key : kXtermKeys) {
    if (key_defined(key.pszSequence) == 0) {
      define_key(key.pszSequence, key.nCode);
    }
  }
  g_taughtNames.clear();
  for (const ModifiedKey &key : kModifiedKeys) {
    for (char chModifier = '2'; chModifier <= '8'; ++chModifier) {
      std::string sequence = std::string(key.pszPrefix) + chModifier + key.chFinal;
      int nCode = kTaughtBase + int(g_taughtNames.size());
      g_taughtNames.push_back(std::string(key.pszName) + chModifier);
      if (key_defined(sequence.c_str()) == 0) {
        define_key(sequence.c_str(), nCode);
      }
    }
  }
}

const char *TaughtKeyName(int nCode) {
  size_t i = size_t(nCode - kTaughtBase);
  return nCode >= kTaughtBase && i < g_taughtNames.size() ? g_taughtNames[i].c_str() : nullptr;
}

bool DecodeKey(int nCode, const char *lpszName, bool fAlt, InputEvent *pEvent) {
  if (nCode >= 0 && nCode <= 0xFF) {
    return DecodeCharacter(nCode, fAlt, pEvent);
  }
  if (nCode == KEY_BTAB) {
    Set(pEvent, VK_TAB, '\t', true, false, fAlt);
    return true;
  }
  if (nCode == KEY_ENTER) {
    Set(pEvent, VK_RETURN, '\r', false, false, fAlt);
    return true;
  }
  if (nCode == KEY_BACKSPACE) {
    Set(pEvent, VK_BACK, '\b', false, false, fAlt);
    return true;
  }
  if (nCode >= KEY_F(1) && nCode <= KEY_F(24)) {
    // Terminals send Shift+F1..F12 as F13..F24.
    int n = nCode - KEY_F(1);
    Set(pEvent, WORD(VK_F1 + n % 12), 0, n >= 12, false, fAlt);
    return true;
  }
  for (const NamedKey &key : kCursesKeys) {
    if (nCode == key.nCode) {
      Set(pEvent, key.vk, 0, key.fShift, false, fAlt);
      return true;
    }
  }
  if (nCode > KEY_MAX && lpszName && strcmp(lpszName, "kcbt2") == 0) {
    // The Linux console's description names xterm's back-tab (ESC [ Z) a
    // second one of its own.
    Set(pEvent, VK_TAB, '\t', true, false, fAlt);
    return true;
  }
  return nCode > KEY_MAX && lpszName && DecodeExtended(lpszName, fAlt, pEvent);
}

}  // namespace win16::display
