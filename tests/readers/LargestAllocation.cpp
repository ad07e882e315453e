#include "LargestAllocation.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<int> gWatches{0};
std::atomic<size_t> gLargest{0};

void* Allocate(size_t bytes) {
  if (gWatches.load(std::memory_order_relaxed) > 0) {
    size_t seen = gLargest.load(std::memory_order_relaxed);
    while (bytes > seen && !gLargest.compare_exchange_weak(seen, bytes, std::memory_order_relaxed)) {
    }
  }
  if (void* block = std::malloc(bytes ? bytes : 1)) return block;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(size_t bytes) { return Allocate(bytes); }
void* operator new[](size_t bytes) { return Allocate(bytes); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, size_t) noexcept { std::free(block); }
void operator delete[](void* block, size_t) noexcept { std::free(block); }

namespace orbelin::test {

TLargestAllocation::TLargestAllocation() {
  gLargest.store(0);
  gWatches.fetch_add(1);
}

TLargestAllocation::~TLargestAllocation() { gWatches.fetch_sub(1); }

size_t TLargestAllocation::Bytes() const { return gLargest.load(); }

}  // namespace orbelin::test
