// samples.h - sample data and compressed streams for the tests and the
// benchmarks (CMake target fendral_samples).  Streams are made by libstorm's
// implode, an encoder independent of ours.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <random>
#include <stdexcept>
#include <vector>

using Bytes = std::vector<unsigned char>;

extern "C" unsigned int implode(unsigned int (*read_buf)(char *buf, unsigned int *size, void *param),
                                void (*write_buf)(char *buf, unsigned int *size, void *param), char *work_buf,
                                void *param, unsigned int *type, unsigned int *dsize);

// Compresses `data` with libstorm's implode in the given mode (CMP_BINARY or
// CMP_ASCII) with a dictionary of 1024, 2048 or 4096 bytes.
inline Bytes Implode(const Bytes &data, unsigned mode, unsigned dictionarySize) {
  struct Io {
    const Bytes &in;
    std::size_t read = 0;
    Bytes out;
  } io{data, 0, {}};
  auto readProc = [](char *buf, unsigned int *size, void *param) -> unsigned int {
    auto *self = static_cast<Io *>(param);
    std::size_t count = std::min<std::size_t>(*size, self->in.size() - self->read);
    std::copy_n(self->in.begin() + static_cast<std::ptrdiff_t>(self->read), count, buf);
    self->read += count;
    return static_cast<unsigned int>(count);
  };
  auto writeProc = [](char *buf, unsigned int *size, void *param) {
    auto *self = static_cast<Io *>(param);
    self->out.insert(self->out.end(), buf, buf + *size);
  };
  // The kit's implode needs 36,312 bytes of work area, but libstorm's writes
  // a little past that at the end of some inputs: give it room to spare.
  constexpr std::size_t kImplodeWorkSize = 65536;
  std::vector<char> work(kImplodeWorkSize);
  unsigned int type = mode;
  unsigned int dsize = dictionarySize;
  if (implode(readProc, writeProc, work.data(), &io, &type, &dsize) != 0) {
    throw std::runtime_error("libstorm's implode failed");
  }
  return io.out;
}

inline Bytes RandomBytes(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  Bytes data(size);
  for (auto &byte : data) {
    byte = static_cast<unsigned char>(random());
  }
  return data;
}

// Lines of words drawn from a small vocabulary, as in a README or an INI file.
inline Bytes Text(std::size_t size, unsigned seed) {
  static const char *const kWords[] = {
      "the",     "transfer", "disk",  "file",    "update",   "of",      "to",      "and",  "Fendral",
      "[Files]", "Path=",    "C:\\",  "WINDOWS", "compress", "is",      "a",       "with", "drive",
      "member",  "split",    "next",  "control", "program",  "manager", "install", "copy", "0123",
      "date",    "time",     "bytes", "Setup",   "INF",      "group",   "items",   "help", "synchronize"};
  std::mt19937 random(seed);
  Bytes data;
  data.reserve(size + 16);
  unsigned column = 0;
  while (data.size() < size) {
    const char *word = kWords[random() % std::size(kWords)];
    data.insert(data.end(), word, word + std::strlen(word));
    column += static_cast<unsigned>(std::strlen(word)) + 1;
    if (column > 60 + random() % 16) {
      data.push_back('\r');
      data.push_back('\n');
      column = 0;
    } else {
      data.push_back(random() % 9 == 0 ? ',' : ' ');
    }
  }
  data.resize(size);
  return data;
}

// Runs of one byte, from a few bytes to several times the largest match.
inline Bytes Runs(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  Bytes data;
  data.reserve(size);
  while (data.size() < size) {
    std::size_t run = std::min<std::size_t>(1 + random() % 3000, size - data.size());
    data.insert(data.end(), run, static_cast<unsigned char>(random() % 4 == 0 ? 0 : random()));
  }
  return data;
}

// Stretches of random bytes, text, runs and fixed-size records, as in a
// program file.
inline Bytes Mixed(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  Bytes data;
  data.reserve(size + 8192);
  while (data.size() < size) {
    std::size_t stretch = 256 + random() % 4096;
    Bytes part;
    switch (random() % 4) {
      case 0:
        part = RandomBytes(stretch, static_cast<unsigned>(random()));
        break;
      case 1:
        part = Text(stretch, static_cast<unsigned>(random()));
        break;
      case 2:
        part = Runs(stretch, static_cast<unsigned>(random()));
        break;
      default:
        for (unsigned record = 0; part.size() < stretch; ++record) {
          unsigned value = record * 12 + static_cast<unsigned>(random() % 4);
          unsigned char fields[8] = {static_cast<unsigned char>(value),
                                     static_cast<unsigned char>(value >> 8),
                                     0,
                                     0,
                                     0x55,
                                     0x8B,
                                     static_cast<unsigned char>(random() % 3),
                                     0xEC};
          part.insert(part.end(), fields, fields + sizeof fields);
        }
        break;
    }
    data.insert(data.end(), part.begin(), part.end());
  }
  data.resize(size);
  return data;
}
