#pragma once
// The crop window's picture: the cut-out shown pixel for pixel from the top
// left, and in its bottom-right corner either the white scale bar (already in
// the picture) or, when the image does not say how large a pixel is, a note
// in its place. A double click asks for a copy.
#include <QImage>
#include <QString>
#include <QWidget>
#include <functional>

namespace orbelin {

class TCropPictureView : public QWidget {
public:
  explicit TCropPictureView(QWidget* parent = nullptr);

  // The picture, and the note drawn over it on the screen only (empty: none).
  void SetPicture(const QImage& picture, const QString& note);
  const QImage& Picture() const { return picture_; }
  const QString& Note() const { return note_; }

  std::function<void()> OnDoubleClick;

protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
  QImage picture_;
  QString note_;
};

}  // namespace orbelin
