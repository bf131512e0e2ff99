// dcl/explode.cpp - explode, the decoder of the compression kit's format.
//
// After the two header bytes the stream is a sequence of tokens, read least
// significant bit first: a 0 bit and a literal byte (eight bits as they are,
// or a word of the text code), or a 1 bit and a match (a length word and its
// extra bits, then a distance word and its low bits) that repeats earlier
// output.  The length 519 ends the stream.
//
// The work area holds the input buffer, refilled through read_buf, and the
// output window.  The window keeps the dictionary (the last 1, 2 or 4 KB of
// output) in front of the bytes not yet handed out; when it is nearly full,
// the new bytes go to write_buf and the dictionary moves back to its start.
// All other state lives on the stack.

#include "win16/dcl.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "dcl/codes.h"

namespace {

using ReadProc = unsigned int (*)(char *buf, unsigned int *size, void *param);
using WriteProc = void (*)(char *buf, unsigned int *size, void *param);

constexpr unsigned kInputSize = 2048;
constexpr unsigned kWindowSize = EXP_BUFFER_SIZE - kInputSize;
constexpr unsigned kLargestDictionary = 4096;
constexpr unsigned kLongestMatch = 518;
constexpr unsigned kEndOfStream = 519;
// A match copy moves eight bytes at a time and may write this far past its end.
constexpr unsigned kCopySlack = 8;
// The most binary literals, nine bits each with its flag, that one refill of
// the bit buffer holds for certain.
constexpr unsigned kLiteralRun = 6;
// The flag bits of those literals.
constexpr uint64_t kLiteralRunFlags = 0x0000201008040201;
constexpr uint64_t kLiteralRunEnd = uint64_t{1} << (9 * kLiteralRun);
// For each distance under eight, the smallest multiple of it that is eight
// or more.
constexpr unsigned char kPeriodsOfEight[8] = {0, 8, 8, 9, 8, 10, 12, 14};
// The most bits that one token takes: its flag, the length word and extra
// bits, the distance word and low bits.
constexpr unsigned kTokenBits = 1 + dcl::kLengthIndexBits + 8 + dcl::kDistanceIndexBits + 6;

static_assert(kWindowSize - kLongestMatch - kCopySlack > kLargestDictionary);
static_assert(kLiteralRun <= kCopySlack && 9 * kLiteralRun <= 56);

uint64_t LoadLittleEndian64(const unsigned char *bytes) {
  uint64_t value = 0;
  for (unsigned i = 0; i < 8; ++i) {
    value |= uint64_t{bytes[i]} << (8 * i);
  }
  return value;
}

// The stream's bits, least significant bit of each byte first, held in a
// 64-bit buffer that is refilled by whole bytes.
class BitInput {
 public:
  BitInput(ReadProc read, void *param, unsigned char *buffer)
      : read_(read), param_(param), buffer_(buffer), next_(buffer), end_(buffer) {}

  // Makes sure that at least kTokenBits bits are held.  Past the end of the
  // input the bits are zeros; they are counted, so that taking one of them
  // shows in Overrun.  False when read_buf delivered more than it was asked.
  bool Fill() {
    if (end_ - next_ >= 8) {
      bits_ |= LoadLittleEndian64(next_) << count_;
      next_ += (63 - count_) >> 3;
      count_ |= 56;
      return true;
    }
    return FillByBytes();
  }

  uint64_t Peek() const { return bits_; }

  // Bits held, zeros from past the end of the input included.
  unsigned Held() const { return count_; }

  void Drop(unsigned count) {
    bits_ >>= count;
    count_ -= count;
  }

  unsigned Take(unsigned count) {
    unsigned value = static_cast<unsigned>(bits_) & ((1u << count) - 1);
    Drop(count);
    return value;
  }

  // True once a bit past the end of the input has been taken.
  bool Overrun() const { return count_ < padding_; }

 private:
  bool FillByBytes() {
    while (count_ < kTokenBits) {
      if (next_ == end_ && !atEnd_ && !Read()) {
        return false;
      }
      if (next_ != end_) {
        bits_ |= uint64_t{*next_++} << count_;
      } else {
        padding_ += 8;
      }
      count_ += 8;
    }
    return true;
  }

  bool Read() {
    unsigned int size = kInputSize;
    unsigned int delivered = read_(reinterpret_cast<char *>(buffer_), &size, param_);
    if (delivered > kInputSize) {
      return false;
    }
    atEnd_ = delivered == 0;
    next_ = buffer_;
    end_ = buffer_ + delivered;
    return true;
  }

  ReadProc read_;
  void *param_;
  unsigned char *buffer_;
  const unsigned char *next_;
  const unsigned char *end_;
  bool atEnd_ = false;
  uint64_t bits_ = 0;
  unsigned count_ = 0;    // bits held in bits_
  unsigned padding_ = 0;  // of those, zeros from past the end of the input
};

// The output window: the dictionary, then the bytes not yet handed out.
class Window {
 public:
  Window(WriteProc write, void *param, unsigned char *start, unsigned dictionary)
      : write_(write),
        param_(param),
        start_(start),
        limit_(start + kWindowSize - kLongestMatch - kCopySlack),
        next_(start),
        flushed_(start),
        dictionary_(dictionary) {}

  // True when the next token might not fit.
  bool Full() const { return next_ > limit_; }

  void Put(unsigned literal) { *next_++ = static_cast<unsigned char>(literal); }

  // Puts the first `count` (at most kLiteralRun) of the literals that `bits`
  // holds nine bits apart, each after its flag.
  void PutRun(uint64_t bits, unsigned count) {
    for (unsigned i = 0; i < kLiteralRun; ++i) {
      next_[i] = static_cast<unsigned char>(bits >> (9 * i + 1));
    }
    next_ += count;
  }

  // Repeats `length` bytes from `distance` back; false when that reaches
  // before the first byte of output.
  bool Copy(unsigned distance, unsigned length) {
    if (distance > static_cast<unsigned>(next_ - start_)) {
      return false;
    }
    const unsigned char *from = next_ - distance;
    unsigned char *to = next_;
    next_ += length;
    if (distance == 1) {
      std::memset(to, *from, length);
      return true;
    }
    if (distance < 8) {
      // A short distance repeats a pattern: once a few bytes of it are
      // copied one by one, the rest lies a whole number of its periods, at
      // least eight bytes, back.
      unsigned periods = kPeriodsOfEight[distance];
      for (unsigned i = 0; i < periods - distance; ++i) {
        to[i] = from[i];
      }
      to += periods - distance;
      from = to - periods;
    }
    // Each eight bytes are complete before they are read again.
    while (to < next_) {
      std::memcpy(to, from, 8);
      to += 8;
      from += 8;
    }
    return true;
  }

  // Hands out the new bytes and moves the dictionary to the start.
  void Slide() {
    Flush();
    std::memmove(start_, next_ - dictionary_, dictionary_);
    next_ = flushed_ = start_ + dictionary_;
  }

  void Flush() {
    unsigned int size = static_cast<unsigned int>(next_ - flushed_);
    if (size != 0) {
      write_(reinterpret_cast<char *>(flushed_), &size, param_);
      flushed_ = next_;
    }
  }

 private:
  WriteProc write_;
  void *param_;
  unsigned char *start_;
  unsigned char *limit_;
  unsigned char *next_;
  unsigned char *flushed_;
  unsigned dictionary_;
};

// What the bits after a match flag, indexed by the next word of the length
// code, give: the length before its extra bits, where those lie in the bits
// (counted from the flag) and their mask, and the bits that the flag, the
// word and the extra bits take together.
struct LengthCode {
  uint16_t base;
  uint8_t extraAt;
  uint16_t extraMask;
  uint8_t bits;
};

constexpr std::array<LengthCode, dcl::kLengthTable.size()> MakeLengthCodes() {
  std::array<LengthCode, dcl::kLengthTable.size()> codes{};
  for (std::size_t index = 0; index < codes.size(); ++index) {
    const dcl::Decoded &word = dcl::kLengthTable[index];
    unsigned extraBits = dcl::kLengthExtraBits[word.symbol];
    codes[index] =
        LengthCode{dcl::kLengthBase[word.symbol], static_cast<uint8_t>(1 + word.bits),
                   static_cast<uint16_t>((1u << extraBits) - 1), static_cast<uint8_t>(1 + word.bits + extraBits)};
  }
  return codes;
}

constexpr std::array<LengthCode, dcl::kLengthTable.size()> kLengthCodes = MakeLengthCodes();

// Decodes the tokens up to the end marker.  The two objects are taken by
// value so that their state stays in registers.
template <bool kTextLiterals>
unsigned Expand(BitInput input, Window window, unsigned dictionaryBits) {
  constexpr unsigned kLiteralMask = (1u << dcl::kLiteralIndexBits) - 1;
  constexpr unsigned kLengthMask = (1u << dcl::kLengthIndexBits) - 1;
  constexpr unsigned kDistanceMask = (1u << dcl::kDistanceIndexBits) - 1;
  for (;;) {
    if (!input.Fill()) {
      return CMP_ABORT;
    }
    uint64_t bits = input.Peek();
    if ((bits & 1) == 0) {
      if constexpr (kTextLiterals) {
        const dcl::Decoded &word = dcl::kLiteralTable[(bits >> 1) & kLiteralMask];
        input.Drop(1 + word.bits);
        window.Put(word.symbol);
      } else {
        // The binary literals that come next, as many as the held bits
        // surely contain, in one go.
        unsigned run = static_cast<unsigned>(std::countr_zero((bits & kLiteralRunFlags) | kLiteralRunEnd)) / 9;
        if (9 * run > input.Held()) {
          run = input.Held() / 9;
        }
        window.PutRun(bits, run);
        input.Drop(9 * run);
      }
      if (input.Overrun()) {
        return CMP_BAD_DATA;
      }
    } else {
      // The flag, the length word and its extra bits, read from the bits
      // peeked at once.
      const LengthCode &code = kLengthCodes[(bits >> 1) & kLengthMask];
      unsigned length = code.base + (static_cast<unsigned>(bits >> code.extraAt) & code.extraMask);
      input.Drop(code.bits);
      if (length == kEndOfStream) {
        if (input.Overrun()) {
          return CMP_BAD_DATA;
        }
        window.Flush();
        return CMP_NO_ERROR;
      }
      // The distance word and its low bits, read from the bits peeked at once.
      uint64_t distanceBits = input.Peek();
      const dcl::Decoded &distanceWord = dcl::kDistanceTable[distanceBits & kDistanceMask];
      unsigned lowBits = length == 2 ? 2 : dictionaryBits;
      unsigned low = static_cast<unsigned>(distanceBits >> distanceWord.bits) & ((1u << lowBits) - 1);
      unsigned distance = ((unsigned{distanceWord.symbol} << lowBits) | low) + 1;
      input.Drop(distanceWord.bits + lowBits);
      if (input.Overrun() || !window.Copy(distance, length)) {
        return CMP_BAD_DATA;
      }
    }
    if (window.Full()) {
      window.Slide();
    }
  }
}

}  // namespace

unsigned int explode(unsigned int (*read_buf)(char *buf, unsigned int *size, void *param),
                     void (*write_buf)(char *buf, unsigned int *size, void *param), char *work_buf, void *param) {
  auto *work = reinterpret_cast<unsigned char *>(work_buf);
  BitInput input(read_buf, param, work);
  if (!input.Fill()) {
    return CMP_ABORT;
  }
  unsigned mode = input.Take(8);
  unsigned dictionaryBits = input.Take(8);
  if (input.Overrun()) {
    return CMP_BAD_DATA;
  }
  if (mode != CMP_BINARY && mode != CMP_ASCII) {
    return CMP_INVALID_MODE;
  }
  if (dictionaryBits < 4 || dictionaryBits > 6) {
    return CMP_INVALID_DICTSIZE;
  }
  Window window(write_buf, param, work + kInputSize, 1u << (dictionaryBits + 6));
  return mode == CMP_ASCII ? Expand<true>(input, window, dictionaryBits) : Expand<false>(input, window, dictionaryBits);
}
