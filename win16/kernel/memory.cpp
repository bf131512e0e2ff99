// Global and local memory.  The global heap holds at most 16 MB by default,
// the local heap the module's cbLocalHeap; both limits can be set for tests.
#include "kernel/heap.h"
#include "kernel/module.h"
#include "win16/kernel.h"

namespace {

constexpr DWORD kDefaultGlobalLimit = 16ul * 1024 * 1024;
// Win16's selector space in enhanced mode.
constexpr size_t kMaxGlobalBlocks = 8000;
constexpr size_t kMaxLocalBlocks = 4000;
constexpr UINT kLocalHeapMax = 0xFFFF;

win16::Heap &GlobalHeap() {
  static win16::Heap heap(0x0206, 8, kMaxGlobalBlocks, kDefaultGlobalLimit);
  return heap;
}

bool g_localLimitSet = false;

win16::Heap &LocalHeap() {
  static win16::Heap heap(0x0102, 4, kMaxLocalBlocks, 0);
  if (!g_localLimitSet) {
    const ModuleResources *pModule = win16::module::CurrentModule();
    heap.SetLimit(pModule != nullptr ? pModule->cbLocalHeap : 0);
  }
  return heap;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT fuAlloc, DWORD cbAlloc) { return GlobalHeap().Alloc(fuAlloc, cbAlloc); }

HGLOBAL GlobalReAlloc(HGLOBAL hglb, DWORD cbNewSize, UINT fuAlloc) {
  return GlobalHeap().ReAlloc(hglb, cbNewSize, fuAlloc);
}

LPVOID GlobalLock(HGLOBAL hglb) { return GlobalHeap().Lock(hglb); }

BOOL GlobalUnlock(HGLOBAL hglb) { return GlobalHeap().Unlock(hglb); }

HGLOBAL GlobalFree(HGLOBAL hglb) { return GlobalHeap().Free(hglb) ? 0 : hglb; }

DWORD GlobalSize(HGLOBAL hglb) { return GlobalHeap().Size(hglb); }

UINT GlobalFlags(HGLOBAL hglb) { return GlobalHeap().Flags(hglb); }

DWORD GlobalCompact(DWORD) { return GlobalHeap().LargestFree(); }

DWORD GlobalHandle(UINT uSelector) {
  HGLOBAL h = static_cast<HGLOBAL>(uSelector);
  return GlobalHeap().IsBlock(h) ? static_cast<DWORD>(MAKELONG(h, h)) : 0;
}

void Win16SetGlobalHeapLimit(DWORD cbLimit) { GlobalHeap().SetLimit(cbLimit); }

HLOCAL LocalAlloc(UINT fuAlloc, UINT cbAlloc) { return LocalHeap().Alloc(fuAlloc, cbAlloc); }

HLOCAL LocalReAlloc(HLOCAL hloc, UINT cbNewSize, UINT fuAlloc) { return LocalHeap().ReAlloc(hloc, cbNewSize, fuAlloc); }

LPVOID LocalLock(HLOCAL hloc) { return LocalHeap().Lock(hloc); }

BOOL LocalUnlock(HLOCAL hloc) { return LocalHeap().Unlock(hloc); }

HLOCAL LocalFree(HLOCAL hloc) { return LocalHeap().Free(hloc) ? 0 : hloc; }

UINT LocalSize(HLOCAL hloc) { return static_cast<UINT>(LocalHeap().Size(hloc)); }

UINT LocalCompact(UINT) {
  DWORD cbFree = LocalHeap().LargestFree();
  return static_cast<UINT>(cbFree < kLocalHeapMax ? cbFree : kLocalHeapMax);
}

void Win16SetLocalHeapLimit(UINT cbLimit) {
  g_localLimitSet = true;
  LocalHeap().SetLimit(cbLimit);
}

void LockData(int) {}

void UnlockData(int) {}
