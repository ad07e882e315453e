/*
 * Support code for the libtiff reader tests. It builds repeatable sample patterns, reads one frame
 * and channel through TLibTiffReader, turns values into 16-bit words and picks one sample out of
 * interleaved pixels.
 */
#include "readers/LibTiffTestSupport.h"

namespace orbelin::test {

std::vector<double> TestPattern(uint32_t width, uint32_t height, unsigned samples, double limit, unsigned seed) {
  std::vector<double> values(size_t{width} * height * samples);
  const auto range = static_cast<uint64_t>(limit);
  for (size_t i = 0; i < values.size(); ++i)
    values[i] = static_cast<double>((i * 40503u + 977u * (i % 3) + seed * 7919u) % range);
  return values;
}

TWordDynArray ReadFramePlane(TLibTiffReader& reader, int frame, int channel) {
  reader.SetPosition(frame);
  reader.SetChannel(channel);
  TWordDynArray plane;
  // A failed read hands back an empty plane, never a partial one.
  if (!reader.ReadCurrentImage(plane)) plane.clear();
  return plane;
}

TWordDynArray AsWords(const std::vector<double>& values) {
  TWordDynArray words(values.size());
  for (size_t i = 0; i < values.size(); ++i) words[i] = static_cast<uint16_t>(values[i]);
  return words;
}

std::vector<double> SampleOf(const std::vector<double>& values, unsigned samples, unsigned sample) {
  std::vector<double> out;
  // Starts at index `sample` and steps by `samples`: with 3 samples, sample 1 takes indices 1, 4,
  // 7 and so on.
  for (size_t i = sample; i < values.size(); i += samples) out.push_back(values[i]);
  return out;
}

}  // namespace orbelin::test
