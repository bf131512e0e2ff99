// dcl/codes.h - the fixed prefix codes of the compression kit's format and
// the lookup tables, made at compile time, that decode them.
//
// Each code is given by the bit length of every symbol's code word; the words
// follow from the lengths.  Shorter words come first, words of one length go
// to the symbols in order, and then every bit of a word is inverted.  A word
// travels most significant bit first, and the stream is read least
// significant bit first, so a table is indexed by the next bits of the
// stream as they come.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace dcl {

// Text literals (CMP_ASCII): the code word length of every byte value.
inline constexpr std::array<uint8_t, 256> kLiteralWordBits = {
    11, 12, 12, 12, 12, 12, 12, 12, 12, 8,  7,  12, 12, 7,  12, 12,  // 00
    12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 13, 12, 12, 12, 12, 12,  // 10
    4,  10, 8,  12, 10, 12, 10, 8,  7,  7,  8,  9,  7,  6,  7,  8,   // 20
    7,  6,  7,  7,  7,  7,  8,  7,  7,  8,  8,  12, 11, 7,  9,  11,  // 30
    12, 6,  7,  6,  6,  5,  7,  8,  8,  6,  11, 9,  6,  7,  6,  6,   // 40
    7,  11, 6,  6,  6,  7,  9,  8,  9,  9,  11, 8,  11, 9,  12, 8,   // 50
    12, 5,  6,  6,  6,  5,  6,  6,  6,  5,  11, 7,  5,  6,  5,  5,   // 60
    6,  10, 5,  5,  5,  5,  8,  7,  8,  8,  10, 11, 11, 12, 12, 12,  // 70
    13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13,  // 80
    13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13,  // 90
    13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13,  // A0
    12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12,  // B0
    12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12,  // C0
    12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12,  // D0
    13, 12, 13, 13, 13, 12, 13, 13, 13, 12, 13, 13, 13, 13, 12, 13,  // E0
    13, 13, 12, 12, 12, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13,  // F0
};

// Match lengths: sixteen codes, each a base length and a count of extra bits
// that are added to it.  The base 264 with all eight extra bits set, 519,
// marks the end of the stream.
inline constexpr std::array<uint8_t, 16> kLengthWordBits = {3, 2, 3, 3, 4, 4, 4, 5, 5, 5, 5, 6, 6, 6, 7, 7};
inline constexpr std::array<uint16_t, 16> kLengthBase = {2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 16, 24, 40, 72, 136, 264};
inline constexpr std::array<uint8_t, 16> kLengthExtraBits = {0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8};

// Match distances: the high six bits of a distance.  The low bits follow as
// they are: two of them after a match of length 2, otherwise as many as the
// dictionary size has.
inline constexpr std::array<uint8_t, 64> kDistanceWordBits = {
    2, 4, 4, 5, 5, 5, 5, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7,
    7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8,
};

// The longest word of each code: the width of its table's index.
inline constexpr unsigned kLiteralIndexBits = 13;
inline constexpr unsigned kLengthIndexBits = 7;
inline constexpr unsigned kDistanceIndexBits = 8;

// One table entry: the symbol whose word starts the index, and the word's
// length in bits.
struct Decoded {
  uint8_t symbol;
  uint8_t bits;
};

template <unsigned kIndexBits>
using DecodeTable = std::array<Decoded, std::size_t{1} << kIndexBits>;

constexpr unsigned ReverseBits(unsigned value, unsigned count) {
  unsigned reversed = 0;
  for (unsigned i = 0; i < count; ++i) {
    reversed = (reversed << 1) | ((value >> i) & 1);
  }
  return reversed;
}

// Fills every index whose low bits are a symbol's word with that symbol.
template <unsigned kIndexBits, std::size_t kSymbols>
constexpr DecodeTable<kIndexBits> MakeDecodeTable(const std::array<uint8_t, kSymbols> &wordBits) {
  std::array<unsigned, kIndexBits + 1> firstWord{};
  std::array<unsigned, kIndexBits + 1> perLength{};
  for (uint8_t bits : wordBits) {
    ++perLength[bits];
  }
  unsigned word = 0;
  for (unsigned bits = 1; bits <= kIndexBits; ++bits) {
    word = (word + perLength[bits - 1]) << 1;
    firstWord[bits] = word;
  }
  DecodeTable<kIndexBits> table{};
  for (std::size_t symbol = 0; symbol < kSymbols; ++symbol) {
    unsigned bits = wordBits[symbol];
    unsigned sent = ~firstWord[bits]++ & ((1u << bits) - 1);
    for (unsigned index = ReverseBits(sent, bits); index < table.size(); index += 1u << bits) {
      table[index] = Decoded{static_cast<uint8_t>(symbol), static_cast<uint8_t>(bits)};
    }
  }
  return table;
}

// A code is complete when every index decodes to some word: then no bit
// pattern is invalid, and damage shows only as a bad distance or a stream
// that ends too soon.
template <std::size_t kEntries>
constexpr bool IsComplete(const std::array<Decoded, kEntries> &table) {
  for (const Decoded &entry : table) {
    if (entry.bits == 0) {
      return false;
    }
  }
  return true;
}

inline constexpr DecodeTable<kLiteralIndexBits> kLiteralTable = MakeDecodeTable<kLiteralIndexBits>(kLiteralWordBits);
inline constexpr DecodeTable<kLengthIndexBits> kLengthTable = MakeDecodeTable<kLengthIndexBits>(kLengthWordBits);
inline constexpr DecodeTable<kDistanceIndexBits> kDistanceTable =
    MakeDecodeTable<kDistanceIndexBits>(kDistanceWordBits);

static_assert(IsComplete(kLiteralTable) && IsComplete(kLengthTable) && IsComplete(kDistanceTable));

}  // namespace dcl
