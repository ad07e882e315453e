/*
 * Builds the program's caption and the About box text from the caption and version constants, and
 * shows the box modally using Qt's message box.
 */
#include "app/AboutBox.h"

#include <QMessageBox>

#include "app/ProgramInfo.h"

namespace orbelin {

QString ProgramCaption() {
  // The caption is the base caption and the version, separated by one space.
  return QStringLiteral("%1 %2").arg(QString::fromLatin1(kBaseCaption), QString::fromLatin1(kVersionText));
}

QString AboutText() {
  return QStringLiteral(
             "<p><b>%1</b> %2</p>"
             "<p>Outline fixed cells on fluorescence images, detect the nucleus, centrosome, Golgi, primary "
             "cilium and vesicles inside every cell and measure them.</p>"
             "<p>Hold <b>Ctrl</b> and drag on the image to draw a cell; release for a straight segment, click to "
             "fix it, double-click to finish. The right button or Esc cancels. <b>Ctrl</b> + mouse wheel "
             "zooms.</p>"
             "<p>Built with Qt %3.</p>")
      .arg(QString::fromLatin1(kBaseCaption), QString::fromLatin1(kVersionText), QString::fromLatin1(qVersion()));
}

void ShowAboutBox(QWidget* parent) {
  QMessageBox box(QMessageBox::NoIcon, QStringLiteral("About %1").arg(QString::fromLatin1(kBaseCaption)), AboutText(),
                  QMessageBox::Ok, parent);
  // Rich text is forced so the HTML tags render instead of appearing literally.
  box.setTextFormat(Qt::RichText);
  box.exec();
}

}  // namespace orbelin
