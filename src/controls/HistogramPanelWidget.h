#pragma once
// One panel of the histogram window: the channel's name, the histogram
// picture with its markers and gamma curve, and the zoom out, zoom in, reset
// zoom and menu buttons. All arithmetic is the panel model's; the widget
// draws it and hands the mouse to it. It reads its panel through the panel
// list and an index, so the list may be rebuilt while widgets are replaced.
#include <QLabel>
#include <QToolButton>
#include <QWidget>
#include <functional>

#include "document/HistogramPanels.h"

namespace orbelin {

// The histogram picture of one panel, Width × Height of its model.
class THistogramImage : public QWidget {
public:
  THistogramImage(THistogramPanels& panels, int index, QWidget* parent = nullptr);

  // Draws the panel as the model has it (used by paintEvent, and by tests).
  void Draw(QPainter& painter) const;
  // The model changed by the user here: what changed, for the window to act on.
  std::function<void(int index, THistogramChanges changes)> OnChanged;

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  THistogramPanel* Panel() const;
  void Changed(THistogramChanges changes);

  THistogramPanels& panels_;
  int index_;
};

class THistogramPanelWidget : public QWidget {
public:
  // The panel widget of panels[index]; it takes the whole client width and
  // one panel height.
  THistogramPanelWidget(THistogramPanels& panels, int index, QWidget* parent = nullptr);

  int Index() const { return index_; }
  void SetCaption(const QString& channelName);
  // Repaints and updates the buttons after the model changed elsewhere.
  void Refresh();

  THistogramImage& Image() const { return *image_; }
  QToolButton& ZoomOutButton() const { return *buttons_[0]; }
  QToolButton& ZoomInButton() const { return *buttons_[1]; }
  QToolButton& ResetZoomButton() const { return *buttons_[2]; }
  QToolButton& MenuButton() const { return *buttons_[3]; }

  // Anything the user changed in this panel (drags and zoom buttons).
  std::function<void(int index, THistogramChanges changes)> OnChanged;
  // The popup menu asked for at a screen position (menu button, or a
  // context-menu click on the label, the picture or a button).
  std::function<void(int index, QPoint globalPosition)> OnMenuRequested;

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  void Changed(THistogramChanges changes);
  void UpdateButtons();

  THistogramPanels& panels_;
  int index_;
  QLabel* label_;
  THistogramImage* image_;
  QToolButton* buttons_[4];
};

}  // namespace orbelin
