// The image view: its scale, the converted composite and the painting. The
// mouse protocol is in ImageViewMouse.cpp.
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

#include "app/ImageView.h"
#include "app/ScaledComposite.h"
#include "document/Document.h"
#include "roi/RoiGroup.h"

namespace orbelin {

namespace {

// Room around a repaint request for the vertex markers and the MTOC dots,
// which keep their size in view pixels.
constexpr int kMarkerMargin = 10;

// Restores the group's scale after painting at another one.
class TGroupZoomScope {
public:
  // Switches the group's scale only when it differs and restores the saved scale on destruction.
  // Copying is deleted so that the scale is restored exactly once.
  TGroupZoomScope(TRoiGroup& group, double zoom) : group_(group), saved_(group.Zoom()) {
    if (zoom != saved_) group_.SetZoom(zoom);
  }
  ~TGroupZoomScope() {
    if (group_.Zoom() != saved_) group_.SetZoom(saved_);
  }
  TGroupZoomScope(const TGroupZoomScope&) = delete;
  TGroupZoomScope& operator=(const TGroupZoomScope&) = delete;

private:
  TRoiGroup& group_;
  // The group's zoom at construction, restored by the destructor.
  double saved_;
};

}  // namespace

TImageView::TImageView(TDocument& document, TRoiGroup& group, QWidget* parent)
    : QScrollArea(parent), document_(document), group_(group) {
  setObjectName(QStringLiteral("ImageView"));
  setFrameShape(QFrame::NoFrame);
  setAlignment(Qt::AlignCenter);
  // The canvas keeps the image extent that UpdateExtent gives it instead of following the
  // viewport, so the scroll bars cover the whole image.
  setWidgetResizable(false);
  QPalette palette = viewport()->palette();
  palette.setColor(QPalette::Window, QColor(40, 40, 40));
  viewport()->setPalette(palette);
  viewport()->setAutoFillBackground(true);
  canvas_ = new TImageCanvas(*this, document_, group_);
  canvas_->resize(0, 0);
  setWidget(canvas_);
  // The group starts on the view's initial scale, kFullSize.
  group_.SetZoom(zoom_.Factor());
}

QPoint TImageView::ImageToView(const TPoint& p) const {
  // When reducing, each image pixel maps directly to one view position.
  if (zoom_.Reduces()) return {zoom_.ImageToView(p.x), zoom_.ImageToView(p.y)};
  // The middle view pixel of the pixel's block.
  const auto middle = [this](int32_t i) { return (zoom_.ImageToView(i) + zoom_.ImageToView(i + 1) - 1) / 2; };
  return {middle(p.x), middle(p.y)};
}

QSize TImageView::ImageExtent() const {
  if (!document_.IsOpen()) return {0, 0};
  return {ViewSize(document_.ImageWidth()), ViewSize(document_.ImageHeight())};
}

void TImageView::UpdateExtent() {
  const QSize extent = ImageExtent();
  // Resized only on a change, which avoids needless layout work.
  if (canvas_->size() != extent) canvas_->resize(extent);
}

void TImageView::ConvertPicture() {
  // A reducing scale is converted at that scale. Full size and enlarged scales are converted at
  // full size and enlarged while painting.
  ScaledComposite(document_.Picture(), zoom_.Reduces() ? zoom_ : kFullSize, scaled_);
}

void TImageView::CompositeChanged() {
  // The picture is converted before the extent and the repaint, so the paint uses the new picture.
  ConvertPicture();
  UpdateExtent();
  canvas_->update();
}

void TImageView::RepaintView() { canvas_->update(); }

void TImageView::InvalidateImageRect(const TRect& rect) {
  const QPoint topLeft(zoom_.ImageToView(rect.left), zoom_.ImageToView(rect.top));
  // right and bottom are inclusive, so the rectangle ends at the next pixel's view position. The
  // margin also covers markers that reach past the rectangle.
  const QPoint bottomRight(zoom_.ImageToView(rect.right + 1), zoom_.ImageToView(rect.bottom + 1));
  canvas_->update(QRect(topLeft, bottomRight).adjusted(-kMarkerMargin, -kMarkerMargin, kMarkerMargin, kMarkerMargin));
}

void TImageView::SetZoom(TViewZoom zoom) { SetZoomAround(zoom, viewport()->rect().center()); }

void TImageView::SetZoomAround(TViewZoom zoom, const QPoint& anchor) {
  // A non-positive or unchanged zoom does nothing: no scrolling and no OnZoomChanged.
  if (zoom.Numerator <= 0 || zoom.Denominator <= 0 || zoom == zoom_) return;
  // The image position under the anchor, in image pixels (not rounded).
  const QPoint before = canvas_->mapFrom(viewport(), anchor);
  // Example: the anchor at canvas x 200 with factor 2 is image x 100. At factor 4 that point
  // belongs at 400; if the anchor now maps to canvas x 200, the bar moves by +200. QScrollBar
  // clamps the value to its range.
  const double imageX = before.x() / zoom_.Factor();
  const double imageY = before.y() / zoom_.Factor();
  zoom_ = zoom;
  // The group's scale is updated before the repaint, so the cells are drawn at the new scale.
  group_.SetZoom(zoom_.Factor());
  ConvertPicture();
  UpdateExtent();
  const QPoint after = canvas_->mapFrom(viewport(), anchor);
  horizontalScrollBar()->setValue(horizontalScrollBar()->value() +
                                  static_cast<int>(std::lround(imageX * zoom_.Factor())) - after.x());
  verticalScrollBar()->setValue(verticalScrollBar()->value() + static_cast<int>(std::lround(imageY * zoom_.Factor())) -
                                after.y());
  canvas_->update();
  if (OnZoomChanged) OnZoomChanged();
}

void TImageView::wheelEvent(QWheelEvent* event) {
  if (!(event->modifiers() & Qt::ControlModifier)) {
    QScrollArea::wheelEvent(event);
    return;
  }
  event->accept();
  // Only a horizontal wheel gives x; a vertical delta takes precedence.
  const int delta = event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
  // The event stays accepted even when ignored, so the scroll area does not scroll on a Ctrl
  // wheel.
  if (delta == 0 || !document_.IsOpen()) return;
  // The event comes from the viewport, in its coordinates.
  SetZoomAround(SteppedZoom(zoom_, delta > 0 ? 1 : -1), event->position().toPoint());
}

void TImageView::Run(const std::function<void()>& command) const {
  // Commands go through the window's handler when it is set; otherwise they run directly.
  if (RunCommand)
    RunCommand(command);
  else
    command();
}

// ---- painting -------------------------------------------------------------------

void TImageView::PaintPicture(QPainter& painter, const QRect& rect, TViewZoom zoom, const QImage& picture) const {
  if (picture.isNull()) {
    painter.fillRect(rect, Qt::black);
    return;
  }
  // The picture is already at the view's scale, so the damaged part is drawn one to one.
  if (zoom.Reduces() || zoom == kFullSize) {
    painter.drawImage(rect.topLeft(), picture, rect);
    return;
  }
  // Enlarged: the image pixels under the rectangle, each repeated (no smoothing).
  const int left = std::max(0, zoom.ViewToImage(rect.left()));
  const int top = std::max(0, zoom.ViewToImage(rect.top()));
  const int right = std::min(picture.width(), zoom.ViewToImage(rect.right()) + 1);
  const int bottom = std::min(picture.height(), zoom.ViewToImage(rect.bottom()) + 1);
  if (right <= left || bottom <= top) return;
  const QRectF source(left, top, right - left, bottom - top);
  const double f = zoom.Factor();
  painter.save();
  // Smoothing is off, so each image pixel stays a sharp block.
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter.drawImage(QRectF(left * f, top * f, source.width() * f, source.height() * f), picture, source);
  painter.restore();
}

void TImageView::PaintMaskMessage(QPainter& painter, const QSize& size) const {
  const std::string& message = document_.MaskMessage();
  if (message.empty() || size.isEmpty()) return;
  QFont font = painter.font();
  // The font is a tenth of the width, at least 12 pixels: width 600 gives 60, width 80 gives 12.
  font.setPixelSize(std::max(12, size.width() / 10));
  painter.save();
  painter.setFont(font);
  painter.setPen(QColor(128, 128, 128));
  const QString text = QString::fromStdString(message);
  const QRect area(QPoint(0, 0), size);
  const QRect bounds = painter.boundingRect(area, Qt::AlignLeft | Qt::TextWordWrap, text);
  // Centred horizontally, with two fifths of the spare height above the text.
  const QRect placed =
      bounds.translated((size.width() - bounds.width()) / 2, (size.height() - bounds.height()) * 2 / 5);
  painter.drawText(placed, Qt::AlignLeft | Qt::TextWordWrap, text);
  painter.restore();
}

void TImageView::PaintCells(QPainter& painter, TViewZoom zoom) const {
  if (!document_.IsOpen() || group_.Count() == 0) return;
  // ViewPicture draws enlarged views at full size while the group keeps the view's scale, so the
  // scale is switched here and restored afterwards.
  TGroupZoomScope scale(group_, zoom.Factor());
  painter.save();
  // Enlarged pixels: the group puts a vertex on the first view pixel of its
  // image pixel; move it to the middle of the pixel's block.
  if (!zoom.Reduces() && zoom != kFullSize) {
    // Factor 4 shifts by 1.5 view pixels.
    const double shift = (zoom.Factor() - 1) / 2;
    painter.translate(shift, shift);
  }
  group_.DrawRect(painter, TRect{0, 0, document_.ImageWidth(), document_.ImageHeight()});
  painter.restore();
}

QImage TImageView::ViewPicture() const {
  if (!document_.IsOpen() || scaled_.isNull()) return {};
  // An enlarged view exports the image at full size rather than a huge picture.
  const TViewZoom zoom = zoom_.Reduces() ? zoom_ : kFullSize;
  // Drawn on a copy, so scaled_ stays the plain composite.
  QImage picture = scaled_.copy();
  QPainter painter(&picture);
  // Same order as on screen: the mask message, then the cells over it.
  PaintMaskMessage(painter, picture.size());
  PaintCells(painter, zoom);
  painter.end();
  return picture;
}

void TImageCanvas::paintEvent(QPaintEvent* event) {
  ++paintCount_;
  QPainter painter(this);
  const QRect rect = event->rect();
  // Only the damaged part of the picture is drawn. The message and the cells are drawn whole, and
  // QPainter clips them to the paint region.
  view_.PaintPicture(painter, rect, view_.zoom_, view_.scaled_);
  view_.PaintMaskMessage(painter, size());
  view_.PaintCells(painter, view_.zoom_);
}

}  // namespace orbelin
