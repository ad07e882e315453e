#pragma once
// When the cells are written to their sidecar. Every change of cells makes
// them dirty; the write is due kCellsSaveDelay after the first change not yet
// written, so a burst of edits (a vertex dragged, cells drawn in quick
// succession) is written once, and a steady stream of edits is still written
// within the delay. A failed write is tried again one delay later.
// Writing itself happens on the writer's thread (SidecarWriter.h).
#include <chrono>

namespace orbelin {

using TSteadyTime = std::chrono::steady_clock::time_point;

// With the window polling every kCellsSavePollInterval, a change is on disk
// within a second.
inline constexpr std::chrono::milliseconds kCellsSaveDelay{750};
inline constexpr std::chrono::milliseconds kCellsSavePollInterval{250};

class TCellsAutosave {
public:
  // The cells changed at now.
  void Changed(TSteadyTime now) {
    if (!dirty_) dueAt_ = now + kCellsSaveDelay;
    dirty_ = true;
  }
  bool Dirty() const { return dirty_; }
  bool Due(TSteadyTime now) const { return dirty_ && now >= dueAt_; }
  // Meaningful while Dirty().
  TSteadyTime DueAt() const { return dueAt_; }
  // Handed to the writer (or nothing left to write, as after closing).
  void Clean() { dirty_ = false; }
  // A write failed or must go elsewhere: dirty again, due at when.
  void RetryAt(TSteadyTime when) {
    dirty_ = true;
    dueAt_ = when;
  }

private:
  bool dirty_ = false;
  TSteadyTime dueAt_{};
};

}  // namespace orbelin
