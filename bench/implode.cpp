// Our implode against libstorm's implode on the same inputs: 16 MB of text,
// of program-like binary data and of data that is already compressed, with
// the mode that suits each and every dictionary size.  Every stream is read
// back through libstorm's explode and checked against the input.  Goals:
// output no larger than libstorm's (size_ratio <= 1.0) in no more than half
// its time (ratio <= 0.5).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "win16/dcl.h"
#include "samples.h"

namespace storm {
extern "C" unsigned int explode(unsigned int (*read_buf)(char *buf, unsigned int *size, void *param),
                                void (*write_buf)(char *buf, unsigned int *size, void *param), char *work_buf,
                                void *param);
}  // namespace storm

namespace {

constexpr std::size_t kSampleSize = 16 * 1024 * 1024;
constexpr double kTimeGoal = 0.5;
constexpr double kSizeGoal = 1.0;

struct Pipe {
  const Bytes *in;
  std::size_t read;
  Bytes *out;
};

unsigned int Read(char *buf, unsigned int *size, void *param) {
  auto *pipe = static_cast<Pipe *>(param);
  std::size_t count = std::min<std::size_t>(*size, pipe->in->size() - pipe->read);
  std::memcpy(buf, pipe->in->data() + pipe->read, count);
  pipe->read += count;
  return static_cast<unsigned int>(count);
}

void Write(char *buf, unsigned int *size, void *param) {
  auto *pipe = static_cast<Pipe *>(param);
  pipe->out->insert(pipe->out->end(), buf, buf + *size);
}

Bytes Ours(const Bytes &data, unsigned mode, unsigned dictionary) {
  std::vector<char> work(IMP_BUFFER_SIZE);
  Bytes out;
  out.reserve(data.size() + data.size() / 8 + 16);
  Pipe pipe{&data, 0, &out};
  implode(Read, Write, work.data(), &pipe, mode, dictionary);
  return out;
}

Bytes Storm(const Bytes &data, unsigned mode, unsigned dictionary) {
  // The kit asks for 36,312 bytes; libstorm's writes a little past them.
  std::vector<char> work(65536);
  Bytes out;
  out.reserve(data.size() + data.size() / 8 + 16);
  Pipe pipe{&data, 0, &out};
  unsigned int type = mode;
  unsigned int dsize = dictionary;
  ::implode(Read, Write, work.data(), &pipe, &type, &dsize);
  return out;
}

bool ReadsBack(const Bytes &stream, const Bytes &data) {
  std::vector<char> work(65536);
  Bytes out;
  out.reserve(data.size());
  Pipe pipe{&stream, 0, &out};
  return storm::explode(Read, Write, work.data(), &pipe) == CMP_NO_ERROR && out == data;
}

// The best time of three runs in seconds, and the stream of the last.
template <typename Encode>
double Time(Encode encode, Bytes &stream) {
  double best = 1e9;
  for (int run = 0; run < 3; ++run) {
    auto start = std::chrono::steady_clock::now();
    stream = encode();
    std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    best = std::min(best, elapsed.count());
  }
  return best;
}

// Data that is already compressed: libstorm's stream of mixed data.
Bytes Compressed(std::size_t size) {
  Bytes data;
  for (unsigned seed = 10; data.size() < size; ++seed) {
    Bytes part = Implode(Mixed(size / 2, seed), CMP_BINARY, 4096);
    data.insert(data.end(), part.begin(), part.end());
  }
  data.resize(size);
  return data;
}

}  // namespace

int main() {
  struct Sample {
    const char *name;
    unsigned mode;
    Bytes data;
  };
  const Sample samples[] = {{"text", CMP_ASCII, Text(kSampleSize, 1)},
                            {"binary", CMP_BINARY, Mixed(kSampleSize, 2)},
                            {"compressed", CMP_BINARY, Compressed(kSampleSize)}};
  int failures = 0;
  for (const Sample &sample : samples) {
    for (unsigned dictionary : {1024u, 2048u, 4096u}) {
      char name[64];
      std::snprintf(name, sizeof name, "implode_%s_%s_%uk", sample.name, sample.mode == CMP_ASCII ? "ascii" : "bin",
                    dictionary / 1024);
      Bytes ours;
      Bytes peer;
      double oursTime = Time([&] { return Ours(sample.data, sample.mode, dictionary); }, ours);
      double peerTime = Time([&] { return Storm(sample.data, sample.mode, dictionary); }, peer);
      if (!ReadsBack(ours, sample.data) || !ReadsBack(peer, sample.data)) {
        ++failures;
        std::printf("bench %s: failed: a stream does not read back through libstorm's explode\n", name);
        continue;
      }
      double sizeRatio = static_cast<double>(ours.size()) / static_cast<double>(peer.size());
      std::printf(
          "bench %s: ratio=%.3f ours=%.2fms storm=%.2fms goal<=%.2f size_ratio=%.4f ours_bytes=%zu storm_bytes=%zu "
          "size_goal<=%.2f\n",
          name, oursTime / peerTime, oursTime * 1e3, peerTime * 1e3, kTimeGoal, sizeRatio, ours.size(), peer.size(),
          kSizeGoal);
    }
  }
  return failures == 0 ? 0 : 1;
}
