// The profile calls on files of a test PC.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/system_calls.h"
#include "kernel/profile_file.h"
#include "support/fake_clock.h"
#include "support/pc.h"
#include "win16.h"

namespace {

using fendral::test::TestPc;

class Profiles : public ::testing::Test {
 protected:
  void SetUp() override { pc_.Load(); }

  std::string Get(const char *section, const char *key, const char *file = "C:\\TEST.INI",
                  const char *def = "<default>") {
    char buf[256];
    int n = GetPrivateProfileString(section, key, def, buf, sizeof buf, file);
    EXPECT_EQ(n, lstrlen(buf));
    return buf;
  }
  // A list as "a|b|", one bar per NUL before the final one.
  static std::string List(const char *buf, int n) {
    std::string list(buf, static_cast<size_t>(n));
    for (char &ch : list) {
      ch = ch == '\0' ? '|' : ch;
    }
    return list;
  }

  TestPc pc_;
};

const char kLedger[] =
    "; the update ledger\r\n"
    "stray=before any section\r\n"
    "[]\r\n"
    "AUTOEXEC.BAT=416247215\r\n"
    "[\\DATA\\SUB]\r\n"
    "  Report.Txt  =  -12 \r\n"
    "no equals sign here\r\n"
    "; X.TXT=1\r\n"
    "quoted=\"  a b  \"\r\n"
    "empty=\r\n"
    "=no key\r\n"
    "twice=first\r\n"
    "TWICE=second\r\n"
    "eq=a=b\r\n"
    "\r\n"
    "[ Update.Settings ] trailing junk\r\n"
    "From=A:\n"
    "[\\data\\sub]\r\n"
    "LATER=hidden by the first section\r\n";

TEST_F(Profiles, Lookups) {
  pc_.Write("C:\\TEST.INI", kLedger);
  struct Case {
    const char *section;
    const char *key;
    const char *value;
  } cases[] = {
      {"", "autoexec.bat", "416247215"},
      {"\\data\\SUB", "REPORT.TXT", "-12"},
      {"\\DATA\\SUB", "quoted", "  a b  "},
      {"\\DATA\\SUB", "empty", ""},
      {"\\DATA\\SUB", "twice", "first"},
      {"\\DATA\\SUB", "eq", "a=b"},
      {"\\DATA\\SUB", "X.TXT", "<default>"},
      {"\\DATA\\SUB", "; X.TXT", "<default>"},
      {"\\DATA\\SUB", "no equals sign here", "<default>"},
      {"\\DATA\\SUB", "", "<default>"},
      {"\\DATA\\SUB", "LATER", "<default>"},
      {"update.settings", "from", "A:"},
      {"", "stray", "<default>"},
      {"missing", "From", "<default>"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(Get(c.section, c.key), c.value) << "[" << c.section << "] " << c.key;
  }
  EXPECT_EQ(Get("missing", "x", "C:\\TEST.INI", nullptr), "");
  EXPECT_EQ(Get("", "x", "C:\\NOFILE.INI"), "<default>");
}

TEST_F(Profiles, SectionAndKeyLists) {
  pc_.Write("C:\\TEST.INI", kLedger);
  char buf[256];
  int n = GetPrivateProfileString(nullptr, "ignored", "def", buf, sizeof buf, "C:\\TEST.INI");
  EXPECT_EQ(List(buf, n + 1), "|\\DATA\\SUB|Update.Settings|\\data\\sub||");
  n = GetPrivateProfileString("\\data\\sub", nullptr, "def", buf, sizeof buf, "C:\\TEST.INI");
  EXPECT_EQ(List(buf, n + 1), "Report.Txt|quoted|empty|twice|TWICE|eq||");
  n = GetPrivateProfileString("nowhere", nullptr, "def", buf, sizeof buf, "C:\\TEST.INI");
  EXPECT_EQ(n, 0);
  EXPECT_EQ(List(buf, 2), "||");
}

TEST_F(Profiles, SmallBuffers) {
  pc_.Write("C:\\TEST.INI", "[s]\r\nkey=abcdef\r\nbb=1\r\n[t]\r\n");
  struct Case {
    const char *section;
    const char *key;
    int cb;
    const char *expect;  // the buffer's first result + 1 bytes, NULs as '|'
    int result;
  } cases[] = {
      {"s", "key", 7, "abcdef|", 6},     {"s", "key", 4, "abc|", 3},       {"s", "key", 1, "|", 0},
      {"s", "none", 3, "<d|", 2},        {"s", nullptr, 9, "key|bb||", 7}, {"s", nullptr, 8, "key|bb||", 7},
      {"s", nullptr, 7, "key|b||", 5},   {"s", nullptr, 6, "key|||", 4},   {"s", nullptr, 2, "||", 0},
      {nullptr, nullptr, 5, "s|t||", 4}, {nullptr, nullptr, 4, "s|||", 2},
  };
  for (const Case &c : cases) {
    char buf[16];
    memset(buf, 'Z', sizeof buf);
    int n = GetPrivateProfileString(c.section, c.key, "<default>", buf, c.cb, "C:\\TEST.INI");
    EXPECT_EQ(n, c.result) << c.cb;
    EXPECT_EQ(List(buf, static_cast<int>(strlen(c.expect))), c.expect) << (c.key ? c.key : "list") << c.cb;
    EXPECT_EQ(buf[c.cb], 'Z');
  }
}

// Names that fill the buffer to its last byte but one, and one more name
// after them: the list is cut after the names that fit, within the buffer.
TEST_F(Profiles, ListCutRightAfterANameThatFills) {
  pc_.Write("C:\\TEST.INI", "[s]\r\nkey=1\r\nbb=2\r\ncccc=3\r\n[t]\r\n[uuuu]\r\n");
  struct Case {
    const char *section;
    int cb;
    const char *expect;
    int result;
  } cases[] = {{"s", 8, "key|bb||", 6}, {nullptr, 5, "s|t||", 3}};
  for (const Case &c : cases) {
    char buf[16];
    memset(buf, 'Z', sizeof buf);
    int n = GetPrivateProfileString(c.section, nullptr, "", buf, c.cb, "C:\\TEST.INI");
    EXPECT_EQ(n, c.result) << c.cb;
    EXPECT_EQ(List(buf, c.cb), c.expect) << c.cb;
    EXPECT_EQ(buf[c.cb], 'Z') << c.cb;
  }
}

TEST_F(Profiles, Integers) {
  pc_.Write("C:\\TEST.INI", "[s]\r\na=42\r\nb=-5\r\nc=12abc\r\nd=x\r\ne=70000\r\nf=\r\ng=\"42\"\r\n");
  struct Case {
    const char *key;
    UINT value;
  } cases[] = {{"a", 42}, {"b", 0}, {"c", 12}, {"d", 0}, {"e", 70000 - 65536}, {"f", 0}, {"g", 42}, {"none", 7}};
  for (const Case &c : cases) {
    EXPECT_EQ(GetPrivateProfileInt("s", c.key, 7, "C:\\TEST.INI"), c.value) << c.key;
  }
}

// Calls on small files as Windows 3.x answers them.  A row writes its value
// (when it has one) to key k of [s], then reads its key twice: at once and
// after the file's changes were written, so that a write which cannot reach
// the disk shows at the call and never as a value that later disappears.
struct WindowsCase {
  const char *what;
  const char *file;
  const char *ini;  // the file's text before the call; null: no file
  const char *section;
  const char *key;
  const char *def;
  int result;          // what GetPrivateProfileString returns
  const char *buffer;  // and what it copies
  const char *write = nullptr;
  BOOL written = FALSE;  // what WritePrivateProfileString returned
};

const char kLineEnds[] = "[s]\ra=1\nb=2\r\nc=3\n\rd=4\r[t]\ne=5";

const WindowsCase kAsWindows[] = {
    {"a pair of double quotes goes", "C:\\TEST.INI", "[s]\r\nname2=\"val2\"\r\n", "s", "name2", "", 4, "val2"},
    {"a pair of single quotes goes", "C:\\TEST.INI", "[s]\r\nk='val'\r\n", "s", "k", "", 3, "val"},
    {"blanks inside the quotes stay", "C:\\TEST.INI", "[s]\r\nkey = \" string\"\r\n", "s", "key", "", 7, " string"},
    {"a doubled pair keeps one pair", "C:\\TEST.INI", "[s]\r\nkey = \"\"string\"\"\r\n", "s", "key", "", 8,
     "\"string\""},
    {"an empty pair is an empty value", "C:\\TEST.INI", "[s]\r\nk=\"\"\r\n", "s", "k", "def", 0, ""},
    {"a lone quote stays", "C:\\TEST.INI", "[s]\r\nk=\"\r\n", "s", "k", "", 1, "\""},
    {"a lone opening quote stays", "C:\\TEST.INI", "[s]\r\nk=\"abc\r\n", "s", "k", "", 4, "\"abc"},
    {"a lone closing quote stays", "C:\\TEST.INI", "[s]\r\nk=abc'\r\n", "s", "k", "", 4, "abc'"},
    {"quotes of two kinds are no pair", "C:\\TEST.INI", "[s]\r\nk=\"abc'\r\n", "s", "k", "", 5, "\"abc'"},
    {"quotes inside stay", "C:\\TEST.INI", "[s]\r\nk=say \"hi\" now\r\n", "s", "k", "", 12, "say \"hi\" now"},
    {"only the delimiting pair goes", "C:\\TEST.INI", "[s]\r\nk=\"a\" or \"b\"\r\n", "s", "k", "", 8, "a\" or \"b"},
    {"a line ended by CR", "C:\\TEST.INI", kLineEnds, "s", "a", "", 1, "1"},
    {"a line ended by LF", "C:\\TEST.INI", kLineEnds, "s", "b", "", 1, "2"},
    {"a line ended by CR LF", "C:\\TEST.INI", kLineEnds, "s", "c", "", 1, "3"},
    {"LF CR ends a line and an empty one", "C:\\TEST.INI", kLineEnds, "s", "d", "", 1, "4"},
    {"a header after CR, a last line without an end", "C:\\TEST.INI", kLineEnds, "t", "e", "", 1, "5"},
    {"a default loses its trailing blanks", "C:\\TEST.INI", nullptr, "s", "k", "default  ", 7, "default"},
    {"and keeps its leading ones", "C:\\TEST.INI", nullptr, "s", "k", "  d \t ", 3, "  d"},
    {"a default of blanks is empty", "C:\\TEST.INI", nullptr, "s", "k", "   ", 0, ""},
    {"a written value is read as a value of the file", "C:\\TEST.INI", nullptr, "s", "k", "def", 2, " x", "\" x\"",
     TRUE},
    {"a write into a directory that does not exist", "C:\\NODIR\\TMP.INI", nullptr, "s", "k", "def", 3, "def", "new",
     FALSE},
    {"a write onto a write-protected disk", "A:\\CTRL.INI", "[s]\r\nk=old\r\n", "s", "k", "def", 3, "old", "new",
     FALSE},
    {"a new file on a write-protected disk", "A:\\NEW.INI", nullptr, "s", "k", "def", 3, "def", "new", FALSE},
    {"a held write onto a write-protected fixed disk", "D:\\CTRL.INI", "[s]\r\nk=old\r\n", "s", "k", "def", 3, "old",
     "new", FALSE},
};

TEST(ProfilesAsWindows, QuotesLineEndsDefaultsAndWritesThatCannotSucceed) {
  TestPc pc;
  pc.Removable('A').Fixed('C').Fixed('D', "writeprotect=1");
  pc.Disk("locked", "writeprotect=1");
  pc.Load();
  pc.Insert('A', "locked");
  SetErrorMode(SEM_FAILCRITICALERRORS);
  for (const WindowsCase &c : kAsWindows) {
    if (c.ini != nullptr) {
      pc.Write(c.file, c.ini);
    }
    if (c.write != nullptr) {
      EXPECT_EQ(WritePrivateProfileString(c.section, c.key, c.write, c.file), c.written) << c.what;
    }
    for (int pass = 0; pass < 2; ++pass) {
      char buf[64];
      memset(buf, 'Z', sizeof buf);
      EXPECT_EQ(GetPrivateProfileString(c.section, c.key, c.def, buf, sizeof buf, c.file), c.result) << c.what;
      EXPECT_EQ(std::string(buf, strnlen(buf, sizeof buf)), c.buffer) << c.what;
      Win16FlushProfiles();
    }
    EXPECT_EQ(pc.Exists(c.file), c.ini != nullptr || c.written) << c.what;
    if (c.ini != nullptr) {
      EXPECT_EQ(pc.Read(c.file), c.ini) << c.what;
    }
    _unlink(c.file);
  }
  EXPECT_FALSE(pc.Exists("C:\\NODIR"));
}

// A rewrite goes to a new file beside the old one: on a disk without room
// for both, the write of the new one is short, and the file must stay as it
// was rather than be replaced by the part that fitted.
TEST(ProfilesOnAFullDisk, ARewriteThatDoesNotFitLeavesTheFileAsItWas) {
  TestPc pc;
  pc.Fixed('C', "capacity=16384, cluster=512");
  pc.Load();
  std::string ledger = "[\\DATA]\r\n";
  for (int i = 0; i < 500; ++i) {
    ledger += "F" + std::to_string(1000 + i) + ".TXT=416247215\r\n";
  }
  pc.Write("C:\\FENDRAL.DB", ledger);
  ASSERT_TRUE(WritePrivateProfileString("\\DATA", "F1000.TXT", "1", "C:\\FENDRAL.DB"));
  diskfree_t free{};
  ASSERT_EQ(_dos_getdiskfree(3, &free), 0u);
  unsigned room = free.avail_clusters * free.sectors_per_cluster * free.bytes_per_sector;
  ASSERT_GT(room, 0u);
  ASSERT_LT(room, ledger.size());  // the new file fits in part
  EXPECT_FALSE(WritePrivateProfileString(nullptr, nullptr, nullptr, "C:\\FENDRAL.DB"));
  EXPECT_EQ(pc.Read("C:\\FENDRAL.DB"), ledger);
  char buf[16];
  EXPECT_EQ(GetPrivateProfileString("\\DATA", "F1000.TXT", "", buf, sizeof buf, "C:\\FENDRAL.DB"), 9);
  EXPECT_STREQ(buf, "416247215");
  find_t found{};
  EXPECT_NE(_dos_findfirst("C:\\*.TMP", _A_NORMAL, &found), 0u);  // nothing left of the new file
}

struct WriteCase {
  const char *name;
  const char *before;  // null: no file
  void (*change)();
  const char *after;
};

const WriteCase kWrites[] = {
    {"replace keeps the key's spelling and the other lines", "[s]\r\n; c\r\nKey = old\r\njunk\r\nz=1\r\n",
     [] { WritePrivateProfileString("S", "KEY", "new", "C:\\TEST.INI"); }, "[s]\r\n; c\r\nKey=new\r\njunk\r\nz=1\r\n"},
    {"new key after the section's last key", "[a]\r\nx=1\r\n\r\n; c\r\n[b]\r\ny=2\r\n",
     [] { WritePrivateProfileString("A", "n", "v", "C:\\TEST.INI"); },
     "[a]\r\nx=1\r\nn=v\r\n\r\n; c\r\n[b]\r\ny=2\r\n"},
    {"new section at the end, set apart", "[a]\r\nx=1\r\n",
     [] { WritePrivateProfileString("", "ROOT.TXT", "5", "C:\\TEST.INI"); }, "[a]\r\nx=1\r\n\r\n[]\r\nROOT.TXT=5\r\n"},
    {"a new file", nullptr, [] { WritePrivateProfileString("update.settings", "From", "A:", "C:\\TEST.INI"); },
     "[update.settings]\r\nFrom=A:\r\n"},
    {"a null value deletes the key", "[s]\r\na=1\r\nb=2\r\n",
     [] { WritePrivateProfileString("S", "A", nullptr, "C:\\TEST.INI"); }, "[s]\r\nb=2\r\n"},
    {"a null key deletes the section", "[a]\r\nx=1\r\n; c\r\n[b]\r\ny=2\r\n",
     [] { WritePrivateProfileString("A", nullptr, nullptr, "C:\\TEST.INI"); }, "[b]\r\ny=2\r\n"},
    {"delete the last key, then add one", "[s]\r\na=1\r\n; c\r\nb=2\r\n\r\n",
     [] {
       WritePrivateProfileString("s", "b", nullptr, "C:\\TEST.INI");
       WritePrivateProfileString("s", "c", "3", "C:\\TEST.INI");
     },
     "[s]\r\na=1\r\nc=3\r\n; c\r\n\r\n"},
    {"deleting the first of two keys shows the second", "[s]\r\nk=1\r\nK=2\r\n",
     [] {
       WritePrivateProfileString("s", "k", nullptr, "C:\\TEST.INI");
       WritePrivateProfileString("s", "k", "3", "C:\\TEST.INI");
     },
     "[s]\r\nK=3\r\n"},
    {"deleting the first of two sections shows the second", "[a]\r\nx=1\r\n[A]\r\nx=2\r\n",
     [] {
       WritePrivateProfileString("a", nullptr, nullptr, "C:\\TEST.INI");
       WritePrivateProfileString("a", "x", "3", "C:\\TEST.INI");
     },
     "[A]\r\nx=3\r\n"},
};

TEST_F(Profiles, Writes) {
  for (const WriteCase &c : kWrites) {
    if (c.before != nullptr) {
      pc_.Write("C:\\TEST.INI", c.before);
    } else {
      _unlink("C:\\TEST.INI");
    }
    c.change();
    EXPECT_TRUE(WritePrivateProfileString(nullptr, nullptr, nullptr, "C:\\TEST.INI"));
    EXPECT_EQ(pc_.Read("C:\\TEST.INI"), c.after) << c.name;
  }
}

TEST_F(Profiles, NothingToChangeLeavesNoFile) {
  EXPECT_TRUE(WritePrivateProfileString("s", "k", nullptr, "C:\\TEST.INI"));
  EXPECT_TRUE(WritePrivateProfileString("s", nullptr, nullptr, "C:\\TEST.INI"));
  Win16FlushProfiles();
  EXPECT_FALSE(pc_.Exists("C:\\TEST.INI"));
}

TEST_F(Profiles, NamesWithoutAPathAreInTheWindowsDirectory) {
  EXPECT_TRUE(WritePrivateProfileString("s", "k", "v", "progman.ini"));
  EXPECT_TRUE(WriteProfileString("Extensions", "hlp", "winhelp.exe ^.hlp"));
  char buf[128];
  EXPECT_EQ(GetProfileString("extensions", "HLP", "", buf, sizeof buf), 17);
  EXPECT_EQ(GetPrivateProfileString("extensions", "hlp", "", buf, sizeof buf, "c:\\windows\\..\\windows\\win.ini"), 17);
  Win16FlushProfiles();
  EXPECT_EQ(pc_.Read("C:\\WINDOWS\\PROGMAN.INI"), "[s]\r\nk=v\r\n");
  EXPECT_EQ(pc_.Read("C:\\WINDOWS\\WIN.INI"), "[Extensions]\r\nhlp=winhelp.exe ^.hlp\r\n");
  EXPECT_EQ(GetProfileInt("nothing", "here", 3), 3u);
}

TEST_F(Profiles, PendingChangesReachTheDiskAtExit) {
  EXPECT_EXIT(
      {
        WritePrivateProfileString("update.settings", "To", "C:", "C:\\FENDRAL.INI");
        exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(pc_.Read("C:\\FENDRAL.INI"), "[update.settings]\r\nTo=C:\r\n");
}

TEST_F(Profiles, AnOutsideChangeIsSeenAndPendingChangesSurviveIt) {
  pc_.Write("C:\\TEST.INI", "[s]\r\na=1\r\n");
  EXPECT_EQ(Get("s", "a"), "1");
  WritePrivateProfileString("s", "mine", "2", "C:\\TEST.INI");
  pc_.Write("C:\\TEST.INI", "[s]\r\na=changed\r\n");
  EXPECT_EQ(Get("s", "a"), "changed");
  EXPECT_EQ(Get("s", "mine"), "2");
  Win16FlushProfiles();
  EXPECT_EQ(pc_.Read("C:\\TEST.INI"), "[s]\r\na=changed\r\nmine=2\r\n");
  pc_.Write("C:\\TEST.INI", "");
  EXPECT_EQ(Get("s", "a"), "<default>");
}

TEST_F(Profiles, AWriteOfTheValueHeldStillWinsOverAnOutsideChange) {
  pc_.Write("C:\\TEST.INI", "[s]\r\nk=1\r\n");
  EXPECT_EQ(Get("s", "k"), "1");
  pc_.Write("C:\\TEST.INI", "[s]\r\nk=2\r\n");
  EXPECT_TRUE(WritePrivateProfileString("s", "k", "1", "C:\\TEST.INI"));
  Win16FlushProfiles();
  EXPECT_EQ(pc_.Read("C:\\TEST.INI"), "[s]\r\nk=1\r\n");
}

// Held changes reach the file before any other call reaches it by its path.
struct ReachCase {
  const char *name;
  void (*reach)();
  const char *file;    // where the ledger is after the call and a flush
  const char *before;  // what the call found, when it reads the file
};

std::string g_found;

const ReachCase kReaches[] = {
    {"_unlink", [] { _unlink("C:\\DATA\\SYNC.DB"); }, nullptr, nullptr},
    {"_rename", [] { _rename("C:\\DATA\\SYNC.DB", "C:\\DATA\\OLD.DB"); }, "C:\\DATA\\OLD.DB", nullptr},
    {"_open",
     [] {
       char buf[64] = {};
       int fd = _open("c:\\data\\sync.db", _O_RDONLY | _O_BINARY);
       g_found.assign(buf, static_cast<size_t>(std::max(0, _read(fd, buf, sizeof buf))));
       _close(fd);
     },
     "C:\\DATA\\SYNC.DB", "[sync]\r\nA.TXT=1\r\n"},
    {"_stat",
     [] {
       struct _stat st {};
       _stat("C:\\DATA\\SYNC.DB", &st);
       g_found = std::to_string(st.st_size);
     },
     "C:\\DATA\\SYNC.DB", "17"},
    {"a search of its directory",
     [] {
       struct find_t found {};
       _dos_findfirst("C:\\DATA\\*.DB", _A_NORMAL, &found);
       g_found = std::to_string(found.size);
     },
     "C:\\DATA\\SYNC.DB", "17"},
};

TEST_F(Profiles, HeldChangesReachTheFileBeforeAnyOtherCall) {
  for (const ReachCase &c : kReaches) {
    _unlink("C:\\DATA\\OLD.DB");
    pc_.Write("C:\\DATA\\SYNC.DB", "[sync]\r\n");
    EXPECT_EQ(Get("sync", "A.TXT", "C:\\DATA\\SYNC.DB"), "<default>");
    ASSERT_TRUE(WritePrivateProfileString("sync", "A.TXT", "1", "C:\\DATA\\SYNC.DB"));
    g_found.clear();
    c.reach();
    Win16FlushProfiles();
    EXPECT_EQ(pc_.Exists("C:\\DATA\\SYNC.DB"), c.file != nullptr && strcmp(c.file, "C:\\DATA\\SYNC.DB") == 0) << c.name;
    if (c.file != nullptr) {
      EXPECT_EQ(pc_.Read(c.file), "[sync]\r\nA.TXT=1\r\n") << c.name;
    }
    EXPECT_EQ(g_found, c.before != nullptr ? c.before : "") << c.name;
  }
}

// A change is held a second at most, counted from the first change held:
// changes that keep coming do not hold the first ones back for longer.
TEST_F(Profiles, HeldChangesReachTheFileASecondAfterTheFirst) {
  pc_.Write("C:\\SYNC.DB", "[sync]\r\n");
  fendral::test::FakeClock clock;
  ASSERT_TRUE(WritePrivateProfileString("sync", "A.TXT", "1", "C:\\SYNC.DB"));
  clock.Advance(600);
  Win16FlushHeldProfiles();
  ASSERT_TRUE(WritePrivateProfileString("sync", "B.TXT", "2", "C:\\SYNC.DB"));
  clock.Advance(399);
  Win16FlushHeldProfiles();
  EXPECT_EQ(pc_.Read("C:\\SYNC.DB"), "[sync]\r\n");
  clock.Advance(1);
  Win16FlushHeldProfiles();
  EXPECT_EQ(pc_.Read("C:\\SYNC.DB"), "[sync]\r\nA.TXT=1\r\nB.TXT=2\r\n");
  // The next change is held a second of its own.
  ASSERT_TRUE(WritePrivateProfileString("sync", "C.TXT", "3", "C:\\SYNC.DB"));
  clock.Advance(999);
  Win16FlushHeldProfiles();
  EXPECT_EQ(pc_.Read("C:\\SYNC.DB"), "[sync]\r\nA.TXT=1\r\nB.TXT=2\r\n");
  clock.Advance(1);
  Win16FlushHeldProfiles();
  EXPECT_EQ(pc_.Read("C:\\SYNC.DB"), "[sync]\r\nA.TXT=1\r\nB.TXT=2\r\nC.TXT=3\r\n");
}

TEST_F(Profiles, AFileDeletedAfterAWriteStaysDeletedAtExit) {
  pc_.Write("C:\\SYNC.DB", "[sync]\r\n");
  EXPECT_EXIT(
      {
        WritePrivateProfileString("sync", "A.TXT", "1", "C:\\SYNC.DB");
        _unlink("C:\\SYNC.DB");
        exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_FALSE(pc_.Exists("C:\\SYNC.DB"));
}

TEST_F(Profiles, RemovableDisksAreWrittenAtOnceAndReReadAfterADiskChange) {
  pc_.Disk("one");
  pc_.Disk("two");
  pc_.Insert('A', "one");
  pc_.Write("A:\\~TARVEL~.001", "[split.file]\r\nBIG.DAT=1\r\nX=2\r\n");
  EXPECT_TRUE(WritePrivateProfileString("split.file", "BIG.DAT", nullptr, "A:\\~TARVEL~.001"));
  EXPECT_EQ(pc_.Read("A:\\~TARVEL~.001"), "[split.file]\r\nX=2\r\n");
  pc_.Insert('A', "two");
  pc_.Write("A:\\~TARVEL~.001", "[split.file]\r\nX=9\r\n");
  EXPECT_EQ(Get("split.file", "X", "A:\\~TARVEL~.001"), "9");
  pc_.Eject('A');
  EXPECT_EQ(Get("split.file", "X", "A:\\~TARVEL~.001"), "<default>");
}

TEST_F(Profiles, AFileThatCannotBeWrittenKeepsNothingOfTheChange) {
  pc_.Disk("locked", "writeprotect=1");
  pc_.Insert('A', "locked");
  pc_.Write("A:\\CTRL.INI", "[s]\r\nk=old\r\n");
  SetErrorMode(SEM_FAILCRITICALERRORS);
  EXPECT_FALSE(WritePrivateProfileString("s", "k", "new", "A:\\CTRL.INI"));
  EXPECT_EQ(Get("s", "k", "A:\\CTRL.INI"), "old");
  pc_.Write("C:\\RO.INI", "[s]\r\nk=old\r\n", {.attrib = _A_RDONLY});
  EXPECT_FALSE(WritePrivateProfileString("s", "k", "new", "C:\\RO.INI"));
  EXPECT_EQ(Get("s", "k", "C:\\RO.INI"), "old");
  Win16FlushProfiles();
  EXPECT_EQ(pc_.Read("C:\\RO.INI"), "[s]\r\nk=old\r\n");
}

TEST_F(Profiles, AFileThatCannotBeReadIsToldFromOneWithoutTheKey) {
  pc_.Write("C:\\CTRL.INI", "[s]\r\nk=value\r\n");
  EXPECT_EQ(Get("s", "none", "C:\\ABSENT.INI"), "<default>");
  EXPECT_FALSE(Win16ProfileUnreadable("C:\\ABSENT.INI"));
  ASSERT_TRUE(win16::host::FailCall("read", 1, EIO));
  EXPECT_EQ(Get("s", "k", "C:\\CTRL.INI"), "<default>");
  EXPECT_TRUE(Win16ProfileUnreadable("C:\\CTRL.INI"));
  EXPECT_EQ(Get("s", "k", "C:\\CTRL.INI"), "value");
  EXPECT_FALSE(Win16ProfileUnreadable("C:\\CTRL.INI"));
}

TEST_F(Profiles, JunkAndEnormousLinesAreKeptAndNeverBreakTheFile) {
  std::string junk;
  for (int i = 0; i < 4096; ++i) {
    char ch = static_cast<char>((i * 7919) & 0xFF);
    junk += ch == '\n' || ch == '\r' ? '\0' : ch;  // one line of every other byte
  }
  std::string text = "[s]\r\n" + junk + "\r\n" + std::string(100000, 'k') + "=" + std::string(200000, 'v') +
                     "\r\n[\r\n]\r\n[unclosed\r\nk=v\r\n";
  pc_.Write("C:\\TEST.INI", text);
  EXPECT_EQ(Get("s", "k"), "v");  // "[unclosed" is a line of [s]
  std::string big(100000, 'k');
  char buf[16];
  EXPECT_EQ(GetPrivateProfileString("s", big.c_str(), "", buf, sizeof buf, "C:\\TEST.INI"), 15);
  EXPECT_TRUE(WritePrivateProfileString("s", "new", "1", "C:\\TEST.INI"));
  Win16FlushProfiles();
  std::string expect = text;
  expect.insert(expect.size() - 2, "\r\nnew=1");
  EXPECT_EQ(pc_.Read("C:\\TEST.INI"), expect);
}

TEST_F(Profiles, AHundredThousandEntries) {
  for (int i = 0; i < 100000; ++i) {
    char section[32], key[16], value[16];
    wsprintf(section, "\\D%d", i / 100);
    wsprintf(key, "F%ld.TXT", (LONG)i);
    wsprintf(value, "%ld", (LONG)i);
    ASSERT_TRUE(WritePrivateProfileString(section, key, value, "C:\\FENDRAL.DB"));
  }
  Win16FlushProfiles();
  pc_.Write("C:\\FENDRAL.DB", pc_.Read("C:\\FENDRAL.DB") + "[\\d999]\r\nlast=x\r\n");  // read again
  EXPECT_EQ(Get("\\d512", "f51234.txt", "C:\\FENDRAL.DB"), "51234");
  EXPECT_EQ(Get("\\D999", "F99999.TXT", "C:\\FENDRAL.DB"), "99999");
  EXPECT_EQ(Get("\\D999", "LAST", "C:\\FENDRAL.DB"), "<default>");  // the first [\D999] wins
  char buf[8];
  EXPECT_EQ(GetPrivateProfileString(nullptr, nullptr, "", buf, sizeof buf, "C:\\FENDRAL.DB"), 6);
}

// One section of thousands of keys, written, rewritten (its text packed),
// deleted and added again: every key is found whatever its case, the lines
// nobody changed come back as read, a second line of a deleted key's name
// takes its place, and a new key goes after the last key.
TEST(ProfileFileSections, ThousandsOfKeysWrittenAgainAndDeleted) {
  win16::ProfileFile file;
  std::string text = "; head\r\n[big]\r\n  Keep = as read ; note\r\ndup=first\r\ndup=second\r\n";
  for (int i = 0; i < 3000; ++i) text += "k" + std::to_string(i) + "=" + std::to_string(i) + "\r\n";
  text += "; tail\r\n";
  file.Parse(text);
  EXPECT_EQ(file.Text(), text);
  for (int round = 1; round <= 20; ++round) {
    for (int i = 0; i < 3000; i += 2) ASSERT_TRUE(file.Set("BIG", "K" + std::to_string(i), std::to_string(round)));
  }
  for (int i = 0; i < 3000; i += 3) ASSERT_TRUE(file.DeleteKey("big", "k" + std::to_string(i)));
  EXPECT_FALSE(file.DeleteKey("big", "k0"));
  ASSERT_TRUE(file.Set("big", "new", "n"));
  ASSERT_TRUE(file.DeleteKey("big", "DUP"));
  for (int i = 0; i < 3000; ++i) {
    std::optional<std::string_view> value = file.Find("Big", "k" + std::to_string(i));
    if (i % 3 == 0) {
      EXPECT_FALSE(value) << i;
    } else {
      ASSERT_TRUE(value) << i;
      EXPECT_EQ(*value, i % 2 == 0 ? "20" : std::to_string(i));
    }
  }
  EXPECT_EQ(file.Find("big", "dup"), "second");
  EXPECT_EQ(file.Find("big", "keep"), "as read ; note");
  std::string written = file.Text();
  EXPECT_EQ(written.substr(0, 40), "; head\r\n[big]\r\n  Keep = as read ; note\r\n");
  EXPECT_NE(written.find("k2999=2999\r\nnew=n\r\n; tail\r\n"), std::string::npos);
  EXPECT_EQ(written.find("first"), std::string::npos);
  EXPECT_NE(written.find("k2=20\r\n"), std::string::npos);
  std::vector<std::string> keys;
  file.ForEachKey("big", [&](std::string_view key) { keys.emplace_back(key); });
  EXPECT_EQ(keys.size(), 3u + 2000u);  // Keep, dup, new
}

// Blanks around a key or a value given to Set are not part of it, in memory
// as in the file read again: a key written with them is the key without,
// a value that differs only by them changes nothing.
TEST(ProfileFileSections, BlanksAroundAKeyOrValueWrittenAreNotPartOfIt) {
  win16::ProfileFile file;
  file.Parse("[s]\r\na=1\r\n");
  EXPECT_TRUE(file.Set("s", " a ", "2"));
  EXPECT_FALSE(file.Set("s", "a", " 2 "));
  EXPECT_TRUE(file.Set("s", "\tb ", "  x y  "));
  EXPECT_EQ(file.Find("s", "a"), "2");
  EXPECT_EQ(file.Find("s", " B"), "x y");
  win16::ProfileFile again;
  again.Parse(file.Text());
  EXPECT_EQ(again.Find("s", "a"), "2");
  EXPECT_EQ(again.Find("s", "b"), "x y");
  EXPECT_EQ(file.Text(), "[s]\r\na=2\r\nb=  x y  \r\n");
}

// A file read in pieces of any size reads as the same file read whole:
// lines, CR LF pairs and section headers cut between pieces, CR, LF and
// CR LF mixed, a last line without its end; the written text comes in
// pieces that add up to the same text.  A source that cannot be read fails
// the parse.
TEST(ProfileFileSections, TextInPiecesReadsAsTheWholeAndIsWrittenInPieces) {
  const std::string text = "pre\r[one]\r\na=1\n\r\nb = two \r\n[t\rwo]\n[two]\r\nc=3\r\n\r\nd=4";
  win16::ProfileFile whole;
  whole.Parse(text);
  for (size_t cbPiece = 1; cbPiece <= text.size(); ++cbPiece) {
    win16::ProfileFile file;
    ASSERT_TRUE(file.Parse([&](const std::function<void(std::string_view)> &give) {
      for (size_t at = 0; at < text.size(); at += cbPiece) give(std::string_view(text).substr(at, cbPiece));
      give("");
      return true;
    }));
    EXPECT_EQ(file.Text(), whole.Text()) << cbPiece;
    EXPECT_EQ(file.Find("one", "b"), "two") << cbPiece;
    EXPECT_EQ(file.Find("two", "d"), "4") << cbPiece;
  }
  EXPECT_EQ(whole.Text(), "pre\r\n[one]\r\na=1\r\n\r\nb = two \r\n[t\r\nwo]\r\n[two]\r\nc=3\r\n\r\nd=4\r\n");
  win16::ProfileFile unreadable;
  EXPECT_FALSE(unreadable.Parse([](const std::function<void(std::string_view)> &) { return false; }));

  win16::ProfileFile big;
  std::string bigText = "[big]\r\n";
  for (int i = 0; i < 20000; ++i) bigText += "key" + std::to_string(i) + "=" + std::to_string(i) + "\r\n";
  big.Parse(bigText);
  std::string written;
  size_t cPieces = 0;
  ASSERT_TRUE(big.WriteText([&](std::string_view piece) {
    EXPECT_LE(piece.size(), 32768u);
    written += piece;
    ++cPieces;
    return true;
  }));
  EXPECT_EQ(written, bigText);
  EXPECT_GT(cPieces, 1u);
  size_t cCalls = 0;
  EXPECT_FALSE(big.WriteText([&](std::string_view) { return ++cCalls < 2; }));
  EXPECT_EQ(cCalls, 2u);
}

}  // namespace
