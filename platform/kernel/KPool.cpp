/*
 * Serves pool blocks from the C heap and records each live one with its tag and type. Both free
 * functions look a block up in these books before releasing it and abort the process if it is not
 * there. One mutex guards the live blocks and the planned failures that KPoolFailAllocations sets
 * per tag.
 */
#include "platform/kernel/KPool.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>

namespace {

struct Block {
  ULONG tag;
  POOL_TYPE type;
};

struct Books {
  std::mutex lock;
  std::map<void*, Block> live;
  std::map<ULONG, std::pair<int, int>> failures;  // tag -> {skip, count}
};

Books& TheBooks() {
  static Books* books = new Books;  // alive until exit, used by late frees
  return *books;
}

[[noreturn]] void BadFree(void* block) {
  std::fprintf(stderr, "kernel pool: free of a block that is not live (%p)\n", block);
  std::abort();
}

}  // namespace

void* ExAllocatePoolWithTag(POOL_TYPE type, std::size_t bytes, ULONG tag) {
  Books& b = TheBooks();
  std::lock_guard<std::mutex> lock(b.lock);
  auto f = b.failures.find(tag);
  if (f != b.failures.end()) {
    // With skip 2 and count 1, two allocations succeed while skip falls to 0, the third returns
    // null, and the entry is then erased.
    if (f->second.first > 0) {
      --f->second.first;
    } else if (f->second.second > 0) {
      if (--f->second.second == 0) b.failures.erase(f);
      return nullptr;
    }
  }
  // Memory comes back zeroed, and a request for 0 bytes still gets a block of its own, so null
  // always means failure.
  void* block = std::calloc(1, bytes ? bytes : 1);
  if (block) b.live[block] = Block{tag, type};
  return block;
}

void ExFreePoolWithTag(void* block, ULONG tag) {
  if (!block) return;
  Books& b = TheBooks();
  {
    std::lock_guard<std::mutex> lock(b.lock);
    auto it = b.live.find(block);
    if (it == b.live.end() || it->second.tag != tag) BadFree(block);
    // The entry is erased before the memory is freed; otherwise another thread could be given the
    // same address and lose its new entry.
    b.live.erase(it);
  }
  std::free(block);
}

void ExFreePool(void* block) {
  if (!block) return;
  Books& b = TheBooks();
  {
    std::lock_guard<std::mutex> lock(b.lock);
    auto it = b.live.find(block);
    if (it == b.live.end()) BadFree(block);
    b.live.erase(it);
  }
  std::free(block);
}

std::size_t KPoolLiveBlocks(ULONG tag) {
  Books& b = TheBooks();
  std::lock_guard<std::mutex> lock(b.lock);
  std::size_t n = 0;
  for (const auto& [p, blk] : b.live) n += blk.tag == tag;
  return n;
}

std::size_t KPoolLiveBlocks(ULONG tag, POOL_TYPE type) {
  Books& b = TheBooks();
  std::lock_guard<std::mutex> lock(b.lock);
  std::size_t n = 0;
  for (const auto& [p, blk] : b.live) n += blk.tag == tag && blk.type == type;
  return n;
}

void KPoolFailAllocations(ULONG tag, int count, int skip) {
  Books& b = TheBooks();
  std::lock_guard<std::mutex> lock(b.lock);
  if (count <= 0) {
    b.failures.erase(tag);
  } else {
    b.failures[tag] = {skip, count};
  }
}
