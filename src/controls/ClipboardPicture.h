#pragma once
// Pictures handed to other programs through the clipboard.

class QImage;

namespace orbelin {

// Puts an opaque copy of the picture on the clipboard (transparent parts turn
// white); does nothing for a null picture, width <= 0 or height < 1.
void CopyPngToClipboard(const QImage& png);

}  // namespace orbelin
