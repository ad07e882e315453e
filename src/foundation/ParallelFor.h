#pragma once
// Running a few independent, equally heavy pieces of work (the channels of a
// frame) on the processor's cores.
#include <cstddef>
#include <functional>

namespace orbelin {

// Runs body(index, worker) for every index from 0 to count − 1, each exactly
// once, on this thread and on helper threads, one per further processor:
// ParallelWorkers(count) workers in all, numbered from 0, each running its
// calls one after another (so per-worker scratch needs no lock). Returns when
// every call has ended; then the exception of the lowest index that raised
// one is raised here, as a plain loop would have. The calls must not touch
// each other's data.
void ForEachInParallel(size_t count, const std::function<void(size_t index, size_t worker)>& body);

// The workers ForEachInParallel uses for count calls, at least 1. Inside a
// call of ForEachInParallel it is 1: a nested loop runs on its own thread.
size_t ParallelWorkers(size_t count);

// How many threads ForEachInParallel uses at most: the processors the system
// reports, or 1 when ORBELIN_THREADS=1 is set in the environment.
size_t ParallelThreadLimit();

}  // namespace orbelin
