// host/system_calls.h - the table of system calls under the layer, and the
// faults tests inject into it.
//
// Every system call win16 makes goes through one table of named entries
// (host/system_call_table.h lists them: "open", "read", "write", "rename",
// "fsync", "socket", "fork", "poll", ...).  A test may put its own function
// in place of any entry, and may fail the k-th call of an entry with an
// errno of its choice; every call is counted, so a test can run a scenario
// once, read how many calls of a kind it made, and then fail the first, a
// middle or the last of them:
//
//   win16::host::ResetCallCounts();
//   RunScenario();
//   unsigned long n = win16::host::CallCount("write");
//   ...
//   win16::host::FailCall("write", n, ENOSPC);   // the last write fails
//   RunScenario();
//
// The calls are counted on whatever thread makes them; the calls made off
// the program's thread are the write-out of a batch of replacements
// ("sync_file_range", or "fsync" where a file system has no range write;
// dos/replace.h), whose count a test reads once the batch is put in place,
// and the stats and attribute reads of a large directory being listed
// ("fstatat", "getxattrat", ...; dos/listing.h), counted once the listing
// is read.
//
// A replacement must have exactly the type of the entry's default (the
// types are in host/system_call_table.h); it is cast to SystemCall to be
// stored, as with SQLite's xSetSystemCall.
#pragma once

#include <atomic>

namespace win16::host {

using SystemCall = void (*)();

// Puts fn in place of the named call; nullptr puts the default back.
// False when the table has no call of that name.
bool SetSystemCall(const char *pszName, SystemCall fn);
// The function the named call goes to now (nullptr for an unknown name).
SystemCall GetSystemCall(const char *pszName);
// The name after pszName in the table (nullptr: the first); nullptr after
// the last.
const char *NextSystemCall(const char *pszName);
// Every call back to its default.
void ResetSystemCalls();

// One kind of call that can be counted and failed: the entries of the
// table, and the DOS services the program calls (dos/faults.h).
class CallFault {
 public:
  // Counts one call; the errno it is to fail with, or 0.
  int Take();
  // Fails the k-th call from now (1 = the next; 0 counts as 1) with err,
  // and nTimes calls from there on (0: every one).
  void Fail(unsigned long k, int err, unsigned long nTimes);
  void Clear() { nLeft_ = 0; }
  unsigned long Count() const { return nCalls_.load(std::memory_order_relaxed); }
  void ResetCount() { nCalls_.store(0, std::memory_order_relaxed); }

 private:
  std::atomic<unsigned long> nCalls_{0};
  unsigned long nSkip_ = 0;  // calls to let through before failing
  unsigned long nLeft_ = 0;  // calls still to fail; kForever for all
  int err_ = 0;
};

// Fails the k-th call (1 = the next) of the named system call with err,
// and nTimes calls from there on (0: every one after it too).  False when
// the table has no call of that name or k is 0.
bool FailCall(const char *pszName, unsigned long k, int err, unsigned long nTimes = 1);
// The calls of that name since the counts were last reset.
unsigned long CallCount(const char *pszName);
void ResetCallCounts();
// Every fault not yet taken is dropped.
void ClearCallFaults();
// While held (calls nest), no call is counted and none fails: the faults
// are meant for the program's calls, not for what the layer does on its
// own behalf (a hook run for a test, say).
void HoldCallFaults(bool fHold);
bool CallFaultsHeld();

}  // namespace win16::host
