// console.h - send's terminal: questions, the progress line, and Ctrl+C.
#pragma once

#include <string>

#include "send.h"

namespace send {

// Ctrl+C (and SIGTERM, SIGHUP) sets a flag that the run tests between its
// steps; a second one ends the program at once.  Files being written when
// it comes are removed by the DOS layer, which catches the signals first.
void CatchInterrupts();
bool Interrupted();

// Whether stderr is a terminal: then progress is one line drawn over.
bool OnTerminal();

// Shows the question and reads one line of answer from stdin; false when
// stdin ended or Ctrl+C came.
bool Ask(const std::string &question, std::string &answer);

// Progress: files, bytes, disk and rate on one line on a terminal (drawn at
// most ten times a second), nothing in between otherwise; Say prints a line
// of its own either way, the progress line drawn again under it.
class Progress {
 public:
  explicit Progress(const Totals &totals);
  void Update(int disk, bool fForce = false);
  void Say(const std::string &line);
  void Clear();

 private:
  const Totals &totals_;
  bool fTerminal_;
  bool fShown_ = false;
  int disk_ = 0;
  double start_;
  double last_ = 0;
};

std::string Megabytes(uint64_t bytes);

}  // namespace send
