#include "base/MemPool.h"

#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>

#include "platform/afx/Exceptions.h"

// Layout of one block: the heap allocation starts 16 bytes before the
// address handed out, so that address keeps the allocation's 16-byte
// alignment; the 4-byte header fills the last four of those 16 bytes:
//
//   raw + 0 .. raw + 11   unused
//   raw + 12              class (signed byte)
//   raw + 13              low byte of request + 4
//   raw + 14, 15          line (little-endian)
//   raw + 16 ...          the caller's bytes (the class's block size)
//
// A listed free block keeps its next pointer in the caller's bytes.
namespace {
constexpr std::size_t kLead = CMemPool::ALIGNMENT;
static_assert(kLead >= CMemPool::HEADER_SIZE, "the header must fit in front");
static_assert(alignof(std::max_align_t) <= CMemPool::ALIGNMENT, "too weak an alignment");
}  // namespace

CMemPool::CMemPool() : CMemPool(g_poolLock) {}

CMemPool::CMemPool(CCriticalSection& lock) : m_lock(lock) {
  for (int c = 0; c < CLASS_COUNT; ++c) m_blockSize[c] = GetClassSize(c);
  // Entry k serves total sizes t with (t - 1) / 16 == k: the smallest class
  // whose block holds 16 * (k + 1) bytes.
  for (int k = 0; k < 256; ++k) {
    int c = 0;
    while (m_blockSize[c] < static_cast<std::size_t>(16 * (k + 1))) ++c;
    m_index[k] = static_cast<unsigned char>(c);
  }
}

CMemPool::~CMemPool() {
  for (int c = 0; c < CLASS_COUNT; ++c) {
    std::lock_guard<CCriticalSection> guard(m_lock);
    FreeBlock* b = m_free[c].head;
    while (b != nullptr) {
      FreeBlock* next = b->next;
      DeleteBlock(b);
      b = next;
    }
    m_free[c] = FreeList();
  }
}

std::size_t CMemPool::GetClassSize(int c) { return static_cast<std::size_t>(16) << c; }

int CMemPool::ClassOfRequest(std::size_t size) const {
  if (size > MAX_BLOCK - HEADER_SIZE) return HEAP_CLASS;
  std::size_t t = size + HEADER_SIZE;
  return m_index[(t - 1) / 16];
}

void* CMemPool::NewBlock(std::size_t payload) {
  // No object can be larger than PTRDIFF_MAX bytes; refusing those sizes
  // here also keeps payload + kLead from wrapping.
  if (payload > static_cast<std::size_t>(PTRDIFF_MAX) - kLead) throw CMemoryException();
  void* raw = ::operator new(payload + kLead, std::align_val_t(ALIGNMENT), std::nothrow);
  if (raw == nullptr) throw CMemoryException();
  return static_cast<unsigned char*>(raw) + kLead;
}

void CMemPool::DeleteBlock(void* p) {
  ::operator delete(static_cast<unsigned char*>(p) - kLead, std::align_val_t(ALIGNMENT));
}

void CMemPool::WriteHeader(void* p, int cls, std::size_t total, int line) {
  unsigned char* h = static_cast<unsigned char*>(p) - HEADER_SIZE;
  h[0] = static_cast<unsigned char>(static_cast<signed char>(cls));
  h[1] = static_cast<unsigned char>(total & 0xFF);
  h[2] = static_cast<unsigned char>(line & 0xFF);
  h[3] = static_cast<unsigned char>((line >> 8) & 0xFF);
}

int CMemPool::GetBlockClass(const void* p) {
  return static_cast<signed char>((static_cast<const unsigned char*>(p) - HEADER_SIZE)[0]);
}

void* CMemPool::Alloc(std::size_t size, int line) {
  int c = ClassOfRequest(size);
  if (c == HEAP_CLASS) {
    // size + 4 is not computed before NewBlock has refused sizes near the
    // top of the range, so a huge request can never wrap into a small one.
    void* p = NewBlock(size);
    WriteHeader(p, HEAP_CLASS, size + HEADER_SIZE, line);
    return p;
  }
  {
    std::lock_guard<CCriticalSection> guard(m_lock);
    FreeList& list = m_free[c];
    if (FreeBlock* b = list.head) {
      list.head = b->next;
      if (list.head == nullptr) list.tail = nullptr;
      --list.count;
      return b;  // its header still names class c
    }
  }
  void* p = NewBlock(m_blockSize[c]);
  WriteHeader(p, c, size + HEADER_SIZE, line);
  return p;
}

void CMemPool::Free(void* p) {
  if (p == nullptr) return;
  int c = GetBlockClass(p);
  if (c == HEAP_CLASS) {
    DeleteBlock(p);
    return;
  }
  if (c < 0 || c >= CLASS_COUNT) return;
  FreeBlock* b = ::new (p) FreeBlock{nullptr};
  std::lock_guard<CCriticalSection> guard(m_lock);
  FreeList& list = m_free[c];
  if (list.tail != nullptr)
    list.tail->next = b;
  else
    list.head = b;
  list.tail = b;
  ++list.count;
}

std::size_t CMemPool::GetFreeCount(int c) const {
  if (c < 0 || c >= CLASS_COUNT) return 0;
  std::lock_guard<CCriticalSection> guard(m_lock);
  return m_free[c].count;
}

void* PoolAlloc(std::size_t size, int line) { return theMemPool.Alloc(size, line); }

void PoolFree(void* p) { theMemPool.Free(p); }
