// The table of system calls and the faults injected into it.
#include "host/system_calls.h"

#include <atomic>
#include <cstring>

#include "host/system_call_table.h"

namespace win16::host {

namespace {

constexpr unsigned long kForever = ~0UL;
// Read by the write-out thread of a batch of replacements too.
std::atomic<int> g_nHolds{0};

namespace real {
#define WIN16_HOST_REAL(name, result, params, args, call, failed) \
  result name params { return call; }
WIN16_HOST_SYSTEM_CALLS(WIN16_HOST_REAL)
#undef WIN16_HOST_REAL
}  // namespace real

SystemCallEntry *Find(const char *pszName) {
  if (pszName == nullptr) return nullptr;
  for (SystemCallEntry &entry : sys::g_table) {
    if (std::strcmp(entry.pszName, pszName) == 0) return &entry;
  }
  return nullptr;
}

}  // namespace

namespace sys {
SystemCallEntry g_table[kCount] = {
#define WIN16_HOST_ENTRY(name, result, params, args, call, failed) \
  {#name, reinterpret_cast<SystemCall>(&real::name), reinterpret_cast<SystemCall>(&real::name), {}},
    WIN16_HOST_SYSTEM_CALLS(WIN16_HOST_ENTRY)
#undef WIN16_HOST_ENTRY
};
}  // namespace sys

int CallFault::Take() {
  if (g_nHolds > 0) return 0;
  nCalls_.fetch_add(1, std::memory_order_relaxed);
  if (nLeft_ == 0) return 0;
  if (nSkip_ > 0) {
    --nSkip_;
    return 0;
  }
  if (nLeft_ != kForever) --nLeft_;
  return err_;
}

void CallFault::Fail(unsigned long k, int err, unsigned long nTimes) {
  nSkip_ = k > 0 ? k - 1 : 0;
  nLeft_ = nTimes == 0 ? kForever : nTimes;
  err_ = err;
}

bool SetSystemCall(const char *pszName, SystemCall fn) {
  SystemCallEntry *entry = Find(pszName);
  if (entry == nullptr) return false;
  entry->current = fn ? fn : entry->real;
  return true;
}

SystemCall GetSystemCall(const char *pszName) {
  SystemCallEntry *entry = Find(pszName);
  return entry ? entry->current : nullptr;
}

const char *NextSystemCall(const char *pszName) {
  if (pszName == nullptr) return sys::g_table[0].pszName;
  for (int i = 0; i + 1 < sys::kCount; ++i) {
    if (std::strcmp(sys::g_table[i].pszName, pszName) == 0) return sys::g_table[i + 1].pszName;
  }
  return nullptr;
}

void ResetSystemCalls() {
  for (SystemCallEntry &entry : sys::g_table) entry.current = entry.real;
}

bool FailCall(const char *pszName, unsigned long k, int err, unsigned long nTimes) {
  SystemCallEntry *entry = Find(pszName);
  if (entry == nullptr || k == 0) return false;
  entry->fault.Fail(k, err, nTimes);
  return true;
}

unsigned long CallCount(const char *pszName) {
  SystemCallEntry *entry = Find(pszName);
  return entry ? entry->fault.Count() : 0;
}

void ResetCallCounts() {
  for (SystemCallEntry &entry : sys::g_table) entry.fault.ResetCount();
}

void ClearCallFaults() {
  for (SystemCallEntry &entry : sys::g_table) entry.fault.Clear();
}

void HoldCallFaults(bool fHold) { g_nHolds += fHold ? 1 : -1; }

bool CallFaultsHeld() { return g_nHolds > 0; }

}  // namespace win16::host
