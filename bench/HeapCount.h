// Counts the C++ heap of a benchmark program: replaces the global operator
// new and delete (single and array, the sized deletes too) with ones that
// keep the bytes in use and the most in use since the last CPeakMeter was
// made. Include it from the one source of a benchmark program only: the
// replacements may stand once in a program, and a second source that
// includes it fails to link.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace bench {

inline std::atomic<long long> g_heapInUse{0};
inline std::atomic<long long> g_heapPeak{0};
// Each block carries its size in front of it, the front kept as aligned as
// the allocator's own blocks.
inline constexpr std::size_t kHeapBlockFront = alignof(std::max_align_t);

inline void* CountedHeapAlloc(std::size_t size) {
  auto* block = static_cast<char*>(std::malloc(size + kHeapBlockFront));
  if (block == nullptr) throw std::bad_alloc();
  *reinterpret_cast<std::size_t*>(block) = size;
  const long long now = g_heapInUse += static_cast<long long>(size);
  long long peak = g_heapPeak.load(std::memory_order_relaxed);
  while (now > peak && !g_heapPeak.compare_exchange_weak(peak, now)) {
  }
  return block + kHeapBlockFront;
}

inline void CountedHeapFree(void* p) {
  if (p == nullptr) return;
  char* block = static_cast<char*>(p) - kHeapBlockFront;
  g_heapInUse -= static_cast<long long>(*reinterpret_cast<std::size_t*>(block));
  std::free(block);
}

// Measures the peak heap of one timed step against the heap before it; one
// meter at a time.
class CPeakMeter {
 public:
  CPeakMeter() : m_base(g_heapInUse.load()) { g_heapPeak = m_base; }
  double Megabytes() const { return static_cast<double>(g_heapPeak.load() - m_base) / (1 << 20); }

 private:
  long long m_base;
};

}  // namespace bench

void* operator new(std::size_t size) { return bench::CountedHeapAlloc(size); }
void* operator new[](std::size_t size) { return bench::CountedHeapAlloc(size); }
void operator delete(void* p) noexcept { bench::CountedHeapFree(p); }
void operator delete[](void* p) noexcept { bench::CountedHeapFree(p); }
void operator delete(void* p, std::size_t) noexcept { bench::CountedHeapFree(p); }
void operator delete[](void* p, std::size_t) noexcept { bench::CountedHeapFree(p); }
