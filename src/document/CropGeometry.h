#pragma once
// Where the rotated crop rectangle lies on the display picture and how its
// output picture is sampled from it.
#include <array>
#include <cstdint>

#include "document/Composite.h"
#include "foundation/Types.h"

namespace orbelin {

struct TCropRectangle {
  int32_t CentreX = 0;
  int32_t CentreY = 0;
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t Rotation = 0;  // hundredths of a degree
};

// The frame's four corners in display-picture pixels, rounded half to even:
// with the rectangle unrotated, corner 0 is bottom right, 1 top right, 2 top
// left and 3 bottom left (y grows downwards). The output picture's top-left
// pixel comes from corner 2, its top-right from corner 1.
std::array<TPoint, 4> CropCorners(const TCropRectangle& crop);

struct TCropSourcePoint {
  double x = 0;
  double y = 0;
};

// Maps output-picture positions back into the display picture: the inverse
// of "rotate about the centre to undo the frame's rotation, then move the
// rectangle's top-left corner to (0, 0)".
class TCropMapping {
public:
  explicit TCropMapping(const TCropRectangle& crop);
  // The display-picture position of output position (u, v).
  TCropSourcePoint SourceOf(double u, double v) const;

private:
  double cos_, sin_, halfWidth_, halfHeight_, centreX_, centreY_;
};

// Fills output with a Width × Height picture: every pixel whose centre maps
// back into the source takes the source pixel it falls on (nearest
// neighbour), the rest is black. Allocates only the output.
void RenderCrop(const TBgrImage& source, const TCropRectangle& crop, TBgrImage& output);

}  // namespace orbelin
