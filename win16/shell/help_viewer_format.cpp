// Reading help files.
#include "shell/help_viewer_format.h"

#include <algorithm>
#include <cstdlib>

namespace win16::shell {

namespace {

constexpr std::string_view kTopicMark = "@topic";
constexpr size_t kTabWidth = 8;
// A line longer than this is cut: no topic needs it, and it bounds what a
// damaged file can cost.
constexpr size_t kMaxLineChars = 1024;

std::string Cleaned(std::string_view line) {
  std::string out;
  for (char ch : line) {
    if (out.size() >= kMaxLineChars) {
      break;
    }
    if (ch == '\t') {
      out.append(kTabWidth - out.size() % kTabWidth, ' ');
    } else {
      BYTE b = BYTE(ch);
      out += (b < 0x20 || b == 0x7F) ? ' ' : ch;
    }
  }
  out.resize(std::min(out.size(), kMaxLineChars));
  out.erase(out.find_last_not_of(' ') + 1);
  return out;
}

bool IsBlank(char ch) { return ch == ' ' || ch == '\t'; }

// "@topic 7 Title": the number is optional; the rest is the title.
HelpTopic TopicFrom(std::string_view header) {
  HelpTopic topic;
  std::string rest = Cleaned(header.substr(kTopicMark.size()));
  size_t pos = rest.find_first_not_of(' ');
  pos = pos == std::string::npos ? rest.size() : pos;
  size_t end = pos;
  while (end < rest.size() && rest[end] >= '0' && rest[end] <= '9') {
    ++end;
  }
  bool fNumber = end > pos && end - pos <= 10 && (end == rest.size() || rest[end] == ' ');
  if (fNumber) {
    unsigned long long value = strtoull(rest.substr(pos, end - pos).c_str(), nullptr, 10);
    if (value <= 0xFFFFFFFFULL) {
      topic.fHasContext = true;
      topic.dwContext = DWORD(value);
      pos = end;
    }
  }
  size_t titleStart = rest.find_first_not_of(' ', pos);
  topic.title = titleStart == std::string::npos ? std::string() : rest.substr(titleStart);
  return topic;
}

bool IsTopicLine(std::string_view line) {
  return line.substr(0, kTopicMark.size()) == kTopicMark &&
         (line.size() == kTopicMark.size() || IsBlank(line[kTopicMark.size()]));
}

}  // namespace

HelpFile ParseHelpText(std::string_view text) {
  HelpFile file;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    start = end == std::string_view::npos ? text.size() : end + 1;
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    if (IsTopicLine(line)) {
      file.topics.push_back(TopicFrom(line));
      continue;
    }
    if (file.topics.empty()) {
      continue;
    }
    if (line.substr(0, 2) == "@@") {
      line.remove_prefix(1);
    }
    file.topics.back().lines.push_back(Cleaned(line));
  }
  // A topic's trailing blank lines are only the gap before the next one.
  for (HelpTopic &topic : file.topics) {
    while (!topic.lines.empty() && topic.lines.back().empty()) {
      topic.lines.pop_back();
    }
  }
  return file;
}

const HelpTopic *FindHelpContext(const HelpFile &file, DWORD dwContext) {
  auto it = std::find_if(file.topics.begin(), file.topics.end(),
                         [dwContext](const HelpTopic &t) { return t.fHasContext && t.dwContext == dwContext; });
  return it == file.topics.end() ? nullptr : &*it;
}

std::vector<std::string> WrapHelpLines(const std::vector<std::string> &lines, int nCols) {
  std::vector<std::string> out;
  size_t cols = size_t(std::max(nCols, 1));
  for (const std::string &line : lines) {
    std::string_view rest = line;
    while (rest.size() > cols) {
      size_t cut = rest.substr(0, cols + 1).find_last_of(' ');
      if (cut == std::string_view::npos || cut == 0) {
        out.emplace_back(rest.substr(0, cols));
        rest.remove_prefix(cols);
      } else {
        std::string_view head = rest.substr(0, cut);
        out.emplace_back(head.substr(0, head.find_last_not_of(' ') + 1));
        rest.remove_prefix(cut + 1);
      }
      size_t next = rest.find_first_not_of(' ');
      rest.remove_prefix(next == std::string_view::npos ? rest.size() : next);
    }
    out.emplace_back(rest);
  }
  return out;
}

}  // namespace win16::shell
