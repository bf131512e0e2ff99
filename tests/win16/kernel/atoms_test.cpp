#include <gtest/gtest.h>

#include <string>

#include "win16.h"

namespace {

TEST(Atoms, StringAtomsAreCaseBlindCountedAndInTheirRange) {
  ATOM a = GlobalAddAtom("PROGMAN");
  ASSERT_GE(a, 0xC000);
  EXPECT_EQ(GlobalAddAtom("progman"), a);
  EXPECT_EQ(GlobalFindAtom("ProgMan"), a);
  char name[64];
  EXPECT_EQ(GlobalGetAtomName(a, name, sizeof name), 7u);
  EXPECT_STREQ(name, "PROGMAN");
  EXPECT_EQ(GlobalDeleteAtom(a), 0);
  EXPECT_EQ(GlobalFindAtom("PROGMAN"), a);  // one reference left
  EXPECT_EQ(GlobalDeleteAtom(a), 0);
  EXPECT_EQ(GlobalFindAtom("PROGMAN"), 0);
  EXPECT_EQ(GlobalDeleteAtom(a), a);
  EXPECT_EQ(GlobalGetAtomName(a, name, sizeof name), 0u);
}

TEST(Atoms, DistinctNamesGetDistinctAtoms) {
  ATOM a = GlobalAddAtom("PROGMAN");
  ATOM b = GlobalAddAtom("Update");
  EXPECT_NE(a, b);
  char name[64];
  GlobalGetAtomName(b, name, sizeof name);
  EXPECT_STREQ(name, "Update");
}

TEST(Atoms, IntegerAtoms) {
  struct Case {
    LPCSTR name;
    ATOM atom;
  } cases[] = {
      {MAKEINTATOM(1), 1},
      {MAKEINTATOM(0xBFFF), 0xBFFF},
      {MAKEINTATOM(0xC000), 0},
      {MAKEINTATOM(0), 0},
      {"#123", 123},
      {"#49151", 0xBFFF},
      {"#49152", 0},
      {"#0", 0},
      {"#99999999999999999999", 0},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(GlobalAddAtom(c.name), c.atom) << (uintptr_t)c.name;
    EXPECT_EQ(GlobalFindAtom(c.name), c.atom);
  }
  char name[16];
  EXPECT_EQ(GlobalGetAtomName(123, name, sizeof name), 4u);
  EXPECT_STREQ(name, "#123");
  EXPECT_EQ(GlobalDeleteAtom(123), 0);
  // "#12a" is no number: a string atom.
  EXPECT_GE(GlobalAddAtom("#12a"), 0xC000);
}

TEST(Atoms, BadNamesAndSmallBuffers) {
  EXPECT_EQ(GlobalAddAtom(""), 0);
  EXPECT_EQ(GlobalAddAtom(nullptr), 0);
  EXPECT_EQ(GlobalAddAtom(std::string(256, 'x').c_str()), 0);
  ATOM a = GlobalAddAtom(std::string(255, 'x').c_str());
  ASSERT_NE(a, 0);
  char small[4] = "zzz";
  EXPECT_EQ(GlobalGetAtomName(a, small, sizeof small), 3u);
  EXPECT_STREQ(small, "xxx");
  EXPECT_EQ(GlobalGetAtomName(a, small, 0), 0u);
}

TEST(Atoms, FreedSlotsAreReused) {
  for (int i = 0; i < 20000; ++i) {
    std::string name = "atom" + std::to_string(i);
    ATOM a = GlobalAddAtom(name.c_str());
    ASSERT_NE(a, 0) << i;
    ASSERT_EQ(GlobalDeleteAtom(a), 0);
  }
}

}  // namespace
