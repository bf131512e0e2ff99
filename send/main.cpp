// main.cpp - send, the writer of transfer sets: the command line, then a run.
#include <cstdio>

#include "send.h"

int main(int argc, char **argv) {
  send::Options options;
  bool fHelp = false;
  if (!send::ParseOptions(argc, argv, options, fHelp)) return send::kExitFailed;
  if (fHelp) {
    std::fputs(send::kHelpText, stdout);
    return send::kExitAllSent;
  }
  return send::Run(options);
}
