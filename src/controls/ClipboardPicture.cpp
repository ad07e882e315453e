#include "controls/ClipboardPicture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

namespace orbelin {

void CopyPngToClipboard(const QImage& png) {
  if (png.isNull() || png.width() <= 0 || png.height() < 1) return;
  // Spreadsheets and editors paste alpha badly; the clipboard gets what the screen shows.
  QImage bitmap(png.size(), QImage::Format_RGB32);
  bitmap.fill(Qt::white);
  QPainter painter(&bitmap);
  painter.drawImage(0, 0, png);
  painter.end();
  QGuiApplication::clipboard()->setImage(bitmap);
}

}  // namespace orbelin
