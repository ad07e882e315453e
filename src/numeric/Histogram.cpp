/*
 * Histogram queries over 65536 bins, each written once on a raw bin pointer and exposed for both
 * array forms. For the dynamic array, Bins checks the size first. TPlaneHistogram allocates its
 * bins on first write. ReduceHistogram merges neighbouring bins to fit a bit budget and records
 * offset and scale so results map back.
 */
#include "numeric/Histogram.h"

#include <algorithm>

#include "foundation/Exceptions.h"
#include "numeric/ArrayOps.h"

namespace orbelin {

namespace {

constexpr int kBins = 65536;

const uint32_t* Bins(const TCardinalDynArray& h) {
  if (h.size() != kBins) RaiseError<EMathError>("Arrays have different sizes.");
  return h.data();
}

uint32_t* Bins(TCardinalDynArray& h) {
  if (h.size() != kBins) RaiseError<EMathError>("Arrays have different sizes.");
  return h.data();
}

THistogramRange RangeOf(const uint32_t* h) {
  const int hi = LastNonZero(h, kBins);
  if (hi <= 0) return {};
  return {static_cast<uint16_t>(FirstNonZero(h, kBins)), static_cast<uint16_t>(hi)};
}

// Example: h[10] = 3, h[11] = 5, k = 4. The running count first reaches k at bin 11 with 8, not
// exactly 4, so the cut-off is 10.
uint16_t LowPercentileOf(const uint32_t* h, uint64_t k) {
  const int lo = FirstNonZero(h, kBins);
  if (lo < 0) return 65535;
  uint64_t running = 0;
  for (int i = lo; i < kBins; ++i) {
    running += h[i];
    if (running >= k) return static_cast<uint16_t>(running == k ? i : std::max(i - 1, 0));
  }
  return 65535;
}

uint16_t HighPercentileOf(const uint32_t* h, uint64_t k) {
  const int hi = LastNonZero(h, kBins);
  if (hi < 0) return 0;
  uint64_t running = 0;
  for (int i = hi; i >= 0; --i) {
    running += h[i];
    if (running >= k) {
      // Without the i == 65535 test, i + 1 would wrap to 0 in uint16_t.
      if (running == k || i == kBins - 1) return static_cast<uint16_t>(i);
      return static_cast<uint16_t>(i + 1);
    }
  }
  return 0;
}

}  // namespace

TPlaneHistogram::TPlaneHistogram(const TPlaneHistogram& other)
    : bins_(other.bins_ ? std::make_unique<THistogram>(*other.bins_) : nullptr) {}

TPlaneHistogram& TPlaneHistogram::operator=(const TPlaneHistogram& other) {
  if (this != &other) bins_ = other.bins_ ? std::make_unique<THistogram>(*other.bins_) : nullptr;
  return *this;
}

const THistogram& TPlaneHistogram::Bins() const {
  // One shared all-zero table answers const reads, so reading never allocates.
  static const THistogram kNoSamples{};
  return bins_ ? *bins_ : kNoSamples;
}

THistogram& TPlaneHistogram::Bins() {
  if (!bins_) bins_ = std::make_unique<THistogram>();  // value-initialised: zeros
  return *bins_;
}

THistogram& TPlaneHistogram::Cleared() {
  // Freshly allocated bins are already zero, so no fill is needed.
  if (!bins_) return Bins();
  ClearHistogram(*bins_);
  return *bins_;
}

void ClearHistogram(THistogram& h) { h.fill(0); }
void ClearHistogram(TCardinalDynArray& h) { FillInts(h, 0); }

void AddToHistogram(THistogram& h, const TWordDynArray& samples) {
  AddToHistogram(h.data(), samples.data(), samples.size());
}

void AddToHistogram(TCardinalDynArray& h, const TWordDynArray& samples) {
  AddToHistogram(Bins(h), samples.data(), samples.size());
}

THistogramRange HistogramRange(const THistogram& h) { return RangeOf(h.data()); }
THistogramRange HistogramRange(const TCardinalDynArray& h) { return RangeOf(Bins(h)); }

uint16_t LowPercentile(const THistogram& h, uint64_t k) { return LowPercentileOf(h.data(), k); }
uint16_t LowPercentile(const TCardinalDynArray& h, uint64_t k) { return LowPercentileOf(Bins(h), k); }

uint16_t HighPercentile(const THistogram& h, uint64_t k) { return HighPercentileOf(h.data(), k); }
uint16_t HighPercentile(const TCardinalDynArray& h, uint64_t k) { return HighPercentileOf(Bins(h), k); }

uint64_t HistogramTotal(const THistogram& h) { return Sum(h.data(), kBins); }
uint64_t HistogramTotal(const TCardinalDynArray& h) { return Sum(Bins(h), kBins); }

int FirstNonZero(const uint32_t* h, int n) { return static_cast<int>(FirstNotEqual(h, n, 0)); }

int LastNonZero(const uint32_t* h, int n) { return static_cast<int>(LastNotEqual(h, n, 0)); }

TReducedHistogram ReduceHistogram(const uint32_t* h, int L, int b) {
  TReducedHistogram reduced;
  if (L < 0) return reduced;
  // L is the last index, so L + 1 bins are searched.
  int last = LastNonZero(h, L + 1);
  int first = FirstNonZero(h, L + 1);
  if (last < 0) first = last = 0;  // empty: four empty bins from 0
  // A window that would run past L is moved down to end at L; with L below 3 it holds only L + 1
  // bins. Example: L 65535 with only bin 65534 occupied gives first 65532 and last 65535.
  if (last - first < 3) {
    last = first + 3;
    if (last > L) {
      last = L;
      first = std::max(L - 3, 0);
    }
  }
  reduced.offset = first;
  reduced.counts.assign(h + first, h + last + 1);

  // At most 2^b bins; a b beyond 30 cannot ask for fewer than 65536.
  const size_t limit = size_t{1} << std::clamp(b, 0, 30);
  TCardinalDynArray& counts = reduced.counts;
  size_t length = counts.size();
  while (length > limit) {
    const size_t half = length / 2;
    // Writing bin i in place overwrites only entries already read, since the reads are at 2i and
    // 2i + 1.
    for (size_t i = 0; i < half; ++i) {
      // Saturate rather than wrap: a merged bin never looks emptier than its parts.
      const uint64_t merged = uint64_t{counts[2 * i]} + counts[2 * i + 1];
      counts[i] = static_cast<uint32_t>(std::min<uint64_t>(merged, UINT32_MAX));
    }
    // An odd leftover bin moves down unmerged as the last bin. Example: 5 bins with limit 4 become
    // c0+c1, c2+c3, c4. 1000 bins with b = 8 become 500, then 250, at scale 4.
    if (length % 2 != 0) {
      counts[half] = counts[length - 1];
      length = half + 1;
    } else {
      length = half;
    }
    reduced.scale *= 2;
  }
  counts.resize(length);
  return reduced;
}

}  // namespace orbelin
