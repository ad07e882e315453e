#pragma once
// Forcing the instruction-set level so that one test can run every path.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "foundation/CpuLevel.h"

namespace orbelin::test {

// The levels at which some path starts, and those just below them: a path
// chosen one level too low or too high shows at one of these. Only levels
// this processor can run (call it while no level is forced).
inline std::vector<int> ForceableLevels() {
  const int detected = InstructionSetLevel();
  std::vector<int> levels;
  for (int boundary : {isSse2, isSsse3, isAvx2})
    for (int level : {boundary - 1, boundary})
      if (level <= detected) levels.push_back(level);
  if (levels.empty()) levels.push_back(detected);
  return levels;
}

class ForcedLevel {
public:
  explicit ForcedLevel(int level) { SetInstructionSetLevelOverride(level); }
  ~ForcedLevel() { SetInstructionSetLevelOverride(-1); }
  ForcedLevel(const ForcedLevel&) = delete;
  ForcedLevel& operator=(const ForcedLevel&) = delete;
};

// Where an operation's path changes: from this level on it takes this path.
struct TPathStep {
  int fromLevel;
  TVectorPath path;
};

// Checks the path an operation reports at every level of the chain (only the
// choice is asked, nothing runs, so levels above this processor's are fine).
template <class PathQuery>
void ExpectPathSteps(const char* operation, PathQuery pathAtCurrentLevel, std::initializer_list<TPathStep> steps) {
  for (int level = 0; level <= isAvx512F; ++level) {
    TVectorPath expected = TVectorPath::Plain;
    for (const TPathStep& step : steps)
      if (level >= step.fromLevel) expected = step.path;
    const ForcedLevel forced(level);
    EXPECT_STREQ(VectorPathName(pathAtCurrentLevel()), VectorPathName(expected)) << operation << " at level " << level;
  }
}

}  // namespace orbelin::test
