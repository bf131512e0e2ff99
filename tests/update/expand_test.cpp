// Compressed members: whole ones in every mode and dictionary size, output
// around the buffer's size, destinations replaced, split members across two
// and three disks with their prompts, and every stop, after which the
// destination is gone and the member counts as not updated.
#include <sys/stat.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "compressed.h"
#include "engine/engine.h"
#include "expand/expand.h"
#include "support/case_names.h"
#include "transfer/transfer.h"
#include "update_pc.h"
#include "win16/faults.h"

namespace fendral::test {
namespace {

using win16::Robot;
using win16::RobotBox;

const char kPartialQuestion[] =
    "If you cancel the update process at this point, C:\\DATA\\BIG.DAT will be left as it was before this "
    "update. Are you sure you want to cancel update now?";

std::string RandomData(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string data(size, '\0');
  for (char &ch : data) ch = static_cast<char>(random());
  return data;
}

std::string TextData(size_t size, unsigned seed) {
  static const char *const kWords[] = {"transfer", "disk",   "[Files]", "Path=C:\\WINDOWS",
                                       "update",   "member", "split",   "the",
                                       "Fendral",  "of",     "0123",    "\r\n"};
  std::mt19937 random(seed);
  std::string data;
  while (data.size() < size) data += std::string(kWords[random() % std::size(kWords)]) + ' ';
  data.resize(size);
  return data;
}

std::string RunsData(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string data;
  while (data.size() < size) data.append(1 + random() % 3000, static_cast<char>(random()));
  data.resize(size);
  return data;
}

// Cuts a member into pieces at the given offsets.
std::vector<std::string> Pieces(const std::string &member, const std::vector<size_t> &cuts) {
  std::vector<std::string> pieces;
  size_t from = 0;
  for (size_t cut : cuts) {
    pieces.push_back(member.substr(from, cut - from));
    from = cut;
  }
  pieces.push_back(member.substr(from));
  return pieces;
}

struct Outcome {
  int nResult = 0;
  BOOL fUpdated = FALSE;
  std::string bytesShown;  // control 342 on return
  std::vector<std::string> transcript;
};

class ExpandTest : public UpdatePcTest {
 protected:
  void SetUp() override {
    LoadPc("capacity=65536, cluster=512", {"set1", "set2", "set3"});
    StartModule();
  }

  // Runs ExpandMember under the progress dialog; the script plays the user,
  // by default one who expects no message at all.
  Outcome Expand(
      const std::string &source, const std::string &dest, BYTE bAttrib = _A_ARCH, int nIndex = 0, BOOL fSplit = FALSE,
      const Robot::Script &script = [](Robot &r) { r.ExpectEnd(); }) {
    Outcome outcome;
    Robot robot;
    robot.Run(
        [&](HINSTANCE) {
          hwndProgress = CreateDialog(hInstUpdate, "DISPLAYREST", 0, DISPLAYREST);
          outcome.nResult = ExpandMember(source.c_str(), dest.c_str(), bAttrib, nIndex, fSplit);
          CommitDestFiles();  // as the pass does at the end of each disk
          outcome.fUpdated = ExpandMemberUpdated();
          char szBytes[NUMBER_SIZE] = "";
          GetDlgItemText(hwndProgress, IDC_FILEBYTES, szBytes, sizeof szBytes);
          outcome.bytesShown = szBytes;
          DestroyWindow(hwndProgress);
          hwndProgress = 0;
          return 0;
        },
        script);
    EXPECT_FALSE(robot.Failed()) << robot.Failure();
    outcome.transcript = robot.Transcript();
    return outcome;
  }

  // A script that expects these message boxes in turn and answers each with OK.
  static Robot::Script Boxes(std::vector<RobotBox> *pBoxes, size_t cBoxes) {
    return [pBoxes, cBoxes](Robot &r) {
      for (size_t i = 0; i < cBoxes; ++i) {
        pBoxes->push_back(r.ExpectMessageBox());
        pBoxes->back().Answer(IDOK);
      }
      r.ExpectEnd();
    };
  }

  static int BoxCount(const Outcome &outcome) {
    return static_cast<int>(std::count_if(outcome.transcript.begin(), outcome.transcript.end(),
                                          [](const std::string &line) { return line.rfind("box ", 0) == 0; }));
  }

  // The DOS stamp and attributes of a file.
  static void ExpectStampAndAttrib(const char *path, FileMeta meta, unsigned uAttrib) {
    struct find_t ft;
    ASSERT_EQ(_dos_findfirst(path, ATTR_FILES, &ft), 0u) << path;
    EXPECT_EQ(ft.wr_date, meta.date);
    EXPECT_EQ(ft.wr_time, meta.time);
    EXPECT_EQ(static_cast<unsigned>(static_cast<BYTE>(ft.attrib)), uAttrib);
  }

  // The member on disk 1 (record 2) and its further pieces on disks 2 and 3.
  void SplitMember(const std::vector<std::string> &pieces) {
    int cDisks = static_cast<int>(pieces.size());
    set.Disk(1).Split("\\DATA\\OTHER.DAT", 1, 0).Split("\\DATA\\BIG.DAT", 1, 2);
    set.Disk(1).Member("\\DATA\\BIG.DAT", pieces[0], kMid);
    for (int n = 2; n <= cDisks; ++n) {
      set.Disk(n).Split("\\DATA\\BIG.DAT", 1, n < cDisks ? n + 1 : 0);
      set.Disk(n).Member("\\DATA\\BIG.DAT", pieces[static_cast<size_t>(n - 1)], kOld);
    }
    set.Insert(1);
    ASSERT_EQ(LoadSplitTable('A'), 1);
  }

  TransferSet set{pc, 'A'};
};

// ---------------------------------------------------------------------------
// Whole members.

struct StreamCase {
  unsigned mode;
  unsigned dictionary;
  const char *kind;
};

class ExpandStreamTest : public ExpandTest, public ::testing::WithParamInterface<StreamCase> {};

std::string DataOfKind(const std::string &kind) {
  if (kind == "random") return RandomData(96000, 1);  // compressed longer than the read buffer
  if (kind == "text") return TextData(120000, 2);
  if (kind == "runs") return RunsData(90000, 3);
  return {};
}

TEST_P(ExpandStreamTest, ExpandsToTheDataWithTheMemberStampAndAttributes) {
  const StreamCase &c = GetParam();
  std::string data = DataOfKind(c.kind);
  std::string member = Compressed(data, c.mode, c.dictionary);
  if (std::string(c.kind) == "random") {
    ASSERT_GT(member.size(), static_cast<size_t>(EXPAND_BUF_SIZE));
  }
  set.Disk(1).Member("\\DATA\\X.DAT", member, kMid);

  Outcome outcome = Expand("A:\\DATA\\X.DAT", "C:\\DATA\\X.DAT", _A_ARCH | _A_HIDDEN);
  EXPECT_EQ(outcome.nResult, 1);
  EXPECT_TRUE(outcome.fUpdated);
  EXPECT_EQ(outcome.bytesShown, std::to_string(data.size()));
  EXPECT_EQ(BoxCount(outcome), 0);
  EXPECT_TRUE(pc.Read("C:\\DATA\\X.DAT") == data);
  ExpectStampAndAttrib("C:\\DATA\\X.DAT", kMid, _A_ARCH | _A_HIDDEN);
}

std::vector<StreamCase> AllStreams() {
  std::vector<StreamCase> cases;
  for (unsigned mode : {CMP_BINARY, CMP_ASCII}) {
    for (unsigned dictionary : {1024u, 2048u, 4096u}) {
      for (const char *kind : {"random", "text", "runs", "empty"}) cases.push_back({mode, dictionary, kind});
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Streams, ExpandStreamTest, ::testing::ValuesIn(AllStreams()),
                         [](const ::testing::TestParamInfo<StreamCase> &p) {
                           return std::string(p.param.mode == CMP_BINARY ? "Binary" : "Ascii") +
                                  std::to_string(p.param.dictionary) + "_" + p.param.kind;
                         });

class ExpandSizeTest : public ExpandTest, public ::testing::WithParamInterface<size_t> {};

// Output that fills the output buffer exactly, once or twice, and a byte on
// either side of that.
TEST_P(ExpandSizeTest, OutputAroundTheBufferSizeIsWrittenWhole) {
  std::string data = TextData(GetParam(), 4);
  set.Disk(1).Member("\\X.DAT", Compressed(data, CMP_ASCII, 4096), kMid);
  Outcome outcome = Expand("A:\\X.DAT", "C:\\X.DAT");
  EXPECT_TRUE(outcome.fUpdated);
  EXPECT_EQ(outcome.bytesShown, std::to_string(data.size()));
  EXPECT_TRUE(pc.Read("C:\\X.DAT") == data);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ExpandSizeTest,
                         ::testing::Values(1, EXPAND_BUF_SIZE - 1, EXPAND_BUF_SIZE, EXPAND_BUF_SIZE + 1,
                                           2 * EXPAND_BUF_SIZE, 2 * EXPAND_BUF_SIZE + 1),
                         [](const auto &test) { return std::to_string(test.param) + "Bytes"; });

TEST_F(ExpandTest, LongerDestinationEndsAtTheExpandedLength) {
  std::string data = TextData(5000, 5);
  set.Disk(1).Member("\\DATA\\X.DAT", Compressed(data), kMid);
  pc.Write("C:\\DATA\\X.DAT", std::string(100000, 'x'));
  Outcome outcome = Expand("A:\\DATA\\X.DAT", "C:\\DATA\\X.DAT");
  EXPECT_TRUE(outcome.fUpdated);
  EXPECT_TRUE(pc.Read("C:\\DATA\\X.DAT") == data);
}

// A read-only destination, also one in the root, is replaced and takes the
// member's stamp and attributes.
TEST_F(ExpandTest, ReadOnlyDestinationIsReplaced) {
  std::string data = TextData(7000, 6);
  for (const char *path : {"\\DATA\\RO.DAT", "\\RO.DAT"}) {
    std::string source = std::string("A:") + path, dest = std::string("C:") + path;
    set.Disk(1).Member(path, Compressed(data), kMid);
    pc.Write(dest, "old", {.date = 0x2A21, .time = 0, .attrib = _A_RDONLY | _A_HIDDEN});
    Outcome outcome = Expand(source, dest, _A_RDONLY | _A_ARCH);
    EXPECT_TRUE(outcome.fUpdated) << path;
    EXPECT_EQ(BoxCount(outcome), 0) << path;
    EXPECT_TRUE(pc.Read(dest) == data) << path;
    ExpectStampAndAttrib(dest.c_str(), kMid, _A_RDONLY | _A_ARCH);
  }
}

TEST_F(ExpandTest, MissingDirectoriesAreMadeWithTheSourceAttributes) {
  std::string data = TextData(3000, 7);
  set.Disk(1).Member("\\NEW\\SUB\\X.DAT", Compressed(data), kMid);
  ASSERT_EQ(_dos_setfileattr("A:\\NEW\\SUB", _A_HIDDEN), 0u);
  Outcome outcome = Expand("A:\\NEW\\SUB\\X.DAT", "C:\\NEW\\SUB\\X.DAT");
  EXPECT_TRUE(outcome.fUpdated);
  EXPECT_TRUE(pc.Read("C:\\NEW\\SUB\\X.DAT") == data);
  unsigned uAttrib = 0;
  ASSERT_EQ(_dos_getfileattr("C:\\NEW\\SUB", &uAttrib), 0u);
  EXPECT_EQ(uAttrib, (unsigned)(_A_SUBDIR | _A_HIDDEN));
}

// ---------------------------------------------------------------------------
// Stops of a whole member: the destination, which existed, stays as it was.

struct StopCase {
  const char *name;
  const char *dest;
  std::vector<std::string> texts;  // the messages, in turn
  BOOL fOutOfSpace;
};

class ExpandStopTest : public ExpandTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(ExpandStopTest, StopKeepsTheDestinationAndTheMemberIsNotUpdated) {
  const StopCase &c = GetParam();
  std::string name = c.name;
  std::string data = RandomData(name == "full" ? 120000 : 40000, 8);
  std::string member = Compressed(data);
  if (name == "truncated") member.resize(member.size() / 2);
  if (name == "baddictionary") member[MEMBER_SIGNATURE_SIZE + 1] = 7;
  if (name == "badmode") member[MEMBER_SIGNATURE_SIZE] = 2;
  set.Disk(1).Member("\\DATA\\X.DAT", member, kMid);
  pc.Write(c.dest, "the old file");
  if (name == "readerror") Win16InjectFault(WIN16_FAULT_READ, 0, EACCES);
  if (name == "writeerror") Win16InjectFault(WIN16_FAULT_WRITE, 0, EACCES);
  // A write of which nothing fits fails with ENOSPC: the disk is full.
  if (name == "nospace") Win16InjectFault(WIN16_FAULT_WRITE, 0, ENOSPC);

  std::vector<RobotBox> boxes;
  Outcome outcome = Expand("A:\\DATA\\X.DAT", c.dest, _A_ARCH, 0, FALSE, Boxes(&boxes, c.texts.size()));
  EXPECT_EQ(outcome.nResult, 1);
  EXPECT_FALSE(outcome.fUpdated);
  EXPECT_EQ(pc.Read(c.dest), "the old file");
  EXPECT_TRUE(pc.LeftoverFiles().empty());
  EXPECT_EQ(fOutOfSpace, c.fOutOfSpace);
  // A full disk ends the run at once; other stops leave that to the caller.
  EXPECT_EQ(fAbort, c.fOutOfSpace);
  EXPECT_EQ(BoxCount(outcome), static_cast<int>(c.texts.size()));
  for (size_t i = 0; i < boxes.size() && i < c.texts.size(); ++i) {
    EXPECT_EQ(boxes[i].text, c.texts[i]);
    EXPECT_EQ(boxes[i].owner, "Update Status");
  }
}

const char kDamaged[] =
    "A:\\DATA\\X.DAT\nThe compressed file is damaged and could not be expanded. Any earlier version on the "
    "destination is kept.";

INSTANTIATE_TEST_SUITE_P(
    Stops, ExpandStopTest,
    ::testing::Values(StopCase{"readerror", "C:\\DATA\\X.DAT", {"File error reading A:\\DATA\\X.DAT"}, FALSE},
                      StopCase{"writeerror", "C:\\DATA\\X.DAT", {"File error writing C:\\DATA\\X.DAT"}, FALSE},
                      StopCase{"full", "D:\\DATA\\X.DAT", {}, TRUE}, StopCase{"nospace", "C:\\DATA\\X.DAT", {}, TRUE},
                      StopCase{"truncated", "C:\\DATA\\X.DAT", {kDamaged}, FALSE},
                      StopCase{"baddictionary", "C:\\DATA\\X.DAT", {kDamaged}, FALSE},
                      StopCase{"badmode", "C:\\DATA\\X.DAT", {kDamaged}, FALSE}),
    fendral::test::ByItsName);

TEST_F(ExpandTest, DamagedStreamMessageIsCaptionedAsAFileError) {
  std::string member = Compressed(TextData(9000, 9));
  member.resize(member.size() - 40);
  set.Disk(1).Member("\\DATA\\X.DAT", member, kMid);
  std::vector<RobotBox> boxes;
  Outcome outcome = Expand("A:\\DATA\\X.DAT", "C:\\DATA\\X.DAT", _A_ARCH, 0, FALSE, Boxes(&boxes, 1));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, kDamaged);
  EXPECT_EQ(boxes[0].caption, "File Error ");
  EXPECT_EQ(boxes[0].flags, (UINT)(MB_TASKMODAL | MB_ICONEXCLAMATION));
  EXPECT_NE(std::find(outcome.transcript.begin(), outcome.transcript.end(), "beep 0"), outcome.transcript.end());
  EXPECT_FALSE(pc.Exists("C:\\DATA\\X.DAT"));
}

// ---------------------------------------------------------------------------
// Expansions that cannot start: -1, and an existing destination unharmed.

TEST_F(ExpandTest, MissingMemberCreatesNothing) {
  set.Disk(1);
  std::vector<RobotBox> boxes;
  Outcome outcome = Expand("A:\\DATA\\NONE.DAT", "C:\\DATA\\NONE.DAT", _A_ARCH, 0, FALSE, Boxes(&boxes, 1));
  EXPECT_EQ(outcome.nResult, -1);
  EXPECT_FALSE(outcome.fUpdated);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Unable to open input file");
  EXPECT_EQ(boxes[0].flags, (UINT)MB_OK);
  EXPECT_FALSE(pc.Exists("C:\\DATA"));
}

TEST_F(ExpandTest, FullDestinationDiskKeepsTheExistingDestination) {
  set.Disk(1).Member("\\DATA\\X.DAT", Compressed(TextData(3000, 10)), kMid);
  pc.Write("D:\\DATA\\X.DAT", "the old file", {.attrib = _A_RDONLY});
  Win16InjectDriveFault(3, WIN16_DRIVE_FULL, 0);
  std::vector<RobotBox> boxes;
  // The first write of the new file finds the disk full: the run ends as out
  // of space, with nothing more to say here.
  Outcome outcome = Expand("A:\\DATA\\X.DAT", "D:\\DATA\\X.DAT", _A_ARCH, 0, FALSE, Boxes(&boxes, 0));
  EXPECT_EQ(outcome.nResult, 1);
  EXPECT_FALSE(outcome.fUpdated);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(pc.Read("D:\\DATA\\X.DAT"), "the old file");
  EXPECT_TRUE(pc.LeftoverFiles().empty());
  unsigned uAttrib = 0;
  ASSERT_EQ(_dos_getfileattr("D:\\DATA\\X.DAT", &uAttrib), 0u);
  EXPECT_TRUE(uAttrib & _A_RDONLY);
  EXPECT_TRUE(fOutOfSpace);
  EXPECT_TRUE(fAbort);
}

TEST_F(ExpandTest, DestinationThatCannotBeOpenedIsReported) {
  struct Case {
    const char *dest;
    std::vector<std::string> texts;
    BOOL fAbortAfter;
  } cases[] = {
      {"D:\\X.DAT", {"Destinationdrive D is not ready.", "Unable to open output file. "}, TRUE},
      // A directory that cannot be written is no file another program holds.
      {"C:\\RO\\X.DAT",
       {"Cannot write to C:\\RO: the directory is read-only for this user.\rUpdate aborted.",
        "Unable to open output file. "},
       TRUE},
  };
  set.Disk(1).Member("\\RO\\X.DAT", Compressed(TextData(3000, 11)), kMid);
  set.Disk(1).Member("\\X.DAT", Compressed(TextData(3000, 11)), kMid);
  pc.MkDir("C:\\RO");
  chmod(pc.Host("C:\\RO").c_str(), 0555);
  for (const Case &c : cases) {
    fAbort = FALSE;
    Win16ClearFaults();
    if (c.dest[0] == 'D') Win16InjectDriveFault(3, WIN16_DRIVE_NOT_READY, 0);
    std::string source = std::string("A:") + (c.dest + 2);
    std::vector<RobotBox> boxes;
    Outcome outcome = Expand(source, c.dest, _A_ARCH, 0, FALSE, Boxes(&boxes, c.texts.size()));
    EXPECT_EQ(outcome.nResult, -1) << c.dest;
    EXPECT_FALSE(outcome.fUpdated) << c.dest;
    EXPECT_EQ(fAbort, c.fAbortAfter) << c.dest;
    for (size_t i = 0; i < boxes.size(); ++i) EXPECT_EQ(boxes[i].text, c.texts[i]) << c.dest;
  }
  Win16ClearFaults();
  EXPECT_FALSE(pc.Exists("C:\\RO\\X.DAT"));
}

TEST_F(ExpandTest, ShortMemoryKeepsTheExistingDestination) {
  set.Disk(1).Member("\\X.DAT", Compressed(TextData(3000, 12)), kMid);
  pc.Write("C:\\X.DAT", "the old file");
  RobotBox box;
  int nResult = 0;
  Robot robot;
  robot.Run(
      [&](HINSTANCE) {
        hwndProgress = CreateDialog(hInstUpdate, "DISPLAYREST", 0, DISPLAYREST);
        // Room for the read buffer, not for the output buffer.
        DWORD cbUsed = 16ul * 1024 * 1024 - GlobalCompact(0);
        Win16SetGlobalHeapLimit(cbUsed + EXPAND_BUF_SIZE + 4096);
        nResult = ExpandMember("A:\\X.DAT", "C:\\X.DAT", _A_ARCH, 0, FALSE);
        Win16SetGlobalHeapLimit(16ul * 1024 * 1024);
        return 0;
      },
      [&](Robot &r) {
        box = r.ExpectMessageBox();
        box.Answer(IDOK);
        r.ExpectEnd();
      });
  EXPECT_FALSE(robot.Failed()) << robot.Failure();
  EXPECT_EQ(nResult, -1);
  EXPECT_FALSE(ExpandMemberUpdated());
  EXPECT_EQ(box.caption, "Fendral");
  EXPECT_EQ(box.flags, (UINT)(MB_TASKMODAL | MB_ICONHAND));
  const std::string head = "Not enough memory to read source file\r", tail = " bytes available.";
  ASSERT_GT(box.text.size(), head.size() + tail.size());
  EXPECT_EQ(box.text.substr(0, head.size()), head);
  EXPECT_EQ(box.text.substr(box.text.size() - tail.size()), tail);
  long lFree = std::stol(box.text.substr(head.size()));
  EXPECT_GT(lFree, 0);
  EXPECT_LT(lFree, EXPAND_BUF_SIZE);
  EXPECT_EQ(pc.Read("C:\\X.DAT"), "the old file");
}

// The answer always speaks of the expansion just ended.
TEST_F(ExpandTest, UpdatedFollowsTheLastExpansion) {
  std::string data = TextData(4000, 13);
  std::string damaged = Compressed(data);
  damaged.resize(damaged.size() / 2);
  set.Disk(1).Member("\\GOOD.DAT", Compressed(data), kMid).Member("\\BAD.DAT", damaged, kMid);
  std::vector<BOOL> updated;
  Robot robot;
  robot.Run(
      [&](HINSTANCE) {
        hwndProgress = CreateDialog(hInstUpdate, "DISPLAYREST", 0, DISPLAYREST);
        for (const char *name : {"GOOD", "BAD", "GOOD", "NONE"}) {
          std::string source = std::string("A:\\") + name + ".DAT", dest = std::string("C:\\") + name + ".DAT";
          ExpandMember(source.c_str(), dest.c_str(), _A_ARCH, 0, FALSE);
          updated.push_back(ExpandMemberUpdated());
        }
        return 0;
      },
      [](Robot &r) {
        r.ExpectMessageBox().Answer(IDOK);  // BAD.DAT is damaged
        r.ExpectMessageBox().Answer(IDOK);  // NONE.DAT is missing
        r.ExpectEnd();
      });
  EXPECT_FALSE(robot.Failed()) << robot.Failure();
  EXPECT_EQ(updated, (std::vector<BOOL>{TRUE, FALSE, TRUE, FALSE}));
}

// ---------------------------------------------------------------------------
// Split members.

class ExpandSplitTest : public ExpandTest, public ::testing::WithParamInterface<int> {};

TEST_P(ExpandSplitTest, MemberIsFollowedAcrossTheDisks) {
  int cDisks = GetParam();
  std::string data = RandomData(90000, 14);
  std::string member = Compressed(data);
  std::vector<size_t> cuts;
  for (int i = 1; i < cDisks; ++i) cuts.push_back(member.size() * static_cast<size_t>(i) / static_cast<size_t>(cDisks));
  SplitMember(Pieces(member, cuts));

  std::vector<long> shownAtPrompts;
  Outcome outcome = Expand("A:\\DATA\\BIG.DAT", "C:\\DATA\\BIG.DAT", _A_ARCH, 1, TRUE, [&](Robot &r) {
    for (int n = 2; n <= cDisks; ++n) {
      RobotBox ask = r.ExpectMessageBox();
      EXPECT_EQ(ask.text, "Please insert disk #" + std::to_string(n) + " into drive A:.");
      char szBytes[NUMBER_SIZE] = "";
      GetDlgItemText(hwndProgress, IDC_FILEBYTES, szBytes, sizeof szBytes);
      shownAtPrompts.push_back(std::stol(szBytes));
      r.Insert('A', n - 1);
      ask.Answer(IDOK);
    }
    r.ExpectEnd();
  });
  EXPECT_EQ(outcome.nResult, cDisks);
  EXPECT_TRUE(outcome.fUpdated);
  EXPECT_TRUE(pc.Read("C:\\DATA\\BIG.DAT") == data);
  ExpectStampAndAttrib("C:\\DATA\\BIG.DAT", kMid, _A_ARCH);
  // "Bytes Updated" counts up, and ends at the expanded size.
  ASSERT_EQ(shownAtPrompts.size(), static_cast<size_t>(cDisks - 1));
  EXPECT_GT(shownAtPrompts.front(), 0);
  EXPECT_TRUE(std::is_sorted(shownAtPrompts.begin(), shownAtPrompts.end()));
  EXPECT_LT(shownAtPrompts.back(), static_cast<long>(data.size()));
  EXPECT_EQ(outcome.bytesShown, std::to_string(data.size()));
  EXPECT_STREQ(SplitTable[0].szName, "\\DATA\\BIG.DAT");
  EXPECT_EQ(SplitTable[0].nNextDisk, 0);
}

INSTANTIATE_TEST_SUITE_P(Disks, ExpandSplitTest, ::testing::Values(2, 3),
                         [](const auto &test) { return std::to_string(test.param) + "Disks"; });

TEST_F(ExpandTest, CancelAtTheNextDiskPromptAsksFirst) {
  std::string member = Compressed(RandomData(50000, 15));
  SplitMember(Pieces(member, {member.size() / 2}));
  Outcome outcome = Expand("A:\\DATA\\BIG.DAT", "C:\\DATA\\BIG.DAT", _A_ARCH, 1, TRUE, [](Robot &r) {
    for (int nAnswer : {IDNO, IDYES}) {
      RobotBox ask = r.ExpectMessageBox();
      EXPECT_EQ(ask.text, "Please insert disk #2 into drive A:.");
      ask.Answer(IDCANCEL);
      RobotBox question = r.ExpectMessageBox();
      EXPECT_EQ(question.text, kPartialQuestion);
      EXPECT_EQ(question.flags, (UINT)MB_YESNO);
      question.Answer(nAnswer);
    }
    r.ExpectEnd();
  });
  EXPECT_EQ(outcome.nResult, 1);
  EXPECT_FALSE(outcome.fUpdated);
  EXPECT_TRUE(fAbort);
  EXPECT_FALSE(pc.Exists("C:\\DATA\\BIG.DAT"));
}

// A Cancel in the middle of a long member asks at once: No goes on, Yes
// stops the expansion and leaves the old file as it was.
TEST_F(ExpandTest, CancelInTheMiddleOfAMemberAsksAtOnce) {
  std::string data = RandomData(600000, 17);
  set.Disk(1).Member("\\DATA\\BIG.DAT", Compressed(data), kMid);
  set.Insert(1);
  for (int nAnswer : {IDNO, IDYES}) {
    pc.Write("C:\\DATA\\BIG.DAT", "the old file", kOld);
    fAbort = FALSE;
    std::string bytesAsked;
    Outcome outcome = Expand("A:\\DATA\\BIG.DAT", "C:\\DATA\\BIG.DAT", _A_ARCH, 0, FALSE, [&](Robot &r) {
      r.ExpectDialog("Update Status");
      r.Key(VK_ESCAPE);
      RobotBox question = r.ExpectMessageBox();
      bytesAsked = r.Text(IDC_FILEBYTES);
      EXPECT_EQ(question.text, kPartialQuestion);
      question.Answer(nAnswer);
      r.ExpectEnd();
    });
    EXPECT_EQ(outcome.fUpdated, nAnswer == IDNO);
    EXPECT_TRUE(pc.Read("C:\\DATA\\BIG.DAT") == (nAnswer == IDNO ? data : "the old file")) << nAnswer;
    EXPECT_LT(std::stoul(bytesAsked.empty() ? "0" : bytesAsked), data.size()) << "asked only at the end";
    EXPECT_EQ(fAbort != FALSE, nAnswer == IDYES);
    EXPECT_TRUE(pc.LeftoverFiles().empty());
  }
}

// Stops on the next disk: the partial destination goes.
struct NextDiskCase {
  const char *name;
  std::vector<std::string> texts;
};

class ExpandNextDiskTest : public ExpandTest, public ::testing::WithParamInterface<NextDiskCase> {};

TEST_P(ExpandNextDiskTest, StopOnTheNextDiskDeletesTheDestination) {
  const NextDiskCase &c = GetParam();
  std::string name = c.name;
  std::string member = Compressed(RandomData(50000, 16));
  std::vector<std::string> pieces = Pieces(member, {member.size() / 2});
  set.Disk(1).Split("\\DATA\\BIG.DAT", 1, 2).Member("\\DATA\\BIG.DAT", pieces[0], kMid);
  TransferDisk &disk2 = set.Disk(2);
  if (name == "otherfile") disk2.Split("\\DATA\\OTHER.DAT", 1, 0).Split("\\DATA\\BIG.DAT", 1, 0);
  if (name == "otherstart") disk2.Split("\\DATA\\BIG.DAT", 2, 0);
  if (name == "newer" || name == "missing" || name == "sharing") {
    disk2.Split("\\DATA\\BIG.DAT", 1, 0).Split("\\DATA\\NEXT.DAT", 2, 3);
  }
  if (name != "missing") disk2.Member("\\DATA\\BIG.DAT", pieces[1], name == "newer" ? kNew : kOld);
  set.Insert(1);
  ASSERT_EQ(LoadSplitTable('A'), 1);

  std::vector<RobotBox> boxes;
  Outcome outcome = Expand("A:\\DATA\\BIG.DAT", "C:\\DATA\\BIG.DAT", _A_ARCH, 0, TRUE, [&](Robot &r) {
    RobotBox ask = r.ExpectMessageBox();
    r.Insert('A', 1);
    // The control file of disk 2 is read first, then its piece is opened.
    if (name == "sharing") Win16InjectFault(WIN16_FAULT_OPEN, 1, WIN16_ESHARING);
    ask.Answer(IDOK);
    Boxes(&boxes, c.texts.size())(r);
  });
  EXPECT_EQ(outcome.nResult, 2);
  EXPECT_FALSE(outcome.fUpdated);
  EXPECT_FALSE(pc.Exists("C:\\DATA\\BIG.DAT"));
  EXPECT_EQ(BoxCount(outcome), 1 + static_cast<int>(c.texts.size()));
  for (size_t i = 0; i < boxes.size(); ++i) {
    EXPECT_EQ(boxes[i].text, c.texts[i]);
    EXPECT_EQ(boxes[i].caption, "File Error ");
  }
  if (name == "newer") {
    // The record of the other version is gone, from the table and the disk.
    EXPECT_STREQ(SplitTable[0].szName, "\\DATA\\NEXT.DAT");
    EXPECT_STREQ(SplitTable[1].szName, "");
    EXPECT_FALSE(ReadIniValue(pc, "A:\\~TARVEL~.002", "split.file", "\\DATA\\BIG.DAT").has_value());
    EXPECT_EQ(ReadIniValue(pc, "A:\\~TARVEL~.002", "split.file", "\\DATA\\NEXT.DAT"), "2 3");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Stops, ExpandNextDiskTest,
    ::testing::Values(NextDiskCase{"otherfile", {}}, NextDiskCase{"otherstart", {}}, NextDiskCase{"newer", {}},
                      NextDiskCase{"missing",
                                   {"A:\\DATA\\BIG.DAT\nThe file being updated, which has been split on this backup "
                                    "media, no longer exists on this disk. Any earlier version on the "
                                    "destination is kept."}},
                      NextDiskCase{"sharing", {"A Sharing Violation has occurred opening A:\\DATA\\BIG.DAT"}}),
    fendral::test::ByItsName);

}  // namespace
}  // namespace fendral::test
