// dcl/implode.cpp - implode, the encoder of the compression kit's format.
//
// The stream is the one explode reads: the mode byte, the dictionary byte,
// then literals and matches least significant bit first, and the length 519
// at the end.  Matches are found in the input buffer with two tables: the
// last place of every two-byte pair (a match of length 2 reaches at most 256
// bytes back, so only the nearest one counts), and hash chains of three-byte
// groups for the longer ones.  A match is taken when it costs fewer bits
// than its bytes as literals, and only after a look at the next byte, whose
// match may be longer (lazy matching).
//
// The work area holds the tables, the input buffer and the output buffer;
// positions are counted over the whole stream from kFirstPosition, so that a
// table entry of 0 lies out of every window.

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "dcl/codes.h"
#include "win16/dcl.h"

namespace {

using ReadProc = unsigned int (*)(char *buf, unsigned int *size, void *param);
using WriteProc = void (*)(char *buf, unsigned int *size, void *param);

constexpr unsigned kLargestDictionary = 4096;
constexpr unsigned kShortestMatch = 2;
constexpr unsigned kLongestMatch = 518;
constexpr unsigned kEndOfStream = 519;
constexpr unsigned kPairReach = 256;  // the farthest a match of length 2 reaches
constexpr unsigned kBlock = 32768;    // bytes read between slides of the input
// The input buffer: the dictionary, a block, the look-ahead of the longest
// match, and slack for eight-byte compares past the end.
constexpr unsigned kCompareSlack = 8;
constexpr unsigned kInputSize = kLargestDictionary + kBlock + kLongestMatch + kCompareSlack;
constexpr unsigned kOutputSize = 4096;
constexpr unsigned kHashBits = 14;
constexpr uint32_t kFirstPosition = 2 * kLargestDictionary;
// How far a chain is followed (farther with a larger dictionary, which
// holds more candidates), and the length that ends the search at once.
constexpr unsigned kChainDepthPerKilobyte = 12;
constexpr unsigned kGoodLength = 32;

struct Tables {
  uint32_t pair[1u << 16];               // the last position of each two-byte pair
  uint32_t head[1u << kHashBits];        // the last position of each hash of three bytes
  uint32_t previous[kLargestDictionary];  // the position before, of the same hash
  unsigned char input[kInputSize];
  unsigned char output[kOutputSize + 16];
};

static_assert(sizeof(Tables) <= IMP_BUFFER_SIZE);

// A code word as the stream carries it: its bits in the order they are sent
// (least significant first), and how many.
struct Word {
  uint32_t bits;
  uint32_t count;
};

// The words of a code, from the bit length of each symbol's word, made the
// way the decoder's tables are (codes.h).
template <std::size_t kSymbols>
constexpr std::array<Word, kSymbols> MakeWords(const std::array<uint8_t, kSymbols> &wordBits) {
  std::array<unsigned, 17> firstWord{};
  std::array<unsigned, 17> perLength{};
  for (uint8_t bits : wordBits) ++perLength[bits];
  unsigned word = 0;
  for (unsigned bits = 1; bits < firstWord.size(); ++bits) {
    word = (word + perLength[bits - 1]) << 1;
    firstWord[bits] = word;
  }
  std::array<Word, kSymbols> words{};
  for (std::size_t symbol = 0; symbol < kSymbols; ++symbol) {
    unsigned bits = wordBits[symbol];
    unsigned sent = ~firstWord[bits]++ & ((1u << bits) - 1);
    words[symbol] = Word{dcl::ReverseBits(sent, bits), bits};
  }
  return words;
}

constexpr auto kLiteralWords = MakeWords(dcl::kLiteralWordBits);
constexpr auto kLengthWords = MakeWords(dcl::kLengthWordBits);
constexpr auto kDistanceWords = MakeWords(dcl::kDistanceWordBits);

// Each length's flag, word and extra bits in one go.
constexpr std::array<Word, kEndOfStream + 1> MakeLengthTokens() {
  std::array<Word, kEndOfStream + 1> tokens{};
  for (unsigned length = kShortestMatch; length <= kEndOfStream; ++length) {
    unsigned code = 0;
    while (code + 1 < dcl::kLengthBase.size() && dcl::kLengthBase[code + 1] <= length) ++code;
    const Word &word = kLengthWords[code];
    uint32_t extra = length - dcl::kLengthBase[code];
    tokens[length] = Word{1u | word.bits << 1 | extra << (1 + word.count), 1 + word.count + dcl::kLengthExtraBits[code]};
  }
  return tokens;
}

constexpr auto kLengthTokens = MakeLengthTokens();

// Each byte as a literal in either mode: its flag and its bits.
constexpr std::array<Word, 256> MakeLiteralTokens(bool fText) {
  std::array<Word, 256> tokens{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    tokens[byte] = fText ? Word{kLiteralWords[byte].bits << 1, 1 + kLiteralWords[byte].count} : Word{byte << 1, 9};
  }
  return tokens;
}

constexpr auto kBinaryLiterals = MakeLiteralTokens(false);
constexpr auto kTextLiterals = MakeLiteralTokens(true);

// The stream's bits into the output buffer, handed to write_buf when full.
class BitOutput {
 public:
  BitOutput(WriteProc write, void *param, unsigned char *buffer)
      : write_(write), param_(param), buffer_(buffer), next_(buffer) {}

  void Put(uint32_t bits, unsigned count) {
    bits_ |= uint64_t{bits} << count_;
    count_ += count;
    if (count_ >= 32) {
      uint32_t low = static_cast<uint32_t>(bits_);
      for (unsigned i = 0; i < 4; ++i) next_[i] = static_cast<unsigned char>(low >> (8 * i));
      next_ += 4;
      bits_ >>= 32;
      count_ -= 32;
      if (next_ >= buffer_ + kOutputSize) Flush();
    }
  }

  // The last bits, the unused ones of their byte zero, and all to write_buf.
  void Finish() {
    while (count_ > 0) {
      *next_++ = static_cast<unsigned char>(bits_);
      bits_ >>= 8;
      count_ = count_ > 8 ? count_ - 8 : 0;
    }
    Flush();
  }

 private:
  void Flush() {
    unsigned int size = static_cast<unsigned int>(next_ - buffer_);
    if (size != 0) write_(reinterpret_cast<char *>(buffer_), &size, param_);
    next_ = buffer_;
  }

  WriteProc write_;
  void *param_;
  unsigned char *buffer_;
  unsigned char *next_;
  uint64_t bits_ = 0;
  unsigned count_ = 0;
};

uint32_t Load32(const unsigned char *p) {
  uint32_t value;
  std::memcpy(&value, p, sizeof value);
  return value;
}

uint64_t Load64(const unsigned char *p) {
  uint64_t value;
  std::memcpy(&value, p, sizeof value);
  return value;
}

// The number of equal bytes at a and b, at most limit; both have
// kCompareSlack readable bytes past limit.
unsigned MatchLength(const unsigned char *a, const unsigned char *b, unsigned limit) {
  unsigned length = 0;
  while (length < limit) {
    uint64_t difference = Load64(a + length) ^ Load64(b + length);
    if (difference != 0) {
      length += static_cast<unsigned>(std::countr_zero(difference)) / 8;
      return std::min(length, limit);
    }
    length += 8;
  }
  return limit;
}

struct Match {
  unsigned length = 0;
  unsigned distance = 0;
};

class Encoder {
 public:
  Encoder(ReadProc read, WriteProc write, void *param, Tables &tables, bool fText, unsigned dictionaryBits)
      : read_(read),
        param_(param),
        t_(tables),
        out_(write, param, tables.output),
        literals_(fText ? kTextLiterals : kBinaryLiterals),
        dictionaryBits_(dictionaryBits),
        dictionary_(1u << (dictionaryBits + 6)),
        chainDepth_(kChainDepthPerKilobyte * (dictionary_ / 1024)) {}

  void Run(unsigned mode) {
    out_.Put(mode | dictionaryBits_ << 8, 16);
    Fill();
    Match pending = Find(0);
    unsigned at = 0;  // offset in the input of the byte to code
    for (;;) {
      if (at + kLongestMatch > end_ && !fAtEnd_) {
        at = Slide(at);
        Fill();
        pending = Find(at);
      }
      if (at >= end_) break;
      if (pending.length == 0) {
        PutLiteral(at);
        Insert(at);
        ++at;
        pending = Find(at);
        continue;
      }
      // A longer match one byte on makes this byte a literal.
      Insert(at);
      Match next = Find(at + 1);
      if (next.length > pending.length) {
        PutLiteral(at);
        ++at;
        pending = next;
        continue;
      }
      PutMatch(pending);
      for (unsigned i = 1; i < pending.length; ++i) Insert(at + i);
      at += pending.length;
      pending = Find(at);
    }
    out_.Put(kLengthTokens[kEndOfStream].bits, kLengthTokens[kEndOfStream].count);
    out_.Finish();
  }

 private:
  uint32_t Position(unsigned at) const { return base_ + at; }

  // Reads until the buffer is full or the input ends.
  void Fill() {
    while (!fAtEnd_ && end_ < kInputSize - kCompareSlack) {
      unsigned int size = kInputSize - kCompareSlack - end_;
      unsigned int delivered = read_(reinterpret_cast<char *>(t_.input + end_), &size, param_);
      if (delivered == 0 || delivered > size) {
        fAtEnd_ = true;
      } else {
        end_ += delivered;
      }
    }
    std::memset(t_.input + end_, 0, kCompareSlack);
  }

  // Moves the dictionary in front of `at` to the start of the buffer.
  unsigned Slide(unsigned at) {
    unsigned keep = std::min(at, kLargestDictionary);
    unsigned shift = at - keep;
    std::memmove(t_.input, t_.input + shift, end_ - shift);
    end_ -= shift;
    base_ += shift;
    return at - shift;
  }

  unsigned Hash(unsigned at) const {
    return (Load32(t_.input + at) & 0xFFFFFF) * 2654435761u >> (32 - kHashBits);
  }

  void Insert(unsigned at) {
    if (at + 1 >= end_) return;
    uint32_t position = Position(at);
    t_.pair[t_.input[at] | t_.input[at + 1] << 8] = position;
    if (at + 2 >= end_) return;
    uint32_t &head = t_.head[Hash(at)];
    t_.previous[position & (kLargestDictionary - 1)] = head;
    head = position;
  }

  // The best match at `at` that saves bits, or none.
  Match Find(unsigned at) const {
    Match best;
    if (at + kShortestMatch > end_) return best;
    unsigned limit = std::min(end_ - at, kLongestMatch);
    uint32_t position = Position(at);
    // The bytes before the dictionary, and those before the buffer, are out of reach.
    uint32_t oldest = std::max(position - dictionary_, base_);
    const unsigned char *here = t_.input + at;
    if (limit >= 3) {
      uint32_t candidate = t_.head[Hash(at)];
      for (unsigned depth = 0; depth < chainDepth_ && candidate >= oldest && candidate < position; ++depth) {
        const unsigned char *there = t_.input + (candidate - base_);
        if (there[best.length] == here[best.length]) {
          unsigned length = MatchLength(here, there, limit);
          if (length > best.length) {
            best = Match{length, position - candidate};
            if (length >= kGoodLength || length == limit) break;
          }
        }
        uint32_t before = t_.previous[candidate & (kLargestDictionary - 1)];
        if (before >= candidate) break;
        candidate = before;
      }
    }
    if (best.length < 3) {
      best = Match{};
      uint32_t candidate = t_.pair[here[0] | here[1] << 8];
      if (candidate >= oldest && candidate < position && position - candidate <= kPairReach) {
        best = Match{2, position - candidate};
      }
    }
    if (best.length != 0 && MatchBits(best) >= LiteralBits(at, best.length)) best.length = 0;
    return best;
  }

  unsigned MatchBits(const Match &match) const {
    unsigned lowBits = match.length == 2 ? 2 : dictionaryBits_;
    return kLengthTokens[match.length].count + kDistanceWords[(match.distance - 1) >> lowBits].count + lowBits;
  }

  unsigned LiteralBits(unsigned at, unsigned length) const {
    unsigned bits = 0;
    for (unsigned i = 0; i < length && bits < 32; ++i) bits += literals_[t_.input[at + i]].count;
    return bits;
  }

  void PutLiteral(unsigned at) {
    const Word &word = literals_[t_.input[at]];
    out_.Put(word.bits, word.count);
  }

  void PutMatch(const Match &match) {
    const Word &length = kLengthTokens[match.length];
    out_.Put(length.bits, length.count);
    unsigned lowBits = match.length == 2 ? 2 : dictionaryBits_;
    unsigned distance = match.distance - 1;
    const Word &high = kDistanceWords[distance >> lowBits];
    out_.Put(high.bits | (distance & ((1u << lowBits) - 1)) << high.count, high.count + lowBits);
  }

  ReadProc read_;
  void *param_;
  Tables &t_;
  BitOutput out_;
  const std::array<Word, 256> &literals_;
  unsigned dictionaryBits_;
  unsigned dictionary_;
  unsigned chainDepth_;
  uint32_t base_ = kFirstPosition;  // the stream position of input[0]
  unsigned end_ = 0;                // bytes held in input
  bool fAtEnd_ = false;
};

}  // namespace

unsigned int implode(unsigned int (*read_buf)(char *buf, unsigned int *size, void *param),
                     void (*write_buf)(char *buf, unsigned int *size, void *param), char *work_buf, void *param,
                     unsigned int type, unsigned int dsize) {
  if (type != CMP_BINARY && type != CMP_ASCII) return CMP_INVALID_MODE;
  unsigned dictionaryBits = dsize == 1024 ? 4 : dsize == 2048 ? 5 : dsize == 4096 ? 6 : 0;
  if (dictionaryBits == 0) return CMP_INVALID_DICTSIZE;
  auto *tables = reinterpret_cast<Tables *>(work_buf);
  std::memset(tables, 0, sizeof *tables);
  Encoder(read_buf, write_buf, param, *tables, type == CMP_ASCII, dictionaryBits).Run(type);
  return CMP_NO_ERROR;
}

unsigned int implode_mode_for(const char *data, unsigned long size) {
  uint64_t textBits = 0;
  for (unsigned long i = 0; i < size; ++i) textBits += kLiteralWords[static_cast<unsigned char>(data[i])].count;
  return textBits < 8 * uint64_t{size} ? CMP_ASCII : CMP_BINARY;
}
