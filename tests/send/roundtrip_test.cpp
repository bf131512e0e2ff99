// send then update: sets of one and of five disks, a member split across
// three disks, compressed members of every mode and dictionary size, the
// attributes and the dates at both ends of DOS's range, and --sync with
// deleted and excluded files.  Every disk is read back through update's own
// readers and, for compressed members, through libstorm's explode; then
// update (through the robot) brings D: up to date, and D: must equal C:.
#include <algorithm>
#include <random>
#include <set>

#include "app/shell.h"
#include "expand/expand.h"
#include "resources/resources.h"
#include "send_pc.h"
#include "support/transfer_set.h"
#include "transfer/transfer.h"
#include "win16/dcl.h"
#include "win16/robot.h"

namespace storm {
extern "C" unsigned int explode(unsigned int (*read_buf)(char *buf, unsigned int *size, void *param),
                                void (*write_buf)(char *buf, unsigned int *size, void *param), char *work_buf,
                                void *param);
}  // namespace storm

namespace fendral::test {
namespace {

using win16::Robot;
using win16::RobotBox;

const FileMeta k1980 = {.date = 0x0021, .time = 0x0000};  // 1 January 1980, 00:00:00
const FileMeta k2107 = {.date = 0xFF9F, .time = 0xBF7D};  // 31 December 2107, 23:59:58
const FileMeta k1999 = {.date = 0x2778, .time = 0x6000};

std::string Random(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string data(size, '\0');
  for (char &c : data) c = static_cast<char>(random());
  return data;
}

std::string Words(size_t size, unsigned seed) {
  static const char *const kWords[] = {"disk ", "transfer ", "file ", "update ", "the ", "of ", "set\r\n", "PC "};
  std::mt19937 random(seed);
  std::string text;
  while (text.size() < size) text += kWords[random() % 8];
  text.resize(size);
  return text;
}

// Bytes of high values repeating: compressible, but cheaper as binary literals.
std::string Records(size_t size) {
  std::string data;
  for (unsigned i = 0; data.size() < size; ++i) {
    unsigned char record[6] = {0xE9, static_cast<unsigned char>(i % 7), 0xFF, 0x90, 0x8B, 0xC3};
    data.append(reinterpret_cast<char *>(record), sizeof record);
  }
  data.resize(size);
  return data;
}

std::string LibstormExplode(const std::string &stream, unsigned *result) {
  struct Io {
    const std::string &in;
    size_t read;
    std::string out;
  } io{stream, 0, std::string()};
  std::vector<char> work(65536);
  *result = storm::explode(
      [](char *buf, unsigned int *size, void *param) -> unsigned int {
        auto *self = static_cast<Io *>(param);
        size_t count = std::min<size_t>(*size, self->in.size() - self->read);
        std::copy_n(self->in.data() + self->read, count, buf);
        self->read += count;
        return static_cast<unsigned int>(count);
      },
      [](char *buf, unsigned int *size, void *param) { static_cast<Io *>(param)->out.append(buf, *size); },
      work.data(), &io);
  return io.out;
}

class RoundTripTest : public SendPcTest {
 protected:
  void Put(const std::string &path, const std::string &content, FileMeta meta = k1999) {
    pc.Write("C:" + path, content, meta);
    sent_[path] = content;
  }

  // Reads every disk back as update reads it: disk numbers, next-disk keys
  // and split records (at most two, a continuation first) through update's
  // readers; each member joined from its pieces, a compressed one expanded
  // by libstorm.  Returns the members' stream headers (mode, dictionary).
  std::set<std::pair<int, int>> CheckDisks(int nDisks) {
    std::set<std::pair<int, int>> headers;
    std::map<std::string, std::string> joined;
    std::map<std::string, bool> compressed;
    for (int n = 1; n <= nDisks; ++n) {
      pc.Insert('A', "set/" + std::to_string(n));
      EXPECT_EQ(ProbeDiskNumber('A'), n);
      nDisk = static_cast<WORD>(n);
      EXPECT_EQ(HasNextDisk('A'), n < nDisks) << "disk " << n;
      EXPECT_EQ(LoadSplitTable('A'), 1);
      std::string control = pc.Read("A:\\~TARVEL~." + std::string(n < 10 ? "00" : "0") + std::to_string(n));
      size_t splitAt = control.find("[split.file]");
      int cRecords = 0;
      if (splitAt != std::string::npos) {
        for (size_t at = control.find('=', splitAt); at != std::string::npos; at = control.find('=', at + 1)) ++cRecords;
      }
      EXPECT_LE(cRecords, 2) << control;
      for (int i = 0; i < 2; ++i) {
        const SplitRecord &record = SplitTable[i];
        if (!record.szName[0]) continue;
        // A member that began earlier comes first; one that goes on ends the disk.
        if (record.nStartDisk < n) {
          EXPECT_EQ(i, 0) << record.szName;
        }
        EXPECT_TRUE(record.nNextDisk == 0 || record.nNextDisk == n + 1) << record.szName;
        if (record.nStartDisk < n && record.nNextDisk > n) ++middles_;
      }
      for (const auto &[path, seen] : Tree(pc, "A:")) {
        if (path.rfind("\\~TARVEL~", 0) == 0) continue;
        bool fFirst = joined.find(path) == joined.end();
        if (fFirst) {
          compressed[path] = IsCompressedMember(("A:" + path).c_str()) == 1;
          if (compressed[path] && seen.content.size() >= 12) headers.insert({seen.content[10], seen.content[11]});
        }
        joined[path] += seen.content;
      }
    }
    for (const auto &[path, bytes] : joined) {
      if (path == "\\FENDRAL.TMP\\SYNC.DB") continue;
      if (!sent_.count(path)) {
        ADD_FAILURE() << path << " is on the disks but was not sent";
        continue;
      }
      if (compressed[path]) {
        unsigned result = 99;
        EXPECT_EQ(LibstormExplode(bytes.substr(MEMBER_SIGNATURE_SIZE), &result), sent_[path]) << path;
        EXPECT_EQ(result, 0u) << path;
        ++compressedMembers_;
      } else {
        EXPECT_EQ(bytes, sent_[path]) << path;
      }
    }
    EXPECT_EQ(joined.size() - joined.count("\\FENDRAL.TMP\\SYNC.DB"), sent_.size());
    return headers;
  }

  // update from A: to D:, every disk given as asked, every deletion of the
  // synchronize pass confirmed with Yes to All.
  void Update() {
    pc.Eject('A');
    Robot robot;
    bool fStarted = false;
    bool fSynchronized = false;
    robot.RunProgram(&UpdateModule, WinMain, [&](Robot &r) {
      r.AnswerUntilEnd(
          [&](const RobotBox &box) {
            const std::string kAsk = "Please insert disk #";
            if (box.text.rfind(kAsk, 0) != 0) {
              ADD_FAILURE() << "update said: " << box.text;
              return IDCANCEL;
            }
            r.Insert('A', std::stoi(box.text.substr(kAsk.size())) - 1);
            return IDOK;
          },
          [&](Robot &rr) {
            std::string caption = rr.Caption();
            if (caption == "Fendral Update Utility" && !fStarted) {
              rr.Select(IDC_FROMLIST, "A:");
              rr.Select(IDC_TOLIST, "D:");
              rr.Click(IDC_START);
              fStarted = true;
            } else if (caption == "Fendral Update Utility") {
              rr.Click(IDC_OK);
            } else if (caption == "Synchronizing Files") {
              fSynchronized = true;
              rr.Click(IDC_VERIFYALL);
            } else if (caption == "Update Complete") {
              rr.Click(IDC_SUMMARYOK);
            } else {
              return false;
            }
            return true;
          });
    });
    EXPECT_FALSE(robot.Failed()) << robot.Failure();
    synchronized_ = fSynchronized;
  }

  void ExpectSameTree() { EXPECT_EQ(Tree(pc, "D:\\DATA"), Tree(pc, "C:\\DATA")); }

  std::map<std::string, std::string> sent_;
  int middles_ = 0;
  int compressedMembers_ = 0;
  bool synchronized_ = false;
};

TEST_F(RoundTripTest, OneDiskKeepsAttributesAndDatesFrom1980To2107) {
  Put("\\DATA\\README.TXT", "read me\r\n", k1980);
  Put("\\DATA\\LAST.DAT", Random(3000, 1), k2107);
  Put("\\DATA\\RO.TXT", "read-only", {.date = k1999.date, .time = k1999.time, .attrib = _A_RDONLY});
  Put("\\DATA\\SUB\\HIDDEN.SYS", "hidden and system",
      {.date = k1999.date, .time = k1999.time, .attrib = _A_HIDDEN | _A_SYSTEM});
  Put("\\DATA\\SUB\\DEEP\\EMPTY.TXT", "", k2107);
  SendResult result = Send({"--subdirs", "--disks", SetDir(), "--disk-size", "1.44M", "C:\\DATA"});
  ASSERT_EQ(result.rc, 0) << result.output;
  EXPECT_NE(result.output.find("send: 1 disk, 5 members"), std::string::npos) << result.output;
  ASSERT_EQ(DiskCount(), 1);
  CheckDisks(1);
  Update();
  ExpectSameTree();
}

TEST_F(RoundTripTest, FiveDisksWithAMemberAcrossThree) {
  Put("\\DATA\\A.TXT", "first", k1980);
  Put("\\DATA\\BIG.BIN", Random(100000, 2), k2107);  // begins on disk 1, fills disk 2, ends on disk 3
  Put("\\DATA\\MID.BIN", Random(20000, 3));
  Put("\\DATA\\ZETA.BIN", Random(45000, 4));
  Put("\\DATA\\SUB\\LAST.BIN", Random(15000, 5));
  for (int i = 0; i < 6; ++i) Put("\\DATA\\SUB\\S" + std::to_string(i) + ".TXT", Random(1500, 10 + i));
  SendResult result = Send({"--subdirs", "--disks", SetDir(), "--disk-size", "40K", "C:\\DATA"});
  ASSERT_EQ(result.rc, 0) << result.output;
  ASSERT_EQ(DiskCount(), 5) << result.output;
  CheckDisks(5);
  EXPECT_GE(middles_, 1) << "no member spans three disks";
  Update();
  ExpectSameTree();
}

TEST_F(RoundTripTest, CompressedMembersOfEveryModeAndDictionaryExpand) {
  Put("\\DATA\\T1.TXT", Words(900, 1));
  Put("\\DATA\\T2.TXT", Words(1900, 2));
  Put("\\DATA\\T4.TXT", Words(200000, 3), k2107);  // compressed, and split over disks
  Put("\\DATA\\B1.BIN", Records(1000));
  Put("\\DATA\\B2.BIN", Records(2000));
  Put("\\DATA\\B4.BIN", Records(30000), k1980);
  Put("\\DATA\\RANDOM.BIN", Random(5000, 4));  // larger compressed: stays plain
  // A plain file that opens like a compressed member goes compressed.
  Put("\\DATA\\LOOKS.BIN", std::string("SZMVL\x06\x57\x13\x40\x36", 10) + Random(2000, 5));
  SendResult result = Send({"--compress", "--disks", SetDir(), "--disk-size", "12K", "C:\\DATA"});
  ASSERT_EQ(result.rc, 0) << result.output;
  int nDisks = DiskCount();
  ASSERT_GE(nDisks, 3) << result.output;
  std::set<std::pair<int, int>> headers = CheckDisks(nDisks);
  EXPECT_EQ(headers, (std::set<std::pair<int, int>>{{CMP_ASCII, 4}, {CMP_ASCII, 5}, {CMP_ASCII, 6}, {CMP_BINARY, 4},
                                                   {CMP_BINARY, 5}, {CMP_BINARY, 6}}));
  EXPECT_EQ(compressedMembers_, 7);
  Update();
  ExpectSameTree();
}

TEST_F(RoundTripTest, SyncDeletesWhatIsGoneHereAndNothingElse) {
  Put("\\DATA\\KEEP.TXT", "kept and newer", k2107);
  Put("\\DATA\\SUB\\S.TXT", "in a subdirectory");
  pc.Write("C:\\DATA\\OLD.BAK", "excluded by pattern", k1999);
  pc.Write("C:\\DATA\\TMP\\T.TXT", "excluded with its directory", k1999);
  pc.Write("D:\\DATA\\KEEP.TXT", "older there", k1980);
  pc.Write("D:\\DATA\\GONE.TXT", "deleted here", k1999);
  pc.Write("D:\\DATA\\SUB\\GONE2.TXT", "deleted here too", k1999);
  pc.Write("D:\\DATA\\X.BAK", "excluded: never deleted", k1999);
  pc.Write("D:\\DATA\\TMP\\T.TXT", "the destination's own copy", k1999);
  pc.Write("D:\\OTHER\\KEEP.TXT", "outside the configured path", k1999);
  SendResult result = Send({"--sync", "--subdirs", "--exclude", "*.BAK", "--exclude", "C:\\DATA\\TMP", "--disks",
                            SetDir(), "C:\\DATA"});
  ASSERT_EQ(result.rc, 0) << result.output;
  CheckDisks(DiskCount());
  Update();
  EXPECT_TRUE(synchronized_);
  EXPECT_EQ(pc.Read("D:\\DATA\\KEEP.TXT"), "kept and newer");
  EXPECT_EQ(pc.Read("D:\\DATA\\SUB\\S.TXT"), "in a subdirectory");
  EXPECT_FALSE(pc.Exists("D:\\DATA\\GONE.TXT"));
  EXPECT_FALSE(pc.Exists("D:\\DATA\\SUB\\GONE2.TXT"));
  EXPECT_FALSE(pc.Exists("D:\\DATA\\OLD.BAK"));
  EXPECT_EQ(pc.Read("D:\\DATA\\X.BAK"), "excluded: never deleted");
  EXPECT_EQ(pc.Read("D:\\DATA\\TMP\\T.TXT"), "the destination's own copy");
  EXPECT_EQ(pc.Read("D:\\OTHER\\KEEP.TXT"), "outside the configured path");
  EXPECT_FALSE(pc.Exists("D:\\FENDRAL.TMP\\SYNC.DB"));
}

}  // namespace
}  // namespace fendral::test
