/*
 * Validates a parsed cells file against the open images, raising EConvertError with the file name
 * and JSON place of the first mismatch. CheckCellsMatchImages checks what the file states about
 * its image set, then calls CheckCellsFitImage for the cells themselves.
 */
#include "document/CellsFileData.h"

#include "foundation/Exceptions.h"
#include "numeric/Geometry.h"

namespace orbelin {

void CheckCellsFitImage(const TCellsFile& cells, const std::string& fileName, int32_t width, int32_t height,
                        int32_t frameCount) {
  const TRect image{0, 0, width, height};
  // Half-open bounds: in a 100-pixel-wide image x = 99 is inside and x = 100 is not.
  auto inside = [&image](const TPoint& p) {
    return p.x >= image.left && p.x < image.right && p.y >= image.top && p.y < image.bottom;
  };
  for (size_t i = 0; i < cells.Cells.size(); ++i) {
    const TCellsFileCell& cell = cells.Cells[i];
    // Only frames at or beyond frameCount are rejected here.
    if (cell.Frame >= frameCount)
      RaiseErrorFmt<EConvertError>("%s: frame %d at /cells/%zu/frame, the image has %d frames", fileName.c_str(),
                                   cell.Frame, i, frameCount);
    const TRect bounds = PolygonBounds(cell.Outline);
    // An outline is refused only when its bounding rectangle lies wholly outside; one partly over
    // the image passes.
    if (bounds.right <= image.left || bounds.left >= image.right || bounds.bottom <= image.top ||
        bounds.top >= image.bottom)
      RaiseErrorFmt<EConvertError>("%s: cell %zu lies outside the %d x %d image at /cells/%zu/outline",
                                   fileName.c_str(), i, width, height, i);
    // A cell without a stored marker skips this check.
    if (cell.Mtoc && !inside(*cell.Mtoc))
      RaiseErrorFmt<EConvertError>(
          "%s: the MTOC marker (%d, %d) of cell %zu lies outside the %d x %d image at /cells/%zu/mtoc",
          fileName.c_str(), cell.Mtoc->x, cell.Mtoc->y, i, width, height, i);
  }
}

void CheckCellsMatchImages(const TCellsFile& cells, const std::string& fileName, int32_t width, int32_t height,
                           int32_t frameCount, const std::vector<std::string>& channelNames) {
  const char* const name = fileName.c_str();
  // One stated dimension makes both compared: a file saying 512 x 0 against a 512 x 512 image is
  // refused.
  if ((cells.Width > 0 || cells.Height > 0) && (cells.Width != width || cells.Height != height))
    RaiseErrorFmt<EConvertError>("%s: the cells were drawn on a %d x %d image, this one is %d x %d at /width", name,
                                 cells.Width, cells.Height, width, height);
  if (cells.FrameCount > 0 && cells.FrameCount != frameCount)
    RaiseErrorFmt<EConvertError>("%s: the cells were drawn on %d frames, the image has %d at /frames", name,
                                 cells.FrameCount, frameCount);
  if (!cells.Channels.empty()) {
    auto list = [](const auto& items, auto nameOf) {
      std::string text;
      for (const auto& item : items) text += (text.empty() ? "\"" : ", \"") + nameOf(item) + "\"";
      return text;
    };
    // Count and names must match in order; channel kinds are not compared.
    bool same = cells.Channels.size() == channelNames.size();
    for (size_t c = 0; same && c < channelNames.size(); ++c) same = cells.Channels[c].Name == channelNames[c];
    if (!same)
      RaiseErrorFmt<EConvertError>("%s: the cells were drawn on the channels %s, the image has %s at /channels", name,
                                   list(cells.Channels, [](const TCellsFileChannel& c) { return c.Name; }).c_str(),
                                   list(channelNames, [](const std::string& n) { return n; }).c_str());
  }
  // The image-set checks come first, so a file for another image reports that rather than a stray
  // cell.
  CheckCellsFitImage(cells, fileName, width, height, frameCount);
}

}  // namespace orbelin
