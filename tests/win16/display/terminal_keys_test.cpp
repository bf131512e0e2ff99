// Terminal keys to virtual keys, as the dialog keyboard needs them.
#include "display/terminal_keys.h"

#include <curses.h>
#include <gtest/gtest.h>

#include "win16/user.h"

namespace {

using win16::display::DecodeKey;
using win16::display::InputEvent;

struct KeyCase {
  const char *what;
  int nCode;
  const char *pszName;
  bool fAltBefore;
  WORD vk;
  char ch;
  bool fShift, fCtrl, fAlt;
};

const KeyCase kKeyCases[] = {
    {"Tab", '\t', nullptr, false, VK_TAB, '\t', false, false, false},
    {"Shift+Tab", KEY_BTAB, nullptr, false, VK_TAB, '\t', true, false, false},
    {"Enter (CR)", '\r', nullptr, false, VK_RETURN, '\r', false, false, false},
    {"Enter (LF)", '\n', nullptr, false, VK_RETURN, '\r', false, false, false},
    {"Enter (keypad)", KEY_ENTER, nullptr, false, VK_RETURN, '\r', false, false, false},
    {"Esc", 27, nullptr, false, VK_ESCAPE, 27, false, false, false},
    {"Space", ' ', nullptr, false, VK_SPACE, ' ', false, false, false},
    {"Backspace (DEL)", 127, nullptr, false, VK_BACK, '\b', false, false, false},
    {"Backspace (key)", KEY_BACKSPACE, nullptr, false, VK_BACK, '\b', false, false, false},
    {"a", 'a', nullptr, false, 'A', 'a', false, false, false},
    {"Shift+A", 'A', nullptr, false, 'A', 'A', true, false, false},
    {"7", '7', nullptr, false, '7', '7', false, false, false},
    {"Shift+1 (!)", '!', nullptr, false, '1', '!', true, false, false},
    {"colon", ':', nullptr, false, 0xBA, ':', true, false, false},
    {"backslash", '\\', nullptr, false, 0xDC, '\\', false, false, false},
    {"Ctrl+C", 3, nullptr, false, 'C', 3, false, true, false},
    {"Alt+h", 'h', nullptr, true, 'H', 'h', false, false, true},
    {"Alt+Shift+S", 'S', nullptr, true, 'S', 'S', true, false, true},
    {"Latin-1 letter", 0xE9, nullptr, false, 0, char(0xE9), false, false, false},
    {"Up", KEY_UP, nullptr, false, VK_UP, 0, false, false, false},
    {"Down", KEY_DOWN, nullptr, false, VK_DOWN, 0, false, false, false},
    {"Alt+Down as Esc, Down", KEY_DOWN, nullptr, true, VK_DOWN, 0, false, false, true},
    {"Shift+Down", KEY_SF, nullptr, false, VK_DOWN, 0, true, false, false},
    {"PgDn", KEY_NPAGE, nullptr, false, VK_NEXT, 0, false, false, false},
    {"Delete", KEY_DC, nullptr, false, VK_DELETE, 0, false, false, false},
    {"F4", KEY_F(4), nullptr, false, VK_F4, 0, false, false, false},
    {"F10", KEY_F(10), nullptr, false, VK_F10, 0, false, false, false},
    {"F12", KEY_F(12), nullptr, false, VK_F12, 0, false, false, false},
    {"Shift+F2 as F14", KEY_F(14), nullptr, false, VK_F2, 0, true, false, false},
    {"Alt+Down by name", KEY_MAX + 5, "kDN3", false, VK_DOWN, 0, false, false, true},
    {"Ctrl+Up by name", KEY_MAX + 6, "kUP5", false, VK_UP, 0, false, true, false},
    {"the Linux console's second back-tab", KEY_MAX + 8, "kcbt2", false, VK_TAB, '\t', true, false, false},
    {"Ctrl+Shift+End by name", KEY_MAX + 7, "kEND6", false, VK_END, 0, true, true, false},
};

TEST(TerminalKeys, DecodeTheKeysTheDialogsUse) {
  for (const KeyCase &c : kKeyCases) {
    InputEvent event;
    ASSERT_TRUE(DecodeKey(c.nCode, c.pszName, c.fAltBefore, &event)) << c.what;
    EXPECT_EQ(event.kind, InputEvent::Kind::kKey) << c.what;
    EXPECT_EQ(event.vk, c.vk) << c.what;
    EXPECT_EQ(event.ch, c.ch) << c.what;
    EXPECT_EQ(event.fShift, c.fShift) << c.what;
    EXPECT_EQ(event.fCtrl, c.fCtrl) << c.what;
    EXPECT_EQ(event.fAlt, c.fAlt) << c.what;
  }
}

struct UnknownCase {
  const char *what;
  int nCode;
  const char *pszName;
};

const UnknownCase kUnknownCases[] = {
    {"a byte that stands for no character", 0x81, nullptr},
    {"an extended key we do not know", KEY_MAX + 9, "kxIN"},
    {"a modifier digit out of range", KEY_MAX + 10, "kDN9"},
    {"a name with more after the digit", KEY_MAX + 11, "kDN33"},
    {"an extended code without a name", KEY_MAX + 12, nullptr},
    {"a curses key we do not use", KEY_PRINT, nullptr},
};

TEST(TerminalKeys, UnknownCodesMakeNoKey) {
  for (const UnknownCase &c : kUnknownCases) {
    InputEvent event;
    EXPECT_FALSE(DecodeKey(c.nCode, c.pszName, false, &event)) << c.what;
  }
}

}  // namespace
