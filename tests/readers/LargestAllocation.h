#pragma once
// Watches the heap through the program's own operator new: the largest single
// request made, by any thread, while a watch is alive, and the bytes held at a
// moment. Linking the .cpp replaces the global operator new of the test
// program it joins.
#include <cstddef>

namespace orbelin::test {

class TLargestAllocation {
public:
  TLargestAllocation();
  ~TLargestAllocation();
  TLargestAllocation(const TLargestAllocation&) = delete;
  TLargestAllocation& operator=(const TLargestAllocation&) = delete;

  // Bytes of the largest request since the watch began.
  size_t Bytes() const;
};

// Bytes held through operator new by all threads now.
size_t HeldHeapBytes();

}  // namespace orbelin::test
