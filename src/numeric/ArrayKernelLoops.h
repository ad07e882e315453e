#pragma once
// The loops behind the vector kernel tables of ArrayKernels.h, written once
// over a lane traits class V; each instruction-set file supplies only its
// traits (how one vector is loaded, compared, packed, ...). Every loop runs
// whole vectors and then a scalar tail, and gives exactly the plain loops'
// results. Included by one source file per instruction set: everything here
// has internal linkage, so no copy built for a wider instruction set can be
// picked by the linker for another path.
//
// V provides, for its vector type T of V::kBytes bytes:
//   Load(p), Store(p, v), SplatWords(w), SplatBytes(b), SplatInts(u)
//   unsigned 16-bit lanes: MinWords, MaxWords, SubtractSat, NonZeroWords (65535 where set),
//     AllWordsEqual(a, b), CountEqualStep(lanes, a, value) (adds 1 where a == value)
//   signed 32-bit lanes: MaxInts
//   64-bit sums: ZeroSum(), AddCardinals(total, p) (4 or 8 cardinals at p), SumLanes(total);
//     TWeights WeightsFrom(start), AddWeighted(total, p, weights) (also steps the weights)
//   DifferingCardinals(p, value): movemask-style bits, 4 per cardinal that differs
//   kWidenStep, WidenBlock(src, dest): kWidenStep bytes to words (dest may start at src)
//   NarrowLowBlock, NarrowSaturateBlock(src, dest): kBytes / 2 cardinals to words
//   ToOrdered, FromOrdered, MinOrdered, MaxOrdered: unsigned 32-bit order on lanes
//   TStretch StretchOf(low, range), StretchBlock(src, dest, stretch): kBytes / 2 samples
#include <cstddef>
#include <cstdint>

#include "numeric/ArrayKernels.h"

namespace orbelin::arraykernels {
namespace {

// Narrowing and widening work in place on one buffer seen with two element types.
typedef uint16_t __attribute__((may_alias)) AliasedWord;
typedef uint32_t __attribute__((may_alias)) AliasedCardinal;
typedef uint8_t __attribute__((may_alias)) AliasedByte;

// The scalar forms of the tails.
inline uint16_t WordMask(bool set) { return set ? 65535 : 0; }
inline uint16_t SaturatedDifference(uint16_t a, uint16_t b) { return a >= b ? static_cast<uint16_t>(a - b) : 0; }
inline uint16_t StretchedSample(uint32_t x, uint32_t low, uint32_t range) {
  const uint64_t product = static_cast<uint64_t>(x - low) * 65535u;
  uint64_t quotient = product / range;
  if (2 * (product % range) >= range) ++quotient;
  return static_cast<uint16_t>(quotient);
}

template <class V>
struct TVectorLoops {
  using T = typename V::T;
  static constexpr size_t kWords = V::kBytes / 2;
  static constexpr size_t kCardinals = V::kBytes / 4;

  // dest[i] := vector or scalar op of a[i] and b[i].
  template <class VectorOp, class ScalarOp>
  static void Combine(uint16_t* dest, const uint16_t* a, const uint16_t* b, size_t n, VectorOp vector,
                      ScalarOp scalar) {
    size_t i = 0;
    for (; i + kWords <= n; i += kWords) V::Store(dest + i, vector(V::Load(a + i), V::Load(b + i)));
    for (; i < n; ++i) dest[i] = scalar(a[i], b[i]);
  }

  template <class VectorOp, class ScalarOp>
  static void Map(uint16_t* dest, const uint16_t* src, size_t n, VectorOp vector, ScalarOp scalar) {
    size_t i = 0;
    for (; i + kWords <= n; i += kWords) V::Store(dest + i, vector(V::Load(src + i)));
    for (; i < n; ++i) dest[i] = scalar(src[i]);
  }

  template <class E, class Splat>
  static void Fill(E* a, size_t n, E v, Splat splat) {
    constexpr size_t step = V::kBytes / sizeof(E);
    const T value = splat(v);
    size_t i = 0;
    for (; i + step <= n; i += step) V::Store(a + i, value);
    for (; i < n; ++i) a[i] = v;
  }

  static void FillWords(uint16_t* a, size_t n, uint16_t v) { Fill(a, n, v, V::SplatWords); }
  static void FillBytes(uint8_t* a, size_t n, uint8_t v) { Fill(a, n, v, V::SplatBytes); }
  static void FillInts(uint32_t* a, size_t n, uint32_t v) { Fill(a, n, v, V::SplatInts); }

  static void MinWords(uint16_t* a, const uint16_t* b, size_t n) {
    Combine(a, a, b, n, V::MinWords, [](uint16_t x, uint16_t y) { return y < x ? y : x; });
  }

  static void MaxWords(uint16_t* a, const uint16_t* b, size_t n) {
    Combine(a, a, b, n, V::MaxWords, [](uint16_t x, uint16_t y) { return y > x ? y : x; });
  }

  static void BoolOf(uint16_t* dest, const uint16_t* src, size_t n) {
    Map(dest, src, n, V::NonZeroWords, [](uint16_t x) { return WordMask(x != 0); });
  }

  static void ThresholdAbove(uint16_t* dest, const uint16_t* src, size_t n, uint16_t t) {
    const T threshold = V::SplatWords(t);
    Map(
        dest, src, n, [threshold](T x) { return V::NonZeroWords(V::SubtractSat(x, threshold)); },
        [t](uint16_t x) { return WordMask(x > t); });
  }

  static void SubtractSat(uint16_t* a, const uint16_t* b, size_t n) {
    Combine(a, a, b, n, V::SubtractSat, SaturatedDifference);
  }

  static void SubtractFromSat(uint16_t* a, const uint16_t* b, size_t n) {
    Combine(
        a, a, b, n, [](T x, T y) { return V::SubtractSat(y, x); },
        [](uint16_t x, uint16_t y) { return SaturatedDifference(y, x); });
  }

  static bool EqualWords(const uint16_t* a, const uint16_t* b, size_t n) {
    size_t i = 0;
    for (; i + kWords <= n; i += kWords)
      if (!V::AllWordsEqual(V::Load(a + i), V::Load(b + i))) return false;
    for (; i < n; ++i)
      if (a[i] != b[i]) return false;
    return true;
  }

  static uint64_t CountEqual(const uint16_t* a, size_t n, uint16_t v) {
    const T value = V::SplatWords(v);
    uint64_t count = 0;
    size_t i = 0;
    // 16-bit lane counters, emptied before they can wrap.
    while (i + kWords <= n) {
      T lanes = V::SplatWords(0);
      for (size_t round = 0; round < 65535 && i + kWords <= n; ++round, i += kWords)
        lanes = V::CountEqualStep(lanes, V::Load(a + i), value);
      alignas(64) uint16_t parts[kWords];
      V::Store(parts, lanes);
      for (uint16_t part : parts) count += part;
    }
    for (; i < n; ++i) count += a[i] == v;
    return count;
  }

  // The largest of n elements, lowest when there are none.
  template <class E, class VectorMax>
  static E Largest(const E* a, size_t n, E lowest, T lowestLanes, VectorMax vectorMax) {
    constexpr size_t step = V::kBytes / sizeof(E);
    E best = lowest;
    size_t i = 0;
    if (n >= step) {
      T lanes = lowestLanes;
      for (; i + step <= n; i += step) lanes = vectorMax(lanes, V::Load(a + i));
      alignas(64) E parts[step];
      V::Store(parts, lanes);
      for (E part : parts)
        if (part > best) best = part;
    }
    for (; i < n; ++i)
      if (a[i] > best) best = a[i];
    return best;
  }

  static uint16_t MaxWord(const uint16_t* a, size_t n) {
    return Largest<uint16_t>(a, n, 0, V::SplatWords(0), V::MaxWords);
  }

  static int32_t MaxInt(const int32_t* a, size_t n) {
    return Largest<int32_t>(a, n, INT32_MIN, V::SplatInts(static_cast<uint32_t>(INT32_MIN)), V::MaxInts);
  }

  static uint64_t Sum(const uint32_t* a, size_t n) {
    T total = V::ZeroSum();
    size_t i = 0;
    for (; i + kCardinals <= n; i += kCardinals) total = V::AddCardinals(total, a + i);
    uint64_t sum = V::SumLanes(total);
    for (; i < n; ++i) sum += a[i];
    return sum;
  }

  static uint64_t WeightedSum(const uint32_t* a, size_t n, uint64_t start) {
    // The 32 × 32 → 64-bit multiply needs every weight below 2^32.
    if (n > (uint64_t{1} << 32) || start > (uint64_t{1} << 32) - n) return kPlainKernels.weightedSum(a, n, start);
    auto weights = V::WeightsFrom(start);
    T total = V::ZeroSum();
    size_t i = 0;
    for (; i + kCardinals <= n; i += kCardinals) total = V::AddWeighted(total, a + i, weights);
    uint64_t sum = V::SumLanes(total);
    for (; i < n; ++i) sum += (start + i) * a[i];
    return sum;
  }

  static int64_t FirstNotEqual(const uint32_t* a, size_t n, uint32_t v) {
    const T value = V::SplatInts(v);
    size_t i = 0;
    for (; i + kCardinals <= n; i += kCardinals)
      if (const unsigned differ = V::DifferingCardinals(a + i, value))
        return static_cast<int64_t>(i + __builtin_ctz(differ) / 4);
    for (; i < n; ++i)
      if (a[i] != v) return static_cast<int64_t>(i);
    return -1;
  }

  static int64_t LastNotEqual(const uint32_t* a, size_t n, uint32_t v) {
    const T value = V::SplatInts(v);
    const size_t blocks = n / kCardinals * kCardinals;
    for (size_t i = n; i-- > blocks;)
      if (a[i] != v) return static_cast<int64_t>(i);
    for (size_t i = blocks; i >= kCardinals;) {
      i -= kCardinals;
      if (const unsigned differ = V::DifferingCardinals(a + i, value))
        return static_cast<int64_t>(i + (31 - __builtin_clz(differ)) / 4);
    }
    return -1;
  }

  static void WidenBytes(const uint8_t* src, uint16_t* dest, size_t n) {
    // From the top down: a block's stores land at or above its own source bytes.
    const AliasedByte* in = src;
    AliasedWord* out = dest;
    const size_t blocks = n / V::kWidenStep * V::kWidenStep;
    for (size_t i = n; i-- > blocks;) out[i] = in[i];
    for (size_t i = blocks; i >= V::kWidenStep;) {
      i -= V::kWidenStep;
      V::WidenBlock(src + i, dest + i);
    }
  }

  // From the bottom up: a block's stores land below the source of every later block.
  template <class Block, class Scalar>
  static void Narrow(const uint32_t* src, uint16_t* dest, size_t n, Block block, Scalar scalar) {
    const AliasedCardinal* in = src;
    AliasedWord* out = dest;
    size_t i = 0;
    for (; i + kWords <= n; i += kWords) block(src + i, dest + i);
    for (; i < n; ++i) out[i] = scalar(in[i]);
  }

  static void NarrowLow16(const uint32_t* src, uint16_t* dest, size_t n) {
    Narrow(src, dest, n, V::NarrowLowBlock, [](uint32_t x) { return static_cast<uint16_t>(x); });
  }

  static void NarrowSaturate(const uint32_t* src, uint16_t* dest, size_t n) {
    Narrow(src, dest, n, V::NarrowSaturateBlock,
           [](uint32_t x) { return x > 65535u ? uint16_t{65535} : static_cast<uint16_t>(x); });
  }

  static void MinMax32(const uint32_t* src, size_t n, uint32_t& min, uint32_t& max) {
    const AliasedCardinal* in = src;
    uint32_t low = in[0], high = in[0];
    size_t i = 0;
    if (n >= kCardinals) {
      T lowLanes = V::ToOrdered(V::SplatInts(low));
      T highLanes = lowLanes;
      for (; i + kCardinals <= n; i += kCardinals) {
        const T x = V::ToOrdered(V::Load(src + i));
        lowLanes = V::MinOrdered(lowLanes, x);
        highLanes = V::MaxOrdered(highLanes, x);
      }
      alignas(64) uint32_t lows[kCardinals], highs[kCardinals];
      V::Store(lows, V::FromOrdered(lowLanes));
      V::Store(highs, V::FromOrdered(highLanes));
      for (size_t lane = 0; lane < kCardinals; ++lane) {
        if (lows[lane] < low) low = lows[lane];
        if (highs[lane] > high) high = highs[lane];
      }
    }
    for (; i < n; ++i) {
      if (in[i] < low) low = in[i];
      if (in[i] > high) high = in[i];
    }
    min = low;
    max = high;
  }

  static void Stretch(const uint32_t* src, uint16_t* dest, size_t n, uint32_t low, uint32_t range) {
    const auto stretch = V::StretchOf(low, range);
    Narrow(
        src, dest, n, [&stretch](const uint32_t* from, uint16_t* to) { V::StretchBlock(from, to, stretch); },
        [low, range](uint32_t x) { return StretchedSample(x, low, range); });
  }

  static constexpr TArrayKernels Table() {
    return {
        .fillWords = FillWords,
        .fillBytes = FillBytes,
        .fillInts = FillInts,
        .minWords = MinWords,
        .maxWords = MaxWords,
        .boolOf = BoolOf,
        .thresholdAbove = ThresholdAbove,
        .subtractSat = SubtractSat,
        .subtractFromSat = SubtractFromSat,
        .equalWords = EqualWords,
        .countEqual = CountEqual,
        .maxWord = MaxWord,
        .maxInt = MaxInt,
        .sum = Sum,
        .weightedSum = WeightedSum,
        .firstNotEqual = FirstNotEqual,
        .lastNotEqual = LastNotEqual,
        .widenBytes = WidenBytes,
        .narrowLow16 = NarrowLow16,
        .narrowSaturate = NarrowSaturate,
        .minMax32 = MinMax32,
        .stretch = Stretch,
    };
  }
};

}  // namespace
}  // namespace orbelin::arraykernels
