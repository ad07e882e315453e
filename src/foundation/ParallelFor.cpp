#include "foundation/ParallelFor.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace orbelin {

size_t ParallelThreadLimit() {
  static const size_t limit = [] {
    const char* setting = std::getenv("ORBELIN_THREADS");
    if (setting != nullptr && std::strcmp(setting, "1") == 0) return size_t{1};
    return std::max<size_t>(std::thread::hardware_concurrency(), 1);
  }();
  return limit;
}

namespace {

// Set on every thread while it runs calls of ForEachInParallel: a nested
// loop then runs on that thread alone instead of adding threads to cores
// that are already busy.
thread_local bool insideParallelWork = false;

struct TInsideParallelWork {
  bool was = std::exchange(insideParallelWork, true);
  ~TInsideParallelWork() { insideParallelWork = was; }
};

}  // namespace

size_t ParallelWorkers(size_t count) {
  if (insideParallelWork) return 1;
  return std::max<size_t>(std::min(count, ParallelThreadLimit()), 1);
}

void ForEachInParallel(size_t count, const std::function<void(size_t index, size_t worker)>& body) {
  const size_t threads = ParallelWorkers(count);
  if (threads <= 1) {
    for (size_t i = 0; i < count; ++i) body(i, 0);
    return;
  }
  std::atomic<size_t> next{0};
  std::mutex failureLock;
  std::exception_ptr failure;
  size_t failedIndex = count;
  auto work = [&](size_t worker) {
    const TInsideParallelWork inside;
    for (size_t i = next.fetch_add(1); i < count; i = next.fetch_add(1)) {
      try {
        body(i, worker);
      } catch (...) {
        std::lock_guard lock(failureLock);
        if (i < failedIndex) {
          failedIndex = i;
          failure = std::current_exception();
        }
      }
    }
  };
  std::vector<std::thread> helpers;
  helpers.reserve(threads - 1);
  try {
    for (size_t t = 1; t < threads; ++t) helpers.emplace_back(work, t);
  } catch (...) {
    // No thread to spare: what the started helpers do not take runs here.
  }
  work(0);
  for (auto& helper : helpers) helper.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace orbelin
