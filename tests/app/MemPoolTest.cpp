#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "base/MemPool.h"
#include "platform/afx/Exceptions.h"

namespace {

class MemPoolTest : public ::testing::Test {
 protected:
  CCriticalSection m_lock;
  CMemPool m_pool{m_lock};
};

struct ClassCase {
  std::size_t size;
  int cls;
};

TEST_F(MemPoolTest, RequestSizesMapToTheirClasses) {
  // A class holds requests up to its block size less the 4-byte header.
  const ClassCase cases[] = {
      {0, 0},     {12, 0},    {13, 1},    {28, 1},    {29, 2},    {60, 2},
      {61, 3},    {96, 3},    {124, 3},   {125, 4},   {252, 4},   {253, 5},
      {508, 5},   {509, 6},   {1020, 6},  {1021, 7},  {2044, 7},  {2045, 8},
      {4092, 8},  {4093, 9},  {100000, 9},
  };
  for (const ClassCase& c : cases) {
    EXPECT_EQ(m_pool.ClassOfRequest(c.size), c.cls) << c.size;
    void* p = m_pool.Alloc(c.size, __LINE__);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(CMemPool::GetBlockClass(p), c.cls) << c.size;
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u) << c.size;
    // The whole block is the caller's (the sanitizer checks the bounds).
    std::size_t usable = c.cls == CMemPool::HEAP_CLASS ? c.size : CMemPool::GetClassSize(c.cls);
    std::memset(p, 0xA5, usable);
    m_pool.Free(p);
  }
}

TEST_F(MemPoolTest, HeaderRecordsClassSizeAndLine) {
  void* p = m_pool.Alloc(12, 0x12345);
  const unsigned char* h = static_cast<const unsigned char*>(p) - 4;
  EXPECT_EQ(h[0], 0);     // class
  EXPECT_EQ(h[1], 16);    // low byte of 12 + 4
  EXPECT_EQ(h[2], 0x45);  // low 16 bits of the line, little-endian
  EXPECT_EQ(h[3], 0x23);
  m_pool.Free(p);

  void* big = m_pool.Alloc(5000, 7);
  h = static_cast<const unsigned char*>(big) - 4;
  EXPECT_EQ(h[0], 9);
  EXPECT_EQ(h[1], (5000 + 4) & 0xFF);
  m_pool.Free(big);

  // A reused block keeps the header of the request that carved it.
  void* again = m_pool.Alloc(1, 99);
  EXPECT_EQ(again, p);
  h = static_cast<const unsigned char*>(again) - 4;
  EXPECT_EQ(h[1], 16);
  EXPECT_EQ(h[2], 0x45);
  m_pool.Free(again);
}

TEST_F(MemPoolTest, FreedBlocksAreReusedFirstInFirstOut) {
  void* a = m_pool.Alloc(96, __LINE__);
  m_pool.Free(a);
  EXPECT_EQ(m_pool.Alloc(70, __LINE__), a) << "any request of the class takes it";

  void* b = m_pool.Alloc(96, __LINE__);
  void* c = m_pool.Alloc(96, __LINE__);
  ASSERT_NE(b, a);
  m_pool.Free(a);
  m_pool.Free(b);
  m_pool.Free(c);
  EXPECT_EQ(m_pool.GetFreeCount(3), 3u);
  EXPECT_EQ(m_pool.Alloc(96, __LINE__), a);
  EXPECT_EQ(m_pool.Alloc(96, __LINE__), b);
  m_pool.Free(a);
  EXPECT_EQ(m_pool.Alloc(96, __LINE__), c);
  EXPECT_EQ(m_pool.Alloc(96, __LINE__), a);
  EXPECT_EQ(m_pool.GetFreeCount(3), 0u);
  EXPECT_EQ(m_pool.GetFreeCount(2), 0u) << "other classes untouched";
  m_pool.Free(a);
  m_pool.Free(b);
  m_pool.Free(c);
  // The blocks stay listed until the pool is destroyed (the leak checker
  // sees them freed then).
}

TEST_F(MemPoolTest, HeapBlocksAndNullAndForeignHeadersOnFree) {
  void* big = m_pool.Alloc(4093, __LINE__);
  m_pool.Free(big);  // back to the heap at once (the leak checker would see it)
  for (int c = 0; c < CMemPool::CLASS_COUNT; ++c) EXPECT_EQ(m_pool.GetFreeCount(c), 0u);
  m_pool.Free(nullptr);

  // A header whose class byte is not 0..9 is left alone.
  void* p = m_pool.Alloc(20, __LINE__);
  unsigned char* cls = static_cast<unsigned char*>(p) - 4;
  for (unsigned char bad : {10, 42, 0x80, 0xFF}) {
    *cls = bad;
    m_pool.Free(p);
    EXPECT_EQ(m_pool.GetFreeCount(1), 0u) << int(bad);
  }
  *cls = 1;
  m_pool.Free(p);
  EXPECT_EQ(m_pool.GetFreeCount(1), 1u);
}

TEST_F(MemPoolTest, SizesThatWouldOverflowAreRefused) {
  // A naive size + 4 would wrap these into small pool requests.
  const std::size_t max = SIZE_MAX;
  for (std::size_t size : {max, max - 3, max - 4, max - 15, max - 16, max / 2 + 1}) {
    EXPECT_THROW(m_pool.Alloc(size, __LINE__), CMemoryException) << size;
  }
  for (int c = 0; c < CMemPool::CLASS_COUNT; ++c) EXPECT_EQ(m_pool.GetFreeCount(c), 0u);
}

TEST_F(MemPoolTest, BlocksCrossThreads) {
  // The worker allocates rows, the GUI thread returns them.
  constexpr int kBlocks = 1000;
  std::vector<void*> blocks(kBlocks);
  std::thread worker([&] {
    for (int i = 0; i < kBlocks; ++i) {
      blocks[i] = m_pool.Alloc(static_cast<std::size_t>(i % 200), __LINE__);
      std::memset(blocks[i], i & 0xFF, static_cast<std::size_t>(i % 200));
    }
  });
  worker.join();
  std::thread freer([&] {
    for (void* p : blocks) m_pool.Free(p);
  });
  std::thread again([&] {
    for (int i = 0; i < kBlocks; ++i) m_pool.Free(m_pool.Alloc(8, __LINE__));
  });
  freer.join();
  again.join();
  std::size_t listed = 0;
  for (int c = 0; c < CMemPool::CLASS_COUNT; ++c) listed += m_pool.GetFreeCount(c);
  EXPECT_GE(listed, static_cast<std::size_t>(kBlocks));
}

TEST(GlobalMemPool, PoolAllocAndPoolFreeUseTheGlobalPool) {
  std::size_t before = theMemPool.GetFreeCount(2);
  void* p = PoolAlloc(40, __LINE__);
  EXPECT_EQ(CMemPool::GetBlockClass(p), 2);
  PoolFree(p);
  EXPECT_EQ(theMemPool.GetFreeCount(2), before + 1);
  void* next = PoolAlloc(40, __LINE__);
  if (before == 0) {
    EXPECT_EQ(next, p);
  }
  PoolFree(next);
  PoolFree(nullptr);
}

}  // namespace
