#pragma once
// The processor's instruction-set level, which picks the vector paths of the
// bulk array operations: 0..13 along the chain x87, MMX, SSE, SSE2, SSE3,
// SSSE3, SSE4.1, SSE4.2, AVX, F16C, FMA, AVX2, AVX-512F.
//
// Code that picks a path asks a named check (HasSse2(), HasAvx2(), ...), never
// a bare level number: the chain is easy to miscount by one, and a path chosen
// one level too low crashes with an illegal instruction on real processors.
#include <cstdint>
#include <functional>

namespace orbelin {

// The level at which each capability of the chain is present.
enum TInstructionSet : int {
  isX87 = 1,
  isMmx,
  isSse,
  isSse2,
  isSse3,
  isSsse3,
  isSse41,
  isSse42,
  isAvx,
  isF16c,
  isFma,
  isAvx2,
  isAvx512F,
};

struct TCpuidRegisters {
  uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0;
};

// Answers one identification leaf (with sub-leaf); false when the processor has no such leaf.
using TCpuidSource = std::function<bool(uint32_t leaf, uint32_t subleaf, TCpuidRegisters& out)>;

// The level from an identification source: the capabilities present from the
// start of the chain without a gap.
int ComputeInstructionSetLevel(const TCpuidSource& cpuid);

// The level of this processor, computed once. ORBELIN_NOVECTOR=1 in the
// environment caps it at 3 (plain loops everywhere).
int InstructionSetLevel();

// Tests force a level process-wide; a negative value restores the detected one.
void SetInstructionSetLevelOverride(int level);

// Whether the (possibly forced) level includes a capability.
inline bool HasInstructionSet(TInstructionSet set) { return InstructionSetLevel() >= set; }
inline bool HasSse2() { return HasInstructionSet(isSse2); }
inline bool HasSse3() { return HasInstructionSet(isSse3); }
inline bool HasSsse3() { return HasInstructionSet(isSsse3); }
inline bool HasSse41() { return HasInstructionSet(isSse41); }
inline bool HasSse42() { return HasInstructionSet(isSse42); }
inline bool HasAvx() { return HasInstructionSet(isAvx); }
inline bool HasFma() { return HasInstructionSet(isFma); }
inline bool HasAvx2() { return HasInstructionSet(isAvx2); }
inline bool HasAvx512F() { return HasInstructionSet(isAvx512F); }

// The instruction set a dispatched operation runs with at the current level,
// so that tests can check the choice at each boundary level.
enum class TVectorPath { Plain, Sse2, Ssse3, Avx2 };
const char* VectorPathName(TVectorPath path);

}  // namespace orbelin
