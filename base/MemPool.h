// A small-block pool for blocks handed from one thread to another or
// allocated and freed often (record rows from the acquisition worker,
// variable cells of the formula parser).
//
// Requests of up to 4092 bytes are served from nine size classes of 16 to
// 4096 bytes: the class is the smallest whose size holds the request plus
// its 4-byte header. Freed blocks are reused first in, first out and stay
// with the pool until it is destroyed. Larger requests go to the heap
// (class 9) and go back to it when freed.
//
// Every block carries the 4-byte header (class, low byte of request + 4, the
// caller's line) directly in front of the address handed out; that address
// is aligned to 16 bytes, so a block holds any type. Free-list operations run
// under g_poolLock; heap calls never do.
#pragma once
#include <cstddef>

#include "platform/afx/Sync.h"

class CMemPool {
 public:
  static constexpr int CLASS_COUNT = 9;              // pool classes 0..8
  static constexpr int HEAP_CLASS = 9;               // too large for the pool
  static constexpr std::size_t HEADER_SIZE = 4;
  static constexpr std::size_t MAX_BLOCK = 4096;     // block size of class 8
  static constexpr std::size_t ALIGNMENT = 16;       // of every address handed out

  explicit CMemPool(CCriticalSection& lock);
  CMemPool();  // guarded by g_poolLock
  CMemPool(const CMemPool&) = delete;
  CMemPool& operator=(const CMemPool&) = delete;
  // Gives every listed block back to the heap; blocks still handed out are
  // left alone.
  ~CMemPool();

  // A block of at least `size` bytes; the low 16 bits of `line` are kept in
  // its header. Throws CMemoryException when the heap cannot supply one or
  // the size cannot be represented.
  void* Alloc(std::size_t size, int line);
  // Returns a block of this pool. Null is ignored, and so is a block whose
  // header names no class (it is neither freed nor listed).
  void Free(void* p);

  // The class byte in front of a block handed out by a pool: 0..8 or 9.
  static int GetBlockClass(const void* p);
  // The block size of class c (16 << c) for c in 0..8.
  static std::size_t GetClassSize(int c);
  // The class of a request of `size` bytes, HEAP_CLASS above 4092.
  int ClassOfRequest(std::size_t size) const;
  // Number of blocks on the free list of class c (tests).
  std::size_t GetFreeCount(int c) const;

 private:
  struct FreeBlock {
    FreeBlock* next;
  };
  struct FreeList {
    FreeBlock* head = nullptr;
    FreeBlock* tail = nullptr;
    std::size_t count = 0;
  };

  static void* NewBlock(std::size_t payload);
  static void DeleteBlock(void* p);
  static void WriteHeader(void* p, int cls, std::size_t total, int line);

  CCriticalSection& m_lock;
  unsigned char m_index[256];          // (t - 1) / 16 -> class, t <= 4096
  std::size_t m_blockSize[CLASS_COUNT];
  FreeList m_free[CLASS_COUNT];
};

// The pool's own lock and the pool (both defined with the other global
// objects, the lock first).
extern CCriticalSection g_poolLock;
extern CMemPool theMemPool;

// theMemPool.Alloc / theMemPool.Free. Callers pass __LINE__ as the line.
void* PoolAlloc(std::size_t size, int line);
void PoolFree(void* p);
