// Tagged pool allocations of the kit. The drivers cannot use the program's
// memory pool (it sits above them), so the kit keeps its own books: the live
// blocks of every tag, and a refusal of a block that is not live (a second
// free), which stops the process as a kernel would.
#pragma once
#include <cstddef>

#include "platform/kernel/NtStatus.h"

enum POOL_TYPE { NonPagedPool = 0, PagedPool = 1 };

// "Wdm " as the tag's four characters in memory order.
constexpr ULONG KPoolTag(const char (&text)[5]) {
  return static_cast<ULONG>(static_cast<UCHAR>(text[0])) |
         static_cast<ULONG>(static_cast<UCHAR>(text[1])) << 8 |
         static_cast<ULONG>(static_cast<UCHAR>(text[2])) << 16 |
         static_cast<ULONG>(static_cast<UCHAR>(text[3])) << 24;
}

void* ExAllocatePoolWithTag(POOL_TYPE type, std::size_t bytes, ULONG tag);
void ExFreePoolWithTag(void* block, ULONG tag);
void ExFreePool(void* block);

// Books of the pool, for tests and diagnostics.
std::size_t KPoolLiveBlocks(ULONG tag);
std::size_t KPoolLiveBlocks(ULONG tag, POOL_TYPE type);
// The next `count` allocations with `tag` fail (after `skip` that succeed).
void KPoolFailAllocations(ULONG tag, int count, int skip = 0);
