// console.cpp - the terminal side of send.  The one file of send that talks
// to the host directly (signals, isatty); every file goes through the DOS
// layer.
#include "console.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <iostream>

namespace send {
namespace {

volatile sig_atomic_t g_fInterrupted = 0;

void OnInterrupt(int nSignal) {
  if (g_fInterrupted) {
    signal(nSignal, SIG_DFL);
    raise(nSignal);
  }
  g_fInterrupted = 1;
}

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

void CatchInterrupts() {
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a wait for an answer ends at once
  for (int nSignal : {SIGINT, SIGTERM, SIGHUP}) sigaction(nSignal, &action, nullptr);
}

bool Interrupted() { return g_fInterrupted != 0; }

bool OnTerminal() { return isatty(2) == 1; }

bool Ask(const std::string &question, std::string &answer) {
  std::fprintf(stderr, "%s ", question.c_str());
  std::fflush(stderr);
  if (Interrupted() || !std::getline(std::cin, answer) || Interrupted()) {
    std::cin.clear();
    std::fprintf(stderr, "\n");
    return false;
  }
  return true;
}

std::string Megabytes(uint64_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1e6);
  return text;
}

Progress::Progress(const Totals &totals) : totals_(totals), fTerminal_(OnTerminal()), start_(Now()) {}

void Progress::Update(int disk, bool fForce) {
  disk_ = disk;
  if (!fTerminal_) return;
  double now = Now();
  if (!fForce && now - last_ < 0.1) return;
  last_ = now;
  constexpr int kBarWidth = 24;
  double done = totals_.bytes ? static_cast<double>(totals_.bytesDone) / static_cast<double>(totals_.bytes) : 1;
  int filled = static_cast<int>(done * kBarWidth + 0.5);
  char bar[kBarWidth + 1];
  for (int i = 0; i < kBarWidth; ++i) bar[i] = i < filled ? '#' : '-';
  bar[kBarWidth] = '\0';
  double rate = static_cast<double>(totals_.bytesDone) / std::max(now - start_, 1e-3) / 1e6;
  std::fprintf(stderr, "\r[%s] %3.0f%% %llu/%llu files %s/%s disk %d %.1f MB/s\033[K", bar, done * 100,
               static_cast<unsigned long long>(totals_.filesDone), static_cast<unsigned long long>(totals_.files),
               Megabytes(totals_.bytesDone).c_str(), Megabytes(totals_.bytes).c_str(), disk_, rate);
  std::fflush(stderr);
  fShown_ = true;
}

void Progress::Say(const std::string &line) {
  Clear();
  std::fprintf(stderr, "%s\n", line.c_str());
  if (fTerminal_) Update(disk_, true);
}

void Progress::Clear() {
  if (fShown_) std::fprintf(stderr, "\r\033[K");
  fShown_ = false;
}

}  // namespace send
