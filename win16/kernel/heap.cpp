#include "kernel/heap.h"

#include <cstring>
#include <new>

#include "win16/kernel.h"

namespace win16 {

Heap::Heap(WORD firstHandle, WORD step, size_t maxBlocks, DWORD cbLimit)
    : first_(firstHandle), step_(step), maxBlocks_(maxBlocks), limit_(cbLimit) {}

Heap::Block *Heap::Find(WORD h) { return const_cast<Block *>(static_cast<const Heap *>(this)->Find(h)); }

const Heap::Block *Heap::Find(WORD h) const {
  if (h < first_ || (h - first_) % step_ != 0) {
    return nullptr;
  }
  size_t slot = (h - first_) / step_;
  return slot < blocks_.size() && blocks_[slot].live ? &blocks_[slot] : nullptr;
}

bool Heap::Resize(Block &block, DWORD cb, bool zeroNew) {
  if (cb > block.size && cb - block.size > LargestFree()) {
    return false;
  }
  Bytes bytes;
  if (cb != 0) {
    bytes.reset(static_cast<BYTE *>(::operator new[](cb, kBlockAlign, std::nothrow)));
    if (!bytes) {
      return false;
    }
    DWORD kept = cb < block.size ? cb : block.size;
    if (kept != 0) {
      memcpy(bytes.get(), block.bytes.get(), kept);
    }
    if (cb > kept) {
      // Fresh bytes are zero-filled on request; otherwise they hold junk, as
      // a real heap's would, so that a program relying on zeros shows it.
      memset(bytes.get() + kept, zeroNew ? 0 : 0xCC, cb - kept);
    }
  }
  used_ = used_ - block.size + cb;
  block.size = cb;
  block.bytes = std::move(bytes);
  return true;
}

WORD Heap::Alloc(UINT flags, DWORD cb) {
  size_t slot;
  if (!freeSlots_.empty()) {
    slot = freeSlots_.front();
  } else if (blocks_.size() < maxBlocks_) {
    slot = blocks_.size();
    blocks_.emplace_back();
  } else {
    return 0;
  }
  Block &block = blocks_[slot];
  block = Block{};
  if (!Resize(block, cb, (flags & GMEM_ZEROINIT) != 0)) {
    return 0;
  }
  if (!freeSlots_.empty()) {
    freeSlots_.pop_front();
  }
  block.live = true;
  block.flags = flags;
  return static_cast<WORD>(first_ + slot * step_);
}

WORD Heap::ReAlloc(WORD h, DWORD cb, UINT flags) {
  Block *block = Find(h);
  if (block == nullptr) {
    return 0;
  }
  if (flags & GMEM_MODIFY) {
    constexpr UINT kModifiable = GMEM_MOVEABLE | GMEM_DISCARDABLE;
    block->flags = (block->flags & ~kModifiable) | (flags & kModifiable);
    return h;
  }
  // A fixed or locked block cannot move; without GMEM_MOVEABLE it may only
  // keep its place, which this heap cannot promise when it grows.
  bool canMove = (block->flags & GMEM_MOVEABLE) && block->lockCount == 0;
  if (cb > block->size && !canMove && !(flags & GMEM_MOVEABLE)) {
    return 0;
  }
  return Resize(*block, cb, (flags & GMEM_ZEROINIT) != 0) ? h : 0;
}

void *Heap::Lock(WORD h) {
  Block *block = Find(h);
  if (block == nullptr || block->size == 0) {
    return nullptr;
  }
  if (block->lockCount < 0xFF) {
    ++block->lockCount;
  }
  return block->bytes.get();
}

bool Heap::Unlock(WORD h) {
  Block *block = Find(h);
  if (block == nullptr || block->lockCount == 0) {
    return false;
  }
  return --block->lockCount != 0;
}

bool Heap::Free(WORD h) {
  Block *block = Find(h);
  if (block == nullptr) {
    return false;
  }
  used_ -= block->size;
  *block = Block{};
  freeSlots_.push_back(static_cast<size_t>((h - first_) / step_));
  return true;
}

DWORD Heap::Size(WORD h) const {
  const Block *block = Find(h);
  return block != nullptr ? block->size : 0;
}

UINT Heap::Flags(WORD h) const {
  const Block *block = Find(h);
  if (block == nullptr) {
    return 0;
  }
  UINT flags = block->lockCount | (block->flags & GMEM_DISCARDABLE);
  if (block->size == 0) {
    flags |= GMEM_DISCARDED;
  }
  return flags;
}

}  // namespace win16
