// The action icons: one per action, of the right size, and no two alike.
// With ORBELIN_ICON_SHEET=path.png set, the test also writes every icon
// enlarged and at its true size onto one sheet, for looking at them.
#include <QPainter>
#include <QtTest>

#include "app/ActionIcons.h"

using namespace orbelin;

namespace {

// Counts the positions where the two images' pixels differ. It loops over a's width and height
// only, so both images must be the same size; the test checks every icon's size before comparing
// any pair.
int DifferingPixels(const QImage& a, const QImage& b) {
  int count = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) count += a.pixel(x, y) != b.pixel(x, y);
  return count;
}

QImage IconSheet(const QList<QImage>& icons) {
  // Each cell holds the icon at three times its size plus 16 pixels of margin. Rows are rounded
  // up: for example, 9 icons in 8 columns give (9 + 7) / 8 = 2 rows.
  const int scale = 3, columns = 8, cell = kActionIconSize * scale + 16;
  const int rows = (icons.size() + columns - 1) / columns;
  QImage sheet(columns * cell, rows * (cell + kActionIconSize + 8), QImage::Format_ARGB32);
  sheet.fill(QColor(236, 236, 236));
  QPainter painter(&sheet);
  for (int i = 0; i < icons.size(); ++i) {
    // Icon i goes to column i % 8 and row i / 8, so icon 10 sits in column 2 of the second row.
    const int left = (i % columns) * cell, top = (i / columns) * (cell + kActionIconSize + 8);
    painter.drawImage(QRect(left + 8, top + 8, kActionIconSize * scale, kActionIconSize * scale), icons[i]);
    // A dark square behind the second true-size copy, so that light-coloured strokes also show.
    painter.fillRect(QRect(left + 8 + kActionIconSize + 8, top + cell, kActionIconSize, kActionIconSize),
                     QColor(60, 63, 68));
    painter.drawImage(left + 8, top + cell, icons[i]);  // true size on light grey and on dark
    painter.drawImage(left + 8 + kActionIconSize + 8, top + cell, icons[i]);
    // The index printed beside the copies is the same number the failure messages use.
    painter.drawText(QRect(left + 8 + 2 * kActionIconSize + 16, top + cell, 40, kActionIconSize), Qt::AlignVCenter,
                     QString::number(i));
  }
  return sheet;
}

}  // namespace

class ActionIconsTest : public QObject {
  Q_OBJECT
private slots:
  void oneDistinctIconPerAction() {
    const QList<QImage> icons = MakeActionIcons();
    const QString sheetPath = qEnvironmentVariable("ORBELIN_ICON_SHEET");
    // The sheet is saved before the checks, so it is written even when a later check fails.
    if (!sheetPath.isEmpty()) QVERIFY(IconSheet(icons).save(sheetPath));
    QCOMPARE(icons.size(), kActionIconCount);
    for (int i = 0; i < icons.size(); ++i) {
      QCOMPARE(icons[i].size(), QSize(kActionIconSize, kActionIconSize));
      QVERIFY(icons[i].hasAlphaChannel());
      int painted = 0;
      for (int y = 0; y < kActionIconSize; ++y)
        for (int x = 0; x < kActionIconSize; ++x) painted += qAlpha(icons[i].pixel(x, y)) > 128;
      QVERIFY2(painted > 100, qPrintable(QStringLiteral("icon %1 is nearly empty").arg(i)));
      // Each pair is compared once (j < i), and the two icons must differ in more than 40 pixels.
      for (int j = 0; j < i; ++j)
        QVERIFY2(DifferingPixels(icons[i], icons[j]) > 40, qPrintable(QStringLiteral("icons %1 and %2").arg(j).arg(i)));
    }
  }
};

QTEST_MAIN(ActionIconsTest)
#include "ActionIconsTest.moc"
