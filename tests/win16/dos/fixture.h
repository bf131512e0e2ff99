// A small PC for the DOS tests: a fixed C: and a removable A: with an empty
// slot, loaded before each test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/pc.h"
#include "win16/dos.h"
#include "win16/faults.h"

namespace fendral::test {

class DosTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Configure();
    pc.Load();
  }
  // Adds the drives; a test class may add others.
  virtual void Configure() { pc.Removable('A').Fixed('C'); }

  // Every name _dos_findfirst/_dos_findnext give for mask.
  static std::vector<std::string> List(const char *mask, unsigned attrib = _A_NORMAL) {
    std::vector<std::string> names;
    struct find_t found;
    for (unsigned rc = _dos_findfirst(mask, attrib, &found); rc == 0; rc = _dos_findnext(&found))
      names.emplace_back(found.name);
    return names;
  }

  static std::string ReadAll(const char *path) {
    int fd = _open(path, _O_RDONLY | _O_BINARY);
    if (fd < 0) return "<" + std::to_string(errno) + ">";
    std::string text;
    char buffer[256];
    for (int n; (n = _read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
    _close(fd);
    return text;
  }

  static int WriteNew(const char *path, const std::string &text) {
    int fd = _open(path, _O_CREAT | _O_TRUNC | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (fd < 0) return -1;
    int n = _write(fd, text.data(), static_cast<unsigned>(text.size()));
    _close(fd);
    return n;
  }

  TestPc pc;
};

}  // namespace fendral::test
