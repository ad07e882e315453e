/*
 * Turns region colours and styles into Qt pens and brushes and does the painting for regions and
 * groups. TRoiGraphics wraps a QPainter: it saves the painter's state, sets anti-aliasing and a
 * clip, and restores the state when it goes. A region builds one through CreateGraphics, using its
 * group's zoom and smoothing mode. A group paints its background image, then its visible regions
 * in two passes, disabled ones first so enabled ones lie over them. A partial repaint draws only
 * the regions whose repaint rectangle overlaps the requested part.
 */
#include "roi/RoiPainting.h"

#include <QGuiApplication>
#include <QPalette>
#include <algorithm>
#include <cmath>

#include "numeric/Geometry.h"
#include "roi/RegionOfInterest.h"
#include "roi/RoiGroup.h"

namespace orbelin {

namespace {

// System colours carry 0xFF in the top byte and a palette index below.
QPalette::ColorRole SystemColorRole(uint32_t index) {
  // Any index not listed falls back to the window role.
  switch (index) {
    case 5:
      return QPalette::Base;  // window background
    case 7:
    case 8:
    case 23:
      return QPalette::WindowText;
    case 13:
      return QPalette::Highlight;
    case 14:
      return QPalette::HighlightedText;
    case 15:
    case 22:
      return QPalette::Button;
    case 16:
      return QPalette::Mid;
    case 17:
      return QPalette::PlaceholderText;
    case 18:
      return QPalette::ButtonText;
    case 20:
      return QPalette::Light;
    case 21:
      return QPalette::Shadow;
    case 24:
      return QPalette::ToolTipBase;
    default:
      return QPalette::Window;
  }
}

Qt::PenStyle QtPenStyle(TPenStyle style) {
  switch (style) {
    case psDash:
      return Qt::DashLine;
    case psDot:
      return Qt::DotLine;
    case psDashDot:
      return Qt::DashDotLine;
    case psDashDotDot:
      return Qt::DashDotDotLine;
    default:
      return Qt::SolidLine;
  }
}

Qt::BrushStyle QtHatchStyle(TBrushStyle style) {
  switch (style) {
    case bsHorizontal:
      return Qt::HorPattern;
    case bsVertical:
      return Qt::VerPattern;
    case bsFDiagonal:
      return Qt::FDiagPattern;
    case bsBDiagonal:
      return Qt::BDiagPattern;
    case bsCross:
      return Qt::CrossPattern;
    default:
      return Qt::DiagCrossPattern;
  }
}

}  // namespace

// Produces a 0xAARRGGBB value with the given alpha. Ordinary colours keep red in the low byte, so
// the bytes are swapped: 0x00332211 with alpha 0x80 gives 0x80112233. A system colour is read from
// the active application palette, or from a default palette when no application exists, and only
// its RGB part is kept.
uint32_t ColorToArgb(TColor color, uint8_t alpha) {
  if ((color & 0xFF000000u) == 0xFF000000u) {
    const QPalette palette = QGuiApplication::instance() != nullptr ? QGuiApplication::palette() : QPalette();
    const QRgb rgb = palette.color(QPalette::Active, SystemColorRole(color & 0xFFu)).rgb();
    return static_cast<uint32_t>(alpha) << 24 | (rgb & 0x00FFFFFFu);
  }
  const uint32_t red = color & 0xFFu;
  const uint32_t green = (color >> 8) & 0xFFu;
  const uint32_t blue = (color >> 16) & 0xFFu;
  return static_cast<uint32_t>(alpha) << 24 | red << 16 | green << 8 | blue;
}

// psClear yields no pen, so Outline and FillAndOutline draw no stroke. Lines get flat caps and
// miter joins.
TRoiPen MakeRoiPen(TColor color, uint8_t alpha, int width, TPenStyle style) {
  if (style == psClear) return std::nullopt;
  QPen pen(QColor::fromRgba(ColorToArgb(color, alpha)));
  pen.setWidthF(static_cast<qreal>(width));
  pen.setStyle(QtPenStyle(style));
  pen.setCapStyle(Qt::FlatCap);
  pen.setJoinStyle(Qt::MiterJoin);
  return pen;
}

// bsSolid gives a plain fill. A hatch style gives a pattern brush flagged blackGaps, so
// FillAndOutline paints the shape black first and the hatch over it. bsClear, and any value past
// bsDiagCross, give no brush.
TRoiBrush MakeRoiBrush(TColor color, uint8_t alpha, TBrushStyle style) {
  const QColor qcolor = QColor::fromRgba(ColorToArgb(color, alpha));
  if (style == bsSolid) return TRoiFill{QBrush(qcolor, Qt::SolidPattern), false};
  if (style == bsClear || style > bsDiagCross) return std::nullopt;
  return TRoiFill{QBrush(qcolor, QtHatchStyle(style)), true};
}

// ---- drawing context -------------------------------------------------------------

TRoiGraphics::TRoiGraphics(QPainter& painter, bool antialias, const QRect& clip) : painter_(painter) {
  // This save is matched by the restore in the destructor, so the hint, clip and half-pixel shift
  // last only as long as the context.
  painter_.save();
  painter_.setRenderHint(QPainter::Antialiasing, antialias);
  // ReplaceClip drops any clip the caller had set while the context is alive.
  painter_.setClipRect(clip, Qt::ReplaceClip);
  // Integer coordinates name pixel centres.
  painter_.translate(0.5, 0.5);
}

TRoiGraphics::~TRoiGraphics() { painter_.restore(); }

// With blackGaps set, black goes under the hatch, so the gaps between hatch lines show black
// rather than what lies beneath.
void TRoiGraphics::FillAndOutline(const QPainterPath& path, const TRoiBrush& brush, const TRoiPen& pen) {
  if (brush) {
    if (brush->blackGaps) painter_.fillPath(path, QBrush(QColor::fromRgba(0xFF000000u)));
    painter_.fillPath(path, brush->brush);
  }
  Outline(path, pen);
}

void TRoiGraphics::Outline(const QPainterPath& path, const TRoiPen& pen) {
  if (pen) painter_.strokePath(path, *pen);
}

// ---- region side -----------------------------------------------------------------

TRoiGraphics TRegionOfInterest::CreateGraphics(QPainter& canvas) const {
  // Without a group, mode 4 (anti-aliased) is used and the clip rectangle is taken as it is,
  // without zoom.
  const int32_t mode = group_ != nullptr ? group_->SmoothingMode : 4;
  const bool antialias = mode == 2 || mode == 4 || mode == 5;
  const TRect clip = group_ != nullptr ? group_->ImageToView(clipRect_) : clipRect_;
  return TRoiGraphics(canvas, antialias, QRect(clip.left, clip.top, clip.Width(), clip.Height()));
}

TRoiPen TRegionOfInterest::CreatePen(TColor color, int32_t width, TPenStyle style) const {
  return MakeRoiPen(color, PenAlpha, width, style);
}

TRoiBrush TRegionOfInterest::CreateBrush(TColor color, TBrushStyle style) const {
  return MakeRoiBrush(color, BrushAlpha, style);
}

// Handles draw halfway between the region's alpha and full opacity: PenAlpha 64 gives (64 + 255) /
// 2 = 159.
TRoiPen TRegionOfInterest::CreateHandlePen(TColor color, int32_t width, TPenStyle style) const {
  return MakeRoiPen(color, static_cast<uint8_t>((PenAlpha + 255) / 2), width, style);
}

TRoiBrush TRegionOfInterest::CreateHandleBrush(TColor color, TBrushStyle style) const {
  return MakeRoiBrush(color, static_cast<uint8_t>((BrushAlpha + 255) / 2), style);
}

// Centres a size-by-size marker on (x, y): shape 0 is a circle, 1 a rounded square, 2 a square.
// Any other shape is the polygon from MarkerShapePolygon with radius (size + 1) / 2, shifted to
// the centre, and an empty polygon draws nothing. For example, size 7 gives half 3, so the box
// starts at x - 3 and spans 7 pixels. Each marker opens its own graphics context.
void TRegionOfInterest::DrawMarker(QPainter& canvas, int32_t x, int32_t y, const TRoiBrush& brush, const TRoiPen& pen,
                                   uint8_t shape, int32_t size) const {
  if (!brush && !pen) return;
  const int32_t half = size / 2;
  const QRectF box(x - half, y - half, size, size);
  QPainterPath path;
  switch (shape) {
    case 0:
      path.addEllipse(box);
      break;
    case 1: {
      const qreal arc = std::min(2 * half, size);
      path.addRoundedRect(box, arc / 2, arc / 2);
      break;
    }
    case 2:
      path.addRect(box);
      break;
    default: {
      const double radius = (size + 1) / 2.0;
      const TPoints outline = MarkerShapePolygon(shape, radius, radius);
      if (outline.empty()) return;
      QPolygonF polygon;
      for (const TPoint& p : outline) polygon << QPointF(p.x + x, p.y + y);
      path.addPolygon(polygon);
      path.closeSubpath();
      break;
    }
  }
  TRoiGraphics graphics = CreateGraphics(canvas);
  graphics.FillAndOutline(path, brush, pen);
}

// ---- group side ------------------------------------------------------------------

void TRoiGroup::SetBackground(const QImage* bitmap, bool scaled) {
  if (bitmap == nullptr || bitmap->isNull()) {
    background_ = QImage();
    return;
  }
  // The scaled size rounds to the nearest pixel; for example, 100x50 at zoom 1.5 gives 150x75. A
  // size that rounds to zero releases the picture, and an unchanged size is copied without
  // scaling.
  QSize size = bitmap->size();
  if (scaled && zoom_ != 1.0)
    size = QSize(static_cast<int>(std::nearbyint(size.width() * zoom_)),
                 static_cast<int>(std::nearbyint(size.height() * zoom_)));
  if (size.width() <= 0 || size.height() <= 0) {
    background_ = QImage();
  } else if (size == bitmap->size()) {
    background_ = bitmap->copy();
  } else {
    background_ = bitmap->scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }
}

// Within each pass, regions draw in list order, so later regions lie over earlier ones of the same
// enabled state. With onlyWithin set, a region must overlap it with positive area; rectangles that
// only touch, such as right 10 against left 10, are skipped.
void TRoiGroup::DrawRegions(QPainter& canvas, const TRect* onlyWithin, const TRect& clip) {
  auto meets = [&](const TRegionOfInterest& region) {
    if (onlyWithin == nullptr) return true;
    const TRect r = region.RepaintRect();
    return std::max(r.left, onlyWithin->left) < std::min(r.right, onlyWithin->right) &&
           std::max(r.top, onlyWithin->top) < std::min(r.bottom, onlyWithin->bottom);
  };
  // Disabled regions lie beneath every enabled one.
  for (const bool enabledPass : {false, true}) {
    for (TRegionOfInterest* region : regions_) {
      if (!region->Visible || region->Enabled() != enabledPass || !meets(*region)) continue;
      // The clip is given in image pixels; CreateGraphics converts it to view pixels.
      region->SetClipRect(clip);
      region->Draw(canvas, region->Enabled(), region->Selected());
    }
  }
}

// The background is drawn unclipped at the view origin. The region clip is the background's size
// in image pixels: a background 300 pixels wide at zoom 1.5 gives 200.
void TRoiGroup::DrawAll(QPainter& canvas) {
  if (!background_.isNull()) canvas.drawImage(0, 0, background_);
  if (!ShowRegions) return;
  const TRect clip{0, 0, static_cast<int32_t>(std::nearbyint(background_.width() / zoom_)),
                   static_cast<int32_t>(std::nearbyint(background_.height() / zoom_))};
  DrawRegions(canvas, nullptr, clip);
}

// Rounds each edge of rect to view pixels and subtracts 1 from right and bottom, because QRect's
// far corner is inclusive. For example, image 10..20 at zoom 1.5 becomes view 15..29. Source
// composition copies those background pixels over whatever was there.
void TRoiGroup::DrawRect(QPainter& canvas, const TRect& rect) {
  auto round = [this](int32_t value) { return static_cast<int>(std::nearbyint(value * zoom_)); };
  const QRect view(QPoint(round(rect.left), round(rect.top)), QPoint(round(rect.right) - 1, round(rect.bottom) - 1));
  if (!background_.isNull() && !view.isEmpty()) {
    canvas.save();
    canvas.setCompositionMode(QPainter::CompositionMode_Source);
    canvas.drawImage(view.topLeft(), background_, view);
    canvas.restore();
  }
  if (!ShowRegions) return;
  DrawRegions(canvas, &rect, rect);
}

}  // namespace orbelin
