#include "analysis/Mean3x3.h"

#include "foundation/Exceptions.h"
#include "numeric/PlaneFilters.h"

namespace orbelin {

void Mean3x3(TWordDynArray& dest, const TWordDynArray& src, int32_t width, int32_t height) {
  if (width < 0 || height < 0 || src.size() != static_cast<size_t>(width) * static_cast<size_t>(height))
    RaiseError<EMathError>("Arrays have different sizes.");
  if (&dest == &src) RaiseError<EMathError>("A mean cannot be written over its source.");
  // A destination of the right size is overwritten as it is: no zero-filling first.
  if (dest.size() != src.size()) dest.resize(src.size());
  BoxMean3x3(dest.data(), src.data(), width, height);
}

}  // namespace orbelin
