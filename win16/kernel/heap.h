// kernel/heap.h - a heap of blocks named by 16-bit handles, with a bound on
// the bytes it holds in all.  The global and the local heap are two of them.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <new>
#include <vector>

#include "win16/types.h"

namespace win16 {

class Heap {
 public:
  // Handles are first, first + step, ...; at most maxBlocks of them.
  Heap(WORD firstHandle, WORD step, size_t maxBlocks, DWORD cbLimit);

  WORD Alloc(UINT flags, DWORD cb);
  WORD ReAlloc(WORD h, DWORD cb, UINT flags);
  void *Lock(WORD h);
  bool Unlock(WORD h);  // true while still locked
  bool Free(WORD h);
  DWORD Size(WORD h) const;
  UINT Flags(WORD h) const;
  bool IsBlock(WORD h) const { return Find(h) != nullptr; }
  DWORD LargestFree() const { return used_ < limit_ ? limit_ - used_ : 0; }
  void SetLimit(DWORD cbLimit) { limit_ = cbLimit; }

 private:
  // A block's bytes start on a cache line, so that a program's buffer is
  // as fast to read into and write from as the host's own would be (the
  // kernel's copies slow down on a destination off the line).
  static constexpr std::align_val_t kBlockAlign{64};
  struct FreeBytes {
    void operator()(BYTE *p) const { ::operator delete[](p, kBlockAlign); }
  };
  using Bytes = std::unique_ptr<BYTE[], FreeBytes>;
  struct Block {
    bool live = false;
    UINT flags = 0;
    DWORD size = 0;
    BYTE lockCount = 0;
    Bytes bytes;
  };

  Block *Find(WORD h);
  const Block *Find(WORD h) const;
  bool Resize(Block &block, DWORD cb, bool zeroNew);

  WORD first_;
  WORD step_;
  size_t maxBlocks_;
  DWORD limit_;
  DWORD used_ = 0;
  std::vector<Block> blocks_;
  // Freed slots are reused oldest first, so a stale handle stays stale for
  // as long as possible.
  std::deque<size_t> freeSlots_;
};

}  // namespace win16
