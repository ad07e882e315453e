/*
 * Checks BuildMenu and BuildMenuItems, which turn a flat list into menu entries. Strings become
 * captions and "-" becomes a separator. "<" and ">" open and close a submenu under the entry
 * before them. QAction pointers are added as they are, and a QMenu pointer takes over the entry
 * before it as a submenu. An int or a TClickHandler gives an image index or a click handler to the
 * preceding entry. A misplaced item raises Exception and keeps the entries built so far; Captions
 * turns a menu into strings for comparison.
 */
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QToolBar>
#include <QtTest>

#include "controls/MenuBuilder.h"
#include "foundation/Exceptions.h"

using namespace orbelin;

namespace {

QStringList Captions(const QWidget* menu) {
  QStringList captions;
  for (const QAction* action : menu->actions())
    // A separator's text would show as a section title, so "-" stands for a bare one only.
    captions << (action->isSeparator() ? QStringLiteral("-") + action->text() : action->text());
  return captions;
}

}  // namespace

class MenuBuilderTest : public QObject {
  Q_OBJECT
private slots:
  void submenuBetweenMarkersWithSeparator() {
    QMenuBar bar;
    QAction open("Open", &bar), exit("Exit", &bar);
    // "<" makes the "File" caption a submenu, and ">" returns to the bar for "Edit".
    BuildMenu(&bar, {"File", "<", &open, "-", &exit, ">", "Edit"});
    QCOMPARE(Captions(&bar), QStringList({"File", "Edit"}));
    QMenu* file = bar.actions()[0]->menu();
    QVERIFY(file);
    QCOMPARE(Captions(file), QStringList({"Open", "-", "Exit"}));
    QCOMPARE(file->actions()[0], &open);  // the action itself, so it shows and runs as everywhere
    // "Edit" is followed by no "<", so it stays a plain item.
    QVERIFY(!bar.actions()[1]->menu());
  }

  void nestedLevelsAndAListEndingInsideASubmenu() {
    QMenu menu;
    QAction a("a", &menu), b("b", &menu);
    // The list ends inside the "Next" submenu without a ">", and x and y still land in it.
    BuildMenu(&menu, {"Outer", "<", "Inner", "<", &a, ">", &b, ">", "Next", "<", "x", "y"});
    QCOMPARE(Captions(&menu), QStringList({"Outer", "Next"}));
    QMenu* outer = menu.actions()[0]->menu();
    QCOMPARE(Captions(outer), QStringList({"Inner", "b"}));
    QCOMPARE(Captions(outer->actions()[0]->menu()), QStringList({"a"}));
    QCOMPARE(Captions(menu.actions()[1]->menu()), QStringList({"x", "y"}));
  }

  void closingMarkerAtTheTopEndsTheBuild() {
    QMenu menu;
    QAction a("a", &menu), b("b", &menu);
    // A ">" with no open submenu ends the build, so "b" and "c" are dropped.
    BuildMenu(&menu, {&a, ">", &b, "c"});
    QCOMPARE(Captions(&menu), QStringList({"a"}));
  }

  void appendsAfterExistingItems() {
    QMenu menu;
    menu.addAction("first");
    // BuildMenuItems adds after "first" rather than clearing the menu.
    BuildMenuItems(&menu, {"second", "-", "third"});
    QCOMPARE(Captions(&menu), QStringList({"first", "second", "-", "third"}));
  }

  void misplacedItemsRaiseAndKeepWhatWasBuilt_data() {
    QTest::addColumn<int>("kept");
    QTest::newRow("image index first") << 0;
    QTest::newRow("click handler first") << 0;
    QTest::newRow("submenu first") << 0;
    // Kept 2: the action and the separator built before the misplaced "<" raised.
    QTest::newRow("submenu after separator") << 2;
    QTest::newRow("popup first") << 0;
    // Kept 1: only the action before the toolbar.
    QTest::newRow("neither action nor menu") << 1;
  }
  void misplacedItemsRaiseAndKeepWhatWasBuilt() {
    QFETCH(int, kept);
    QMenu menu;
    QToolBar notAnItem;
    QMenu popup;
    QAction a("a", &menu);
    const QString row = QTest::currentDataTag();
    TBuildList list;
    if (row == "image index first") list = {3, "x"};
    if (row == "click handler first") list = {TClickHandler{[](QObject*) {}}, "x"};
    if (row == "submenu first") list = {"<", "x", ">"};
    if (row == "submenu after separator") list = {&a, "-", "<", "x", ">"};
    if (row == "neither action nor menu") list = {&a, &notAnItem, "x"};
    if (row == "popup first") list = {&popup, "x"};
    try {
      BuildMenu(&menu, list);
      QFAIL("no error raised");
    } catch (const Exception& error) {
      QCOMPARE(QString::fromStdString(error.Message()),
               QStringLiteral("Menu item/ToolButton must be created before making any changes."));
    }
    QCOMPARE(menu.actions().size(), kept);
  }

  void popupBecomesASharedSubmenu() {
    QMenuBar bar;
    QMenu contrast;
    QAction histograms("Show histograms", &bar), zoom("Zoom", &bar);
    contrast.addAction(&histograms);
    BuildMenu(&bar, {"View", "<", &zoom, "Contrast", &contrast, &histograms, ">"});
    QMenu* view = bar.actions()[0]->menu();
    QCOMPARE(Captions(view), QStringList({"Zoom", "Contrast", "Show histograms"}));
    QAction* item = view->actions()[1];
    // The popup's own menu action takes the caption's place, so view lists the same object.
    QCOMPARE(item, contrast.menuAction());
    QCOMPARE(item->menu(), &contrast);
    // Items added to the popup later show in the submenu too: they are the same menu.
    contrast.addAction("Full range");
    QCOMPARE(Captions(item->menu()), QStringList({"Show histograms", "Full range"}));
    // The caption item it replaced is gone from every list.
    QCOMPARE(view->actions().size(), 3);
  }

  void popupReplacingAnActionFollowsIt() {
    QMenu menu;
    QMenu popup;
    QAction contrast("Contrast", &menu);
    contrast.setStatusTip("Set displaying contrast.");
    contrast.setEnabled(false);
    contrast.setObjectName("acContrast");
    // The popup's item takes the replaced action's text, status tip, object name and enabled
    // state.
    BuildMenu(&menu, {&contrast, &popup});
    QAction* item = menu.actions().value(0);
    QCOMPARE(item, popup.menuAction());
    QCOMPARE(item->text(), QStringLiteral("Contrast"));
    QCOMPARE(item->statusTip(), QStringLiteral("Set displaying contrast."));
    QCOMPARE(item->objectName(), QStringLiteral("acContrast"));
    QVERIFY(!item->isEnabled());
    contrast.setEnabled(true);  // the caller's action lives on and leads
    QVERIFY(item->isEnabled());
  }

  void imageIndexAndClickHandlerActOnTheItemBefore() {
    QMenu menu;
    QImage dot(8, 8, QImage::Format_ARGB32);
    dot.fill(Qt::red);
    QObject* sender = nullptr;
    // The image list holds one picture, so index 0 gives "Pick" an icon and index 5 gives "Other"
    // none. The handler receives the triggered action.
    BuildMenu(&menu, {"Pick", 0, TClickHandler{[&sender](QObject* from) { sender = from; }}, "Other", 5}, {dot});
    QAction* pick = menu.actions()[0];
    QVERIFY(!pick->icon().isNull());
    QVERIFY(menu.actions()[1]->icon().isNull());  // outside the image list
    pick->trigger();
    QCOMPARE(sender, pick);
  }

  void hotKeyMarkersOnlySetTheMode() {
    QMenu menu;
    BuildMenu(&menu, {"$Km", "a"});
    // "$Km" and "$Kp" add no entries; the last marker built decides the mode.
    QCOMPARE(MenuHotKeyMode(), hkManual);
    BuildMenu(&menu, {"b", "$Kp"});
    QCOMPARE(MenuHotKeyMode(), hkInherited);
    QCOMPARE(Captions(&menu), QStringList({"a", "b"}));
  }
};

QTEST_MAIN(MenuBuilderTest)
#include "MenuBuilderTest.moc"
