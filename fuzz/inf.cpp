// Fuzz target for the installer's INF loader and its lookups: any bytes
// load into an image that ends as every image does, and every lookup on
// it, with names and buffer sizes taken from the input, stays inside the
// image and inside its output buffer.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "infparse/infparse.h"
#include "install/install.h"

namespace {

void Check(bool ok) {
  if (!ok) abort();
}

// A PC with one fixed drive, made once; the input is written to C:\F.INF.
bool MakePc() {
  char szRoot[] = "/tmp/fendral-fuzz-inf-XXXXXX";
  if (mkdtemp(szRoot) == nullptr) return false;
  std::string root = szRoot;
  std::string ini = root + "/pc.ini";
  FILE *f = fopen(ini.c_str(), "w");
  if (!f) return false;
  fputs("[drives]\nC = fixed, c\n[system]\ncwd = C:\\\n", f);
  fclose(f);
  if (mkdir((root + "/c").c_str(), 0755) != 0) return false;
  setenv("FENDRAL_PC", ini.c_str(), 1);
  return Win16LoadPc();
}

// Every output is written into a buffer just as large as the input says,
// with a guard after it that must stay.
constexpr char kGuard[] = "GUARD!";

struct Output {
  char buf[200 + sizeof kGuard];
  int cb;
  explicit Output(int n) : cb(n) {
    std::memset(buf, 'u', sizeof buf);
    std::memcpy(buf + cb, kGuard, sizeof kGuard);
  }
  void CheckGuard(int nFound) const {
    Check(std::memcmp(buf + cb, kGuard, sizeof kGuard) == 0);
    Check(nFound == 0 || nFound == 1);
    Check(std::strlen(buf) < (size_t)cb);
  }
};

bool InImage(PINF pinf, LPCSTR lpsz) { return lpsz >= pinf->lpImage && lpsz < pinf->lpImage + pinf->cbImage; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  if (!MakePc()) abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // The first bytes choose the names and buffer sizes; the rest is the file.
  if (size < 4) return 0;
  int cbOut = 1 + data[0] % 200;
  size_t cchSection = data[1] % 8;
  size_t cchKey = data[2] % 8;
  int nField = data[3] % 6;
  data += 4;
  size -= 4;
  std::string section(reinterpret_cast<const char *>(data), std::min(cchSection, size));
  std::string key(reinterpret_cast<const char *>(data) + section.size(), std::min(cchKey, size - section.size()));
  section = section.c_str();
  key = key.c_str();

  int hFile = _open("C:\\F.INF", _O_CREAT | _O_TRUNC | _O_RDWR | _O_BINARY, _S_IREAD | _S_IWRITE);
  Check(hFile != -1);
  Check(_write(hFile, data, (unsigned)size) == (int)size);
  _close(hFile);

  PINF pinf = INFOPEN("C:\\F.INF");
  if (pinf == nullptr) {
    Check(size > (size_t)INF_MAX_FILE);
    return 0;
  }
  Check(pinf->cbImage >= 3);
  Check(std::memcmp(pinf->lpImage + pinf->cbImage - 3, "\0\0\x1A", 3) == 0);

  // Every section the image holds, walked line by line and field by field.
  for (LPCSTR lpsz = pinf->lpImage; lpsz < pinf->lpImage + pinf->cbImage; ++lpsz) {
    if (*lpsz != '[' || (lpsz > pinf->lpImage && lpsz[-1] != '\0')) continue;
    LPCSTR lpszEnd = std::strchr(lpsz, ']');
    if (lpszEnd == nullptr) continue;
    std::string name(lpsz + 1, lpszEnd);
    LPSTR lpszLine = INFFINDSECTION(pinf, name.c_str());
    int cLines = INFLINECOUNT(lpszLine);
    for (int i = 0; lpszLine != nullptr; ++i, lpszLine = INFNEXTLINE(lpszLine)) {
      Check(InImage(pinf, lpszLine) && i < cLines);
      Output out(cbOut);
      out.CheckGuard(INFPARSEFIELD(lpszLine, nField, out.buf, out.cb));
    }
  }

  Output value(cbOut);
  value.CheckGuard(INFGETPROFILESTRING(pinf, section.c_str(), key.c_str(), value.buf, value.cb));
  std::string dotted = section + "." + key;
  char szDotted[32];
  std::strcpy(szDotted, dotted.c_str());
  Output looked(cbOut);
  looked.CheckGuard(INFLOOKUP(szDotted, looked.buf, looked.cb));
  Check(dotted == szDotted);
  INFCLOSE(pinf);
  Check(pinfDefault == nullptr);
  return 0;
}
