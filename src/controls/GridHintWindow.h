#pragma once
// The small window that shows the whole text of a grid cell that does not
// fit: frameless, slightly transparent, never taking the focus, its content
// painted by the grid's own cell painter.
#include <QString>
#include <QWidget>
#include <functional>

namespace orbelin {

class TGridHintWindow : public QWidget {
public:
  TGridHintWindow();

  // Shows the hint over rect (screen coordinates) with the painter's content.
  void ShowAt(const QRect& rect, const QString& text, std::function<void(QPainter&, const QRect&)> painter);
  const QString& Text() const { return text_; }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QString text_;
  std::function<void(QPainter&, const QRect&)> painter_;
};

}  // namespace orbelin
