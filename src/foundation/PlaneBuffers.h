#pragma once
// Storage of freed planes, kept for the next plane of the same size. A fresh
// plane costs more than its samples: the system hands out zeroed pages one
// fault at a time and the vector zero-fills them again, about a fifth of an
// analysis of a large field. A plane re-read for another frame, the derived
// planes of the next analysis and the planes of the next file of the same
// size reuse kept storage instead.
#include <cstddef>
#include <mutex>
#include <vector>

#include "foundation/Types.h"

namespace orbelin {

// plane.resize(n). Large fresh storage has its pages handed out by the system
// in one call instead of one fault per page as it is first written, which on
// a large field is about a tenth of an analysis.
void ResizePlane(TWordDynArray& plane, size_t n);

class TPlaneBuffers {
public:
  // Keeps at most limitBytes of storage.
  explicit TPlaneBuffers(size_t limitBytes);
  // The process's store (64 MiB); safe to use from several threads.
  static TPlaneBuffers& Shared();

  // Gives plane n samples, which the caller overwrites: kept storage of that
  // size when there is some, else the plane is resized. Values unspecified.
  void Take(TWordDynArray& plane, size_t n);
  // As Take, but only from kept storage: false (plane unchanged) when none
  // has that size and the plane has another.
  bool Reuse(TWordDynArray& plane, size_t n);
  // Keeps the plane's storage when it fits under the limit (else frees it);
  // the plane is left empty either way.
  void Give(TWordDynArray& plane);
  // Frees every kept buffer: memory is short.
  void Release();
  size_t KeptBytes() const;

private:
  size_t limitBytes_;
  mutable std::mutex mutex_;
  std::vector<TWordDynArray> kept_;
  size_t keptBytes_ = 0;
};

}  // namespace orbelin
