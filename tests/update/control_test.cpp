// Control files, disk numbers, the next-disk test and split records.
#include <string>

#include "transfer/transfer.h"
#include "update_pc.h"

namespace fendral::test {
namespace {

// Builds control files on numbered disks in A: and calls the transfer functions on that drive,
// without any dialogs. Those functions see the disk in the drive, which is the one last written
// through the set, so the order of the set calls decides what is read. Results come back partly
// through globals: nDisk says which control file is addressed, and SplitTable holds the two split
// records loaded last.
class ControlTest : public UpdatePcTest {
 protected:
  void SetUp() override {
    UpdatePcTest::SetUp();
    StartModule();
  }

  // Constructed with the fixture, before SetUp has run; that works because a disk is made on its
  // first use, inside a test.
  TransferSet set{pc, 'A'};
};

// The digits of the extension are the number, with or without leading zeros. A missing extension,
// one that starts with a letter, a disk without the file and an empty drive all give 0, so 0 means
// "no number" and cannot be a disk's own.
TEST_F(ControlTest, DiskNumberComesFromTheControlFileName) {
  struct Case {
    const char *name;  // null: no control file
    WORD expected;
  } cases[] = {
      {"~TARVEL~.001", 1}, {"~TARVEL~.012", 12}, {"~TARVEL~.7", 7}, {"~TARVEL~.999", 999},
      {"~TARVEL~", 0},     {"~TARVEL~.X1", 0},   {nullptr, 0},
  };
  for (const Case &c : cases) {
    TransferDisk &disk = set.Disk(1);
    if (c.name) {
      disk.ControlName(c.name);
    } else {
      disk.NoControlFile();
    }
    EXPECT_EQ(ProbeDiskNumber('A'), c.expected) << (c.name ? c.name : "none");
  }
  pc.Eject('A');
  EXPECT_EQ(ProbeDiskNumber('A'), 0);
}

// A DOS directory search passes over hidden and system files unless asked for them, so the search
// for the control file has to ask.
TEST_F(ControlTest, HiddenSystemControlFileIsFound) {
  set.Disk(3).ControlMeta({.attrib = _A_HIDDEN | _A_SYSTEM});
  char szName[NAME_SIZE];
  ASSERT_TRUE(FindControlFile('A', szName));
  EXPECT_STREQ(szName, "~TARVEL~.003");
  EXPECT_EQ(ProbeDiskNumber('A'), 3);
}

// Lower case and longer words do not count, but a trailing blank is dropped, so "YES " does. In
// the last case nDisk is 2 while the disk carries ~TARVEL~.001, so there is no file to read and
// the answer is FALSE.
TEST_F(ControlTest, NextDiskOnlyForExactlyYesInTheNamedControlFile) {
  struct Case {
    const char *value;  // null: no disk.set section
    WORD nDiskAsked;
    BOOL expected;
  } cases[] = {
      {"YES", 1, TRUE},   {"yes", 1, FALSE},   {"NO", 1, FALSE},  {"YES ", 1, TRUE},
      {"YESS", 1, FALSE}, {nullptr, 1, FALSE}, {"YES", 2, FALSE},
  };
  int n = 0;
  for (const Case &c : cases) {
    TransferDisk &disk = set.Disk(++n);
    // Each case gets a fresh disk so that no section is left over, but disk n would be named after
    // n; the name is set back to the one nDisk 1 asks for.
    disk.ControlName("~TARVEL~.001");
    if (c.value) disk.NextDisk(c.value);
    nDisk = c.nDiskAsked;
    EXPECT_EQ(HasNextDisk('A'), c.expected) << (c.value ? c.value : "none");
  }
}

// The two functions find the file differently. ProbeDiskNumber reads the number off whatever name
// is there, while HasNextDisk builds a three-digit name from nDisk: 7 gives ~TARVEL~.007, which
// this disk lacks.
TEST_F(ControlTest, ShortNumberNameIsNotTheDiskAddressedByNumber) {
  set.Disk(1).ControlName("~TARVEL~.7").NextDisk();
  nDisk = 7;
  EXPECT_EQ(ProbeDiskNumber('A'), 7);
  EXPECT_FALSE(HasNextDisk('A'));
}

// Numbers too large for a WORD become 0 and do not wrap: 70000 would otherwise give 4464. Keys are
// read through a list of limited length. A 200-character key overflows it and takes the key behind
// it along, and of two 41-character keys the second is cut and gives no record.
TEST_F(ControlTest, SplitRecordsAreTheFirstTwoKeysThatFit) {
  std::string longKey = "\\" + std::string(199, 'K');
  struct Case {
    const char *label;
    std::vector<std::pair<std::string, std::string>> keys;
    std::string name1, name2;
    WORD start1, next1, start2, next2;
  } cases[] = {
      {"one key", {{"\\DATA\\BIG.DAT", "1 2"}}, "\\DATA\\BIG.DAT", "", 1, 2, 0, 0},
      {"two keys", {{"\\A.DAT", "1 3"}, {"\\B.DAT", "3 4"}}, "\\A.DAT", "\\B.DAT", 1, 3, 3, 4},
      {"three keys", {{"\\A.DAT", "1 3"}, {"\\B.DAT", "3 4"}, {"\\C.DAT", "3 5"}}, "\\A.DAT", "\\B.DAT", 1, 3, 3, 4},
      {"value without a blank", {{"\\A.DAT", "12"}}, "\\A.DAT", "", 12, 0, 0, 0},
      {"no digits", {{"\\A.DAT", "x y"}}, "\\A.DAT", "", 0, 0, 0, 0},
      {"numbers out of range", {{"\\A.DAT", "70000 99999"}}, "\\A.DAT", "", 0, 0, 0, 0},
      {"a 200-character key", {{longKey, "1 2"}, {"\\B.DAT", "1 2"}}, "", "", 0, 0, 0, 0},
      {"second key cut by the list",
       {{"\\" + std::string(40, 'A'), "1 2"}, {"\\" + std::string(40, 'B'), "2 3"}},
       "\\" + std::string(40, 'A'),
       "",
       1,
       2,
       0,
       0},
  };
  int n = 0;
  for (const Case &c : cases) {
    TransferDisk &disk = set.Disk(++n);
    for (const auto &[key, value] : c.keys) disk.SplitValue(key, value);
    // The result says that a control file was found, not that it held records: it is 1 for the
    // cases that load none as well.
    EXPECT_EQ(LoadSplitTable('A'), 1) << c.label;
    EXPECT_EQ(SplitTable[0].szName, c.name1) << c.label;
    EXPECT_EQ(SplitTable[1].szName, c.name2) << c.label;
    EXPECT_EQ(SplitTable[0].nStartDisk, c.start1) << c.label;
    EXPECT_EQ(SplitTable[0].nNextDisk, c.next1) << c.label;
    EXPECT_EQ(SplitTable[1].nStartDisk, c.start2) << c.label;
    EXPECT_EQ(SplitTable[1].nNextDisk, c.next2) << c.label;
  }
}

// The table has room for two records, so the other eighteen keys must be left out, and the order
// is that of the file.
TEST_F(ControlTest, TwentyKeysGiveTwoRecords) {
  TransferDisk &disk = set.Disk(1);
  for (int i = 0; i < 20; ++i) disk.Split("\\F" + std::to_string(i) + ".DAT", 1, 2);
  EXPECT_EQ(LoadSplitTable('A'), 1);
  EXPECT_STREQ(SplitTable[0].szName, "\\F0.DAT");
  EXPECT_STREQ(SplitTable[1].szName, "\\F1.DAT");
}

TEST_F(ControlTest, BadControlFilesGiveNoRecords) {
  std::string binary;
  // 37 is odd, so each run of 256 steps goes through all byte values once, zero and line ends
  // among them; 4096 bytes make sixteen such runs.
  for (int i = 0; i < 4096; ++i) binary += static_cast<char>(i * 37 % 256);
  const std::string texts[] = {
      "",
      binary,
      "[split.file]\r\n" + std::string(100000, 'x') + "\r\n",
      "[split.file]\r\n=1 2\r\n",
  };
  for (const std::string &text : texts) {
    set.Disk(1).ControlText(text);
    // A planted record shows that loading empties the table even when the file yields nothing to
    // put there.
    lstrcpyn(SplitTable[0].szName, "\\STALE", PATH_SIZE);
    EXPECT_EQ(LoadSplitTable('A'), 1);
    EXPECT_STREQ(SplitTable[0].szName, "") << text.size() << " bytes";
    EXPECT_EQ(FindSplitRecord("A:\\STALE", FALSE), 0);
  }
}

// Without a control file the result is 0 and the table stays as it was, so records of the disk
// before remain usable. A file that is present but bad clears them.
TEST_F(ControlTest, DriveWithoutControlFileKeepsTheTable) {
  set.Disk(1).Split("\\DATA\\BIG.DAT", 1, 2);
  ASSERT_EQ(LoadSplitTable('A'), 1);
  set.Disk(2).NoControlFile();
  EXPECT_EQ(LoadSplitTable('A'), 0);
  EXPECT_STREQ(SplitTable[0].szName, "\\DATA\\BIG.DAT");
}

// The result is the record's position counted from 1, and 0 for no match. The drive letter is left
// out of the comparison, and neither a shortened path nor the file name alone may match. FALSE
// means look in the table without asking for a disk.
TEST_F(ControlTest, MembersMatchTheirKeysByteForByte) {
  set.Disk(2).Split("\\DATA\\BIG.DAT", 1, 3).Split("\\data\\small.dat", 2, 3);
  ASSERT_EQ(LoadSplitTable('A'), 1);
  struct Case {
    const char *path;
    int expected;
  } cases[] = {
      {"A:\\DATA\\BIG.DAT", 1},
      {"A:\\DATA\\SMALL.DAT", 0},  // the key is in lower case
      {"A:\\DATA\\BIG.DA", 0},
      {"A:\\BIG.DAT", 0},
  };
  for (const Case &c : cases) EXPECT_EQ(FindSplitRecord(c.path, FALSE), c.expected) << c.path;
}

TEST_F(ControlTest, DroppingTheFirstRecordRewritesOnlyItsKey) {
  set.Disk(2).NextDisk().Split("\\OLD.DAT", 1, 0).Split("\\NEXT.DAT", 2, 3);
  ASSERT_EQ(LoadSplitTable('A'), 1);
  DropFirstSplitRecord('A');
  EXPECT_STREQ(SplitTable[0].szName, "\\NEXT.DAT");
  EXPECT_EQ(SplitTable[0].nStartDisk, 2);
  EXPECT_EQ(SplitTable[0].nNextDisk, 3);
  EXPECT_STREQ(SplitTable[1].szName, "");
  // Windows may hold profile writes in memory, while ReadIniValue looks at the file itself, so
  // they must be flushed first.
  Win16FlushProfiles();
  EXPECT_EQ(ReadIniValue(pc, "A:\\~TARVEL~.002", "split.file", "\\OLD.DAT"), std::nullopt);
  EXPECT_EQ(ReadIniValue(pc, "A:\\~TARVEL~.002", "split.file", "\\NEXT.DAT"), "2 3");
  EXPECT_EQ(ReadIniValue(pc, "A:\\~TARVEL~.002", "disk.set", "NEXTDISK"), "YES");
  // Reading the disk again shows that file and table agree: with \OLD.DAT gone, \NEXT.DAT is now
  // the first key.
  ASSERT_EQ(LoadSplitTable('A'), 1);
  EXPECT_STREQ(SplitTable[0].szName, "\\NEXT.DAT");
}

TEST_F(ControlTest, DroppingOnAWriteProtectedDiskChangesTheTableOnly) {
  set.Disk(2).Split("\\OLD.DAT", 1, 0).Split("\\NEXT.DAT", 2, 3);
  // Protection comes after the sections, since the control file could not be written otherwise.
  pc.Disk(set.Disk(2).Name(), "writeprotect=1");
  ASSERT_EQ(LoadSplitTable('A'), 1);
  DropFirstSplitRecord('A');
  EXPECT_STREQ(SplitTable[0].szName, "\\NEXT.DAT");
  EXPECT_STREQ(SplitTable[1].szName, "");
  Win16FlushProfiles();
  // The key is still on the disk, so another LoadSplitTable would bring \OLD.DAT back as the first
  // record.
  EXPECT_EQ(ReadIniValue(pc, "A:\\~TARVEL~.002", "split.file", "\\OLD.DAT"), "1 0");
}

}  // namespace
}  // namespace fendral::test
