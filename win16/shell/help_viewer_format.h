// Help files: plain text in topics, each with its context number and
// title (the format is in HELP-FORMAT.md beside this file).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "win16/types.h"

namespace win16::shell {

struct HelpTopic {
  bool fHasContext = false;
  DWORD dwContext = 0;
  std::string title;
  std::vector<std::string> lines;  // tabs expanded, control characters blank
};

struct HelpFile {
  std::vector<HelpTopic> topics;  // the first is the contents
};

// A help file's topics; text before the first topic is a comment.
HelpFile ParseHelpText(std::string_view text);
// The topic of a context number, null when the file has none.
const HelpTopic *FindHelpContext(const HelpFile &file, DWORD dwContext);
// A topic's lines as a window of nCols columns shows them: a longer line
// breaks at its last blank that fits, or at nCols when it has none.
std::vector<std::string> WrapHelpLines(const std::vector<std::string> &lines, int nCols);

}  // namespace win16::shell
