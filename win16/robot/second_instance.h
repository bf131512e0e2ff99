// The second instance the robot starts: the program again, as a process of
// its own.  It is forked before the program runs, so that its globals start
// as at a real start, and waits to be told to go; then it joins the
// instances of the module as a real start does and finds the first one.
#pragma once

#include <functional>
#include <string>

#include "host/host.h"
#include "win16/types.h"

namespace win16::robot {

class SecondInstance {
 public:
  SecondInstance() = default;
  // A child never told to go ends without running the program.
  ~SecondInstance();
  SecondInstance(const SecondInstance &) = delete;
  SecondInstance &operator=(const SecondInstance &) = delete;

  // Forks the child that, once told to go, runs program(hPrevInstance) and
  // ends with its exit code.
  void Fork(const std::string &module, const std::function<int(HINSTANCE)> &program);
  bool Forked() const { return control_.Valid(); }
  // Tells the child to go; false when it cannot be told.
  bool Go();
  // Whether the child has ended, with its exit code (-1: ended by a signal).
  bool Ended(int &exitCode);
  // Stops the child and waits for it.
  void Kill(int &exitCode);

 private:
  void Forget();

  host::UniqueFd control_;  // a byte written here starts the child
  int pid_ = -1;
};

}  // namespace win16::robot
