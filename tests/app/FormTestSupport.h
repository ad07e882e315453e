#pragma once
// What the main window's tests share: image files written into a scratch
// folder, a closer for the message boxes a command shows, and the mouse as a
// user moves it over the image view.
#include <QMessageBox>
#include <QObject>
#include <QPoint>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>
#include <vector>

#include "analysis/DemoImage.h"
#include "foundation/Types.h"

class QWidget;

namespace orbelin {

class TQuantifySignalForm;

namespace test {

// The demo field (three channel files cell-B/G/R.tif, 512 × 512, four
// cells) written once per test program.
struct TDemoField {
  QString NucleiFile;  // cell-B.tif, which pulls in its two siblings
  TDemoImage Image;
};
const TDemoField& DemoField();

// Files written for one test, removed with the object.
class TScratchFiles {
public:
  TScratchFiles();
  QString Path(const QString& name) const { return dir_.filePath(name); }
  // A grey 16-bit TIFF with one page per frame; page f holds the value 100 × (f + 1) + x.
  QString MultiPageTiff(const QString& name, int width, int height, int pages) const;
  // A file no reader accepts.
  QString Garbage(const QString& name) const;

private:
  QTemporaryDir dir_;
};

// Answers every message box that becomes the active modal widget while it
// lives: records its text and details and presses answer (or the box's only button).
class TModalCloser : public QObject {
public:
  explicit TModalCloser(QMessageBox::StandardButton answer = QMessageBox::No);
  QStringList Texts;
  QStringList Details;

private:
  void Check();
  QMessageBox::StandardButton answer_;
  QTimer timer_;
};

// Mouse events on a widget as a user makes them. Moves carry the buttons
// pressed through this object; a double click is press, release, double
// click, release, as the platform delivers it.
class TMouse {
public:
  explicit TMouse(QWidget* widget) : widget_(widget) {}
  void Press(QPoint at, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers keys = Qt::NoModifier);
  void Release(QPoint at, Qt::MouseButton button = Qt::LeftButton);
  void Move(QPoint at);
  void Click(QPoint at, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers keys = Qt::NoModifier);
  void DoubleClick(QPoint at);

private:
  void Send(int type, QPoint at, Qt::MouseButton button, Qt::KeyboardModifiers keys);
  QWidget* widget_;
  Qt::MouseButtons held_;
};

// Draws an outline through view points with Ctrl held: the first half
// freehand with the button down, the rest as straight segments fixed by
// clicks, finished with a double click on the last point.
void DrawOutline(QWidget* canvas, const std::vector<QPoint>& points);

// The view positions of image points in the form's current scale.
std::vector<QPoint> ViewPoints(const TQuantifySignalForm& form, const TPoints& imagePoints);

}  // namespace test
}  // namespace orbelin
