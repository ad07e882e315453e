/*
 * Runs element-wise fills, copies, min/max, saturating subtraction, thresholds, sums, searches and
 * width conversions on 8-, 16- and 32-bit arrays. Most functions first check that sizes match or
 * resize the destination, then pass raw pointers and lengths to one member of the kernel table
 * that Kernels() picks at each call. That choice follows ArrayOpsPath(). Copies skip the table and
 * use memmove. Row-pitched fills and copies turn into a single contiguous call when the rows have
 * no gap, and NarrowTo16 chooses its kernel from the mode and the range of the data.
 */
#include "numeric/ArrayOps.h"

#include <cstring>

#include "foundation/CpuLevel.h"
#include "foundation/Exceptions.h"
#include "numeric/ArrayKernels.h"

namespace orbelin {

using arraykernels::TArrayKernels;

namespace {

// Read at every call so that a forced level takes effect at once; the kernels
// fall back to their plain tail for arrays shorter than one vector.
const TArrayKernels& Kernels() {
  // When ORBELIN_X86_VECTOR_PATHS is not defined, only the default branch exists, so every level
  // maps to the plain table.
  switch (ArrayOpsPath()) {
#if defined(ORBELIN_X86_VECTOR_PATHS)
    case TVectorPath::Avx2:
      return arraykernels::kVector256Kernels;
    case TVectorPath::Sse2:
      return arraykernels::kVector128Kernels;
#endif
    default:
      return arraykernels::kPlainKernels;
  }
}

void RequireSameSize(size_t a, size_t b) {
  // Two-operand kernels get only a's length, so this check keeps them from reading past the end of
  // b.
  if (a != b) RaiseError<EMathError>("Arrays have different sizes.");
}

// A destination that already has the right length keeps its storage.
void ResizeLike(TWordDynArray& dest, const TWordDynArray& src) {
  if (dest.size() != src.size()) dest.resize(src.size());
}

}  // namespace

TVectorPath ArrayOpsPath() {
#if defined(ORBELIN_X86_VECTOR_PATHS)
  // AVX2 is tested first so that a processor with both levels takes the wider path.
  if (HasAvx2()) return TVectorPath::Avx2;
  if (HasSse2()) return TVectorPath::Sse2;
#endif
  return TVectorPath::Plain;
}

void FillWords(TWordDynArray& a, uint16_t v) { Kernels().fillWords(a.data(), a.size(), v); }
void FillBytes(TByteDynArray& a, uint8_t v) { Kernels().fillBytes(a.data(), a.size(), v); }
void FillInts(TCardinalDynArray& a, uint32_t v) { Kernels().fillInts(a.data(), a.size(), v); }

void FillInts(TIntegers& a, int32_t v) {
  // The cast below is valid only because both integer types have the same width.
  static_assert(sizeof(int32_t) == sizeof(uint32_t));
  // Signed and unsigned forms of one type may alias each other.
  Kernels().fillInts(reinterpret_cast<uint32_t*>(a.data()), a.size(), static_cast<uint32_t>(v));
}

void FillWords(uint16_t* a, size_t n, uint16_t v) { Kernels().fillWords(a, n, v); }
void FillBytes(uint8_t* a, size_t n, uint8_t v) { Kernels().fillBytes(a, n, v); }

template <class T, class Fill>
static void FillRows(T* start, size_t rows, size_t rowLength, T v, size_t gap, Fill fill) {
  if (rows == 0 || rowLength == 0) return;
  // One row, or a gap of 0, means the rows are contiguous, so a single call covers them: 3 rows of
  // 4 with no gap fill 12 elements at once.
  if (rows == 1 || gap == 0) {
    fill(start, rows * rowLength, v);
    return;
  }
  // Each row starts rowLength + gap after the previous one: rowLength 4 with gap 2 fills elements
  // 0–3, 6–9 and 12–15.
  for (size_t row = 0; row < rows; ++row, start += rowLength + gap) fill(start, rowLength, v);
}

void FillBlock(uint16_t* start, size_t rows, size_t rowLength, uint16_t v, size_t gap) {
  // The fill member is read once and passed in, so every row of the block uses the same path.
  FillRows(start, rows, rowLength, v, gap, Kernels().fillWords);
}

void FillBlock(uint8_t* start, size_t rows, size_t rowLength, uint8_t v, size_t gap) {
  FillRows(start, rows, rowLength, v, gap, Kernels().fillBytes);
}

// Copies use the C library's block move, which already picks the widest
// vector path of the processor.
void CopyWords(uint16_t* dest, const uint16_t* src, size_t n) {
  // Skipping n == 0 keeps the null pointer of an empty array out of memmove, where even a zero
  // length is undefined behaviour.
  if (n > 0) std::memmove(dest, src, n * sizeof(uint16_t));
}

template <class T>
static void CopyRows(T* dest, const T* src, size_t rows, size_t rowLength, size_t srcGap, size_t destGap) {
  if (rows == 0 || rowLength == 0) return;
  // With no gaps, the pitch equals rowLength and the whole block is one run; a single row ignores
  // the gaps.
  if (rows == 1 || (srcGap == 0 && destGap == 0)) {
    std::memmove(dest, src, rows * rowLength * sizeof(T));
    return;
  }
  const size_t srcPitch = rowLength + srcGap, destPitch = rowLength + destGap;
  // For one-element rows, a plain assignment replaces a memmove call per element.
  if (rowLength == 1) {
    for (size_t row = 0; row < rows; ++row) dest[row * destPitch] = src[row * srcPitch];
    return;
  }
  for (size_t row = 0; row < rows; ++row)
    std::memmove(dest + row * destPitch, src + row * srcPitch, rowLength * sizeof(T));
}

void CopyBlock(uint16_t* dest, const uint16_t* src, size_t rows, size_t rowLength, size_t srcGap, size_t destGap) {
  CopyRows(dest, src, rows, rowLength, srcGap, destGap);
}

void CopyBlock(uint8_t* dest, const uint8_t* src, size_t rows, size_t rowLength, size_t srcGap, size_t destGap) {
  CopyRows(dest, src, rows, rowLength, srcGap, destGap);
}

void AssignCopy(TWordDynArray& dest, const TWordDynArray& src) {
  // Returns before the resize or the copy could touch the storage being read.
  if (&dest == &src) return;
  ResizeLike(dest, src);
  CopyWords(dest.data(), src.data(), src.size());
}

void MinInPlace(TWordDynArray& a, const TWordDynArray& b) {
  RequireSameSize(a.size(), b.size());
  Kernels().minWords(a.data(), b.data(), a.size());
}

void MinInPlace(uint16_t* a, const uint16_t* b, size_t n) { Kernels().minWords(a, b, n); }

void MaxInPlace(TWordDynArray& a, const TWordDynArray& b) {
  RequireSameSize(a.size(), b.size());
  Kernels().maxWords(a.data(), b.data(), a.size());
}

void MaxInPlace(uint16_t* a, const uint16_t* b, size_t n) { Kernels().maxWords(a, b, n); }

// BoolOf with the array as both source and destination.
void Normalize(TWordDynArray& a) { Kernels().boolOf(a.data(), a.data(), a.size()); }

void BoolOf(TWordDynArray& dest, const TWordDynArray& src) {
  // The resize comes first, so dest.data() holds src.size() elements before the kernel writes to
  // it.
  ResizeLike(dest, src);
  Kernels().boolOf(dest.data(), src.data(), src.size());
}

void ThresholdAbove(TWordDynArray& dest, const TWordDynArray& src, uint16_t t) {
  ResizeLike(dest, src);
  Kernels().thresholdAbove(dest.data(), src.data(), src.size(), t);
}

void SubtractSat(TWordDynArray& a, const TWordDynArray& b) {
  RequireSameSize(a.size(), b.size());
  Kernels().subtractSat(a.data(), b.data(), a.size());
}

void SubtractFromSat(TWordDynArray& a, const TWordDynArray& b) {
  RequireSameSize(a.size(), b.size());
  Kernels().subtractFromSat(a.data(), b.data(), a.size());
}

bool Equal(const TWordDynArray& a, const TWordDynArray& b) {
  if (a.size() != b.size()) return false;
  return Kernels().equalWords(a.data(), b.data(), a.size());
}

int64_t CountEqual(const TWordDynArray& a, uint16_t v) {
  return static_cast<int64_t>(Kernels().countEqual(a.data(), a.size(), v));
}

uint16_t MaxWord(const TWordDynArray& a) { return Kernels().maxWord(a.data(), a.size()); }

int32_t MaxInt(const TIntegers& a) { return Kernels().maxInt(a.data(), a.size()); }

void AddToHistogram(uint32_t* counts, const uint16_t* samples, size_t n) {
  // A 16-bit sample is always a valid bin of the 65536.
  for (size_t i = 0; i < n; ++i) ++counts[samples[i]];
}

// A negative n returns 0 instead of being cast to a huge size_t.
uint64_t Sum(const uint32_t* a, int64_t n) { return n > 0 ? Kernels().sum(a, static_cast<size_t>(n)) : 0; }

uint64_t WeightedSum(const uint32_t* a, int64_t n, uint64_t start) {
  return n > 0 ? Kernels().weightedSum(a, static_cast<size_t>(n), start) : 0;
}

int64_t FirstNotEqual(const uint32_t* a, int64_t n, uint32_t v) {
  return n > 0 ? Kernels().firstNotEqual(a, static_cast<size_t>(n), v) : -1;
}

int64_t LastNotEqual(const uint32_t* a, int64_t n, uint32_t v) {
  return n > 0 ? Kernels().lastNotEqual(a, static_cast<size_t>(n), v) : -1;
}

void WidenBytes(const uint8_t* src, uint16_t* dest, size_t n) { Kernels().widenBytes(src, dest, n); }

void NarrowTo16(const uint32_t* src, uint16_t* dest, size_t n, int mode) {
  // The mode is checked before n, so a bad mode raises an error even for empty input.
  if (mode < 1 || mode > 4) RaiseErrorFmt<EArgumentOutOfRange>("Invalid conversion mode %d.", mode);
  if (n == 0) return;
  const TArrayKernels& kernels = Kernels();
  if (mode == 1) return kernels.narrowLow16(src, dest, n);
  if (mode == 2) return kernels.narrowSaturate(src, dest, n);

  // Only modes 3 and 4 need the range, so modes 1 and 2 skip this pass.
  uint32_t min = 0, max = 0;
  kernels.minMax32(src, n, min, max);
  // Tested before the min == max case, so a constant 100 stays 100 instead of turning into 65535.
  if (max < 256) return kernels.narrowLow16(src, dest, n);  // small values stay as they are
  if (mode == 3 || min == 0) return kernels.stretch(src, dest, n, 0, max);
  // Mode 4 with min == max would have a zero range, so every sample becomes 65535.
  if (min == max) return kernels.fillWords(dest, n, 65535);
  // Offset min and range max − min: with min 1000 and max 3000, the value 2000 is 1000 into a
  // range of 2000 and lands at half of 65535.
  kernels.stretch(src, dest, n, min, max - min);
}

}  // namespace orbelin
