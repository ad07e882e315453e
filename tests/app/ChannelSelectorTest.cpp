// The channel selector driven as a user would: combos chosen with the keyboard.
#include <QAbstractItemView>
#include <QtTest>

#include "ToolWindowsSupport.h"
#include "app/ChannelSelector.h"

using namespace orbelin;

// Each test builds its own document over fake image files and a selector bound to it. Choices made
// in the combos reach the document, and changes made to the document show in the combos.
class ChannelSelectorTest : public QObject {
  Q_OBJECT

  // Picks an item from the combo box's drop-down list with the keyboard.
  static void Choose(QComboBox& combo, int index) {
    combo.showPopup();
    QAbstractItemView* list = combo.view();
    list->setCurrentIndex(list->model()->index(index, 0));
    // Return commits the highlighted row the way a user's key press does, and the check below
    // confirms that the combo took it.
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(combo.currentIndex(), index);
  }

private slots:
  void withoutImagesOnlyTheColourRowsShow() {
    test::TFakeImageFiles files;
    TDocument document(files.Formats());
    QWidget main;
    TChannelSelector selector(document, &main);
    QCOMPARE(selector.windowTitle(), QStringLiteral("Channels"));
    // With no image, the window ends at the divider's top and shows only the colour slot rows.
    QCOMPARE(selector.height(), TChannelSelector::kDividerTop);
    QVERIFY(selector.Divider().isHidden());
    QVERIFY(!selector.SlotCombo(csRed).isEnabled());
    QCOMPARE(selector.ChannelRowCount(), 0);
    QVERIFY(selector.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QCOMPARE(selector.SlotCombo(csGray).toolTip(), QStringLiteral("Click to select the gray channel."));
  }

  void tenChannelsGiveOneRowEachAndTheirHeight() {
    test::TFakeImageFiles files;
    TDocument document(files.Formats());
    QWidget main;
    TChannelSelector selector(document, &main);
    std::vector<std::string> names = {"DAPI", "GFP", "", "a channel with a very long name indeed, too long"};
    for (int c = 4; c < 10; ++c) names.push_back("C" + std::to_string(c + 1));
    document.OpenFiles({files.AddReaderFile("ten.czi", test::RampImage(names))});

    QCOMPARE(selector.ChannelRowCount(), 10);
    // The height is 12 pixels below the divider, plus ten rows of 28 pixels (280), plus 4. The
    // same row pitch puts row 9's top at kDividerTop + 12 + 9 × 28.
    QCOMPARE(selector.height(), TChannelSelector::kDividerTop + 12 + 280 + 4);
    QVERIFY(!selector.Divider().isHidden());
    QCOMPARE(selector.ChannelLabel(0).text(), QStringLiteral("DAPI:"));
    // The third channel has an empty name, so it is labelled by its 1-based number.
    QCOMPARE(selector.ChannelLabel(2).text(), QStringLiteral("Channel 3:"));
    QCOMPARE(selector.ChannelLabel(2).toolTip(), QStringLiteral("Channel 3"));
    // A long name is cut to the label column; its hint keeps it whole.
    QVERIFY(selector.ChannelLabel(3).width() <= TChannelSelector::kLabelLimit);
    QCOMPARE(selector.ChannelLabel(3).toolTip(), QString::fromStdString(names[3]));
    QCOMPARE(selector.KindCombo(9).geometry().top(), TChannelSelector::kDividerTop + 12 + 9 * 28);
    // right() is the last pixel inside the combo, so the combo ends 8 pixels short of the client
    // width.
    QCOMPARE(selector.KindCombo(9).geometry().right(), TChannelSelector::kClientWidth - 8 - 1);
    QCOMPARE(selector.KindCombo(9).itemText(4), QStringLiteral("Primary cilium"));
    // Labels end 8 pixels before their combo boxes.
    QCOMPARE(selector.ChannelLabel(0).geometry().right() + 1 + 8, selector.KindCombo(0).geometry().left());
    QCOMPARE(selector.SlotLabel(csMagenta).geometry().right() + 1 + 8, selector.SlotCombo(csMagenta).geometry().left());

    // The colour combos: an empty item, then the names; the slots' channels chosen.
    QCOMPARE(selector.SlotCombo(csBlue).count(), 11);
    // Opening the image fills the slots on its own: blue takes the first channel and green the
    // second.
    QCOMPARE(selector.SlotCombo(csBlue).currentText(), QStringLiteral("DAPI"));
    QCOMPARE(selector.SlotCombo(csGreen).currentText(), QStringLiteral("GFP"));
    QCOMPARE(selector.KindCombo(0).currentText(), QStringLiteral("Nucleus"));

    document.CloseImages();
    QCOMPARE(selector.ChannelRowCount(), 0);
    QCOMPARE(selector.height(), TChannelSelector::kDividerTop);
  }

  void eachKindBelongsToOneChannel() {
    test::TFakeImageFiles files;
    TDocument document(files.Formats());
    TChannelSelector selector(document, nullptr);
    document.OpenFiles({files.AddReaderFile("three.czi", test::RampImage({"DAPI", "GFP", "RFP"}))});
    QCOMPARE(document.Channels().Algorithm(0), daNucleus);

    // Only one channel can hold the nucleus kind. Giving it to channel 2 takes it from channel 0,
    // which falls back to the empty kind at index 0.
    Choose(selector.KindCombo(2), daNucleus);
    QCOMPARE(selector.KindCombo(0).currentIndex(), 0);
    QCOMPARE(document.Channels().Algorithm(0), daNone);
    QCOMPARE(document.Channels().Algorithm(2), daNucleus);

    // The empty choice may repeat.
    Choose(selector.KindCombo(1), daGolgi);
    // Setting channel 1 back to the empty kind changes no other channel, because the empty kind
    // may be held by several.
    Choose(selector.KindCombo(1), daNone);
    QCOMPARE(selector.KindCombo(0).currentIndex(), 0);
    QCOMPARE(document.Channels().Algorithm(1), daNone);
    QCOMPARE(document.Channels().Algorithm(2), daNucleus);

    // A change made elsewhere shows in the combos.
    document.SetChannelAlgorithm(0, daVesicles);
    QCOMPARE(selector.KindCombo(0).currentText(), QStringLiteral("Vesicles"));
  }

  void colourCombosSetTheSlots() {
    test::TFakeImageFiles files;
    TDocument document(files.Formats());
    TChannelSelector selector(document, nullptr);
    document.OpenFiles({files.AddReaderFile("three.czi", test::RampImage({"DAPI", "GFP", "RFP"}))});
    const int64_t renders = document.RenderCount();

    // Item 0 is the empty entry, so index 2 stands for channel 1. Each slot change causes exactly
    // one render.
    Choose(selector.SlotCombo(csMagenta), 2);  // GFP
    QCOMPARE(document.Slots().SlotChannel[csMagenta], 1);
    QCOMPARE(document.RenderCount(), renders + 1);
    // Choosing the empty entry leaves the slot with no channel, stored as -1.
    Choose(selector.SlotCombo(csBlue), 0);  // the empty item
    QCOMPARE(document.Slots().SlotChannel[csBlue], -1);

    document.SetSlotChannel(csGray, 2);
    QCOMPARE(selector.SlotCombo(csGray).currentText(), QStringLiteral("RFP"));
  }

  void docksBesideTheMainWindowUnlessPutLeftOfIt() {
    test::TFakeImageFiles files;
    TDocument document(files.Formats());
    QWidget main;
    main.setGeometry(100, 80, 200, 150);
    TChannelSelector selector(document, &main);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    // The window has no frame yet at this point, so QTRY below waits until the top edges line up.
    selector.Dock(false);  // at start, before the window has a frame
    selector.show();
    QVERIFY(QTest::qWaitForWindowExposed(&selector));
    QTRY_COMPARE(selector.geometry().top(), main.geometry().top());
    // The selector's left edge is placed just past the right edge of the main window's frame.
    QCOMPARE(selector.x(), main.frameGeometry().right() + 1);

    // Near the work area's right edge it stops there.
    const QRect area = main.screen()->availableGeometry();
    // Docking would push the selector past the work area, so it is clamped to end at the area's
    // right edge.
    main.move(area.right() - 250, 80);
    selector.Dock(false);
    QCOMPARE(selector.frameGeometry().right(), area.right());

    // Put left of the main window, it stays when the main window asks again.
    main.move(300, 80);
    selector.move(10, 300);
    // Dock(true) keeps a selector that stands left of the main window where it is, while
    // Dock(false) moves it back beside the main window.
    selector.Dock(true);
    QCOMPARE(selector.pos(), QPoint(10, 300));
    selector.Dock(false);
    QCOMPARE(selector.x(), main.frameGeometry().right() + 1);

    // Rebuilding shows it and brings the histogram window just below it.
    QWidget histogram(&main, Qt::Tool);
    histogram.setGeometry(0, 0, 200, 100);
    histogram.show();
    QVERIFY(QTest::qWaitForWindowExposed(&histogram));
    selector.hide();
    // Rebuilding shows the hidden selector and moves the histogram window directly below the
    // selector's frame. DockToolWindows then aligns the histogram's left edge with the selector's.
    RebuildChannelSelector(selector, &histogram);
    QVERIFY(selector.isVisible());
    QCOMPARE(histogram.y(), selector.frameGeometry().bottom() + 1);
    DockToolWindows(&selector, &histogram);
    QCOMPARE(histogram.x(), selector.x());
  }
};

QTEST_MAIN(ChannelSelectorTest)
#include "ChannelSelectorTest.moc"
