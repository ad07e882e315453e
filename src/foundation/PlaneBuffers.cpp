#include "foundation/PlaneBuffers.h"

#include <utility>

namespace orbelin {

namespace {

size_t BytesOf(const TWordDynArray& plane) { return plane.capacity() * sizeof(uint16_t); }

}  // namespace

TPlaneBuffers::TPlaneBuffers(size_t limitBytes) : limitBytes_(limitBytes) {}

TPlaneBuffers& TPlaneBuffers::Shared() {
  static TPlaneBuffers buffers(size_t{64} << 20);
  return buffers;
}

void TPlaneBuffers::Take(TWordDynArray& plane, size_t n) {
  if (!Reuse(plane, n)) plane.resize(n);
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
