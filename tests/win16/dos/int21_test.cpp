// INT 21h through DOS3Call.
#include <cstring>

#include "fixture.h"

namespace fendral::test {
namespace {

// Calls DOS by its function numbers, as a program does that fills registers and issues INT 21h.
// Call builds the registers, passes them to DOS3Call and returns them as DOS left them, so a test
// reads the carry flag and ax from the result. Current drive, transfer area and last error stay in
// DOS between calls, and later lines rely on them.
class Int21Test : public DosTest {
 protected:
  static DOSREGS Call(WORD ax, void *ds = nullptr, WORD dx = 0, WORD cx = 0) {
    DOSREGS regs = {};
    regs.ax = ax;
    regs.dx = dx;
    regs.cx = cx;
    regs.ds = ds;
    DOS3Call(&regs);
    return regs;
  }
  // Lets a string literal be passed as the path, which would not convert to void * by itself.
  static DOSREGS Call(WORD ax, const char *path) { return Call(ax, static_cast<void *>(const_cast<char *>(path))); }
};

TEST_F(Int21Test, CurrentDriveAndDirectory) {
  // The low byte of ax counts drives from 0, so 2 is C:. Function 47h below counts from 1, with 0
  // for the current drive.
  EXPECT_EQ(Call(0x1900).ax & 0xFF, 2);  // C:
  pc.MkDir("C:\\APP");
  char cwd[64];
  DOSREGS regs = Call(0x4700, cwd, 0);
  EXPECT_EQ(regs.cflag, 0);
  EXPECT_STREQ(cwd, "");  // the root: nothing after "C:\"
  EXPECT_EQ(Call(0x3B00, "C:\\APP").cflag, 0);
  Call(0x4700, cwd, 3);
  EXPECT_STREQ(cwd, "APP");
  regs = Call(0x3B00, "C:\\NONE");
  EXPECT_EQ(regs.cflag, 1);
  EXPECT_EQ(regs.ax, DOSERR_PATH_NOT_FOUND);
  regs = Call(0x4700, cwd, 17);
  EXPECT_EQ(regs.cflag, 1);
  EXPECT_EQ(regs.ax, DOSERR_INVALID_DRIVE);
  regs = Call(0x0E00, nullptr, 0);  // A:
  EXPECT_EQ(regs.ax & 0xFF, 3);     // drives up to C:
  EXPECT_EQ(Call(0x1900).ax & 0xFF, 0);
  // The call reports no error to look at; asking for the current drive shows that nothing changed.
  Call(0x0E00, nullptr, 20);  // no U: - stays on A:
  EXPECT_EQ(Call(0x1900).ax & 0xFF, 0);
}

TEST_F(Int21Test, MakeDirectoryAndExtendedError) {
  pc.MkDir("C:\\OLD");
  EXPECT_EQ(Call(0x3900, "C:\\NEW").cflag, 0);
  DOSREGS regs = Call(0x3900, "C:\\NO\\NEW");
  EXPECT_EQ(regs.cflag, 1);
  EXPECT_EQ(regs.ax, DOSERR_PATH_NOT_FOUND);
  // Function 59h gives the error of the last failed call, so it has to come right after it.
  EXPECT_EQ(Call(0x5900).ax, DOSERR_PATH_NOT_FOUND);
  regs = Call(0x3900, "C:\\OLD");
  EXPECT_EQ(regs.ax, DOSERR_ACCESS_DENIED);
  EXPECT_EQ(Call(0x5900).ax, DOSERR_ACCESS_DENIED);
}

TEST_F(Int21Test, FreeSpace) {
  DOSREGS regs = Call(0x3600, nullptr, 3);
  // This function marks failure by 0xFFFF in ax, not by the carry flag.
  EXPECT_NE(regs.ax, 0xFFFF);
  EXPECT_LE(regs.dx, 65535);
  EXPECT_EQ(regs.cx, 512);
  EXPECT_EQ(Call(0x3600, nullptr, 0).ax, regs.ax);  // 0 is the current drive, C:
  EXPECT_EQ(Call(0x3600, nullptr, 4).ax, 0xFFFF);   // no D:
  SetErrorMode(SEM_FAILCRITICALERRORS);
  EXPECT_EQ(Call(0x3600, nullptr, 1).ax, 0xFFFF);  // A: holds no disk
}

TEST_F(Int21Test, SearchesFillTheTransferArea) {
  pc.Write("C:\\D\\ONE.TXT", "1");
  pc.Write("C:\\D\\TWO.TXT", "22", {.date = 0x2821, .time = 0x6000});
  unsigned char dta[43], other[43];
  // Filled with a byte other than zero, so the name ends properly only if the search writes its
  // closing zero.
  std::memset(dta, 0xEE, sizeof dta);
  Call(0x1A00, dta);
  DOSREGS regs = Call(0x4E00, const_cast<char *>("C:\\D\\*.TXT"), 0, _A_NORMAL);
  ASSERT_EQ(regs.cflag, 0);
  EXPECT_STREQ(reinterpret_cast<char *>(dta + 30), "ONE.TXT");
  // A second search in another block, then back to the first.
  Call(0x1A00, other);
  ASSERT_EQ(Call(0x4E00, const_cast<char *>("C:\\D\\T*.*"), 0, _A_NORMAL).cflag, 0);
  EXPECT_STREQ(reinterpret_cast<char *>(other + 30), "TWO.TXT");
  // Function 4Fh goes on with the search held in the current transfer area, so the first block
  // must be set again.
  Call(0x1A00, dta);
  ASSERT_EQ(Call(0x4F00).cflag, 0);
  EXPECT_STREQ(reinterpret_cast<char *>(dta + 30), "TWO.TXT");
  EXPECT_EQ(dta[26] | (dta[27] << 8), 2);  // size
  // A packed DOS date: year 20 after 1980, month 1, day 1. The time 0x6000 has 12 in its hour
  // bits, which is noon.
  EXPECT_EQ(dta[24] | (dta[25] << 8), 0x2821);
  EXPECT_EQ(dta[22] | (dta[23] << 8), 0x6000);
  regs = Call(0x4F00);
  EXPECT_EQ(regs.cflag, 1);
  EXPECT_EQ(regs.ax, DOSERR_NO_MORE_FILES);
  regs = Call(0x4E00, const_cast<char *>("C:\\NONE\\*.*"), 0, _A_NORMAL);
  EXPECT_EQ(regs.ax, DOSERR_PATH_NOT_FOUND);
  EXPECT_EQ(Call(0x4000).ax, DOSERR_INVALID_FUNCTION);  // not offered
}

}  // namespace
}  // namespace fendral::test
