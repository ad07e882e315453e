/*
 * Draws one histogram panel and passes its mouse input to the panel model. THistogramImage paints
 * the model and forwards presses, drags and releases to the model's drag methods.
 * THistogramPanelWidget places the caption, the picture and the four buttons, and routes zoom
 * clicks and context-menu requests. Both reach their model through the panel list and an index,
 * checking Contains each time, so a missing panel only disables them. A change made in the picture
 * goes to the image's OnChanged, then to the widget's Changed, which updates the buttons, repaints
 * and reports outward.
 */
#include "controls/HistogramPanelWidget.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <vector>

namespace orbelin {

namespace {

// Alpha values are on the 0 to 255 scale, so the markers and grid lines are partly see-through.
constexpr int kMarkerAlpha = 192;
constexpr int kGridAlpha = 64;
constexpr int kTextPixels = 12;
constexpr int kButtonSize = 22;
// Buttons hang from the right edge: zoom out, zoom in, reset zoom, menu.
constexpr int kButtonOffsets[4] = {102, 78, 54, 30};
constexpr int kButtonTop = 1;
constexpr int kLabelLeft = 8;
constexpr int kLabelTop = 4;

QColor ToColour(TPanelRgb rgb, int alpha = 255) { return QColor(rgb.Red, rgb.Green, rgb.Blue, alpha); }

// Hover cursor for what the mouse is over: a four-way arrow for panning, horizontal arrows for the
// range markers, vertical arrows for gamma, and the plain arrow for anything else.
Qt::CursorShape CursorOf(THistogramHit hit) {
  switch (hit) {
    case hkPan:
      return Qt::SizeAllCursor;
    case hkMin:
    case hkMax:
      return Qt::SizeHorCursor;
    case hkGamma:
      return Qt::SizeVerCursor;
    default:
      return Qt::ArrowCursor;
  }
}

}  // namespace

THistogramImage::THistogramImage(THistogramPanels& panels, int index, QWidget* parent)
    : QWidget(parent), panels_(panels), index_(index) {
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

THistogramPanel* THistogramImage::Panel() const { return panels_.Contains(index_) ? &panels_[index_] : nullptr; }

// Without a panel the widget is just filled with the window colour. Otherwise the plot fills rows
// 0 to r-1 and the text strip fills rows r to h-1.
void THistogramImage::Draw(QPainter& painter) const {
  const THistogramPanel* panel = Panel();
  if (!panel) {
    painter.fillRect(rect(), palette().color(QPalette::Window));
    return;
  }
  const int w = panel->Width();
  const int h = panel->Height();
  const int r = panel->PlotBottom();

  // Background: the text strip, the plot, and the occupied values.
  painter.fillRect(QRect(0, r, w, h - r), Qt::black);
  painter.fillRect(QRect(0, 0, w, r), QColor(51, 51, 51));
  // The occupied values are clamped to the visible columns. For example, with w = 256, a DataMin
  // column of -5 and a DataMax column of 300 fill columns 0 to 255; a range lying wholly off
  // screen gives first > last and draws nothing.
  if (panel->HasSource()) {
    const int first = std::max(panel->ValueColumn(panel->DataMin()), 0);
    const int last = std::min(panel->ValueColumn(panel->DataMax()), w - 1);
    if (first <= last) painter.fillRect(QRect(first, 0, last - first + 1, r), QColor(128, 128, 128));
  }

  // Bars, coloured by where their values lie against the range and gamma.
  std::vector<int32_t> heights;
  // The loop reads one height per column 0..w-1 and draws each bar upward from the plot bottom.
  panel->BarHeights(panels_.ScaleMode(), heights);
  for (int c = 0; c < w; ++c)
    if (heights[static_cast<size_t>(c)] > 0)
      painter.fillRect(QRect(c, r - heights[static_cast<size_t>(c)], 1, heights[static_cast<size_t>(c)]),
                       ToColour(panel->BarColour(c)));

  // Markers and the gamma curve between them.
  const QColor marker = ToColour(panel->MarkerColour(), kMarkerAlpha);
  const int minColumn = panel->ValueColumn(panel->Min());
  const int maxColumn = panel->ValueColumn(panel->Max());
  // A marker is drawn only when its column lies inside the picture. The curve below is still drawn
  // when a marker is off screen.
  for (const int column : {minColumn, maxColumn})
    if (panel->ColumnInside(column)) painter.fillRect(QRect(column, 0, 1, r), marker);
  // The curve runs between the clamped marker columns, through pixel centres. For example, min at
  // -10 and max at 300 with w = 256 give a curve from 0.5 to 255.5. It is skipped when both
  // markers fall on the same column.
  const int from = std::max(minColumn, 0);
  const int to = std::min(maxColumn, w - 1);
  if (from < to) {
    QPainterPath curve(QPointF(from + 0.5, panel->CurveY(from)));
    for (int c = from + 1; c <= to; ++c) curve.lineTo(c + 0.5, panel->CurveY(c));
    // Save and restore keep antialiasing and the pen confined to the curve.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(marker, 1));
    painter.drawPath(curve);
    painter.restore();
  }

  // Grid lines at the quarters of the plot.
  for (int k = 0; k <= 4; ++k)
    painter.fillRect(QRect(0, static_cast<int>(std::nearbyint(r * k / 4.0)), w, 1), QColor(255, 127, 127, kGridAlpha));

  // The shown values, the range and the gamma.
  QFont font = this->font();
  font.setPixelSize(kTextPixels);
  painter.setFont(font);
  painter.setPen(Qt::white);
  // The five labels share one inset rectangle and are told apart only by their alignment: the
  // shown value span goes at the top, the range at the bottom corners, and gamma at the bottom
  // centre.
  const QRect texts(2, 1, w - 4, h - 1);
  painter.drawText(texts, Qt::AlignLeft | Qt::AlignTop, QString::number(panel->FirstShownValue()));
  painter.drawText(texts, Qt::AlignRight | Qt::AlignTop, QString::number(panel->AfterLastShownValue()));
  painter.drawText(texts, Qt::AlignRight | Qt::AlignBottom, QString::number(panel->Max()));
  painter.drawText(texts, Qt::AlignLeft | Qt::AlignBottom, QString::number(panel->Min()));
  painter.drawText(texts, Qt::AlignHCenter | Qt::AlignBottom, QString::fromStdString(panel->GammaText()));
}

void THistogramImage::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  Draw(painter);
}

// Only view changes repaint here, but every non-empty change is reported so the owner can update
// its buttons and the document.
void THistogramImage::Changed(THistogramChanges changes) {
  if (changes == hcNone) return;
  if (changes & hcView) update();
  if (OnChanged) OnChanged(index_, changes);
}

void THistogramImage::mousePressEvent(QMouseEvent* event) {
  THistogramPanel* panel = Panel();
  // Only left presses start a drag; other buttons go to the base class.
  if (!panel || event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  const QPoint at = event->position().toPoint();
  panel->BeginDrag(at.x(), at.y());
}

void THistogramImage::mouseMoveEvent(QMouseEvent* event) {
  THistogramPanel* panel = Panel();
  if (!panel) return;
  const QPoint at = event->position().toPoint();
  // While dragging, each move goes to the model and its result is reported. Otherwise mouse
  // tracking, turned on in the constructor, lets hovering update the cursor.
  if (panel->Dragging()) return Changed(panel->DragTo(at.x(), at.y()));
  setCursor(CursorOf(panel->HitTest(at.x(), at.y())));
}

void THistogramImage::mouseReleaseEvent(QMouseEvent* event) {
  if (THistogramPanel* panel = Panel(); panel && event->button() == Qt::LeftButton) panel->EndDrag();
}

THistogramPanelWidget::THistogramPanelWidget(THistogramPanels& panels, int index, QWidget* parent)
    : QWidget(parent), panels_(panels), index_(index) {
  label_ = new QLabel(this);
  label_->move(kLabelLeft, kLabelTop);
  image_ = new THistogramImage(panels, index, this);
  image_->move(kHistogramImageLeft, kHistogramImageTop);
  // The image's changes pass through this widget's Changed, so the zoom buttons follow a drag.
  image_->OnChanged = [this](int, THistogramChanges changes) { Changed(changes); };

  const char* glyphs[4] = {"\u2212", "+", "\u21BA", "\u2630"};
  const char* tips[4] = {"Zoom out", "Zoom in", "Reset zoom", "Menu"};
  for (int i = 0; i < 4; ++i) {
    buttons_[i] = new QToolButton(this);
    buttons_[i]->setAutoRaise(true);  // flat
    buttons_[i]->setFixedSize(kButtonSize, kButtonSize);
    buttons_[i]->setText(QString::fromUtf8(glyphs[i]));
    buttons_[i]->setToolTip(QString::fromUtf8(tips[i]));
  }
  // Takes a member-function pointer to one of the model's zoom operations. The panel is looked up
  // when the button is clicked, not when it is built.
  const auto command = [this](THistogramChanges (THistogramPanel::*zoom)()) {
    if (panels_.Contains(index_)) Changed((panels_[index_].*zoom)());
  };
  connect(buttons_[0], &QToolButton::clicked, this, [command] { command(&THistogramPanel::ZoomOut); });
  connect(buttons_[1], &QToolButton::clicked, this, [command] { command(&THistogramPanel::ZoomIn); });
  connect(buttons_[2], &QToolButton::clicked, this, [command] { command(&THistogramPanel::ResetZoom); });
  connect(buttons_[3], &QToolButton::clicked, this, [this] {
    if (OnMenuRequested) OnMenuRequested(index_, QCursor::pos());
  });
  // A right click on any part opens the same popup, with the click mapped to screen coordinates.
  for (QWidget* part :
       std::initializer_list<QWidget*>{label_, image_, buttons_[0], buttons_[1], buttons_[2], buttons_[3]}) {
    part->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(part, &QWidget::customContextMenuRequested, this, [this, part](const QPoint& at) {
      if (OnMenuRequested) OnMenuRequested(index_, part->mapToGlobal(at));
    });
  }
  Refresh();
}

void THistogramPanelWidget::SetCaption(const QString& channelName) {
  label_->setText(channelName);
  label_->adjustSize();
}

// The picture takes the model's size only when the panel exists.
void THistogramPanelWidget::Refresh() {
  if (panels_.Contains(index_)) {
    const THistogramPanel& panel = panels_[index_];
    image_->resize(panel.Width(), panel.Height());
  }
  UpdateButtons();
  image_->update();
}

void THistogramPanelWidget::UpdateButtons() {
  const bool exists = panels_.Contains(index_);
  image_->setEnabled(exists);
  // Short-circuiting keeps a missing panel from being indexed.
  buttons_[0]->setEnabled(exists && panels_[index_].CanZoomOut());
  buttons_[1]->setEnabled(exists && panels_[index_].CanZoomIn());
  buttons_[2]->setEnabled(exists && panels_[index_].CanResetZoom());
  buttons_[3]->setEnabled(exists);
}

void THistogramPanelWidget::Changed(THistogramChanges changes) {
  if (changes == hcNone) return;
  UpdateButtons();
  image_->update();
  if (OnChanged) OnChanged(index_, changes);
}

void THistogramPanelWidget::resizeEvent(QResizeEvent*) {
  // The buttons keep fixed distances from the right edge. At width 400 the zoom-out button sits at
  // x 298 and the menu button at x 370.
  for (int i = 0; i < 4; ++i) buttons_[i]->move(width() - kButtonOffsets[i], kButtonTop);
  if (panels_.Contains(index_)) {
    panels_[index_].SetPanelSize(PanelImageWidth(width()), PanelImageHeight(height()));
    Refresh();
  }
}

}  // namespace orbelin
