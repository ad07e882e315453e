/*
 * Checks ForEachInParallel, which calls a body once per index with a worker number below
 * ParallelWorkers(count). Nested loops run inline on the calling thread as worker 0. After all
 * calls end, it rethrows the failure of the lowest index.
 */
#include "foundation/ParallelFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

namespace orbelin {
namespace {

TEST(ParallelFor, RunsEveryIndexOnceWithItsWorkersScratch) {
  // Zero indices still report one worker, so the per-worker vector is never empty.
  for (size_t count : {0u, 1u, 2u, 3u, 17u}) {
    const size_t workers = ParallelWorkers(count);
    ASSERT_GE(workers, 1u);
    ASSERT_LE(workers, std::max<size_t>(count, 1));
    std::vector<std::atomic<int>> runs(count);
    // A worker runs its calls one after another: its own counter needs no lock.
    std::vector<int> perWorker(workers, 0);
    ForEachInParallel(count, [&](size_t index, size_t worker) {
      ASSERT_LT(worker, workers);
      ++runs[index];
      ++perWorker[worker];
    });
    int total = 0;
    for (const auto& run : runs) EXPECT_EQ(run.load(), 1);
    for (int n : perWorker) total += n;
    EXPECT_EQ(total, static_cast<int>(count));
  }
}

TEST(ParallelFor, ANestedLoopRunsOnItsOwnThread) {
  std::vector<size_t> nestedWorkers(4, 99);
  ForEachInParallel(4, [&](size_t index, size_t) {
    // Inside a loop body, no further workers are offered.
    EXPECT_EQ(ParallelWorkers(8), 1u);
    size_t calls = 0;
    ForEachInParallel(3, [&](size_t, size_t worker) {
      ++calls;  // no lock: one thread
      nestedWorkers[index] = worker;
    });
    EXPECT_EQ(calls, 3u);
  });
  for (size_t worker : nestedWorkers) EXPECT_EQ(worker, 0u);
  EXPECT_EQ(ParallelWorkers(0), 1u);
}

TEST(ParallelFor, RaisesTheLowestFailingIndexAfterEveryCallEnded) {
  std::atomic<int> ended{0};
  try {
    ForEachInParallel(8, [&](size_t index, size_t) {
      ++ended;
      // Index 5 may fail first in time, yet index 2's failure is the one raised, and the other six
      // calls still run.
      if (index == 5 || index == 2) throw std::runtime_error(std::to_string(index));
    });
    FAIL() << "nothing raised";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "2");
  }
  EXPECT_EQ(ended.load(), 8);
}

}  // namespace
}  // namespace orbelin
