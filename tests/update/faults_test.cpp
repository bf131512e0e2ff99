// A user's file survives whatever stops a run: every system call the layer
// makes failing at its first, a middle and its last call, during a plain
// copy.  After each case the destination is either the member, whole
// and with the member's stamp, or byte for byte what it was; no new file is
// left beside it; and the ledger on the disk records it only when it is the
// member.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/pass.h"
#include "host/system_calls.h"
#include "update_pc.h"
#include "win16/faults.h"

namespace fendral::test {
namespace {

using win16::Robot;
using win16::RobotBox;

const char kDest[] = "C:\\DATA\\FILE.DAT";
const char kOldBytes[] = "the previous version, which must survive";

struct Scenario {
  const char *name;
  void (*build)(TransferSet &set, const std::string &data);
};

const Scenario kScenarios[] = {
    {"plain", [](TransferSet &set, const std::string &data) { set.Disk(1).Member("\\DATA\\FILE.DAT", data, kNew); }},
};

// The calls that can fail on the way of a copy.
const char *const kCalls[] = {"openat2", "read",     "write",     "close",  "renameat",
                              "fsync",   "setxattr", "utimensat", "chmod",  "unlinkat"};

class FaultMatrix : public UpdatePcTest, public ::testing::WithParamInterface<Scenario> {
 protected:
  void SetUp() override {
    LoadPc("", {"set1", "set2"});
    StartModule();
    data = std::string(200000, '\0');
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>((i * 7919 + i / 300) & 0xFF);
    GetParam().build(set, data);
  }

  void Restore() {
    pc.Write(kDest, kOldBytes, kOld);
    std::remove(pc.Host("C:\\FENDRAL\\FENDRAL.DB").c_str());
    fAbort = fOutOfSpace = fPassAgain = fSplitPending = FALSE;
    lFilesUpdated = lBytesUpdated = 0;
    nListLines = 0;
    ForgetJoinedMember();
    set.Insert(1);
  }

  // Every question answered as a user in a hurry would: disks put in when
  // asked for, Yes to the Cancel, OK to what is told, Cancel to the system.
  static int Answer(Robot &r, const RobotBox &box) {
    const std::string kInsert = "Please insert disk #";
    if (box.text.rfind(kInsert, 0) == 0) {
      r.Insert('A', std::stoi(box.text.substr(kInsert.size())) - 1);
      return IDOK;
    }
    if (box.caption == "System Error") return IDCANCEL;
    if ((box.flags & 0x0F) == MB_YESNO) return IDYES;
    return IDOK;
  }

  void Run() {
    Robot robot;
    robot.Run(
        [&](HINSTANCE) {
          hwndProgress = CreateDialog(hInstUpdate, "DISPLAYREST", 0, DISPLAYREST);
          AllocCopyBuffer();
          UpdatePass("A:\\*.*", "C:\\");
          FreeCopyBuffer();
          DestroyWindow(hwndProgress);
          hwndProgress = 0;
          Win16FlushProfiles();
          return 0;
        },
        [](Robot &r) { r.AnswerUntilEnd([&r](const RobotBox &box) { return Answer(r, box); }); });
    EXPECT_FALSE(robot.Failed()) << robot.Failure();
  }

  void ExpectInvariants(bool fMayBeUpdated) {
    std::string bytes = pc.Read(kDest);
    struct find_t ft;
    ASSERT_EQ(_dos_findfirst(kDest, ATTR_FILES, &ft), 0u) << "the destination is gone";
    bool fUpdated = bytes == data;
    if (!fUpdated) {
      EXPECT_EQ(bytes, kOldBytes) << "the destination is neither the member nor what it was";
    }
    if (!fMayBeUpdated) {
      EXPECT_FALSE(fUpdated);
    }
    if (ft.wr_date == kNew.date && ft.wr_time == kNew.time) {
      EXPECT_TRUE(fUpdated) << "the member's stamp on other bytes";
    }
    EXPECT_EQ(pc.LeftoverFiles(), std::vector<std::string>{});
    std::ifstream ledger(pc.Host("C:\\FENDRAL\\FENDRAL.DB"), std::ios::binary);
    std::stringstream text;
    text << ledger.rdbuf();
    if (text.str().find("FILE.DAT=") != std::string::npos) {
      EXPECT_TRUE(fUpdated) << "the ledger records bytes it has not";
    }
  }

  std::string data;
  TransferSet set{pc, 'A'};
};

TEST_P(FaultMatrix, EveryFailingCallLeavesTheFileWholeOrUpdated) {
  Restore();
  win16::host::ResetCallCounts();
  Run();
  ExpectInvariants(true);
  ASSERT_EQ(pc.Read(kDest), data) << "the run without faults updates the file";
  std::vector<std::pair<const char *, unsigned long>> counts;
  for (const char *call : kCalls) counts.emplace_back(call, win16::host::CallCount(call));

  for (const auto &[call, n] : counts) {
    for (unsigned long k : {1UL, (n + 1) / 2, n}) {
      if (k == 0) continue;
      SCOPED_TRACE(std::string(call) + " #" + std::to_string(k) + " of " + std::to_string(n));
      Restore();
      win16::host::FailCall(call, k, call == std::string("write") ? ENOSPC : EIO);
      Run();
      win16::host::ClearCallFaults();
      ExpectInvariants(true);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultMatrix, ::testing::ValuesIn(kScenarios),
                         [](const ::testing::TestParamInfo<Scenario> &p) { return std::string(p.param.name); });

}  // namespace
}  // namespace fendral::test
