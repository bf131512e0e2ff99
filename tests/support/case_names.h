// support/case_names.h - names for the cases of a parameterised test.
//
//   INSTANTIATE_TEST_SUITE_P(Drives, MenuKeys, ::testing::Values(MenuCase{"EscCloses", ...}, ...),
//                            fendral::test::ByItsName);
//
// A case's name says what it tries, where gtest would otherwise number it
// and print its parameter's bytes.
#pragma once

#include <cctype>
#include <string>
#include <string_view>

namespace fendral::test {

// For parameters with a `name` member.
inline constexpr auto ByItsName = [](const auto &info) { return std::string(info.param.name); };

// `text` as a case name: its letters and digits, every other character an underscore.
inline std::string CaseName(std::string_view text) {
  std::string name;
  for (char ch : text) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  return name;
}

}  // namespace fendral::test
