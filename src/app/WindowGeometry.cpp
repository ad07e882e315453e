/*
 * Computes window positions from rectangles alone: the main window's frame fitted to its image and
 * kept on the work area, and the docked positions of the channel selector and the histogram. Each
 * function reads only its arguments.
 */
#include "app/WindowGeometry.h"

#include <algorithm>

namespace orbelin {

QRect FittedWindowFrame(const TFitInput& input) {
  const QRect& area = input.WorkArea;
  QSize size = input.Minimum;
  if (!input.View.isEmpty()) {
    int needWidth = input.View.width() + input.Chrome.width();
    int needHeight = input.View.height() + input.Chrome.height();
    // Height is decided first, because a window that is too tall needs a vertical scroll bar, and
    // that adds to the needed width.
    bool tall = area.height() < needHeight;
    int height = tall ? area.height() : needHeight;
    if (tall) needWidth += input.ScrollBarExtent;
    const bool wide = area.width() < needWidth;
    const int width = wide ? area.width() : needWidth;
    // Only a window that fitted in height at first is checked again, since the horizontal scroll
    // bar may now push it over.
    if (wide && !tall) {
      needHeight += input.ScrollBarExtent;
      tall = area.height() < needHeight;
      height = tall ? area.height() : needHeight;
    }
    size = QSize(std::max(width, input.Minimum.width()), std::max(height, input.Minimum.height()));
  }
  QPoint topLeft = input.Frame.topLeft();
  const int areaRight = area.x() + area.width();
  const int areaBottom = area.y() + area.height();
  // Moves up or left only as far as the area's top-left edge, so a frame larger than the area
  // keeps its top-left on the area's edge.
  if (topLeft.y() + size.height() >= areaBottom) topLeft.setY(std::max(area.y(), areaBottom - size.height()));
  if (topLeft.x() + size.width() >= areaRight) topLeft.setX(std::max(area.x(), areaRight - size.width()));
  return QRect(topLeft, size);
}

QPoint DockedSelectorPosition(const TWindowRects& selector, const QRect& mainFrame, int mainClientTop,
                              const QRect& workArea, bool keep) {
  if (keep && selector.Frame.x() + selector.Client.width() < mainFrame.x()) return selector.Frame.topLeft();
  const int clientOffset = selector.Client.y() - selector.Frame.y();
  const int left =
      std::min(mainFrame.x() + mainFrame.width(), workArea.x() + workArea.width() - selector.Frame.width());
  // Subtracting the selector's caption and border offset lines up its client top, not its frame
  // top, with mainClientTop.
  return QPoint(left, mainClientTop - clientOffset);
}

QPoint DockedHistogramPosition(const TWindowRects& selector, const TWindowRects& histogram, const QRect& mainFrame) {
  const int selectorBorders = selector.Frame.width() - selector.Client.width();
  const int histogramBorders = histogram.Frame.width() - histogram.Client.width();
  // Integer halving: a border difference of 3 gives d = 1.
  const int d = (selectorBorders - histogramBorders) / 2;
  const int left = selector.Frame.x() > mainFrame.x()
                       ? selector.Frame.x() + d
                       : selector.Frame.x() + selector.Frame.width() - histogram.Frame.width() - d;
  return QPoint(left, selector.Frame.y() + selector.Frame.height() - d);
}

}  // namespace orbelin
