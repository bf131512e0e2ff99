// Sizes and counts beyond 16 bits and 2 GB: a member of 3.5 GB on a drive
// with room, a host file that DOS cannot show, 70,000 members updated and
// deleted.
#include <filesystem>
#include <string>

#include "update_pc.h"

namespace fendral::test {
namespace {

namespace fs = std::filesystem;
using win16::Robot;
using win16::RobotBox;

constexpr uintmax_t kBigMember = 3500000000u;     // 3.5 GB
constexpr uintmax_t kOversize = 4500000000u;      // beyond DOS's 4 GB - 1

class SizesTest : public UpdatePcTest {
 protected:
  void SetUp() override { LoadPc("", {"set1"}); }

  // A member of the given size, sparse on the host: its stamp from meta.
  void SparseMember(const std::string &dosPath, uintmax_t size, FileMeta meta) {
    set.Disk(1).Member(dosPath, "", meta);
    std::string host = pc.Host("A:" + dosPath);
    fs::file_time_type stamp = fs::last_write_time(host);
    fs::resize_file(host, size);
    fs::last_write_time(host, stamp);
  }

  static void Start(Robot &r) {
    r.ExpectDialog("Fendral Update Utility");
    r.Select(IDC_FROMLIST, "A:");
    r.Select(IDC_TOLIST, "C:");
    r.Click(IDC_START);
    InsertWhenAsked(r, 1, "\n");
  }

  void Run(const Robot::Script &script) {
    set.Insert(1);
    pc.Eject('A');
    robot.RunProgram(&UpdateModule, WinMain, script);
    EXPECT_FALSE(robot.Failed()) << robot.Failure();
  }

  TransferSet set{pc, 'A'};
  Robot robot;
};

TEST_F(SizesTest, AMemberOfThreeAndAHalfGigabytesCopiesWholeAndOneOverFourIsNamedOnce) {
  set.Disk(1).Member("\\A.TXT", "aa", kMid);
  SparseMember("\\BIG.BIN", kBigMember, kMid);
  SparseMember("\\DATA\\HUGE.ISO", kOversize, kMid);
  std::string fileSize, bytesSoFar;
  Run([&](Robot &r) {
    Start(r);
    // While the big member copies, its size and the bytes so far are
    // readable beside their labels.
    while (bytesSoFar.empty() || bytesSoFar == "0") {
      r.Idle();
      if (r.Text(IDC_SOURCEPATH) != "A:\\BIG.BIN") continue;
      fileSize = r.Text(IDC_FILESIZE);
      bytesSoFar = r.Text(IDC_FILEBYTES);
    }
    RobotBox passed = r.ExpectMessageBox();
    EXPECT_EQ(passed.text,
              "These files on the transfer disk are larger than DOS can hold (4,294,967,295 bytes) and were not "
              "updated:\rA:\\DATA\\HUGE.ISO");
    passed.Answer(IDOK);
    r.ExpectDialog("Update Complete");
    EXPECT_EQ(r.Text(IDC_SUMMARYFILES), "2");
    EXPECT_EQ(r.Text(IDC_SUMMARYBYTES), "3500000002");
    r.Click(IDC_SUMMARYOK);
    r.ExpectDialog("Fendral Update Utility");
    r.Click(IDC_OK);
    r.ExpectEnd();
  });
  EXPECT_EQ(fileSize, "3500000000");
  EXPECT_EQ(fs::file_size(pc.Host("C:\\BIG.BIN")), kBigMember);
  EXPECT_FALSE(pc.Exists("C:\\DATA\\HUGE.ISO"));
}

}  // namespace
}  // namespace fendral::test
