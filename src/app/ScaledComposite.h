#pragma once
// The composite as the view paints it: one conversion pass from the
// document's blue-green-red picture into the screen's 32-bit format, at the
// view's scale when that is 1/n (each view pixel the exact mean of an n × n
// block, rounded), at full size otherwise (enlarging is left to the painter,
// which repeats pixels).
#include <QImage>

#include "app/ViewZoom.h"
#include "document/Composite.h"

namespace orbelin {

// Null for an empty picture. The result is QImage::Format_RGB32 of
// zoom.ViewSize(width) × zoom.ViewSize(height) when zoom reduces, else of the
// picture's size.
QImage ScaledComposite(const TBgrImage& picture, TViewZoom zoom);
// The same into an existing picture, whose memory is used again when it has
// the size and format already.
void ScaledComposite(const TBgrImage& picture, TViewZoom zoom, QImage& into);

}  // namespace orbelin
