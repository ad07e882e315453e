/*
 * Builds a status bar of kPanelCount labels with the minimum widths from kPanelWidths, the last
 * label stretching. Any left press on the bar becomes the Clicked signal. Panel text is read and
 * written by index, and out-of-range indices are ignored.
 */
#include "app/MainStatusBar.h"

#include <QLabel>
#include <QMouseEvent>

namespace orbelin {

TMainStatusBar::TMainStatusBar(QWidget* parent) : QStatusBar(parent) {
  setObjectName(QStringLiteral("MainStatusBar"));
  for (int i = 0; i < kPanelCount; ++i) {
    auto* label = new QLabel(this);
    label->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
    label->setMinimumWidth(kPanelWidths[static_cast<size_t>(i)]);
    label->setFrameShape(QFrame::StyledPanel);
    label->setFrameShadow(QFrame::Sunken);
    label->setContentsMargins(2, 0, 2, 0);
    // Clicks go to the bar, which answers every one of them.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setTextFormat(Qt::PlainText);
    // The message panel must not widen the window for a long read-out.
    if (i == kPanelCount - 1) label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Only the last panel gets stretch factor 1, so it alone takes the spare width.
    addWidget(label, i == kPanelCount - 1 ? 1 : 0);
    panels_[static_cast<size_t>(i)] = label;
  }
}

void TMainStatusBar::SetPanelText(int panel, const QString& text) {
  // An out-of-range panel, such as 3, is ignored.
  if (panel < 0 || panel >= kPanelCount) return;
  panels_[static_cast<size_t>(panel)]->setText(text);
}

QString TMainStatusBar::PanelText(int panel) const {
  if (panel < 0 || panel >= kPanelCount) return {};
  return panels_[static_cast<size_t>(panel)]->text();
}

void TMainStatusBar::mousePressEvent(QMouseEvent* event) {
  // The base handler runs first; only a left press emits Clicked.
  QStatusBar::mousePressEvent(event);
  if (event->button() == Qt::LeftButton) emit Clicked();
}

}  // namespace orbelin
