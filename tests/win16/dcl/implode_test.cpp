// implode: every stream it writes reads back through libstorm's explode (an
// independent decoder) and through ours, in every mode and dictionary size;
// libstorm's streams read through our explode; bad settings are refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>

#include "win16/dcl.h"
#include "samples.h"

namespace storm {
extern "C" unsigned int explode(unsigned int (*read_buf)(char *buf, unsigned int *size, void *param),
                                void (*write_buf)(char *buf, unsigned int *size, void *param), char *work_buf,
                                void *param);
}  // namespace storm

namespace {

struct Io {
  const Bytes &in;
  std::size_t read = 0;
  std::size_t delivery = 1u << 30;
  Bytes out;
};

unsigned int ReadProc(char *buf, unsigned int *size, void *param) {
  auto *io = static_cast<Io *>(param);
  std::size_t count = std::min({std::size_t{*size}, io->delivery, io->in.size() - io->read});
  std::copy_n(io->in.begin() + static_cast<std::ptrdiff_t>(io->read), count, buf);
  io->read += count;
  return static_cast<unsigned int>(count);
}

void WriteProc(char *buf, unsigned int *size, void *param) {
  auto *io = static_cast<Io *>(param);
  io->out.insert(io->out.end(), buf, buf + *size);
}

Bytes OurImplode(const Bytes &data, unsigned mode, unsigned dictionary, std::size_t delivery = 1u << 30) {
  std::vector<char> work(IMP_BUFFER_SIZE);
  Io io{data, 0, delivery, Bytes{}};
  EXPECT_EQ(implode(ReadProc, WriteProc, work.data(), &io, mode, dictionary), unsigned{CMP_NO_ERROR});
  return io.out;
}

// The decoders: ours, and libstorm's, which keeps pointers in its work area
// and needs more than the kit's size on a 64-bit host.
Bytes Explode(const Bytes &stream, bool fStorm, unsigned *result) {
  std::vector<char> work(65536);
  Io io{stream, 0, 1u << 30, Bytes{}};
  *result = fStorm ? storm::explode(ReadProc, WriteProc, work.data(), &io)
                   : explode(ReadProc, WriteProc, work.data(), &io);
  return io.out;
}

struct Sample {
  const char *name;
  Bytes data;
};

const std::vector<Sample> &Samples() {
  static const std::vector<Sample> samples = {
      {"Empty", {}},
      {"OneByte", {0x41}},
      {"Pair", {0x41, 0x41}},
      {"Text", Text(200000, 1)},
      {"Mixed", Mixed(200000, 2)},
      {"Random", RandomBytes(70000, 3)},
      {"Runs", Runs(100000, 4)},
      {"AllBytes", [] {
         Bytes data;
         for (int round = 0; round < 40; ++round)
           for (int byte = 0; byte < 256; ++byte) data.push_back(static_cast<unsigned char>(byte * (round + 1)));
         return data;
       }()},
  };
  return samples;
}

class ImplodeRoundTrip : public testing::TestWithParam<std::tuple<std::size_t, unsigned, unsigned>> {};

TEST_P(ImplodeRoundTrip, BothDecodersGiveBackTheOriginal) {
  auto [index, mode, dictionary] = GetParam();
  const Sample &sample = Samples()[index];
  Bytes stream = OurImplode(sample.data, mode, dictionary);
  ASSERT_GE(stream.size(), 2u);
  EXPECT_EQ(stream[0], mode);
  EXPECT_EQ(stream[1], dictionary == 1024 ? 4 : dictionary == 2048 ? 5 : 6);
  // libstorm's explode refuses every empty stream, its own implode's too
  // (the same four bytes as ours).
  if (sample.data.empty()) {
    EXPECT_TRUE(stream == Implode(sample.data, mode, dictionary));
  }
  for (bool fStorm : {!sample.data.empty(), false}) {
    unsigned result = 99;
    Bytes back = Explode(stream, fStorm, &result);
    EXPECT_EQ(result, unsigned{CMP_NO_ERROR}) << (fStorm ? "libstorm" : "ours");
    EXPECT_TRUE(back == sample.data) << (fStorm ? "libstorm" : "ours") << " gave " << back.size() << " bytes of "
                                     << sample.data.size();
  }
  // The same stream whatever the deliveries of the input.
  EXPECT_TRUE(OurImplode(sample.data, mode, dictionary, 777) == stream);
}

// Our explode reads libstorm's streams of the same samples.
TEST_P(ImplodeRoundTrip, OurExplodeReadsLibstormsStream) {
  auto [index, mode, dictionary] = GetParam();
  const Sample &sample = Samples()[index];
  unsigned result = 99;
  Bytes back = Explode(Implode(sample.data, mode, dictionary), false, &result);
  EXPECT_EQ(result, unsigned{CMP_NO_ERROR});
  EXPECT_TRUE(back == sample.data);
}

INSTANTIATE_TEST_SUITE_P(Samples, ImplodeRoundTrip,
                         testing::Combine(testing::Range<std::size_t>(0, 8), testing::Values(CMP_BINARY, CMP_ASCII),
                                          testing::Values(1024u, 2048u, 4096u)),
                         [](const auto &test) {
                           return std::string(Samples()[std::get<0>(test.param)].name) +
                                  (std::get<1>(test.param) == CMP_ASCII ? "Ascii" : "Binary") +
                                  std::to_string(std::get<2>(test.param) / 1024) + "k";
                         });

TEST(Implode, CompressesRepetitiveDataAndBarelyGrowsRandomData) {
  Bytes text = Text(100000, 5);
  EXPECT_LT(OurImplode(text, CMP_ASCII, 4096).size(), text.size() / 3);
  Bytes random = RandomBytes(100000, 6);
  // Nine bits a literal at most, and the header and end marker.
  EXPECT_LE(OurImplode(random, CMP_BINARY, 4096).size(), random.size() * 9 / 8 + 8);
}

TEST(Implode, RefusesAnUnknownModeOrDictionary) {
  std::vector<char> work(IMP_BUFFER_SIZE);
  Bytes data = Text(100, 7);
  Io io{data, 0, 1u << 30, Bytes{}};
  EXPECT_EQ(implode(ReadProc, WriteProc, work.data(), &io, 2, 1024), unsigned{CMP_INVALID_MODE});
  EXPECT_EQ(implode(ReadProc, WriteProc, work.data(), &io, CMP_BINARY, 3000), unsigned{CMP_INVALID_DICTSIZE});
  EXPECT_TRUE(io.out.empty());
}

}  // namespace
