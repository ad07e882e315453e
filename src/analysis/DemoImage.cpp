/*
 * Generates a synthetic three-channel fluorescence image of cells (nuclei, centrosomes and Golgi
 * ribbons) together with the exact positions of those objects. It writes the result as 16-bit
 * TIFFs, a cells file and a tab-separated truth table. MakeDemoImage places cells on a grid and
 * draws a TCellPlan for each cell from one seeded TDemoRandom. Then, channel by channel, it adds
 * objects and cell-body stain into a single float layer, blurs it and turns it into camera counts
 * with an offset and Poisson noise. All draws come from that one generator in a fixed order, so
 * the same options give the same image, and any added or reordered draw changes everything after
 * it.
 */
#include "analysis/DemoImage.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>

#include "analysis/CellsFile.h"
#include "foundation/Exceptions.h"
#include "readers/tiff/TiffWriter.h"

namespace orbelin {

namespace {

// xoshiro256** seeded through splitmix64: small, fast and the same on every
// platform, unlike the standard library's distributions.
class TDemoRandom {
public:
  // Each of the four state words is one splitmix64 step from the running seed, so a single 64-bit
  // seed fills the 256-bit state.
  explicit TDemoRandom(uint64_t seed) {
    for (auto& word : state_) {
      seed += 0x9E3779B97F4A7C15ull;
      uint64_t z = seed;
      z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
      z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
      word = z ^ (z >> 31);
    }
  }

  // One xoshiro256** step; the output is taken from state_[1] before the state is mixed.
  uint64_t Next() {
    const uint64_t result = Rotl(state_[1] * 5, 7) * 9;
    const uint64_t t = state_[1] << 17;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = Rotl(state_[3], 45);
    return result;
  }

  // Uniform in [0, 1).
  double Uniform() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }
  // The plain Uniform keeps the top 53 bits and scales them by 2^-53, giving multiples of 2^-53 in
  // [0, 1) but never 1. This overload maps that onto [low, high).
  double Uniform(double low, double high) { return low + (high - low) * Uniform(); }

  // Standard normal by Box–Muller.
  double Gauss() {
    // Box–Muller gives two independent normals from one pair of uniforms. The sine one is kept and
    // returned by the next call, so calls alternate between drawing two uniforms and drawing none.
    if (hasSpare_) {
      hasSpare_ = false;
      return spare_;
    }
    // u is redrawn while it is 0, as log(0) is minus infinity and Uniform can return exactly 0.
    double u = 0;
    while (u <= 0) u = Uniform();
    const double radius = std::sqrt(-2.0 * std::log(u));
    const double angle = 2.0 * std::numbers::pi * Uniform();
    spare_ = radius * std::sin(angle);
    hasSpare_ = true;
    return radius * std::cos(angle);
  }

  // Poisson counts: exact for small means, the normal approximation above.
  double Poisson(double mean) {
    // A mean of 0 or below returns 0 without drawing.
    if (mean <= 0) return 0;
    // From a mean of 30 on, a normal with the same mean and variance is used, rounded and kept at
    // 0 or above.
    if (mean >= 30) return std::max(0.0, std::nearbyint(mean + std::sqrt(mean) * Gauss()));
    // Below 30, uniforms are multiplied until the product falls to exp(-mean) or below, and the
    // number of factors after the first is the result. Example with mean 1 (limit about 0.368):
    // draws of 0.5 and then 0.6 give products 0.5 and 0.3, so 1 is returned. The number of draws
    // varies with the values drawn, which shifts every later number.
    const double limit = std::exp(-mean);
    double product = Uniform();
    double count = 0;
    while (product > limit) {
      product *= Uniform();
      count += 1;
    }
    return count;
  }

private:
  // Called only with k of 7 and 45.
  static uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

  uint64_t state_[4] = {};
  bool hasSpare_ = false;
  double spare_ = 0;
};

using TLayer = std::vector<float>;

// Geometry of one cell before it is drawn.
struct TCellPlan {
  // The centre of the cell's outline.
  TPointD centre;
  // The outline's mean distance from the centre, before the ripples CellOutline adds.
  double radius = 0;
  TPointD nucleus;
  // Semi-axes of the nuclear ellipse: axisA lies along tilt (radians from the image x axis) and
  // axisB across it. MakeDemoImage makes axisB 0.8 to 0.95 times axisA, so axisA is the longer.
  double axisA = 0;
  double axisB = 0;
  double tilt = 0;
  double polarity = 0;  // direction from the nucleus towards centrosome and Golgi
  // Peak grey levels above the background, before blur and noise.
  double nucleusLevel = 0;
  double centrosomeLevel = 0;
  double golgiLevel = 0;
  // Shifts the ripple along the Golgi ribbon.
  double golgiPhase = 0;
};

constexpr double kCameraOffset = 100;
// Expose draws the Poisson count in photoelectrons (grey levels / kGain) and multiplies back. So
// 200 grey levels above the offset are a mean of 100 photoelectrons with standard deviation 10,
// which is 20 grey levels.
constexpr double kGain = 2;  // grey levels per photoelectron
constexpr double kBlurSigma = 0.7;
constexpr double kCentrosomeSigma = 1.3;
constexpr double kGolgiSigma = 1.6;
constexpr double kGolgiGap = 5;  // pixels between the nuclear rim and the ribbon's middle
// 55 degrees on each side of the polarity, so the ribbon spans 110 degrees around the nucleus.
constexpr double kGolgiHalfArc = 55 * std::numbers::pi / 180;
constexpr double kCentrosomeGap = 6;
// One vertex every 10 degrees.
constexpr int32_t kOutlineVertices = 36;
// The cap on the cell radius. kSmallestCellRadius is the floor, below which MakeDemoImage refuses
// the layout.
constexpr double kLargestCellRadius = 78;
// Grey levels above the camera offset: the empty background of each channel
constexpr double kNucleiBackground = 60;
constexpr double kCentrosomeBackground = 50;
constexpr double kGolgiBackground = 55;

constexpr double kSmallestCellRadius = 62;

// Distance from the ellipse centre to its rim in direction angle (image axes).
double EllipseRadius(const TCellPlan& cell, double angle) {
  // The polar form of the ellipse, r = 1 / sqrt((cos t / axisA)² + (sin t / axisB)²), with t
  // measured from the tilt. t = 0 gives axisA, and t = 90 degrees gives axisB.
  const double t = angle - cell.tilt;
  const double c = std::cos(t) / cell.axisA;
  const double s = std::sin(t) / cell.axisB;
  return 1.0 / std::sqrt(c * c + s * s);
}

// Brings any finite angle into [-π, π] by whole turns; e.g. 3π/2 becomes -π/2.
double WrapAngle(double angle) {
  while (angle > std::numbers::pi) angle -= 2 * std::numbers::pi;
  while (angle < -std::numbers::pi) angle += 2 * std::numbers::pi;
  return angle;
}

struct TBox {
  int32_t left, top, right, bottom;  // right and bottom exclusive
};

// A pixel box reaching reach each way from (cx, cy), clipped to the image. Example: cx 10.2 with
// reach 3 gives left floor(7.2) = 7 and right ceil(13.2) + 1 = 15. A centre far outside the image
// leaves left ≥ right, and the drawing loops then do nothing.
TBox ClipBox(double cx, double cy, double reach, int32_t width, int32_t height) {
  return {std::max(0, static_cast<int32_t>(std::floor(cx - reach))),
          std::max(0, static_cast<int32_t>(std::floor(cy - reach))),
          std::min(width, static_cast<int32_t>(std::ceil(cx + reach)) + 1),
          std::min(height, static_cast<int32_t>(std::ceil(cy + reach)) + 1)};
}

// The nucleus as a flat ellipse, each pixel weighted by its covered share (4 × 4 samples).
void DrawNucleus(const TCellPlan& cell, TLayer& layer, int32_t width, int32_t height) {
  // axisA is the longer semi-axis, so axisA + 2 covers the whole ellipse with a margin.
  const TBox box = ClipBox(cell.nucleus.x, cell.nucleus.y, cell.axisA + 2, width, height);
  const double cosT = std::cos(cell.tilt);
  const double sinT = std::sin(cell.tilt);
  for (int32_t y = box.top; y < box.bottom; ++y)
    for (int32_t x = box.left; x < box.right; ++x) {
      int inside = 0;
      for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx) {
          // Sample offsets run from -0.375 to 0.375 around the pixel centre, which sits at integer
          // coordinates. u and v give the sample in the ellipse's own axes.
          const double dx = x + (sx + 0.5) / 4 - 0.5 - cell.nucleus.x;
          const double dy = y + (sy + 0.5) / 4 - 0.5 - cell.nucleus.y;
          const double u = (dx * cosT + dy * sinT) / cell.axisA;
          const double v = (-dx * sinT + dy * cosT) / cell.axisB;
          if (u * u + v * v <= 1) ++inside;
        }
      // Adds the covered share, so a pixel half inside gets 8/16 of the level, and overlapping
      // cells sum.
      layer[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] +=
          static_cast<float>(cell.nucleusLevel * inside / 16.0);
    }
}

TPointD CentrosomePosition(const TCellPlan& cell) {
  // kCentrosomeGap pixels beyond the nuclear rim, along the polarity.
  const double reach = EllipseRadius(cell, cell.polarity) + kCentrosomeGap;
  return {cell.nucleus.x + reach * std::cos(cell.polarity), cell.nucleus.y + reach * std::sin(cell.polarity)};
}

void DrawCentrosome(const TCellPlan& cell, const TPointD& at, TLayer& layer, int32_t width, int32_t height) {
  // Five sigmas each way; beyond that the spot is below exp(-12.5) of its peak.
  const TBox box = ClipBox(at.x, at.y, 5 * kCentrosomeSigma, width, height);
  for (int32_t y = box.top; y < box.bottom; ++y)
    for (int32_t x = box.left; x < box.right; ++x) {
      const double d2 = (x - at.x) * (x - at.x) + (y - at.y) * (y - at.y);
      layer[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] +=
          static_cast<float>(cell.centrosomeLevel * std::exp(-d2 / (2 * kCentrosomeSigma * kCentrosomeSigma)));
    }
}

// A ribbon hugging the nucleus on the centrosome's side, slightly uneven along
// its length and fading out at both ends. Returns its intensity-weighted centre.
TPointD DrawGolgi(const TCellPlan& cell, TLayer& layer, int32_t width, int32_t height) {
  // axisA plus the gap plus four sigmas reaches past the ribbon's outer side in every direction.
  const double reach = cell.axisA + kGolgiGap + 4 * kGolgiSigma;
  const TBox box = ClipBox(cell.nucleus.x, cell.nucleus.y, reach, width, height);
  double sum = 0, sumX = 0, sumY = 0;
  for (int32_t y = box.top; y < box.bottom; ++y)
    for (int32_t x = box.left; x < box.right; ++x) {
      const double dx = x - cell.nucleus.x;
      const double dy = y - cell.nucleus.y;
      const double angle = std::atan2(dy, dx);
      // The angle off the polarity in units of the half arc; pixels 55 degrees or more away are
      // skipped.
      const double along = WrapAngle(angle - cell.polarity) / kGolgiHalfArc;  // -1..1 on the ribbon
      if (std::abs(along) >= 1) continue;
      // The distance from the ribbon's middle line, which runs kGolgiGap outside the rim.
      const double across = std::hypot(dx, dy) - (EllipseRadius(cell, angle) + kGolgiGap);
      if (std::abs(across) > 4 * kGolgiSigma) continue;
      // Flat for |along| up to 0.75, then falling linearly to 0 at the ends; along 0.9 gives 0.4.
      const double ends = std::min(1.0, (1 - std::abs(along)) * 4);
      // A ±12% ripple with three periods over the ribbon's length, as along goes from -1 to 1.
      const double uneven = 1 + 0.12 * std::sin(3 * std::numbers::pi * along + cell.golgiPhase);
      const double value =
          cell.golgiLevel * ends * uneven * std::exp(-across * across / (2 * kGolgiSigma * kGolgiSigma));
      layer[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] += static_cast<float>(value);
      sum += value;
      sumX += value * x;
      sumY += value * y;
    }
  // The centre covers only this cell's ribbon and only pixels inside the image, before blur. With
  // nothing drawn it is the nucleus centre.
  return sum > 0 ? TPointD{sumX / sum, sumY / sum} : cell.nucleus;
}

// Draws two phases, then places the vertices on a circle rippled by 3- and 5-lobed terms of up to
// 11% together, rounded to whole pixels.
TPoints CellOutline(const TCellPlan& cell, TDemoRandom& random) {
  const double phase1 = random.Uniform(0, 2 * std::numbers::pi);
  const double phase2 = random.Uniform(0, 2 * std::numbers::pi);
  TPoints outline;
  for (int32_t i = 0; i < kOutlineVertices; ++i) {
    const double angle = 2 * std::numbers::pi * i / kOutlineVertices;
    const double r = cell.radius * (1 + 0.07 * std::sin(3 * angle + phase1) + 0.04 * std::sin(5 * angle + phase2));
    outline.push_back({static_cast<int32_t>(std::nearbyint(cell.centre.x + r * std::cos(angle))),
                       static_cast<int32_t>(std::nearbyint(cell.centre.y + r * std::sin(angle)))});
  }
  return outline;
}

// Separable Gaussian blur, edges extended.
void Blur(TLayer& layer, int32_t width, int32_t height, double sigma) {
  // The kernel reaches ceil(3σ): σ 0.7 gives radius 3 and 7 taps. It is normalised to sum 1, so
  // flat areas keep their level.
  const int radius = static_cast<int>(std::ceil(3 * sigma));
  std::vector<float> kernel(static_cast<size_t>(2 * radius + 1));
  double total = 0;
  for (int i = -radius; i <= radius; ++i) {
    const double weight = std::exp(-i * i / (2 * sigma * sigma));
    kernel[static_cast<size_t>(i + radius)] = static_cast<float>(weight);
    total += weight;
  }
  for (auto& k : kernel) k = static_cast<float>(k / total);
  const auto w = static_cast<size_t>(width);
  TLayer row(w);
  for (int32_t y = 0; y < height; ++y) {
    float* line = &layer[static_cast<size_t>(y) * w];
    // The row is copied first because results are written back in place and would otherwise feed
    // the taps of later pixels; the column pass below does the same.
    std::copy(line, line + w, row.begin());
    for (int32_t x = 0; x < width; ++x) {
      float sum = 0;
      for (int i = -radius; i <= radius; ++i)
        sum += kernel[static_cast<size_t>(i + radius)] * row[static_cast<size_t>(std::clamp(x + i, 0, width - 1))];
      line[x] = sum;
    }
  }
  TLayer column(static_cast<size_t>(height));
  for (int32_t x = 0; x < width; ++x) {
    for (int32_t y = 0; y < height; ++y)
      column[static_cast<size_t>(y)] = layer[static_cast<size_t>(y) * w + static_cast<size_t>(x)];
    for (int32_t y = 0; y < height; ++y) {
      float sum = 0;
      for (int i = -radius; i <= radius; ++i)
        sum += kernel[static_cast<size_t>(i + radius)] * column[static_cast<size_t>(std::clamp(y + i, 0, height - 1))];
      layer[static_cast<size_t>(y) * w + static_cast<size_t>(x)] = sum;
    }
  }
}

// How a channel stains the cell body besides its objects: a flat share, a
// share that fades with the distance from the nuclear rim (the crowded
// middle of the cell) and one that fades with the distance from the
// centrosome (its cloud of microtubules). The nucleus itself takes little.
struct TBodyStain {
  // Grey levels at the full share of each part.
  double Flat = 0;
  double Perinuclear = 0;
  double Aster = 0;
};

// With rise and fade both 12, the perinuclear share (1 - e^(-d/12))·e^(-d/12) peaks at 0.25 at d =
// 12·ln 2, about 8.3 pixels off the rim. kGolgiBody's 140 thus adds at most 35.
constexpr double kPerinuclearRise = 12;  // pixels
constexpr double kPerinuclearFade = 12;
constexpr double kAsterFade = 12;
// The edge weight below is 0.5 on the outline, 1 from 3 pixels inside and 0 from 3 pixels outside.
constexpr double kCellEdge = 3;  // pixels over which the cell's edge fades

// Adds the stain inside the cell's outline to layer; the outline's edge fades
// over a few pixels.
void DrawCellBody(const TCellPlan& cell, const TDemoCell& drawn, const TBodyStain& stain, TLayer& layer, int32_t width,
                  int32_t height) {
  const TPoints& outline = drawn.Outline;
  const TRect bounds = PolygonBounds(outline);
  // PolygonBounds is widened by 4 pixels so that the fade outside the outline is drawn too.
  const int32_t left = std::max(0, bounds.left - 4), top = std::max(0, bounds.top - 4);
  const int32_t right = std::min(width, bounds.right + 4), bottom = std::min(height, bounds.bottom + 4);
  const size_t n = outline.size();
  for (int32_t y = top; y < bottom; ++y)
    for (int32_t x = left; x < right; ++x) {
      bool inside = false;
      double nearest = 1e9;
      // Each pixel visits every edge, starting with the closing edge from the last vertex to the
      // first. The even-odd test casts a ray to the right, and the distance is to the nearest
      // point of each segment, so the work is the box's pixels times the vertices.
      for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const double ax = outline[j].x, ay = outline[j].y, bx = outline[i].x, by = outline[i].y;
        // The first condition requires ay and by to differ, and && stops before the division
        // otherwise, so it never divides by zero.
        if ((by > y) != (ay > y) && x < (ax - bx) * (y - by) / (ay - by) + bx) inside = !inside;
        const double dx = bx - ax, dy = by - ay;
        const double length2 = dx * dx + dy * dy;
        // t projects the pixel onto the segment and is clamped to its ends; a zero-length segment
        // measures to its start.
        const double t = length2 > 0 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / length2, 0.0, 1.0) : 0.0;
        nearest = std::min(nearest, std::hypot(x - ax - t * dx, y - ay - t * dy));
      }
      // The signed distance over 6 pixels, centred on the outline.
      const double edge = std::clamp(0.5 + (inside ? nearest : -nearest) / (2 * kCellEdge), 0.0, 1.0);
      if (edge <= 0) continue;
      const double dx = x - cell.nucleus.x, dy = y - cell.nucleus.y;
      // Negative inside the nucleus, where the perinuclear share is 0 and the value is cut to 35%.
      const double fromRim = std::hypot(dx, dy) - EllipseRadius(cell, std::atan2(dy, dx));
      const double fromCentrosome = std::hypot(x - drawn.Centrosome.x, y - drawn.Centrosome.y);
      // The perinuclear share rises over the first pixels off the rim, so that
      // the nuclear envelope stays clear of it.
      const double perinuclear =
          fromRim > 0 ? (1 - std::exp(-fromRim / kPerinuclearRise)) * std::exp(-fromRim / kPerinuclearFade) : 0;
      double value =
          stain.Flat + stain.Perinuclear * perinuclear + stain.Aster * std::exp(-fromCentrosome / kAsterFade);
      if (fromRim < 0) value *= 0.35;
      layer[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] +=
          static_cast<float>(value * edge);
    }
}

// Nuclei get no body stain. The centrosome channel gets a faint flat share and a strong aster, and
// the Golgi channel a flat share and a perinuclear haze.
constexpr TBodyStain kNucleiBody{0, 0, 0};
constexpr TBodyStain kCentrosomeBody{8, 0, 220};
constexpr TBodyStain kGolgiBody{4, 140, 0};

// A dark background that is slightly brighter towards the middle of the
// field, as the illumination of a real microscope is, plus the blurred
// objects; then camera offset and shot noise.
TWordDynArray Expose(const TLayer& objects, int32_t width, int32_t height, double background, TDemoRandom& random) {
  TWordDynArray plane(objects.size());
  // Illumination peaks at (0.45 width, 0.55 height) at 1.15 times the background and falls towards
  // 0.8 times, as a Gaussian of sigma 0.75 width. Example at the peak with background 60: field
  // 69, a Poisson mean of 34.5 photoelectrons, so about 169 after gain and offset.
  const double centreX = 0.45 * width, centreY = 0.55 * height;
  const double spread = 2 * 0.75 * width * 0.75 * width;
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      const size_t i = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
      const double d2 = (x - centreX) * (x - centreX) + (y - centreY) * (y - centreY);
      const double field = background * (0.8 + 0.35 * std::exp(-d2 / spread));
      // One draw per pixel in row order, so the noise depends on the size. The offset keeps every
      // value at 100 or above, and the cap holds it at 65535.
      const double value = kCameraOffset + kGain * random.Poisson((field + objects[i]) / kGain);
      plane[i] = static_cast<uint16_t>(std::min(65535.0, value));
    }
  return plane;
}

}  // namespace

TDemoImage MakeDemoImage(const TDemoOptions& options) {
  // Size and count are checked before any drawing.
  if (options.Size < 64 || options.Size > kLargestDemoSize)
    RaiseErrorFmt<EArgumentOutOfRange>("Image size %d is outside 64..%d.", options.Size, kLargestDemoSize);
  if (options.CellCount < 1) RaiseErrorFmt<EArgumentOutOfRange>("Cell count %d is below 1.", options.CellCount);
  const int32_t size = options.Size;
  // The grid has ceil(sqrt(n)) columns and enough rows. Example: 5 cells in 512 pixels give 3
  // columns and 2 rows, slots of 170.7 × 256, and radius min(78, 85.3 - 6) = 78. 16 cells in 512
  // give slots of 128 and radius 58, below 62, so they are refused.
  const int32_t columns = static_cast<int32_t>(std::ceil(std::sqrt(static_cast<double>(options.CellCount))));
  const int32_t rows = (options.CellCount + columns - 1) / columns;
  const double slotWidth = static_cast<double>(size) / columns;
  const double slotHeight = static_cast<double>(size) / rows;
  const double radius = std::min(kLargestCellRadius, std::min(slotWidth, slotHeight) / 2 - 6);
  if (radius < kSmallestCellRadius)
    RaiseErrorFmt<EArgumentOutOfRange>("%d cells do not fit into a %dx%d image.", options.CellCount, size, size);

  TDemoRandom random(options.Seed);
  TDemoImage image;
  image.Width = size;
  image.Height = size;
  image.PixelSize = options.PixelSize;
  std::vector<TCellPlan> plans;
  for (int32_t i = 0; i < options.CellCount; ++i) {
    TCellPlan cell;
    // The jitter is half the room left between the radius and the slot's half-size less 6. With
    // the radius capped at 78 in 170.7-pixel slots, that is about 0.67 pixels.
    const double slack = 0.5 * std::max(0.0, std::min(slotWidth, slotHeight) / 2 - 6 - radius);
    // The two draws in the braced list run left to right, x first.
    cell.centre = {(i % columns + 0.5) * slotWidth + random.Uniform(-slack, slack),
                   (i / columns + 0.5) * slotHeight + random.Uniform(-slack, slack)};
    cell.radius = radius * random.Uniform(0.93, 1.0);
    // Nuclei keep a realistic size (about 35 to 50 µm² at 0.15 µm per pixel) whatever the cell spacing.
    cell.axisA = random.Uniform(27, 31);
    cell.axisB = cell.axisA * random.Uniform(0.8, 0.95);
    cell.tilt = random.Uniform(0, std::numbers::pi);
    const double shift = radius * random.Uniform(0, 0.06);
    const double shiftAngle = random.Uniform(0, 2 * std::numbers::pi);
    cell.nucleus = {cell.centre.x + shift * std::cos(shiftAngle), cell.centre.y + shift * std::sin(shiftAngle)};
    cell.polarity = random.Uniform(-std::numbers::pi, std::numbers::pi);
    cell.nucleusLevel = random.Uniform(2600, 3400);
    cell.centrosomeLevel = random.Uniform(4500, 6500);
    cell.golgiLevel = random.Uniform(2200, 3000);
    cell.golgiPhase = random.Uniform(0, 2 * std::numbers::pi);

    // Each cell takes 15 draws in a fixed order: 13 for the plan and 2 in CellOutline.
    TDemoCell truth;
    truth.Outline = CellOutline(cell, random);
    truth.NucleusCentre = cell.nucleus;
    // The exact ellipse area, not a pixel count.
    truth.NucleusArea = std::numbers::pi * cell.axisA * cell.axisB;
    truth.Centrosome = CentrosomePosition(cell);
    image.Cells.push_back(std::move(truth));
    plans.push_back(cell);
  }

  // One channel at a time keeps a single float layer in memory. The optics
  // blur every channel alike; the centrosome spot has its own width besides.
  TLayer layer(static_cast<size_t>(size) * static_cast<size_t>(size));
  // One float layer serves all three channels and is cleared before each.
  std::fill(layer.begin(), layer.end(), 0.0f);
  // Everything is drawn before the blur so that neighbouring objects blur together.
  for (const auto& cell : plans) DrawNucleus(cell, layer, size, size);
  for (size_t i = 0; i < plans.size(); ++i) DrawCellBody(plans[i], image.Cells[i], kNucleiBody, layer, size, size);
  Blur(layer, size, size, kBlurSigma);
  // Noise is drawn only after all cells are planned, in channel order: nuclei, centrosomes, Golgi.
  image.Nuclei = Expose(layer, size, size, kNucleiBackground, random);

  std::fill(layer.begin(), layer.end(), 0.0f);
  // Spots go to the truth positions, so the drawing and the truth match exactly.
  for (size_t i = 0; i < plans.size(); ++i) DrawCentrosome(plans[i], image.Cells[i].Centrosome, layer, size, size);
  for (size_t i = 0; i < plans.size(); ++i) DrawCellBody(plans[i], image.Cells[i], kCentrosomeBody, layer, size, size);
  Blur(layer, size, size, kBlurSigma);
  image.Centrosomes = Expose(layer, size, size, kCentrosomeBackground, random);

  std::fill(layer.begin(), layer.end(), 0.0f);
  // GolgiCentre comes from the ribbon alone, before body stain, blur and noise.
  for (size_t i = 0; i < plans.size(); ++i) image.Cells[i].GolgiCentre = DrawGolgi(plans[i], layer, size, size);
  for (size_t i = 0; i < plans.size(); ++i) DrawCellBody(plans[i], image.Cells[i], kGolgiBody, layer, size, size);
  Blur(layer, size, size, kBlurSigma);
  image.Golgi = Expose(layer, size, size, kGolgiBackground, random);
  return image;
}

// A header row, then one row per cell numbered from 1, with coordinates to three decimals and the
// area to one.
std::string DemoTruthText(const TDemoImage& image) {
  std::string text = "cell\tnucleus_x\tnucleus_y\tnucleus_area\tcentrosome_x\tcentrosome_y\tgolgi_x\tgolgi_y\n";
  char line[256];
  for (size_t i = 0; i < image.Cells.size(); ++i) {
    const TDemoCell& cell = image.Cells[i];
    std::snprintf(line, sizeof line, "%zu\t%.3f\t%.3f\t%.1f\t%.3f\t%.3f\t%.3f\t%.3f\n", i + 1, cell.NucleusCentre.x,
                  cell.NucleusCentre.y, cell.NucleusArea, cell.Centrosome.x, cell.Centrosome.y, cell.GolgiCentre.x,
                  cell.GolgiCentre.y);
    text += line;
  }
  return text;
}

void WriteDemoImage(const TDemoImage& image, const std::string& folder) {
  namespace fs = std::filesystem;
  std::error_code error;
  // With an error code, create_directories does not throw. An existing folder is accepted, since
  // is_directory decides.
  fs::create_directories(folder, error);
  if (error || !fs::is_directory(folder)) RaiseErrorFmt<EInOutError>("Cannot create folder \"%s\".", folder.c_str());
  const fs::path base(folder);
  WriteGrayTiff16((base / kDemoNucleiFile).string(), image.Width, image.Height, {image.Nuclei}, image.PixelSize);
  WriteGrayTiff16((base / kDemoCentrosomeFile).string(), image.Width, image.Height, {image.Centrosomes},
                  image.PixelSize);
  WriteGrayTiff16((base / kDemoGolgiFile).string(), image.Width, image.Height, {image.Golgi}, image.PixelSize);

  TCellsFile cells;
  // The cells file points at the nuclei TIFF and holds outlines only, each at frame 0 with no
  // marker. Centrosome and Golgi truth stay in the truth table.
  cells.Image = kDemoNucleiFile;
  for (const auto& cell : image.Cells) cells.Cells.push_back({0, cell.Outline, std::nullopt});
  WriteCellsFile((base / kDemoCellsFile).string(), cells);

  const std::string truthName = (base / kDemoTruthFile).string();
  // Binary mode keeps the '\n' line ends unchanged on every platform.
  std::ofstream truth(truthName, std::ios::binary);
  truth << DemoTruthText(image);
  truth.close();
  // Checked after close so that a failure while flushing is reported too.
  if (!truth) RaiseErrorFmt<EInOutError>("Cannot write file \"%s\".", truthName.c_str());
}

}  // namespace orbelin
