/*
 * Checks CopyPngToClipboard through the application clipboard. Pictures without pixels must leave
 * earlier clipboard text untouched. A 3 × 2 picture with one transparent pixel must come back at
 * its size, with that pixel white and the others unchanged. QTEST_MAIN creates the Qt application
 * the clipboard needs.
 */
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QtTest>

#include "controls/ClipboardPicture.h"

using namespace orbelin;

class ClipboardPictureTest : public QObject {
  Q_OBJECT
private slots:
  void emptyPicturesLeaveTheClipboardAlone() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText("kept");
    for (const QImage& picture : {QImage(), QImage(0, 5, QImage::Format_ARGB32), QImage(5, 0, QImage::Format_ARGB32)})
      CopyPngToClipboard(picture);
    QCOMPARE(clipboard->text(), QStringLiteral("kept"));
    QVERIFY(clipboard->image().isNull());
  }

  void pictureArrivesOpaque() {
    QImage picture(3, 2, QImage::Format_ARGB32);
    picture.fill(QColor(10, 200, 30));
    picture.setPixelColor(2, 1, Qt::transparent);
    CopyPngToClipboard(picture);
    const QImage copied = QGuiApplication::clipboard()->image();
    QCOMPARE(copied.size(), QSize(3, 2));
    QCOMPARE(copied.pixelColor(0, 0), QColor(10, 200, 30));
    QCOMPARE(copied.pixelColor(2, 1), QColor(Qt::white));
  }
};

QTEST_MAIN(ClipboardPictureTest)
#include "ClipboardPictureTest.moc"
