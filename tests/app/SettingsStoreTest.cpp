/*
 * Qt tests of the settings store. Before every test, init points the native user-scope settings
 * path at a new temporary folder, so each test starts with no settings file and never touches the
 * real one. Tests write values or raw bytes into the file that OpenProgramSettings opens. They
 * then read them back through LoadProgramSettings, with defaults built from a test window's
 * current placement. Placement results are checked by applying them to a QWidget with
 * ApplyWindowPlacement and reading its geometry.
 */
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include "app/SettingsStore.h"

using namespace orbelin;

// Every test works on the program's settings file in a fresh folder.
class SettingsStoreTest : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> folder;

  // Only the window placement is taken from the widget. A missing or unreadable Width, Top and so
  // on therefore loads as the geometry the test gave the window, while other fields keep
  // TSettingsValues' own defaults.
  static TSettingsValues Defaults(const QWidget& window) {
    TSettingsValues defaults;
    defaults.Window = CurrentWindowPlacement(window);
    return defaults;
  }

  // Writes values straight into the file, as an earlier run or a damaged disk left them.
  static void Store(const QString& name, const QVariant& value) {
    // Each helper opens its own QSettings, which writes out when it is destroyed at the end of the
    // scope, so the next open sees the value.
    const std::unique_ptr<QSettings> settings = OpenProgramSettings();
    settings->setValue("Main/" + name, value);
  }

  static TSettingsValues Load(const QWidget& window) {
    const std::unique_ptr<QSettings> settings = OpenProgramSettings();
    return LoadProgramSettings(*settings, Defaults(window));
  }

  // Lets tests check where the file lives, or write raw bytes into it.
  static QString SettingsFile() { return OpenProgramSettings()->fileName(); }

private slots:
  void init() {
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
    // Without this redirect, tests would read and overwrite the current user's real settings.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder->path());
  }

  void keyOfTheProgram() {
    // The file sits in a subfolder of the temporary folder, and the application name is taken from
    // the test executable.
    QVERIFY(SettingsFile().startsWith(folder->path() + "/Halvane/"));
    QCOMPARE(OpenProgramSettings()->applicationName(), QStringLiteral("settings_store_test"));
  }

  void firstRunGivesTheDefaults() {
    QWidget window;
    window.setMinimumSize(400, 300);
    window.setGeometry(50, 60, 500, 400);
    const TSettingsValues values = Load(window);
    ApplyWindowPlacement(window, values.Window);
    // With no file, every placement value falls back to the window's own, so applying them leaves
    // 50, 60, 500 x 400 unchanged.
    QCOMPARE(window.geometry(), QRect(50, 60, 500, 400));
    QVERIFY(!window.isMaximized());
    QVERIFY(values.ZoomHalf);
    QVERIFY(!values.ForceGray);
    QCOMPARE(values.Contrast, 0.01);
    QCOMPARE(values.LastSlotName[csGreen], std::string());
    QVERIFY(!values.Histogram.Show);
    QCOMPARE(values.Crop.ScaleBarMicrons, 10);
    QCOMPARE(values.Crop.ScaleBarPixels, 5);
  }

  void widthBelowTheMinimumIsRaised() {
    Store("Width", 100);
    Store("Height", 1500);
    QWidget window;
    window.setMinimumSize(400, 300);
    window.setGeometry(10, 10, 500, 400);
    // Applying raises the stored width of 100 to the 400 minimum. The stored height of 1500 is not
    // cut to the screen.
    ApplyWindowPlacement(window, Load(window).Window);
    QCOMPARE(window.width(), 400);
    QCOMPARE(window.height(), 1500);  // larger than the screen: kept
  }

  void leftAtTheWorkAreaEdgeMovesBack() {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const int right = area.x() + area.width();
    QWidget window;
    window.setGeometry(10, 10, 300, 200);
    TWindowPlacement placement = CurrentWindowPlacement(window);
    // A left edge exactly at the work area's right end is pulled back by the window's 300 width,
    // but not past 0. At one pixel less, the edge is still on the area and is kept.
    placement.Left = right;
    ApplyWindowPlacement(window, placement);
    QCOMPARE(window.x(), std::max(right - 300, 0));
    placement.Left = right - 1;
    ApplyWindowPlacement(window, placement);
    QCOMPARE(window.x(), right - 1);
  }

  void contrastInPerMille() {
    // Contrast is stored in thousandths, so the text -1 loads as -0.001 and 10.0 loads as 0.01.
    Store("Contrast", "-1");
    QWidget window;
    QCOMPARE(Load(window).Contrast, -0.001);
    Store("Contrast", 10.0);
    QCOMPARE(Load(window).Contrast, 0.01);
  }

  void roundTripThroughTheFile() {
    QWidget window;
    window.setGeometry(30, 40, 640, 480);
    TSettingsValues values = Defaults(window);
    values.Window.Maximized = true;
    values.Contrast = -0.001;
    values.LastSlotName[csRed] = "GFP, mito";  // a comma must not make a list
    values.LastAlgorithmChannel[daNucleus] = "DAPI";
    values.Crop = {TRect{5, 6, 405, 306}, 200, 100, true, 20, 4};
    // Saves into the same file that Load reads, so the checks below cover a write followed by a
    // fresh read.
    SaveProgramSettings(*OpenProgramSettings(), values);

    const TSettingsValues loaded = Load(window);
    QVERIFY(loaded.Window.Maximized);
    QCOMPARE(loaded.Window.Width, 640);
    QCOMPARE(loaded.Contrast, -0.001);
    QCOMPARE(loaded.LastSlotName[csRed], std::string("GFP, mito"));
    QCOMPARE(loaded.LastAlgorithmChannel[daNucleus], std::string("DAPI"));
    QVERIFY(loaded.Crop.FormRect == values.Crop.FormRect);
    QCOMPARE(loaded.Crop.ScaleBarMicrons, 20);
    // The boolean is kept as the text "1".
    QCOMPARE(OpenProgramSettings()->value("Main/Maximized").toString(), QStringLiteral("1"));
  }

  void maximisedWindowKeepsItsNormalBounds() {
    QWidget window;
    window.setGeometry(30, 40, 320, 240);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The normal bounds are read after the window is exposed and before it is maximised. The saved
    // placement must keep this rectangle.
    const QRect normal = window.geometry();
    window.showMaximized();
    QTRY_VERIFY(window.isMaximized());
    const TWindowPlacement saved = WindowPlacementToSave(window);
    QVERIFY(saved.Maximized);
    // The saved placement holds the normal bounds, not the maximised ones. The rectangle is
    // rebuilt from left, top, right and bottom edges.
    QCOMPARE(ToQRect({saved.Left, saved.Top, saved.Left + saved.Width, saved.Top + saved.Height}), normal);

    QWidget next;
    ApplyWindowPlacement(next, saved);
    QVERIFY(next.windowState() & Qt::WindowMaximized);
  }

  void damagedFileFallsBackValueByValue() {
    QFile file(SettingsFile());
    QDir().mkpath(QFileInfo(file).path());
    QVERIFY(file.open(QIODevice::WriteOnly));
    static constexpr char kDamaged[] =
        "\x00\xff[Main\nWidth=\xfe\xfe\n=\n[Main]\nHeight=tall\nTop=77\nContrast=@Variant(\x01)\n"
        "ZoomHalf=@ByteArray(\nLast Red=a, b\n\x00\x01\x02";
    // Subtracting one drops the literal's closing zero. The length constructor keeps the embedded
    // zero bytes, which a plain C-string constructor would stop at.
    QByteArray garbage(kDamaged, sizeof kDamaged - 1);
    // Appends 2000 more bytes of mixed values after the text.
    for (int i = 0; i < 2000; ++i) garbage.append(static_cast<char>((i * 7919) % 256));
    file.write(garbage);
    file.close();

    QWidget window;
    window.setGeometry(10, 20, 500, 400);
    const TSettingsValues values = Load(window);
    // A height that is not a number falls back to the window's 400.
    QCOMPARE(values.Window.Height, 400);
    QCOMPARE(values.Window.Top, 77);  // a sound value among damaged ones is kept
    // Unreadable contrast, slot name and ZoomHalf entries each fall back to their defaults on
    // their own.
    QCOMPARE(values.Contrast, 0.01);
    QCOMPARE(values.LastSlotName[csRed], std::string());
    QVERIFY(values.ZoomHalf);
    // Saving afterwards works and is read back.
    TSettingsValues changed = values;
    changed.Window.Top = 123;
    // Saving over the damaged file must work, and a new load must read the changed top.
    SaveProgramSettings(*OpenProgramSettings(), changed);
    QCOMPARE(Load(window).Window.Top, 123);
  }
};

QTEST_MAIN(SettingsStoreTest)
#include "SettingsStoreTest.moc"
