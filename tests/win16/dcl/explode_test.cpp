// explode against streams worked out by hand from the format, and against
// streams made by libstorm's implode: every mode and dictionary size, input
// in deliveries of any size, damaged and truncated streams.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <random>
#include <string>
#include <tuple>

#include "samples.h"
#include "support/case_names.h"
#include "win16/dcl.h"

namespace {

struct Expansion {
  unsigned result = 0;
  Bytes output;
  unsigned pieces = 0;     // calls of write_buf
  bool inWorkArea = true;  // every delivery and piece lay inside the work area
};

// Expands `stream` with our explode; read_buf delivers at most `delivery`
// bytes a call.
Expansion Expand(const Bytes &stream, std::size_t delivery) {
  std::vector<char> work(EXP_BUFFER_SIZE);
  struct Io {
    const Bytes &in;
    std::size_t read;
    std::size_t delivery;
    const char *work;
    Expansion expansion;
    bool Inside(const char *buf, std::size_t size) const { return buf >= work && buf + size <= work + EXP_BUFFER_SIZE; }
  } io{stream, 0, delivery, work.data(), {}};
  auto readProc = [](char *buf, unsigned int *size, void *param) -> unsigned int {
    auto *self = static_cast<Io *>(param);
    std::size_t count = std::min({std::size_t{*size}, self->delivery, self->in.size() - self->read});
    self->expansion.inWorkArea &= self->Inside(buf, *size);
    std::copy_n(self->in.begin() + static_cast<std::ptrdiff_t>(self->read), count, buf);
    self->read += count;
    return static_cast<unsigned int>(count);
  };
  auto writeProc = [](char *buf, unsigned int *size, void *param) {
    auto *self = static_cast<Io *>(param);
    self->expansion.inWorkArea &= self->Inside(buf, *size);
    self->expansion.output.insert(self->expansion.output.end(), buf, buf + *size);
    ++self->expansion.pieces;
  };
  io.expansion.result = explode(readProc, writeProc, work.data(), &io);
  return io.expansion;
}

bool IsPrefixOf(const Bytes &part, const Bytes &whole) {
  return part.size() <= whole.size() && std::equal(part.begin(), part.end(), whole.begin());
}

std::string ModeName(unsigned mode) { return mode == CMP_ASCII ? "Ascii" : "Binary"; }

struct Sample {
  const char *name;
  Bytes (*make)();
};

const Sample kSamples[] = {
    {"Empty", [] { return Bytes{}; }},
    {"OneByte", [] { return Bytes{'x'}; }},
    {"Random", [] { return RandomBytes(48 * 1024, 1); }},
    {"Text", [] { return Text(100000, 2); }},
    {"Runs", [] { return Runs(100000, 3); }},
    {"Mixed", [] { return Mixed(100000, 4); }},
    {"Exactly32767", [] { return Text(32767, 5); }},
};

const unsigned kModes[] = {CMP_BINARY, CMP_ASCII};
const unsigned kDictionaries[] = {1024, 2048, 4096};

// ---- Intact streams ----------------------------------------------------------

class ExplodeRoundTrip : public testing::TestWithParam<std::tuple<unsigned, unsigned, std::size_t>> {};

TEST_P(ExplodeRoundTrip, GivesBackTheOriginalInAnyDeliveries) {
  auto [mode, dictionary, sample] = GetParam();
  Bytes data = kSamples[sample].make();
  Bytes stream = Implode(data, mode, dictionary);
  for (std::size_t delivery : {std::size_t{1}, std::size_t{7}, std::size_t{2048}, std::size_t{1} << 20}) {
    SCOPED_TRACE("delivery " + std::to_string(delivery));
    Expansion expansion = Expand(stream, delivery);
    EXPECT_EQ(expansion.result, CMP_NO_ERROR);
    EXPECT_TRUE(expansion.output == data) << "expanded " << expansion.output.size() << " of " << data.size();
    EXPECT_TRUE(expansion.inWorkArea);
  }
}

std::string RoundTripName(const testing::TestParamInfo<ExplodeRoundTrip::ParamType> &test) {
  auto [mode, dictionary, sample] = test.param;
  return ModeName(mode) + std::to_string(dictionary / 1024) + "k" + kSamples[sample].name;
}

INSTANTIATE_TEST_SUITE_P(Streams, ExplodeRoundTrip,
                         testing::Combine(testing::ValuesIn(kModes), testing::ValuesIn(kDictionaries),
                                          testing::Range(std::size_t{0}, std::size(kSamples))),
                         RoundTripName);

// ---- Streams worked out by hand ----------------------------------------------
//
// Bits are read from the low bit of each byte up.  A literal is a 0 bit and
// the byte's eight bits (binary) or its text word (ASCII); a match is a 1 bit,
// a length word and its extra bits, a distance word (the distance less one,
// shifted right by the low-bit count) and the low bits: two after a length of
// 2, else 4, 5 or 6 for a dictionary of 1, 2 or 4 KB.  Words are written here
// as they come in the stream; fixed fields as numbers.  The end is a 1 bit,
// the length word 0000000 and the extra bits 255 (length 519).

struct HandStream {
  const char *name;
  Bytes stream;
  unsigned result;
  std::string output;
};

void PrintTo(const HandStream &hand, std::ostream *os) { *os << hand.name; }

const HandStream kHandStreams[] = {
    // binary, 1 KB: 'A', 'I', match length 10+1 (word 00100, extra bit 1) from
    // distance 2 (word 11, low bits 1), end.
    {"ClassicExample", {0x00, 0x04, 0x82, 0x24, 0x25, 0x8f, 0x80, 0x7f}, CMP_NO_ERROR, "AIAIAIAIAIAIA"},
    // binary, 4 KB: 'a', 'b', 'c'; length 3 (11) from distance 3 (11, six low
    // bits 2); length 2 (101) from distance 6 (1011, two low bits 1); length
    // 40+5 (000010, extra bits 5) from distance 8 (11, low bits 7); end.
    {"BinaryMatchesOfEveryKind",
     {0x00, 0x06, 0xc2, 0x88, 0x19, 0xfb, 0xc2, 0x76, 0xa1, 0xf2, 0x11, 0xf0, 0x0f},
     CMP_NO_ERROR,
     "abcabcab"
     "abcabcab"
     "abcabcab"
     "abcabcab"
     "abcabcab"
     "abcabcab"
     "abcab"},
    // binary, 2 KB: 'z'; length 72+27 (000001, extra bits 27) from distance 1
    // (11, low bits 0); 'y'; length 3 (11) from distance 101 (10011: 3 << 5,
    // low bits 4); end.
    {"BinaryFarDistance",
     {0x00, 0x05, 0xf4, 0x82, 0xdb, 0x40, 0xde, 0x33, 0x09, 0xf8, 0x07},
     CMP_NO_ERROR,
     std::string(100, 'z') + "yzzz"},
    // ASCII, 1 KB: 'e' (11011), ' ' (1111), 'e', end.
    {"AsciiLiterals", {0x01, 0x04, 0xb6, 0xb7, 0x03, 0xfe, 0x01}, CMP_NO_ERROR, "e e"},
    // ASCII, 4 KB: 't' (10100), 'e', 'a' (11100), ' '; length 3 (11) from
    // distance 4 (11, low bits 3); end.
    {"AsciiLiteralsAndAMatch", {0x01, 0x06, 0x8a, 0xed, 0xf8, 0x3f, 0x04, 0xfc, 0x03}, CMP_NO_ERROR, "tea tea"},
    // binary, 1 KB: 'a', then length 2 (101) from distance 2 (11, low bits 1):
    // before the first byte of output.
    {"MatchBeforeTheOutput", {0x00, 0x04, 0xc2, 0xf6, 0x02, 0xfe, 0x01}, CMP_BAD_DATA, ""},
};

class ExplodeHand : public testing::TestWithParam<HandStream> {};

TEST_P(ExplodeHand, GivesTheWorkedOutBytes) {
  const HandStream &hand = GetParam();
  for (std::size_t delivery : {std::size_t{1}, hand.stream.size()}) {
    SCOPED_TRACE(delivery);
    Expansion expansion = Expand(hand.stream, delivery);
    EXPECT_EQ(expansion.result, hand.result);
    if (hand.result == CMP_NO_ERROR) {
      EXPECT_EQ(std::string(expansion.output.begin(), expansion.output.end()), hand.output);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Streams, ExplodeHand, testing::ValuesIn(kHandStreams), fendral::test::ByItsName);

TEST(Explode, ReadsAStreamLongerThanOneReadBufferInManyDeliveries) {
  for (unsigned mode : kModes) {
    SCOPED_TRACE(ModeName(mode));
    Bytes data = RandomBytes(48 * 1024, 6);
    Bytes stream = Implode(data, mode, 1024);
    ASSERT_GT(stream.size(), 32767u);
    Expansion expansion = Expand(stream, 32767);
    EXPECT_EQ(expansion.result, CMP_NO_ERROR);
    EXPECT_TRUE(expansion.output == data);
    EXPECT_GT(expansion.pieces, 1u);
  }
}

TEST(Explode, IgnoresBytesAfterTheEndMarker) {
  Bytes data = Text(5000, 7);
  Bytes stream = Implode(data, CMP_ASCII, 2048);
  stream.insert(stream.end(), {0xFF, 0x00, 0x12, 0x34});
  Expansion expansion = Expand(stream, 3);
  EXPECT_EQ(expansion.result, CMP_NO_ERROR);
  EXPECT_TRUE(expansion.output == data);
}

// Each decode keeps its state in its own work area, so one may run inside
// another's callback.
TEST(Explode, RunsInsideAnotherDecode) {
  Bytes outerData = Text(30000, 8);
  Bytes innerData = Mixed(30000, 9);
  Bytes outerStream = Implode(outerData, CMP_ASCII, 4096);
  Bytes innerStream = Implode(innerData, CMP_BINARY, 1024);
  struct Io {
    const Bytes &in;
    std::size_t read;
    Bytes out;
    const Bytes &innerStream;
    std::vector<Expansion> inner;
  } io{outerStream, 0, {}, innerStream, {}};
  auto readProc = [](char *buf, unsigned int *size, void *param) -> unsigned int {
    auto *self = static_cast<Io *>(param);
    std::size_t count = std::min<std::size_t>({*size, 100, self->in.size() - self->read});
    std::copy_n(self->in.begin() + static_cast<std::ptrdiff_t>(self->read), count, buf);
    self->read += count;
    return static_cast<unsigned int>(count);
  };
  auto writeProc = [](char *buf, unsigned int *size, void *param) {
    auto *self = static_cast<Io *>(param);
    self->inner.push_back(Expand(self->innerStream, 11));
    self->out.insert(self->out.end(), buf, buf + *size);
  };
  std::vector<char> work(EXP_BUFFER_SIZE);
  EXPECT_EQ(explode(readProc, writeProc, work.data(), &io), CMP_NO_ERROR);
  EXPECT_TRUE(io.out == outerData);
  ASSERT_FALSE(io.inner.empty());
  for (const Expansion &inner : io.inner) {
    EXPECT_EQ(inner.result, CMP_NO_ERROR);
    EXPECT_TRUE(inner.output == innerData);
  }
}

// ---- Bad headers and misbehaving callbacks -------------------------------------

Bytes Patched(Bytes stream, std::size_t index, unsigned char value) {
  stream[index] = value;
  return stream;
}

TEST(Explode, RejectsABadHeader) {
  const Bytes stream = Implode(Text(500, 10), CMP_BINARY, 1024);
  struct Case {
    const char *what;
    Bytes stream;
    unsigned result;
  };
  const Case cases[] = {
      {"no input", {}, CMP_BAD_DATA},
      {"only the mode", {CMP_BINARY}, CMP_BAD_DATA},
      {"only the header", {CMP_ASCII, 6}, CMP_BAD_DATA},
      {"mode 2", Patched(stream, 0, 2), CMP_INVALID_MODE},
      {"mode 255", Patched(stream, 0, 255), CMP_INVALID_MODE},
      {"dictionary bits 3", Patched(stream, 1, 3), CMP_INVALID_DICTSIZE},
      {"dictionary bits 7", Patched(stream, 1, 7), CMP_INVALID_DICTSIZE},
      {"dictionary bits 0", Patched(stream, 1, 0), CMP_INVALID_DICTSIZE},
  };
  for (const Case &c : cases) {
    Expansion expansion = Expand(c.stream, 64);
    EXPECT_EQ(expansion.result, c.result) << c.what;
    EXPECT_TRUE(expansion.output.empty()) << c.what;
  }
}

TEST(Explode, AbortsWhenReadBufDeliversMoreThanAsked) {
  auto readProc = [](char *, unsigned int *size, void *) -> unsigned int { return *size + 1; };
  auto writeProc = [](char *, unsigned int *, void *) { ADD_FAILURE() << "nothing to write"; };
  std::vector<char> work(EXP_BUFFER_SIZE);
  EXPECT_EQ(explode(readProc, writeProc, work.data(), nullptr), CMP_ABORT);
}

// ---- Damaged streams -------------------------------------------------------------

class ExplodeDamage : public testing::TestWithParam<std::tuple<unsigned, unsigned>> {};

// A stream that stops before its end marker is damaged, wherever it stops.
TEST_P(ExplodeDamage, EveryTruncationIsBadData) {
  auto [mode, dictionary] = GetParam();
  Bytes data = Text(400, 11);
  Bytes runs = Runs(300, 12);
  data.insert(data.end(), runs.begin(), runs.end());
  Bytes stream = Implode(data, mode, dictionary);
  for (std::size_t cut = 0; cut < stream.size(); ++cut) {
    Expansion expansion = Expand(Bytes(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(cut)), 3);
    EXPECT_EQ(expansion.result, CMP_BAD_DATA) << "cut at " << cut;
    EXPECT_TRUE(IsPrefixOf(expansion.output, data)) << "cut at " << cut;
    EXPECT_TRUE(expansion.inWorkArea) << "cut at " << cut;
  }
}

// What is handed out before the damage is found is the start of the data.
TEST_P(ExplodeDamage, ATruncatedLongStreamHandsOutOnlyItsStart) {
  auto [mode, dictionary] = GetParam();
  Bytes data = Mixed(60000, 13);
  Bytes stream = Implode(data, mode, dictionary);
  for (std::size_t cut = 2; cut < stream.size(); cut += 997) {
    Expansion expansion = Expand(Bytes(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(cut)), 2048);
    EXPECT_EQ(expansion.result, CMP_BAD_DATA) << "cut at " << cut;
    EXPECT_LT(expansion.output.size(), data.size()) << "cut at " << cut;
    EXPECT_TRUE(IsPrefixOf(expansion.output, data)) << "cut at " << cut;
  }
}

// The first token cannot be a match: there is nothing yet to repeat.
TEST_P(ExplodeDamage, AMatchBeforeAnyOutputIsBadData) {
  auto [mode, dictionary] = GetParam();
  Bytes stream = Implode(Text(1000, 14), mode, dictionary);
  stream[2] ^= 1;
  Expansion expansion = Expand(stream, 5);
  EXPECT_EQ(expansion.result, CMP_BAD_DATA);
  EXPECT_TRUE(expansion.output.empty());
}

TEST_P(ExplodeDamage, FlippedBitsEndCleanly) {
  auto [mode, dictionary] = GetParam();
  Bytes data = Mixed(20000, 15);
  const Bytes stream = Implode(data, mode, dictionary);
  std::mt19937 random(16);
  for (int trial = 0; trial < 300; ++trial) {
    Bytes damaged = stream;
    int flips = 1 + trial % 3;
    for (int flip = 0; flip < flips; ++flip) {
      damaged[2 + random() % (damaged.size() - 2)] ^= static_cast<unsigned char>(1u << (random() % 8));
    }
    Expansion expansion = Expand(damaged, 1 + trial % 50);
    EXPECT_TRUE(expansion.result == CMP_NO_ERROR || expansion.result == CMP_BAD_DATA)
        << "trial " << trial << ": result " << expansion.result;
    EXPECT_TRUE(expansion.inWorkArea) << "trial " << trial;
  }
}

std::string DamageName(const testing::TestParamInfo<ExplodeDamage::ParamType> &test) {
  auto [mode, dictionary] = test.param;
  return ModeName(mode) + std::to_string(dictionary / 1024) + "k";
}

INSTANTIATE_TEST_SUITE_P(Streams, ExplodeDamage,
                         testing::Combine(testing::ValuesIn(kModes), testing::ValuesIn(kDictionaries)), DamageName);

}  // namespace
