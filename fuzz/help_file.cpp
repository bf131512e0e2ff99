// Fuzz target for the help file reader: any bytes parse into topics whose
// lines are clean (no control characters, no trailing blanks, at most
// 1,024 characters, no empty lines at a topic's end); a context number
// finds the first topic that has it; wrapping a topic to any width keeps
// every line within the width and every character that is not a blank.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "shell/help_viewer_format.h"

namespace {

using win16::shell::HelpFile;
using win16::shell::HelpTopic;

constexpr size_t kMaxLineChars = 1024;

void Check(bool ok) {
  if (!ok) {
    abort();
  }
}

bool Clean(const std::string &text) {
  for (char ch : text) {
    unsigned char b = static_cast<unsigned char>(ch);
    if (b < 0x20 || b == 0x7F) {
      return false;
    }
  }
  return text.size() <= kMaxLineChars && (text.empty() || text.back() != ' ');
}

std::string NonBlanks(const std::vector<std::string> &lines) {
  std::string out;
  for (const std::string &line : lines) {
    for (char ch : line) {
      if (ch != ' ') {
        out += ch;
      }
    }
  }
  return out;
}

void CheckTopic(const HelpFile &file, size_t index, int nCols) {
  const HelpTopic &topic = file.topics[index];
  Check(Clean(topic.title));
  for (const std::string &line : topic.lines) {
    Check(Clean(line));
  }
  Check(topic.lines.empty() || !topic.lines.back().empty());
  if (topic.fHasContext) {
    const HelpTopic *pFound = win16::shell::FindHelpContext(file, topic.dwContext);
    Check(pFound != nullptr && pFound->fHasContext && pFound->dwContext == topic.dwContext && pFound <= &topic);
  }
  std::vector<std::string> shown = win16::shell::WrapHelpLines(topic.lines, nCols);
  for (const std::string &line : shown) {
    Check(line.size() <= size_t(nCols));
  }
  Check(NonBlanks(shown) == NonBlanks(topic.lines));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // The first byte chooses the width the topics are wrapped to, the rest
  // is the file.
  if (size == 0) {
    return 0;
  }
  int nCols = 1 + data[0] % 120;
  std::string_view text(reinterpret_cast<const char *>(data + 1), size - 1);
  HelpFile file = win16::shell::ParseHelpText(text);
  for (size_t i = 0; i < file.topics.size(); ++i) {
    CheckTopic(file, i, nCols);
  }
  // A context number above every topic's finds nothing.
  uint64_t nAbove = 0;
  for (const HelpTopic &topic : file.topics) {
    if (topic.fHasContext) {
      nAbove = std::max<uint64_t>(nAbove, uint64_t(topic.dwContext) + 1);
    }
  }
  if (nAbove > 0 && nAbove <= 0xFFFFFFFFu) {
    Check(win16::shell::FindHelpContext(file, DWORD(nAbove)) == nullptr);
  }
  return 0;
}
