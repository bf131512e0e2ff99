// The Program Manager stand-in's command language.
#include "shell/progman_commands.h"

#include <cctype>

namespace win16::shell {
namespace {

struct Arity {
  const char *pszName;
  size_t cMin;
  size_t cMax;
};

// creategroup(name[,group file]), deletegroup(name),
// additem(command line[,title[,icon path[,icon index]]]),
// showgroup(name,show command), exitprogman([save]).
constexpr Arity kCommands[] = {
    {"creategroup", 1, 2}, {"deletegroup", 1, 1}, {"additem", 1, 4}, {"showgroup", 2, 2}, {"exitprogman", 0, 1},
};

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  bool AtEnd() {
    SkipBlanks();
    return at_ == text_.size();
  }
  bool Take(char ch) {
    SkipBlanks();
    if (at_ < text_.size() && text_[at_] == ch) {
      ++at_;
      return true;
    }
    return false;
  }
  bool Name(std::string &out) {
    SkipBlanks();
    out.clear();
    while (at_ < text_.size() && std::isalpha(static_cast<unsigned char>(text_[at_]))) {
      out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(text_[at_++]))));
    }
    return !out.empty();
  }
  // One argument, up to (not including) the ',' or ')' after it.
  bool Argument(std::string &out) {
    SkipBlanks();
    out.clear();
    if (at_ < text_.size() && text_[at_] == '"') {
      ++at_;
      for (;;) {
        if (at_ == text_.size()) return false;  // no closing quote
        char ch = text_[at_++];
        if (ch == '"') {
          if (at_ < text_.size() && text_[at_] == '"') {
            ++at_;
          } else {
            return true;
          }
        }
        if (IsControl(ch)) return false;
        out.push_back(ch);
      }
    }
    while (at_ < text_.size() && text_[at_] != ',' && text_[at_] != ')') {
      char ch = text_[at_++];
      if (ch == '"' || ch == '(' || ch == '[' || ch == ']' || IsControl(ch)) return false;
      out.push_back(ch);
    }
    while (!out.empty() && IsBlank(out.back())) out.pop_back();
    return true;
  }

 private:
  static bool IsBlank(char ch) { return ch == ' ' || ch == '\t'; }
  static bool IsControl(char ch) { return static_cast<unsigned char>(ch) < 0x20 && ch != '\t'; }
  void SkipBlanks() {
    while (at_ < text_.size() && (IsBlank(text_[at_]) || text_[at_] == '\r' || text_[at_] == '\n')) ++at_;
  }

  std::string_view text_;
  size_t at_ = 0;
};

bool ArityFits(const ProgmanCommand &command) {
  for (const Arity &arity : kCommands) {
    if (command.name == arity.pszName) return command.args.size() >= arity.cMin && command.args.size() <= arity.cMax;
  }
  return false;
}

bool ParseOne(Reader &reader, ProgmanCommand &out) {
  if (!reader.Take('[') || !reader.Name(out.name)) return false;
  out.args.clear();
  if (reader.Take('(') && !reader.Take(')')) {
    do {
      std::string arg;
      if (!reader.Argument(arg)) return false;
      out.args.push_back(std::move(arg));
    } while (reader.Take(','));
    if (!reader.Take(')')) return false;
  }
  return reader.Take(']') && ArityFits(out);
}

}  // namespace

bool ParseProgmanCommands(std::string_view text, std::vector<ProgmanCommand> &out) {
  out.clear();
  Reader reader(text);
  std::vector<ProgmanCommand> commands;
  while (!reader.AtEnd()) {
    ProgmanCommand command;
    if (!ParseOne(reader, command)) return false;
    commands.push_back(std::move(command));
  }
  if (commands.empty()) return false;
  out = std::move(commands);
  return true;
}

}  // namespace win16::shell
