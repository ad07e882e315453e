#include "foundation/PlaneBuffers.h"

#include <sys/mman.h>

#include <cstdint>
#include <utility>

namespace orbelin {

namespace {

size_t BytesOf(const TWordDynArray& plane) { return plane.capacity() * sizeof(uint16_t); }

}  // namespace

void ResizePlane(TWordDynArray& plane, size_t n) {
  constexpr size_t kPage = 4096;
  if (n <= plane.capacity() || n * sizeof(uint16_t) < 64 * kPage) {
    plane.resize(n);
    return;
  }
  TWordDynArray grown;
  grown.reserve(n);
  // Storage this large mostly comes straight from the system, untouched: its
  // pages are handed out in one call rather than one fault each as the
  // samples are first written. Pages already in use keep their bytes; a
  // system without the call faults them in as before.
  const auto start = reinterpret_cast<uintptr_t>(grown.data());
  const uintptr_t first = (start + kPage - 1) & ~uintptr_t{kPage - 1};
  const uintptr_t last = (start + n * sizeof(uint16_t)) & ~uintptr_t{kPage - 1};
#ifdef MADV_POPULATE_WRITE
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
#endif
  grown.assign(plane.begin(), plane.end());
  grown.resize(n);
  plane.swap(grown);
}

TPlaneBuffers::TPlaneBuffers(size_t limitBytes) : limitBytes_(limitBytes) {}

TPlaneBuffers& TPlaneBuffers::Shared() {
  static TPlaneBuffers buffers(size_t{64} << 20);
  return buffers;
}

void TPlaneBuffers::Take(TWordDynArray& plane, size_t n) {
  if (!Reuse(plane, n)) ResizePlane(plane, n);
}

bool TPlaneBuffers::Reuse(TWordDynArray& plane, size_t n) {
  if (plane.size() == n) return true;
  TWordDynArray found;
  {
    std::lock_guard lock(mutex_);
    for (auto it = kept_.begin(); it != kept_.end(); ++it)
      if (it->size() == n) {
        keptBytes_ -= BytesOf(*it);
        found.swap(*it);
        kept_.erase(it);
        break;
      }
  }
  if (found.size() != n) return false;
  // The plane's own storage goes back to the store rather than to the system.
  Give(plane);
  plane.swap(found);
  return true;
}

void TPlaneBuffers::Give(TWordDynArray& plane) {
  TWordDynArray taken;
  taken.swap(plane);
  if (taken.empty()) return;  // kept by size: an emptied vector would be found by no plane
  const size_t bytes = BytesOf(taken);
  std::lock_guard lock(mutex_);
  if (keptBytes_ + bytes > limitBytes_) return;  // freed when taken goes
  keptBytes_ += bytes;
  kept_.push_back(std::move(taken));
}

void TPlaneBuffers::Release() {
  std::vector<TWordDynArray> freed;
  {
    std::lock_guard lock(mutex_);
    freed.swap(kept_);
    keptBytes_ = 0;
  }
}

size_t TPlaneBuffers::KeptBytes() const {
  std::lock_guard lock(mutex_);
  return keptBytes_;
}

}  // namespace orbelin
