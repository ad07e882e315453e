/*
 * Builds the shared window-test helpers. A demo field is generated once and written to a folder
 * that lives until program exit, while scratch files are written per test. A timer answers modal
 * message boxes from inside their own event loop. A mouse object sends synthetic events and tracks
 * which buttons are held. DrawOutline drives that mouse over a canvas, and ViewPoints maps image
 * coordinates into the form's view so an outline lands on the intended pixels.
 */
#include "FormTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QMouseEvent>

#include "app/ImageView.h"
#include "app/QuantifySignalForm.h"
#include "readers/tiff/TiffWriter.h"

namespace orbelin::test {

const TDemoField& DemoField() {
  // The lambda runs once, under the function-local static's initialisation. The inner static
  // QTemporaryDir keeps the folder and NucleiFile alive for every test in the program.
  static const TDemoField field = [] {
    static QTemporaryDir dir;
    TDemoOptions options;
    options.Seed = 7;
    options.Size = 512;
    options.CellCount = 4;
    TDemoField made;
    made.Image = MakeDemoImage(options);
    WriteDemoImage(made.Image, dir.path().toStdString());
    made.NucleiFile = dir.filePath(QString::fromLatin1(kDemoNucleiFile));
    return made;
  }();
  return field;
}

TScratchFiles::TScratchFiles() = default;

QString TScratchFiles::MultiPageTiff(const QString& name, int width, int height, int pages) const {
  std::vector<TWordDynArray> planes;
  for (int page = 0; page < pages; ++page) {
    // The size_t product avoids int overflow when width × height is large.
    TWordDynArray plane(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (size_t i = 0; i < plane.size(); ++i)
      plane[i] = static_cast<uint16_t>(100 * (page + 1) + static_cast<int>(i % static_cast<size_t>(width)));
    planes.push_back(std::move(plane));
  }
  const QString path = Path(name);
  WriteGrayTiff16(path.toStdString(), width, height, planes, 0.2e-6);
  return path;
}

QString TScratchFiles::Garbage(const QString& name) const {
  const QString path = Path(name);
  QFile file(path);
  // This writes 300 copies of one byte. If the file cannot be opened, the path is still returned
  // with nothing written.
  if (file.open(QIODevice::WriteOnly)) file.write(QByteArray(300, '\x5A'));
  return path;
}

TModalCloser::TModalCloser(QMessageBox::StandardButton answer) : answer_(answer) {
  // A modal box blocks the caller inside its own event loop, so a 10 ms timer polls from within
  // that loop instead.
  timer_.callOnTimeout(this, [this] { Check(); });
  timer_.start(10);
}

void TModalCloser::Check() {
  auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  // Other modal widgets and boxes not yet shown are ignored, and the next tick tries again.
  if (box == nullptr || !box->isVisible()) return;
  Texts << box->text();
  Details << box->detailedText();
  QAbstractButton* button = box->button(answer_);
  // If the box lacks the wanted button (for example, one with only OK), its first button is
  // pressed. A box with no buttons is closed with result 0.
  if (button == nullptr && !box->buttons().isEmpty()) button = box->buttons().constFirst();
  if (button != nullptr)
    button->click();
  else
    box->done(0);
}

void TMouse::Send(int type, QPoint at, Qt::MouseButton button, Qt::KeyboardModifiers keys) {
  // held_ is passed as the buttons state, so a move made between Press and Release reports the
  // button as down.
  QMouseEvent event(static_cast<QEvent::Type>(type), QPointF(at), QPointF(widget_->mapToGlobal(at)), button, held_,
                    keys);
  QApplication::sendEvent(widget_, &event);
}

void TMouse::Press(QPoint at, Qt::MouseButton button, Qt::KeyboardModifiers keys) {
  held_ |= button;
  Send(QEvent::MouseButtonPress, at, button, keys);
}

void TMouse::Release(QPoint at, Qt::MouseButton button) {
  // The button is cleared before sending, so the release event's buttons state no longer includes
  // the released button.
  held_ &= ~Qt::MouseButtons(button);
  Send(QEvent::MouseButtonRelease, at, button, Qt::NoModifier);
}

void TMouse::Move(QPoint at) { Send(QEvent::MouseMove, at, Qt::NoButton, Qt::NoModifier); }

void TMouse::Click(QPoint at, Qt::MouseButton button, Qt::KeyboardModifiers keys) {
  Press(at, button, keys);
  Release(at, button);
}

void TMouse::DoubleClick(QPoint at) {
  Click(at);
  // The left button is marked held again so the double-click event carries it. Release then clears
  // it.
  held_ |= Qt::LeftButton;
  Send(QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::NoModifier);
  Release(at);
}

void DrawOutline(QWidget* canvas, const std::vector<QPoint>& points) {
  if (points.empty()) return;
  TMouse mouse(canvas);
  // With 5 points, freehand is 2: press at p0, move to p1 and p2, release at p2, then move and
  // click at p3, then double-click at p4. With one point, it presses and releases at p0, then
  // double-clicks p0.
  const size_t freehand = points.size() / 2;
  mouse.Press(points[0], Qt::LeftButton, Qt::ControlModifier);
  for (size_t i = 1; i <= freehand && i < points.size(); ++i) mouse.Move(points[i]);
  mouse.Release(points[std::min(freehand, points.size() - 1)]);
  for (size_t i = freehand + 1; i + 1 < points.size(); ++i) {
    mouse.Move(points[i]);
    mouse.Click(points[i]);
  }
  mouse.Move(points.back());
  mouse.DoubleClick(points.back());
}

std::vector<QPoint> ViewPoints(const TQuantifySignalForm& form, const TPoints& imagePoints) {
  std::vector<QPoint> points;
  // Each point goes through ImageToView at the view's current scale, so zoom changes the result.
  for (const TPoint& p : imagePoints) points.push_back(form.View()->ImageToView(p));
  return points;
}

}  // namespace orbelin::test
