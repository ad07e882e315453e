#pragma once
// The main window's image view: a scroll area (TImageView) around the image
// control (TImageCanvas) that shows the document's composite at the view's
// scale with the cells' outlines and markers of the ROI group drawn over it.
//
// The canvas turns the mouse into the document's drawing commands while an
// outline is drawn or Ctrl starts one, and hands every other press, move and
// release to the ROI group (which selects, drags, inserts and deletes
// vertices). Positions go to the document in image pixels (ViewToImage) and
// to the group in the group's own view pixels, chosen so that it finds the
// very same image pixel at every scale.
//
// The window owns the document and the group, sets the hooks below, and
// tells the view when the composite changed or the view needs painting.
#include <QImage>
#include <QScrollArea>
#include <QWidget>
#include <functional>

#include "app/ViewZoom.h"
#include "foundation/Types.h"
#include "roi/RoiView.h"

namespace orbelin {

class TDocument;
class TRoiGroup;
class TImageView;

class TImageCanvas : public QWidget, public IRoiView {
  Q_OBJECT
public:
  TImageCanvas(TImageView& view, TDocument& document, TRoiGroup& group);

  // Paints done so far (tests and benchmarks wait for the next one).
  int64_t PaintCount() const { return paintCount_; }

  // IRoiView: the group's cursor for what lies under the pointer. Qt keeps
  // the mouse for the widget from a press to its release by itself.
  void SetCursor(Qt::CursorShape shape) override { setCursor(shape); }
  void CaptureMouse() override {}
  void ReleaseMouse() override {}

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

private:
  void Press(QMouseEvent* event, bool doubleClick);
  // The event's position held inside the control.
  QPoint ClampedPosition(const QMouseEvent* event) const;

  TImageView& view_;
  TDocument& document_;
  TRoiGroup& group_;
  int64_t paintCount_ = 0;
  // A right press that cancelled a drawing: its context menu is not shown.
  bool swallowContextMenu_ = false;
};

class TImageView : public QScrollArea {
  Q_OBJECT
public:
  TImageView(TDocument& document, TRoiGroup& group, QWidget* parent = nullptr);

  // Runs the commands the mouse gives (the window's error handler).
  std::function<void(const std::function<void()>&)> RunCommand;
  // The pointer read-out, "(x, y) Name = v; ...", for the status bar.
  std::function<void(const QString&)> OnReadout;
  // A right click that is not part of a drawing, at a global position.
  std::function<void(const QPoint&)> OnContextMenu;
  // The scale changed (the window updates its zoom actions).
  std::function<void()> OnZoomChanged;

  TImageCanvas* Canvas() const { return canvas_; }
  TViewZoom Zoom() const { return zoom_; }
  // Keeps the image point in the middle of the visible part where it is.
  void SetZoom(TViewZoom zoom);
  // Keeps the image point under viewport position anchor where it is.
  void SetZoomAround(TViewZoom zoom, const QPoint& anchor);

  // An image extent in view pixels (n / 2 at half size).
  int32_t ViewSize(int32_t n) const { return zoom_.ViewSize(n); }
  // The image pixel at a position of the image control: (2x, 2y) at half size.
  TPoint ViewToImage(const QPoint& p) const { return {zoom_.ViewToImage(p.x()), zoom_.ViewToImage(p.y())}; }
  // The control's position of an image pixel's centre (for tests, pointers).
  QPoint ImageToView(const TPoint& p) const;
  // The image control's size for the open image at this scale; empty when closed.
  QSize ImageExtent() const;

  // The document's picture changed: convert it for painting, then paint.
  void CompositeChanged();
  // The open image (or none) changed size: resize the control.
  void UpdateExtent();
  // Paint the control again (the composite is unchanged).
  void RepaintView();
  // Repaint the part of the control that shows an image rectangle.
  void InvalidateImageRect(const TRect& rect);

  // What the view shows as one picture: the composite at the view's scale (at
  // full size when the view enlarges) with the cells drawn in; null when no
  // image is open. "Copy image" and "Save image..." export it.
  QImage ViewPicture() const;

  // The converted composite the control paints (view scale, or full size).
  const QImage& ScaledPicture() const { return scaled_; }

protected:
  void wheelEvent(QWheelEvent* event) override;

private:
  friend class TImageCanvas;
  void PaintPicture(QPainter& painter, const QRect& rect, TViewZoom zoom, const QImage& picture) const;
  void PaintMaskMessage(QPainter& painter, const QSize& size) const;
  void PaintCells(QPainter& painter, TViewZoom zoom) const;
  void ConvertPicture();
  void Run(const std::function<void()>& command) const;

  TDocument& document_;
  TRoiGroup& group_;
  TImageCanvas* canvas_;
  TViewZoom zoom_ = kFullSize;
  QImage scaled_;
};

}  // namespace orbelin
