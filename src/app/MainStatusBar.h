#pragma once
// The main window's status bar: three panels, 80, 160 and 50 pixels at the
// least, the last one taking the rest of the width.
//   panel 0  the frame position, "Pos: 2 of 5"
//   panel 1  the image, "1024 × 1024; 0.1500 µm/px"
//   panel 2  messages: hints of what the pointer is over, status texts, the
//            pixel read-out and reader warnings
// A click anywhere on the bar emits Clicked (the window shows its About box).
#include <QStatusBar>
#include <array>

class QLabel;

namespace orbelin {

class TMainStatusBar : public QStatusBar {
  Q_OBJECT
public:
  static constexpr int kPanelCount = 3;
  static constexpr std::array<int, kPanelCount> kPanelWidths = {80, 160, 50};

  explicit TMainStatusBar(QWidget* parent = nullptr);

  void SetPanelText(int panel, const QString& text);
  QString PanelText(int panel) const;
  QLabel* Panel(int panel) const { return panels_[static_cast<size_t>(panel)]; }

signals:
  void Clicked();

protected:
  void mousePressEvent(QMouseEvent* event) override;

private:
  std::array<QLabel*, kPanelCount> panels_{};
};

}  // namespace orbelin
