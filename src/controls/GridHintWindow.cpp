/*
 * Shows the whole text of a grid cell in a frameless tool-tip window. ShowAt stores the text and a
 * paint callback, places the window at the given rectangle and shows it; each paint then hands the
 * window's whole rectangle to that callback.
 */
#include "controls/GridHintWindow.h"

#include <QPainter>

namespace orbelin {

namespace {
constexpr double kHintOpacity = 215.0 / 255.0;
}

TGridHintWindow::TGridHintWindow()
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus) {
  setAttribute(Qt::WA_ShowWithoutActivating);
  // Mouse events pass through the hint to whatever lies beneath it.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setWindowOpacity(kHintOpacity);
}

void TGridHintWindow::ShowAt(const QRect& rect, const QString& text,
                             std::function<void(QPainter&, const QRect&)> painter) {
  text_ = text;
  painter_ = std::move(painter);
  setGeometry(rect);
  show();
  update();
}

void TGridHintWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (painter_) painter_(painter, rect());
}

}  // namespace orbelin
