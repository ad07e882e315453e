#pragma once
// Opening generated TIFF files with the libtiff-based reader and reading
// their planes, shared by the reader's tests.
#include <string>
#include <vector>

#include "fixtures/LibTiffWriter.h"
#include "foundation/Types.h"
#include "readers/tiff/LibTiffReader.h"

namespace orbelin::test {

// A pattern of width × height × samples values in [0, limit), no two neighbours equal.
std::vector<double> TestPattern(uint32_t width, uint32_t height, unsigned samples, double limit, unsigned seed);

// The plane of (frame, channel) as the image set asks for it.
TWordDynArray ReadFramePlane(TLibTiffReader& reader, int frame, int channel);

// Values as 16-bit samples, unchanged.
TWordDynArray AsWords(const std::vector<double>& values);

// Sample `sample` of every pixel of interleaved values.
std::vector<double> SampleOf(const std::vector<double>& values, unsigned samples, unsigned sample);

}  // namespace orbelin::test
