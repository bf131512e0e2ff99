// Fuzz target for the INI parser behind the profile functions: any bytes
// parse, the text written back parses to the same text, and a key set into
// the parsed file reads back and can be deleted again.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "kernel/profile_file.h"

namespace {

void Check(bool ok) {
  if (!ok) {
    abort();
  }
}

// A name of letters and digits made from a few input bytes, so that it is
// always a name the parser keeps as it is.
std::string NameFrom(std::string_view bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdef0123456789";
  std::string name = "N";
  for (unsigned char c : bytes) {
    name += kAlphabet[c % (sizeof(kAlphabet) - 1)];
  }
  return name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string_view text(reinterpret_cast<const char *>(data), size);
  win16::ProfileFile file;
  file.Parse(text);
  const std::string written = file.Text();

  win16::ProfileFile again;
  again.Parse(written);
  Check(again.Text() == written);

  const std::string section = NameFrom(text.substr(0, std::min<size_t>(size, 3)));
  const std::string key = NameFrom(text.substr(std::min<size_t>(size, 3), 3));
  file.Set(section, key, "value");
  const std::string *value = file.Find(section, key);
  Check(value != nullptr && *value == "value");
  file.DeleteKey(section, key);
  Check(file.Find(section, key) == nullptr);
  return 0;
}
