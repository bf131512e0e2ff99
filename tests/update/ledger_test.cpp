// The update ledger fendral.db and the run ledger SYNC.DB.
#include <string>

#include "engine/engine.h"
#include "engine/pass.h"
#include "update_pc.h"

namespace fendral::test {
namespace {

// 15 June 1992, 13:45:30, and a day later.
const unsigned kDate = 0x18CF, kTime = 0x6DAF, kNextDay = 0x18D0;

// Records go through the profile calls, which may hold changes back, so the tests flush before
// they look at the file itself.
class LedgerTest : public UpdatePcTest {
 protected:
  void SetUp() override {
    UpdatePcTest::SetUp();
    StartModule();
    Win16FlushProfiles();
  }

  std::optional<std::string> Entry(std::string_view section, std::string_view key) {
    // Without the flush an entry just recorded could still be held in memory and be missing from
    // the file read here.
    Win16FlushProfiles();
    return ReadIniValue(pc, "C:\\FENDRAL\\FENDRAL.DB", section, key);
  }
};

// The journal an interrupted run left: a file that carries the stamp named
// gets its entry, one that carries another stamp (its rename never came)
// and lines that are no lines of ours get none; the journal goes once the
// ledger on the disk holds what it names, and stays while it cannot.
TEST_F(LedgerTest, TheJournalOfAnInterruptedRunIsRecordedWhereTheFileBearsItOut) {
  const FileMeta kPut = {.date = kNextDay, .time = kTime}, kOldStamp = {.date = kDate, .time = kTime};
  std::string put = std::to_string(MAKESTAMP(kPut.date, kPut.time));
  pc.Write("C:\\DATA\\PUT.TXT", "put in place", kPut);
  pc.Write("C:\\DATA\\NOT.TXT", "never renamed", kOldStamp);
  std::string journal = "C:\\DATA\\PUT.TXT=" + put + "\r\nC:\\DATA\\NOT.TXT=" + put + "\r\n" +
                        std::string(300, 'X') + "=" + put + "\r\nno equals sign\r\n=1\r\n";
  for (bool fWritable : {true, false}) {
    SCOPED_TRACE(fWritable ? "the ledger can be written" : "the ledger is read-only");
    pc.Write("C:\\FENDRAL\\FENDRAL.DB", "[\\DATA]\r\nNOT.TXT=1\r\n",
             {.date = kDate, .time = kTime, .attrib = static_cast<BYTE>(fWritable ? 0 : _A_RDONLY)});
    pc.Write("C:\\FENDRAL\\FENDRAL.JNL", journal);
    SettleLedgerJournal(TRUE);
    EXPECT_EQ(pc.Exists("C:\\FENDRAL\\FENDRAL.JNL"), !fWritable);
    EXPECT_EQ(Entry("\\DATA", "PUT.TXT"), fWritable ? std::optional<std::string>(put) : std::nullopt);
    EXPECT_EQ(Entry("\\DATA", "NOT.TXT"), "1");
  }
  _dos_setfileattr("C:\\FENDRAL\\FENDRAL.DB", _A_NORMAL);
}

TEST_F(LedgerTest, StampIsSignedDecimalOfDateAndTime) {
  // The date is the high word and the time the low one: 0x18CF * 65536 + 0x6DAF = 416247215. From
  // 2044 on the date's top bit is set, so the 32-bit value turns negative: 0x80210000 is
  // 2149646336, less 4294967296 gives -2145320960.
  struct Case {
    unsigned date, time;
    const char *expected;
  } cases[] = {
      {kDate, kTime, "416247215"},
      {0x0021, 0x0000, "2162688"},      // 1 January 1980, midnight
      {0x8021, 0x0000, "-2145320960"},  // 1 January 2044: the sign bit
      {0xFF9F, 0xBF7D, "-6307971"},     // 31 December 2107, 23:59:58
  };
  for (const Case &c : cases) {
    char szStamp[NUMBER_SIZE];
    EXPECT_STREQ(FormatStamp(szStamp, c.date, c.time), c.expected);
  }
}

TEST_F(LedgerTest, RecordWritesOneEntryPerDestinationFile) {
  LedgerRecord("C:\\DATA\\SUB\\REPORT.TXT", kDate, kTime);
  LedgerRecord("C:\\ROOT.TXT", 0x8021, 0);
  // Recording the same path again replaces its entry; the test expects the later stamp.
  LedgerRecord("C:\\DATA\\SUB\\REPORT.TXT", kNextDay, kTime);
  EXPECT_EQ(Entry("\\DATA\\SUB", "REPORT.TXT"), std::to_string(MAKESTAMP(kNextDay, kTime)));
  EXPECT_EQ(Entry("", "ROOT.TXT"), "-2145320960");
  // A file in the root has an empty directory part, and its section is really written with an
  // empty name.
  EXPECT_NE(pc.Read("C:\\FENDRAL\\FENDRAL.DB").find("[]"), std::string::npos);
}

TEST_F(LedgerTest, ChangedWhenTheFileNoLongerCarriesItsRecordedStamp) {
  pc.Write("C:\\DATA\\SAME.TXT", "s", {.date = kDate, .time = kTime});
  pc.Write("C:\\DATA\\EDITED.TXT", "e", {.date = kNextDay, .time = kTime});
  pc.Write("C:\\DATA\\NEVER.TXT", "n", {.date = kDate, .time = kTime});
  pc.Write("C:\\TOP.TXT", "t", {.date = kNextDay, .time = kTime});
  LedgerRecord("C:\\DATA\\SAME.TXT", kDate, kTime);
  LedgerRecord("C:\\DATA\\EDITED.TXT", kDate, kTime);
  LedgerRecord("C:\\DATA\\GONE.TXT", kDate, kTime);
  LedgerRecord("C:\\TOP.TXT", kDate, kTime);
  struct Case {
    const char *path;
    BOOL expected;
  } cases[] = {
      {"C:\\DATA\\SAME.TXT", FALSE},  {"C:\\DATA\\EDITED.TXT", TRUE},
      {"C:\\DATA\\NEVER.TXT", FALSE},  // no entry: only the times decide
      {"C:\\DATA\\GONE.TXT", FALSE},   // no file
      {"C:\\TOP.TXT", TRUE},           // the root's entry, under the empty section
  };
  for (const Case &c : cases) EXPECT_EQ(LedgerChanged(c.path, StampOfFile(c.path)), c.expected) << c.path;
}

TEST_F(LedgerTest, NegativeStampsCompareAsRecorded) {
  pc.Write("C:\\FUTURE.TXT", "f", {.date = 0x8021, .time = 0});
  LedgerRecord("C:\\FUTURE.TXT", 0x8021, 0);
  EXPECT_FALSE(LedgerChanged("C:\\FUTURE.TXT", StampOfFile("C:\\FUTURE.TXT")));
  LedgerRecord("C:\\FUTURE.TXT", 0x8022, 0);
  EXPECT_TRUE(LedgerChanged("C:\\FUTURE.TXT", StampOfFile("C:\\FUTURE.TXT")));
}

// The ledger stays in the program's directory for every drive; another
// drive's entries carry the drive, so the same path on two drives keeps two
// entries and a change on either is seen.
TEST_F(LedgerTest, EntriesOfOtherDrivesAreKeptApart) {
  pc.Write("C:\\DATA\\X.TXT", "c", {.date = kDate, .time = kTime});
  pc.Write("D:\\DATA\\X.TXT", "d", {.date = kNextDay, .time = kTime});
  LedgerRecord("C:\\DATA\\X.TXT", kDate, kTime);
  LedgerRecord("D:\\DATA\\X.TXT", kDate, kTime);
  EXPECT_EQ(Entry("\\DATA", "X.TXT"), std::to_string(MAKESTAMP(kDate, kTime)));
  EXPECT_EQ(Entry("D:\\DATA", "X.TXT"), std::to_string(MAKESTAMP(kDate, kTime)));
  EXPECT_FALSE(pc.Exists("D:\\FENDRAL"));
  EXPECT_FALSE(LedgerChanged("C:\\DATA\\X.TXT", StampOfFile("C:\\DATA\\X.TXT")));
  EXPECT_TRUE(LedgerChanged("D:\\DATA\\X.TXT", StampOfFile("D:\\DATA\\X.TXT")));
  LedgerRecord("D:\\DATA\\X.TXT", kNextDay, kTime);
  EXPECT_FALSE(LedgerChanged("D:\\DATA\\X.TXT", StampOfFile("D:\\DATA\\X.TXT")));
  EXPECT_FALSE(LedgerChanged("C:\\DATA\\X.TXT", StampOfFile("C:\\DATA\\X.TXT")));
}

TEST_F(LedgerTest, RenamedFilesGoToTheRunLedgerOrAreDiscarded) {
  // The path is set in lower case while the file is written in upper case; DOS names ignore case,
  // so both mean the same file.
  lstrcpyn(szRunDbPath, "C:\\fendral.tmp\\SYNC.DB", sizeof szRunDbPath);
  EXPECT_FALSE(RunLedgerExists());
  pc.Write("C:\\FENDRAL.TMP\\SYNC.DB", "[xfer.settings]\r\nIncludeSubdirectories=YES\r\n");
  EXPECT_TRUE(RunLedgerExists());

  // An empty list gives 1, while a list that was handled gives 0, whether it was written or
  // discarded.
  EXPECT_EQ(FlushRenamedFiles(TRUE), 1);  // an empty list
  AddRenamedFile("C:\\DATA\\NEW1.TXT", MAKESTAMP(kDate, kTime));
  AddRenamedFile("C:\\TOP2.TXT", MAKESTAMP(0x8021, 0));
  EXPECT_EQ(FlushRenamedFiles(TRUE), 0);
  // Both ends of the list must be zero after a flush, so that the next file added starts a new
  // list.
  EXPECT_EQ(hRenamedFirst, 0);
  EXPECT_EQ(hRenamedLast, 0);
  Win16FlushProfiles();
  EXPECT_EQ(ReadIniValue(pc, "C:\\FENDRAL.TMP\\SYNC.DB", "\\DATA", "NEW1.TXT"), "416247215");
  EXPECT_EQ(ReadIniValue(pc, "C:\\FENDRAL.TMP\\SYNC.DB", "", "TOP2.TXT"), "-2145320960");
  // The entries are merged into the existing file, so the settings already there stay.
  EXPECT_EQ(ReadIniValue(pc, "C:\\FENDRAL.TMP\\SYNC.DB", "xfer.settings", "IncludeSubdirectories"), "YES");

  AddRenamedFile("C:\\DATA\\NEW3.TXT", MAKESTAMP(kDate, kTime));
  // FALSE empties the list without writing it, which is why NEW3.TXT has no entry below even after
  // the profile flush.
  EXPECT_EQ(FlushRenamedFiles(FALSE), 0);
  EXPECT_EQ(hRenamedFirst, 0);
  Win16FlushProfiles();
  EXPECT_EQ(ReadIniValue(pc, "C:\\FENDRAL.TMP\\SYNC.DB", "\\DATA", "NEW3.TXT"), std::nullopt);
}

}  // namespace
}  // namespace fendral::test
