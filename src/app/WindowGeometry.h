#pragma once
// Where the main window and its tool windows go, as arithmetic over
// rectangles (global screen pixels) so that it is tested without a screen.
// Frame: the window with its border and caption; Client: inside them.
#include <QPoint>
#include <QRect>
#include <QSize>

namespace orbelin {

// Fitting the main window to the image it shows.
struct TFitInput {
  // The image at the view's scale; empty while no image is open.
  QSize View;
  // The window's frame size minus the image area's size: caption, borders,
  // menu bar, tool bar and status bar.
  QSize Chrome;
  QRect Frame;     // the window now
  QRect WorkArea;  // the screen without task bars and docks
  QSize Minimum;   // the smallest frame
  int ScrollBarExtent = 0;
};

// The new frame: as large as the image needs, at most the work area (a
// dimension that does not fit gets the other dimension's scroll bar room),
// moved back onto the work area when it would reach past its right or bottom
// edge. With no image, the minimum size.
QRect FittedWindowFrame(const TFitInput& input);

struct TWindowRects {
  QRect Frame;
  QRect Client;
};

// The channel selector docked to the main window: its client top level with
// mainClientTop, its left at the main window's right edge or as far right as
// the work area allows. With keep, a selector lying left of the main window
// (its left edge plus its client width before the main window's left edge)
// stays where it is. Returns the selector's new frame position.
QPoint DockedSelectorPosition(const TWindowRects& selector, const QRect& mainFrame, int mainClientTop,
                              const QRect& workArea, bool keep);

// The histogram window under the docked selector: with d half the difference
// of the two windows' border widths, left-aligned with the selector when the
// selector lies right of the main window's left edge, else right-aligned;
// its top d pixels above the selector's bottom edge.
QPoint DockedHistogramPosition(const TWindowRects& selector, const TWindowRects& histogram, const QRect& mainFrame);

}  // namespace orbelin
