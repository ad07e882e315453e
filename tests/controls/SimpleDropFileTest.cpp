/*
 * Qt Test suite that drives tSimpleDropFile with synthetic drag-enter and drop events on a plain
 * QWidget and checks what reaches its OnDrop callback. Each test function builds its own widget,
 * tMessageProxyManager and drop target. The dropped files live in one temporary folder that
 * initTestCase fills, so every later test relies on those four files existing. The cases cover the
 * order of paths, resolving shortcuts and leaving out what resolves to nothing, refusing drops
 * while accepting is off, the constructor's error for a null widget, and how the target's message
 * handlers share a hook with other handlers and leave with the target or the widget.
 */
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <QWidget>
#include <QtTest>

#include <filesystem>
#include <fstream>

#include "controls/SimpleDropFile.h"
#include "fixtures/ShellLinkWriter.h"
#include "foundation/Exceptions.h"

using namespace orbelin;

namespace {

// Sends what a file manager sends when the user drags urls onto the widget
// and lets go; true when the widget took the drag.
bool DragAndDrop(QWidget& widget, const QList<QUrl>& urls) {
  QMimeData data;
  data.setUrls(urls);
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  // Ignored before sending so that isAccepted afterwards reflects only what the widget's handlers
  // did, not the event's initial state.
  enter.ignore();
  QCoreApplication::sendEvent(&widget, &enter);
  // A refused enter ends the exchange as a real drag would: the drop is never sent.
  if (!enter.isAccepted()) return false;
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  drop.ignore();
  QCoreApplication::sendEvent(&widget, &drop);
  return drop.isAccepted();
}

// The unnamed std::ofstream is destroyed at the end of the statement, which flushes and closes the
// file before the caller goes on.
void WriteBytes(const QString& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path.toStdString(), std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

class SimpleDropFileTest : public QObject {
  Q_OBJECT

  QTemporaryDir folder;
  QString File(const QString& name) const { return folder.filePath(name); }
  QUrl Url(const QString& name) const { return QUrl::fromLocalFile(File(name)); }

private slots:
  void initTestCase() {
    QVERIFY(folder.isValid());
    // Written once for all test functions; the tests compare only the paths that arrive.
    for (const char* name : {"a.nd2", "b.tif", "c.czi", "cell-G.tif"}) WriteBytes(File(name), {1, 2, 3});
  }

  void threeFilesArriveInOrder() {
    QWidget window;
    tMessageProxyManager manager;
    tSimpleDropFile target(&window, &manager);
    // The constructor turned drops on for the widget it was given.
    QVERIFY(window.acceptDrops());
    TArrayOfStrings dropped;
    QWidget* sender = nullptr;
    int drops = 0;
    // The comma operator records all three in one expression; drops counts calls, so a second
    // dispatch of the same drop would show.
    target.OnDrop = [&](QWidget* from, const TArrayOfStrings& paths) { sender = from, dropped = paths, ++drops; };
    // The paths must arrive in the URL list's order (c, a, b), not sorted.
    QVERIFY(DragAndDrop(window, {Url("c.czi"), Url("a.nd2"), Url("b.tif")}));
    QCOMPARE(drops, 1);
    QCOMPARE(sender, &window);
    QCOMPARE(dropped.Count(), 3);
    QCOMPARE(dropped[0], File("c.czi").toStdString());
    QCOMPARE(dropped[1], File("a.nd2").toStdString());
    QCOMPARE(dropped[2], File("b.tif").toStdString());
  }

  void shortcutsAreResolvedAndEmptyPathsLeftOut() {
    fixtures::TShellLinkRecipe link;
    link.LocalBasePath = File("cell-G.tif").toStdString();
    // A shortcut whose local base path is cell-G.tif, so resolving it should yield that file.
    WriteBytes(File("cell.lnk"), fixtures::BuildShellLink(link).Bytes);
    // Two bytes are not a readable shortcut, so this entry resolves to nothing and is left out.
    WriteBytes(File("broken.lnk"), {'n', 'o'});
    const std::string desktop = "[Desktop Entry]\nType=Link\nURL=" + Url("b.tif").toString().toStdString() + "\n";
    WriteBytes(File("b.desktop"), std::vector<uint8_t>(desktop.begin(), desktop.end()));

    QWidget window;
    tMessageProxyManager manager;
    tSimpleDropFile target(&window, &manager);
    TArrayOfStrings dropped;
    target.OnDrop = [&](QWidget*, const TArrayOfStrings& paths) { dropped = paths; };
    // Of five URLs, three survive: cell.lnk becomes cell-G.tif, b.desktop becomes b.tif, a.nd2
    // stays; broken.lnk and the web URL have no local file to give.
    QVERIFY(DragAndDrop(window, {Url("cell.lnk"), Url("broken.lnk"), QUrl("https://example.org/x.tif"),
                                 Url("b.desktop"), Url("a.nd2")}));
    QCOMPARE(dropped.Count(), 3);
    QCOMPARE(dropped[0], File("cell-G.tif").toStdString());
    QCOMPARE(dropped[1], File("b.tif").toStdString());
    QCOMPARE(dropped[2], File("a.nd2").toStdString());

    // With resolving off, the shortcut's own path is passed on unchanged.
    target.SetResolveLinks(false);
    QVERIFY(DragAndDrop(window, {Url("cell.lnk")}));
    QCOMPARE(dropped[0], File("cell.lnk").toStdString());
  }

  void dropWhileBusyIsRefused() {
    QWidget window;
    tMessageProxyManager manager;
    tSimpleDropFile target(&window, &manager);
    int drops = 0;
    target.OnDrop = [&](QWidget*, const TArrayOfStrings&) { ++drops; };
    // Turning acceptance off also clears the widget's acceptDrops.
    target.SetAccept(false);
    QVERIFY(!window.acceptDrops());
    QVERIFY(!DragAndDrop(window, {Url("a.nd2")}));
    // Even a drop that arrives regardless does not reach the program.
    QMimeData data;
    data.setUrls({Url("a.nd2")});
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Sent with no drag-enter first, as a drop that bypasses the refusal would arrive.
    QCoreApplication::sendEvent(&window, &drop);
    QCOMPARE(drops, 0);
    target.SetAccept(true);
    QVERIFY(window.acceptDrops());
    QVERIFY(DragAndDrop(window, {Url("a.nd2")}));
    QCOMPARE(drops, 1);
    // A drop with nothing to open is taken but not passed on.
    QVERIFY(DragAndDrop(window, {QUrl("https://example.org/")}));
    QCOMPARE(drops, 1);
  }

  void withoutAWidgetThereIsNoDropTarget() {
    try {
      tSimpleDropFile target(nullptr);
      QFAIL("no error");
    } catch (const EMessages& error) {
      // The message is compared exactly, including its leading space.
      QCOMPARE(error.Message(), std::string(" is not tWinControl."));
    }
  }

  void hooksAreSharedAndRemoved() {
    tMessageProxyManager manager;
    auto window = std::make_unique<QWidget>();
    int keys = 0;
    // A handler from another component, registered before the drop target on the same widget.
    manager.RegisterMessageHandler(window.get(), QEvent::KeyPress, [&](QWidget*, QEvent*) { return ++keys, true; });
    {
      tSimpleDropFile target(window.get(), &manager);
      // Four handlers on one hook: the key handler plus the three the drop target added.
      QCOMPARE(manager.Hook(window.get())->HandlerCount(), 4);
      // A new native window re-applies the drop setting.
      target.SetAccept(false);
      // The widget's setting is forced back on so that the re-applied refusal is visible.
      window->setAcceptDrops(true);
      QEvent winIdChange(QEvent::WinIdChange);
      QCoreApplication::sendEvent(window.get(), &winIdChange);
      QVERIFY(!window->acceptDrops());
    }
    // The drop target's handlers went with it; the other component's stayed.
    QCOMPARE(manager.Hook(window.get())->HandlerCount(), 1);
    QTest::keyClick(window.get(), Qt::Key_A);
    QCOMPARE(keys, 1);
    // Disabled, the handler stays registered but no longer counts key presses.
    manager.EnableMessageHandler(window.get(), QEvent::KeyPress, false);
    QTest::keyClick(window.get(), Qt::Key_A);
    QCOMPARE(keys, 1);
    // Registering null for the only remaining event removes it, and with no handlers left the hook
    // itself goes.
    manager.RegisterMessageHandler(window.get(), QEvent::KeyPress, nullptr);
    QCOMPARE(manager.Hook(window.get()), nullptr);

    // A hook goes with its widget.
    manager.RegisterMessageHandler(window.get(), QEvent::KeyPress, [](QWidget*, QEvent*) { return false; });
    QVERIFY(manager.Hook(window.get()) != nullptr);
    QWidget* const gone = window.get();
    window.reset();
    // The stale pointer is only compared, never dereferenced.
    QCOMPARE(manager.Hook(gone), nullptr);
  }

  void widgetMayGoBeforeItsDropTarget() {
    auto window = std::make_unique<QWidget>();
    tSimpleDropFile target(window.get());
    window.reset();
    // The target outlives its widget and then reports no control instead of keeping the old
    // pointer.
    QCOMPARE(target.Control(), nullptr);
  }
};

QTEST_MAIN(SimpleDropFileTest)
#include "SimpleDropFileTest.moc"
