// Output speed of our explode against libstorm's explode and libdynamite's
// dynamite_explode on the same streams, made by libstorm's implode at start:
// 8 MB of text and 8 MB of mixed binary data, each in binary and ASCII mode
// with 1 and 4 KB dictionaries.  Every decoder's output is checked against
// the original.  The goal is at least 1.5 times the faster peer's speed.
#include <dlfcn.h>
extern "C" {  // the header declares C functions without saying so
#include <libdynamite.h>
}

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "samples.h"
#include "win16/dcl.h"

namespace {

using KitReadProc = unsigned int (*)(char *buf, unsigned int *size, void *param);
using KitWriteProc = void (*)(char *buf, unsigned int *size, void *param);
using KitExplode = unsigned int (*)(KitReadProc, KitWriteProc, char *, void *);

constexpr std::size_t kSampleSize = 8 * 1024 * 1024;
constexpr double kGoal = 1 / 1.5;
// libstorm's decoder keeps pointers in its work area and needs more than the
// kit's EXP_BUFFER_SIZE on a 64-bit host.
constexpr std::size_t kPeerWorkSize = 65536;

// Input from memory, output into a buffer of the expected size.
struct Pipe {
  const Bytes *in;
  std::size_t read;
  Bytes *out;
  std::size_t written;
  bool overflow;

  std::size_t Read(void *buf, std::size_t size) {
    std::size_t count = std::min(size, in->size() - read);
    std::memcpy(buf, in->data() + read, count);
    read += count;
    return count;
  }
  void Write(const void *buf, std::size_t size) {
    if (size > out->size() - written) {
      overflow = true;
      return;
    }
    std::memcpy(out->data() + written, buf, size);
    written += size;
  }
};

unsigned int KitRead(char *buf, unsigned int *size, void *param) {
  return static_cast<unsigned int>(static_cast<Pipe *>(param)->Read(buf, *size));
}
void KitWrite(char *buf, unsigned int *size, void *param) { static_cast<Pipe *>(param)->Write(buf, *size); }
std::size_t DynamiteRead(void *buf, std::size_t size, void *cookie) {
  return static_cast<Pipe *>(cookie)->Read(buf, size);
}
std::size_t DynamiteWrite(void *buf, std::size_t size, void *cookie) {
  static_cast<Pipe *>(cookie)->Write(buf, size);
  return size;
}

// One decode of `stream`; true when it gave back exactly `expected`.
using Decoder = bool (*)(const Bytes &stream, const Bytes &expected, Bytes &out, void *context);

bool Decoded(const Pipe &pipe, const Bytes &expected) {
  return !pipe.overflow && pipe.written == expected.size() &&
         std::memcmp(pipe.out->data(), expected.data(), expected.size()) == 0;
}

bool DecodeWithKit(KitExplode decode, std::size_t workSize, const Bytes &stream, const Bytes &expected, Bytes &out) {
  std::vector<char> work(workSize);
  Pipe pipe{&stream, 0, &out, 0, false};
  return decode(KitRead, KitWrite, work.data(), &pipe) == CMP_NO_ERROR && Decoded(pipe, expected);
}

bool Ours(const Bytes &stream, const Bytes &expected, Bytes &out, void *) {
  return DecodeWithKit(explode, EXP_BUFFER_SIZE, stream, expected, out);
}

bool Storm(const Bytes &stream, const Bytes &expected, Bytes &out, void *context) {
  return DecodeWithKit(reinterpret_cast<KitExplode>(context), kPeerWorkSize, stream, expected, out);
}

bool Dynamite(const Bytes &stream, const Bytes &expected, Bytes &out, void *) {
  Pipe pipe{&stream, 0, &out, 0, false};
  return dynamite_explode(DynamiteRead, DynamiteWrite, &pipe) == DYNAMITE_SUCCESS && Decoded(pipe, expected);
}

// Best time of several decodes in seconds, or nothing when the decoder got
// the output wrong.
std::optional<double> Time(Decoder decoder, void *context, const Bytes &stream, const Bytes &expected) {
  Bytes out(expected.size());
  double best = 1e9;
  for (int run = 0; run < 5; ++run) {
    auto start = std::chrono::steady_clock::now();
    bool right = decoder(stream, expected, out, context);
    std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    if (!right) {
      return std::nullopt;
    }
    best = std::min(best, elapsed.count());
  }
  return best;
}

// " NAME=12.34ms" and " mbps_NAME=678", or both NAME and mbps_NAME set to
// `missing` when there is no time.
struct Figures {
  std::string time;
  std::string speed;
};

Figures Show(const char *name, std::optional<double> seconds, const char *missing = "failed") {
  char time[64];
  char speed[64];
  if (seconds) {
    std::snprintf(time, sizeof time, " %s=%.2fms", name, *seconds * 1e3);
    std::snprintf(speed, sizeof speed, " mbps_%s=%.0f", name, kSampleSize / *seconds / 1e6);
  } else {
    std::snprintf(time, sizeof time, " %s=%s", name, missing);
    std::snprintf(speed, sizeof speed, " mbps_%s=%s", name, missing);
  }
  return {time, speed};
}

KitExplode LoadStormExplode() {
  void *storm = dlopen("libstorm.so.9", RTLD_NOW);
  if (storm == nullptr) {
    storm = dlopen("/usr/lib/libstorm.so", RTLD_NOW);
  }
  return storm != nullptr ? reinterpret_cast<KitExplode>(dlsym(storm, "explode")) : nullptr;
}

}  // namespace

int main() {
  KitExplode stormExplode = LoadStormExplode();
  if (stormExplode == nullptr) {
    std::fprintf(stderr, "bench explode: libstorm's explode not found: %s\n", dlerror());
    return 1;
  }
  struct Sample {
    const char *name;
    Bytes data;
  };
  const Sample samples[] = {{"text", Text(kSampleSize, 1)}, {"mixed", Mixed(kSampleSize, 2)}};
  int failures = 0;
  for (const Sample &sample : samples) {
    for (unsigned mode : {CMP_BINARY, CMP_ASCII}) {
      for (unsigned dictionary : {1024u, 4096u}) {
        Bytes stream = Implode(sample.data, mode, dictionary);
        std::optional<double> ours = Time(Ours, nullptr, stream, sample.data);
        std::optional<double> storm = Time(Storm, reinterpret_cast<void *>(stormExplode), stream, sample.data);
        // libdynamite answers DYNAMITE_NOT_IMPLEMENTED to text-mode streams.
        std::optional<double> dynamite =
            mode == CMP_BINARY ? Time(Dynamite, nullptr, stream, sample.data) : std::nullopt;
        const char *dynamiteMissing = mode == CMP_BINARY ? "failed" : "n/a";
        std::optional<double> peer = storm;
        const char *peerName = "storm";
        if (dynamite && (!peer || *dynamite < *peer)) {
          peer = dynamite;
          peerName = "dynamite";
        }
        char name[64];
        std::snprintf(name, sizeof name, "explode_%s_%s_%uk", sample.name, mode == CMP_ASCII ? "ascii" : "bin",
                      dictionary / 1024);
        Figures figures[] = {Show("ours", ours), Show("storm", storm), Show("dynamite", dynamite, dynamiteMissing)};
        std::string times = figures[1].time + figures[2].time;
        std::string speeds = figures[0].speed + figures[1].speed + figures[2].speed;
        if (!ours || !peer) {
          ++failures;
          std::printf("bench %s: failed%s%s%s\n", name, figures[0].time.c_str(), times.c_str(), speeds.c_str());
          continue;
        }
        std::printf("bench %s: ratio=%.3f ours=%.2fms peer=%.2fms goal<=%.3f peer_is=%s%s%s compressed=%zu\n", name,
                    *ours / *peer, *ours * 1e3, *peer * 1e3, kGoal, peerName, times.c_str(), speeds.c_str(),
                    stream.size());
      }
    }
  }
  return failures == 0 ? 0 : 1;
}
