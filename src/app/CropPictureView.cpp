#include "app/CropPictureView.h"

#include <QMouseEvent>
#include <QPainter>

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
  painter.fillRect(rect(), Qt::black);
  painter.drawImage(0, 0, picture_);
  if (note_.isEmpty()) return;
  // Where the bar would stand, in the bar's white on a dark strip so it reads on any picture.
  const QFontMetrics metrics(font());
  const int margin = picture_.width() / 50 + 10;
  const QRect text = metrics.boundingRect(note_).adjusted(-4, -2, 4, 2);
  QRect box(0, 0, text.width(), text.height());
  box.moveBottomRight(QPoint(picture_.width() - margin, picture_.height() - margin));
  painter.fillRect(box, QColor(0, 0, 0, 160));
  painter.setPen(Qt::white);
  painter.drawText(box, Qt::AlignCenter, note_);
}

void TCropPictureView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && OnDoubleClick) OnDoubleClick();
}

}  // namespace orbelin
