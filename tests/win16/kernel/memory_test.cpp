#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "win16.h"

namespace {

TEST(GlobalMemory, BlocksAreNamedByDistinctHandlesAndHoldTheirBytes) {
  std::set<HGLOBAL> handles;
  for (int i = 0; i < 50; ++i) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 100);
    ASSERT_NE(h, 0);
    EXPECT_TRUE(handles.insert(h).second);
    auto *p = static_cast<BYTE *>(GlobalLock(h));
    ASSERT_NE(p, nullptr);
    memset(p, i, 100);
    GlobalUnlock(h);
  }
  for (HGLOBAL h : handles) {
    EXPECT_EQ(GlobalSize(h), 100u);
    EXPECT_EQ(GlobalFree(h), 0);
  }
}

TEST(GlobalMemory, ZeroInitAndLockCount) {
  HGLOBAL h = GlobalAlloc(GHND, 4096);
  ASSERT_NE(h, 0);
  auto *p = static_cast<BYTE *>(GlobalLock(h));
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 4096; ++i) {
    ASSERT_EQ(p[i], 0) << i;
  }
  EXPECT_EQ(GlobalLock(h), p);
  EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 2u);
  EXPECT_TRUE(GlobalUnlock(h));
  EXPECT_FALSE(GlobalUnlock(h));
  EXPECT_FALSE(GlobalUnlock(h));  // not locked any more
  EXPECT_EQ(GlobalFree(h), 0);
}

TEST(GlobalMemory, StaleAndUnknownHandlesAreRefused) {
  HGLOBAL h = GlobalAlloc(GPTR, 86);
  ASSERT_NE(h, 0);
  ASSERT_EQ(GlobalFree(h), 0);
  EXPECT_EQ(GlobalFree(h), h);
  EXPECT_EQ(GlobalLock(h), nullptr);
  EXPECT_EQ(GlobalSize(h), 0u);
  EXPECT_EQ(GlobalHandle(h), 0u);
  EXPECT_EQ(GlobalFree(0x1234), 0x1234);
  EXPECT_EQ(GlobalLock(0), nullptr);
}

TEST(GlobalMemory, LimitMakesAllocationFailAndCompactReportsTheLargestBlock) {
  Win16SetGlobalHeapLimit(100000);
  EXPECT_EQ(GlobalCompact(0xFFFFFFFF), 100000u);
  HGLOBAL a = GlobalAlloc(GHND, 61440);
  ASSERT_NE(a, 0);
  EXPECT_EQ(GlobalCompact(61440), 100000u - 61440u);
  EXPECT_EQ(GlobalAlloc(GHND, 61440), 0);
  HGLOBAL b = GlobalAlloc(GHND, 100000 - 61440);
  EXPECT_NE(b, 0);
  EXPECT_EQ(GlobalCompact(0), 0u);
  EXPECT_EQ(GlobalAlloc(GMEM_FIXED, 1), 0);
  GlobalFree(a);
  EXPECT_NE(GlobalAlloc(GHND, 61440), 0);
}

TEST(GlobalMemory, ReAllocKeepsContentsAndZeroesTheNewTail) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 4);
  memcpy(GlobalLock(h), "abcd", 4);
  GlobalUnlock(h);
  ASSERT_EQ(GlobalReAlloc(h, 8, GMEM_MOVEABLE | GMEM_ZEROINIT), h);
  EXPECT_EQ(GlobalSize(h), 8u);
  EXPECT_EQ(memcmp(GlobalLock(h), "abcd\0\0\0\0", 8), 0);
  // Locked, the block may not move to grow unless the caller allows it.
  EXPECT_EQ(GlobalReAlloc(h, 16, 0), 0);
  EXPECT_EQ(GlobalSize(h), 8u);
  GlobalUnlock(h);
  ASSERT_EQ(GlobalReAlloc(h, 2, 0), h);
  EXPECT_EQ(memcmp(GlobalLock(h), "ab", 2), 0);
  GlobalUnlock(h);
  ASSERT_EQ(GlobalReAlloc(h, 0, GMEM_MODIFY | GMEM_DISCARDABLE), h);
  EXPECT_EQ(GlobalFlags(h) & GMEM_DISCARDABLE, (UINT)GMEM_DISCARDABLE);
  EXPECT_EQ(GlobalSize(h), 2u);
}

TEST(GlobalMemory, ReAllocBeyondTheLimitLeavesTheBlock) {
  Win16SetGlobalHeapLimit(1000);
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 600);
  ASSERT_NE(h, 0);
  EXPECT_EQ(GlobalReAlloc(h, 1001, GMEM_MOVEABLE), 0);
  EXPECT_EQ(GlobalSize(h), 600u);
  EXPECT_EQ(GlobalReAlloc(h, 1000, GMEM_MOVEABLE), h);
}

TEST(GlobalMemory, SizeZeroIsADiscardedBlock) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 0);
  ASSERT_NE(h, 0);
  EXPECT_EQ(GlobalLock(h), nullptr);
  EXPECT_TRUE(GlobalFlags(h) & GMEM_DISCARDED);
  EXPECT_EQ(GlobalFree(h), 0);
}

TEST(GlobalMemory, HandleOfASelector) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 10);
  EXPECT_EQ(GlobalHandle(h), (DWORD)MAKELONG(h, h));
}

const ModuleResources kSmallModule = {"Small", 4096, 1024, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0};

TEST(LocalMemory, TheHeapIsTheModulesLocalHeap) {
  Win16CreateInstance(&kSmallModule);
  EXPECT_EQ(LocalCompact(0xFFFF), 1024);
  EXPECT_EQ(LocalAlloc(LPTR, 1025), 0);
  HLOCAL h = LocalAlloc(LHND, 1000);
  ASSERT_NE(h, 0);
  EXPECT_EQ(LocalSize(h), 1000);
  EXPECT_EQ(LocalCompact(0), 24);
  auto *p = static_cast<BYTE *>(LocalLock(h));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p[999], 0);
  EXPECT_FALSE(LocalUnlock(h));
  EXPECT_EQ(LocalAlloc(LPTR, 25), 0);
  EXPECT_EQ(LocalFree(h), 0);
  EXPECT_EQ(LocalFree(h), h);
  EXPECT_NE(LocalAlloc(LPTR, 1024), 0);
}

TEST(LocalMemory, LimitCanBeSetAndIsCappedAt64K) {
  Win16SetLocalHeapLimit(0xFFFF);
  EXPECT_EQ(LocalCompact(0), 0xFFFF);
  HLOCAL h = LocalAlloc(LMEM_MOVEABLE, 100);
  ASSERT_NE(h, 0);
  EXPECT_EQ(LocalReAlloc(h, 200, LMEM_MOVEABLE | LMEM_ZEROINIT), h);
  EXPECT_EQ(LocalSize(h), 200);
  Win16SetLocalHeapLimit(150);
  EXPECT_EQ(LocalCompact(0), 0);
  EXPECT_EQ(LocalAlloc(LPTR, 1), 0);
}

}  // namespace
