// host/signals.h - the signals that end a program, and threads that take none.
#pragma once

#include <functional>
#include <string>
#include <thread>

namespace win16::host {

// The signals that end a program (SIGHUP, SIGINT, SIGQUIT, SIGTERM, and those
// of a crash: SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) are caught by one
// handler, once either call below is made: it removes the files of
// RemoveOnSignal, runs the clean-up, and then the signal's own action ends
// the process, so that the shell sees it ended by that signal (130 for
// SIGINT, 143 for SIGTERM, 129, 131 with a core for SIGQUIT).  A signal that
// was ignored when the program started stays ignored; a stop (HUP, INT,
// QUIT, TERM) that the program had given a handler of its own goes on to
// that handler instead (once).
//
// The clean-up does only async-signal-safe work (it puts the terminal
// back); null takes it away.
int SetSignalCleanup(void (*pfnCleanup)());
// A file being written that an ending signal must not leave behind: the
// entry name of the directory dirFd is removed by the signal's handler
// until ForgetOnSignal(slot), which comes before dirFd is closed.  Made
// before the file, so that no moment leaves it unmarked.  The slot, or a
// negative errno (-EMFILE when every slot is taken).
inline constexpr int kMostRemovedOnSignal = 4096 + 64;
int RemoveOnSignal(int dirFd, const std::string &name);
// The same for every entry of dirFd whose name begins with prefix (the
// handler reads the directory): one slot for all the files a program is
// writing there under names of its own.
int RemoveOnSignalBeginningWith(int dirFd, const std::string &prefix);
void ForgetOnSignal(int slot);
// Starts f on a thread of its own that takes no signal, so that every
// signal meant for the process is handled on the program's thread, as if
// there were no other.  Throws std::system_error when no thread can be had.
std::thread StartQuietThread(std::function<void()> f);

}  // namespace win16::host
