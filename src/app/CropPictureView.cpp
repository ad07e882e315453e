#include "app/CropPictureView.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace orbelin {

TCropPictureView::TCropPictureView(QWidget* parent) : QWidget(parent) {
  setToolTip(QStringLiteral("Double click to copy."));
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TCropPictureView::SetPicture(const QImage& picture, const QString& note) {
  picture_ = picture;
  note_ = note;
  update();
}

void TCropPictureView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().window());
  painter.drawImage(0, 0, picture_);
  if (note_.isEmpty()) return;
  // Where the bar would stand, white on a dark strip so that it reads on any
  // picture; beside or below a picture too small to hold it.
  const QFontMetrics metrics(font());
  const QRect text = metrics.boundingRect(note_).adjusted(-4, -2, 4, 2);
  const int margin = picture_.width() / 50 + 10;
  const int right = std::max(picture_.width() - margin, text.width() + 2);
  const int bottom = std::max(picture_.height() - picture_.height() / 50 - 10, text.height() + 2);
  QRect box(0, 0, text.width(), text.height());
  box.moveBottomRight(QPoint(right, bottom));
  painter.fillRect(box, QColor(0, 0, 0, 160));
  painter.setPen(Qt::white);
  painter.drawText(box, Qt::AlignCenter, note_);
}

void TCropPictureView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && OnDoubleClick) OnDoubleClick();
}

}  // namespace orbelin
