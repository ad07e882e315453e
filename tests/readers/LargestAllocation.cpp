/*
 * Replaces the global operator new and delete so that every heap request goes through Allocate and
 * Release. These keep two counters: gHeld, the usable bytes now outstanding, and gLargest, the
 * biggest request made while gWatches is above zero. Each TLargestAllocation construction resets
 * gLargest, even for watches already alive, and raises the count. Destruction lowers it, so
 * recording stops when the last watch ends.
 */
#include "LargestAllocation.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<int> gWatches{0};
std::atomic<size_t> gLargest{0};
std::atomic<size_t> gHeld{0};

void* Allocate(size_t bytes) {
  if (gWatches.load(std::memory_order_relaxed) > 0) {
    size_t seen = gLargest.load(std::memory_order_relaxed);
    // On a failed exchange `seen` is reloaded with the current maximum, so the loop retries only
    // while `bytes` still exceeds it. For example, with `seen` at 100, if another thread stores
    // 300 first, a request of 200 stops.
    while (bytes > seen && !gLargest.compare_exchange_weak(seen, bytes, std::memory_order_relaxed)) {
    }
  }
  void* block = std::malloc(bytes ? bytes : 1);
  if (!block) throw std::bad_alloc();
  // The usable size is counted rather than `bytes`, so Release can subtract the same amount.
  gHeld.fetch_add(malloc_usable_size(block), std::memory_order_relaxed);
  return block;
}

void Release(void* block) noexcept {
  if (!block) return;
  gHeld.fetch_sub(malloc_usable_size(block), std::memory_order_relaxed);
  std::free(block);
}

}  // namespace

void* operator new(size_t bytes) { return Allocate(bytes); }
void* operator new[](size_t bytes) { return Allocate(bytes); }
void operator delete(void* block) noexcept { Release(block); }
void operator delete[](void* block) noexcept { Release(block); }
void operator delete(void* block, size_t) noexcept { Release(block); }
void operator delete[](void* block, size_t) noexcept { Release(block); }

namespace orbelin::test {

TLargestAllocation::TLargestAllocation() {
  gLargest.store(0);
  gWatches.fetch_add(1);
}

TLargestAllocation::~TLargestAllocation() { gWatches.fetch_sub(1); }

size_t TLargestAllocation::Bytes() const { return gLargest.load(); }

size_t HeldHeapBytes() { return gHeld.load(); }

}  // namespace orbelin::test
