// The action table as the user meets it: captions, keys, hints, icons, check
// marks, the "position" wording of navigation, and the rules applied.
#include <QAction>
#include <QMainWindow>
#include <QSet>
#include <QtTest>

#include "app/ActionIcons.h"
#include "app/MainActions.h"

using namespace orbelin;

class MainActionsTest : public QObject {
  Q_OBJECT
private slots:
  // Checks each action in the table: the window owns it and has it registered (so shortcuts work
  // without menus), its name comes from MainActionName, it has an icon, it is checkable exactly as
  // HasCheckMark says, and its tool tip equals its status tip wherever there is one.
  void everyActionOfTheTable() {
    QMainWindow window;
    const TMainActions actions = CreateMainActions(&window, MakeActionIcons());
    QSet<QKeySequence> keys;
    for (int index = 0; index < kMainActionCount; ++index) {
      QAction* action = actions.All()[index];
      QVERIFY(action);
      QCOMPARE(action->parent(), &window);
      QVERIFY(window.actions().contains(action));  // shortcuts work without menus
      QCOMPARE(action->objectName(), QString::fromLatin1(MainActionName(TMainAction(index))));
      QVERIFY2(!action->icon().isNull(), MainActionName(TMainAction(index)));
      QCOMPARE(action->isCheckable(), HasCheckMark(TMainAction(index)));
      if (!action->statusTip().isEmpty()) QCOMPARE(action->toolTip(), action->statusTip());
      // Shortcuts are collected across all actions, so a key used twice fails and names the key.
      for (const QKeySequence& key : action->shortcuts()) {
        QVERIFY2(!keys.contains(key), qPrintable(key.toString()));  // no key runs two actions
        keys.insert(key);
      }
    }
    // The whole table has 26 distinct shortcuts, so adding or removing a key changes this count.
    QCOMPARE(keys.size(), 26);
  }

  // Each row fixes an action's caption, its shortcuts as PortableText joined by ", ", and its
  // status tip. An empty key string means no shortcut, and an empty hint means no status tip.
  void captionsKeysAndHints_data() {
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("hint");
    QTest::newRow("red") << int(acShowRed) << "Show Red channel"
                         << "Ctrl+1, F5"
                         << "Show or hide the red channel.";
    QTest::newRow("mask") << int(acShowMask) << "Show mask"
                          << "Ctrl+M, F8"
                          << "Show detected objects or raw images. Hold CTRL key and use mouse to draw cells for "
                             "object detection.";
    QTest::newRow("copy") << int(acCopyToClipboard) << "Copy result to clipbaord"
                          << "Ctrl+C"
                          << "Copy all measurements to the clipboard (Hold CTRL to copy with trnaspose).";
    QTest::newRow("save") << int(acSaveImage) << "Save image..."
                          << "Ctrl+S"
                          << "";
    QTest::newRow("select") << int(acSelectFrame) << "Select frame"
                            << "Ctrl+F"
                            << "Select frame from a list.";
    QTest::newRow("first") << int(acFirstFrame) << "Go to first position"
                           << "Home"
                           << "Go to the first position.";
    QTest::newRow("previous") << int(acPrevFrame) << "Go to previous position"
                              << "PgUp"
                              << "Go to the previous position.";
    QTest::newRow("next") << int(acNextFrame) << "Go to next position"
                          << "PgDown"
                          << "Go to the next position.";
    QTest::newRow("last") << int(acLastFrame) << "Go to last position"
                          << "End"
                          << "Go to the last position.";
    QTest::newRow("exit") << int(acExit) << "Exit"
                          << ""
                          << "Close and quit.";
    QTest::newRow("crop") << int(acCropImage) << "Crop image"
                          << ""
                          << "To generated a crop/rotated image";
  }
  void captionsKeysAndHints() {
    QFETCH(int, action);
    QFETCH(QString, caption);
    QFETCH(QString, keys);
    QFETCH(QString, hint);
    QObject owner;
    // A plain QObject owner and an empty icon set suffice, since captions, keys and hints are
    // checked without icons or a window.
    const TMainActions actions = CreateMainActions(&owner, {});
    QAction* made = actions[TMainAction(action)];
    QCOMPARE(made->text(), caption);
    QStringList shortcuts;
    for (const QKeySequence& key : made->shortcuts()) shortcuts << key.toString(QKeySequence::PortableText);
    // Shortcuts keep their order, so red yields "Ctrl+1, F5" rather than the reverse.
    QCOMPARE(shortcuts.join(", "), keys);
    QCOMPARE(made->statusTip(), hint);
  }

  void startsInTheNoImageStateAndFollowsTheRules() {
    QObject owner;
    const TMainActions actions = CreateMainActions(&owner, {});
    // With no image, slot-specific and background actions are hidden. Red stays visible but
    // disabled, navigation is disabled, and opening files is enabled.
    QVERIFY(!actions[acSelectBackground]->isVisible());
    QVERIFY(!actions[acNoBackgroundSub]->isVisible());
    QVERIFY(!actions[acShowMagenta]->isVisible());
    QVERIFY(actions[acShowRed]->isVisible());
    QVERIFY(!actions[acShowRed]->isEnabled());
    QVERIFY(!actions[acNextFrame]->isEnabled());
    QVERIFY(actions[acOpenFiles]->isEnabled());

    // One channel, two frames, at frame 0. Magenta is assigned channel 0 but hidden, and half zoom
    // is on.
    TActionRuleInput input;
    input.ChannelCount = 1;
    input.FrameCount = 2;
    input.CurrentFrame = 0;
    input.SlotChannel[csMagenta] = 0;
    input.SlotVisible[csMagenta] = false;
    input.ZoomHalf = true;
    // States are computed from the input first, then pushed onto the actions; both steps are
    // needed for any change to show.
    ApplyMainActionStates(actions, MainActionStates(input));
    QVERIFY(actions[acShowMagenta]->isVisible());
    QVERIFY(actions[acShowMagenta]->isEnabled());
    // Magenta becomes visible and enabled once its slot has a channel, but stays unchecked because
    // the slot is not visible.
    QVERIFY(!actions[acShowMagenta]->isChecked());
    QVERIFY(actions[acZoomHalf]->isChecked());
    QVERIFY(actions[acNextFrame]->isEnabled());
    // At the first of two frames, next is enabled and previous is not; the background action stays
    // hidden.
    QVERIFY(!actions[acPrevFrame]->isEnabled());
    QVERIFY(!actions[acNoBackgroundSub]->isVisible());
  }
};

QTEST_MAIN(MainActionsTest)
#include "MainActionsTest.moc"
