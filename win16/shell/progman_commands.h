// shell/progman_commands.h - the command language the Program Manager
// stand-in executes: "[name(arg,arg,...)]" commands, one after another in
// one string.
//
// Blanks may stand between the brackets, the name, the parentheses and the
// arguments.  Arguments are separated by commas; an argument is either bare
// text (no '"', '(', ')', '[', ']' or ',' in it; blanks at its ends are
// dropped) or quoted: between double quotes every character stands for
// itself, commas, parentheses and brackets included, and a doubled quote
// ("") is one literal quote.  Two commas together are an empty argument.
// Control characters (line breaks included) are refused anywhere, so that a
// name or title is always one line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace win16::shell {

struct ProgmanCommand {
  std::string name;  // lower case
  std::vector<std::string> args;
};

// Parses the whole string.  false (and nothing in out) when any part of it
// is not a well-formed command, names a command the stand-in does not know,
// or gives that command a wrong number of arguments.
bool ParseProgmanCommands(std::string_view text, std::vector<ProgmanCommand> &out);

}  // namespace win16::shell
