#pragma once
// The vector loops of PlaneFilters.h, written once over a lane traits class V
// and included by one source file per instruction set (everything here has
// internal linkage, as in ArrayKernelLoops.h). Whole vectors first, then the
// plain loop's arithmetic for what is left of a row.
//
// V provides, for its vector type T of V::kBytes bytes:
//   Load(p), Store(p, v)
//   unsigned 16-bit lanes: MinWords, SubtractSat
//   32-bit lanes: WidenHalf(p) (kBytes / 4 words at p, each widened to 32 bits),
//     AddCardinals, Or, ShiftUpHalves / ShiftDownHalves (by 16 bits),
//     PackLowHalves(a, b) (the low 16 bits of every lane of a, then of b)
//   TDivisor DivisorOf(d), Quotient(sums, divisor): sums div d for sums below 2^20
#include <cstddef>
#include <cstdint>

#include "numeric/PlaneFilterKernels.h"

namespace orbelin::planefilters {
namespace {

template <class V>
struct TPlaneLoops {
  using T = typename V::T;
  static constexpr int32_t kWords = V::kBytes / 2;
  static constexpr int32_t kCardinals = V::kBytes / 4;

  // Every word of the kCardinals at p twice: p[0] p[0] p[1] p[1] ...
  static T Duplicated(const uint16_t* p) {
    const T wide = V::WidenHalf(p);
    return V::Or(wide, V::ShiftUpHalves(wide));
  }

  // The low 16 bits of every 32-bit lane hold the smaller of its two words.
  static T PairMinimums(T v) { return V::MinWords(v, V::ShiftDownHalves(v)); }

  // columns[x] := the sum of the given rows at x (below and above may be null).
  static void ColumnSums(uint32_t* columns, const uint16_t* row, const uint16_t* above, const uint16_t* below,
                         int32_t width) {
    int32_t x = 0;
    if (above != nullptr && below != nullptr) {
      for (; x + kCardinals <= width; x += kCardinals)
        V::Store(columns + x, V::AddCardinals(V::AddCardinals(V::WidenHalf(above + x), V::WidenHalf(row + x)),
                                              V::WidenHalf(below + x)));
    } else if (above != nullptr || below != nullptr) {
      const uint16_t* other = above != nullptr ? above : below;
      for (; x + kCardinals <= width; x += kCardinals)
        V::Store(columns + x, V::AddCardinals(V::WidenHalf(other + x), V::WidenHalf(row + x)));
    } else {
      for (; x + kCardinals <= width; x += kCardinals) V::Store(columns + x, V::WidenHalf(row + x));
    }
    for (; x < width; ++x)
      columns[x] = uint32_t{row[x]} + (above != nullptr ? above[x] : 0u) + (below != nullptr ? below[x] : 0u);
  }

  // One output row from its column sums, each covering `rows` source rows.
  static void MeanRow(uint16_t* out, const uint32_t* columns, int32_t width, uint32_t rows) {
    if (width == 1) {
      out[0] = static_cast<uint16_t>(columns[0] / rows);
      return;
    }
    out[0] = static_cast<uint16_t>((columns[0] + columns[1]) / (2 * rows));
    out[width - 1] = static_cast<uint16_t>((columns[width - 2] + columns[width - 1]) / (2 * rows));
    const auto divisor = V::DivisorOf(3 * rows);
    auto sums = [columns](int32_t x) {
      return V::AddCardinals(V::AddCardinals(V::Load(columns + x - 1), V::Load(columns + x)), V::Load(columns + x + 1));
    };
    int32_t x = 1;
    for (; x + kWords <= width - 1; x += kWords)
      V::Store(out + x, V::PackLowHalves(V::Quotient(sums(x), divisor), V::Quotient(sums(x + kCardinals), divisor)));
    for (; x + 1 < width; ++x)
      out[x] = static_cast<uint16_t>((columns[x - 1] + columns[x] + columns[x + 1]) / (3 * rows));
  }

  static void BoxMean3x3(uint16_t* dest, const uint16_t* src, int32_t width, int32_t height, uint32_t* columns) {
    if (width <= 0 || height <= 0) return;
    const size_t w = static_cast<size_t>(width);
    for (int32_t y = 0; y < height; ++y) {
      const uint16_t* row = src + static_cast<size_t>(y) * w;
      const uint16_t* above = y > 0 ? row - w : nullptr;
      const uint16_t* below = y + 1 < height ? row + w : nullptr;
      ColumnSums(columns, row, above, below, width);
      MeanRow(dest + static_cast<size_t>(y) * w, columns, width, 1u + (above != nullptr) + (below != nullptr));
    }
  }

  static void HalveByMinimum(uint16_t* half, const uint16_t* image, int32_t width, int32_t height) {
    const int32_t hw = (width + 1) / 2, hh = (height + 1) / 2;
    for (int32_t y = 0; y < hh; ++y) {
      const uint16_t* r0 = image + static_cast<size_t>(2 * y) * static_cast<size_t>(width);
      const uint16_t* r1 = 2 * y + 1 < height ? r0 + width : r0;
      uint16_t* out = half + static_cast<size_t>(y) * static_cast<size_t>(hw);
      const int32_t pairs = width / 2;
      int32_t x = 0;
      for (; x + kWords <= pairs; x += kWords) {
        const T first = V::MinWords(V::Load(r0 + 2 * x), V::Load(r1 + 2 * x));
        const T second = V::MinWords(V::Load(r0 + 2 * x + kWords), V::Load(r1 + 2 * x + kWords));
        V::Store(out + x, V::PackLowHalves(PairMinimums(first), PairMinimums(second)));
      }
      for (; x < pairs; ++x) {
        const uint16_t a = r0[2 * x] < r0[2 * x + 1] ? r0[2 * x] : r0[2 * x + 1];
        const uint16_t b = r1[2 * x] < r1[2 * x + 1] ? r1[2 * x] : r1[2 * x + 1];
        out[x] = a < b ? a : b;
      }
      if (pairs < hw) out[pairs] = r0[width - 1] < r1[width - 1] ? r0[width - 1] : r1[width - 1];
    }
  }

  static void EnlargeByReplication(uint16_t* image, const uint16_t* half, int32_t width, int32_t height) {
    const size_t hw = static_cast<size_t>((width + 1) / 2);
    for (int32_t y = 0; y < height; ++y) {
      const uint16_t* in = half + static_cast<size_t>(y / 2) * hw;
      uint16_t* out = image + static_cast<size_t>(y) * static_cast<size_t>(width);
      int32_t x = 0;
      for (; x + kWords <= width; x += kWords) V::Store(out + x, Duplicated(in + x / 2));
      for (; x < width; ++x) out[x] = in[x / 2];
    }
  }

  static void SubtractEnlarged(uint16_t* plane, const uint16_t* half, int32_t width, int32_t height) {
    const size_t hw = static_cast<size_t>((width + 1) / 2);
    for (int32_t y = 0; y < height; ++y) {
      const uint16_t* in = half + static_cast<size_t>(y / 2) * hw;
      uint16_t* out = plane + static_cast<size_t>(y) * static_cast<size_t>(width);
      int32_t x = 0;
      for (; x + kWords <= width; x += kWords)
        V::Store(out + x, V::SubtractSat(V::Load(out + x), Duplicated(in + x / 2)));
      for (; x < width; ++x) out[x] = out[x] >= in[x / 2] ? static_cast<uint16_t>(out[x] - in[x / 2]) : 0;
    }
  }

  static constexpr TPlaneFilters Table() {
    return {
        .boxMean3x3 = BoxMean3x3,
        .halveByMinimum = HalveByMinimum,
        .enlargeByReplication = EnlargeByReplication,
        .subtractEnlarged = SubtractEnlarged,
    };
  }
};

}  // namespace
}  // namespace orbelin::planefilters
