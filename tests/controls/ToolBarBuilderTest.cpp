/*
 * Qt Test suite for ToolBarButtonSize and BuildToolBar, which fills a tool bar from one mixed
 * list. In that list an action or caption string makes a button, "-" a separator, "|" a divider,
 * and a menu, image index or click handler changes the item made just before it. Tests check
 * button and spacer sizes, that a menu turns the previous button into a split drop-down,
 * left-to-right placement in list order, the click handler's sender, and the error raised when a
 * modifying item comes before anything it could modify.
 */
#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include "controls/ToolBarBuilder.h"
#include "foundation/Exceptions.h"

using namespace orbelin;

class ToolBarBuilderTest : public QObject {
  Q_OBJECT
private slots:
  void buttonSizeFollowsTheIconSize() {
    // 16 px icons give 23 by 24; a second argument changes only the height, 13 raising it from 44
    // to 59.
    QCOMPARE(ToolBarButtonSize({32, 32}), QSize(41, 44));
    QCOMPARE(ToolBarButtonSize({16, 16}), QSize(23, 24));
    QCOMPARE(ToolBarButtonSize({32, 32}, 13), QSize(41, 59));
  }

  void separatorDividerAndDropDownInListOrder() {
    QMainWindow window;
    auto* toolBar = window.addToolBar("Tools");
    QImage icon(32, 32, QImage::Format_ARGB32);
    icon.fill(Qt::blue);
    QAction open(QIcon(QPixmap::fromImage(icon)), "Open", &window);
    QAction select(QIcon(QPixmap::fromImage(icon)), "Select", &window);
    QMenu frames;
    // Six items make five actions: the menu attaches to Select instead of adding one, and
    // "Caption" becomes a text button.
    BuildToolBar(toolBar, {&open, "-", &select, &frames, "|", "Caption"}, {icon});
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    auto* openButton = qobject_cast<QToolButton*>(toolBar->widgetForAction(&open));
    auto* selectButton = qobject_cast<QToolButton*>(toolBar->widgetForAction(&select));
    QVERIFY(openButton && selectButton);
    QCOMPARE(openButton->size(), QSize(41, 44));
    QVERIFY(!openButton->menu());
    QCOMPARE(selectButton->menu(), &frames);
    QCOMPARE(selectButton->popupMode(), QToolButton::MenuButtonPopup);
    QCOMPARE(selectButton->height(), 44);
    QVERIFY(selectButton->width() > 41);  // room for the arrow

    const QList<QAction*> items = toolBar->actions();
    QCOMPARE(items.size(), 5);
    QWidget* separator = toolBar->widgetForAction(items[1]);
    QWidget* divider = toolBar->widgetForAction(items[3]);
    // The separator and the divider are spacer widgets of fixed widths, 7 and 13.
    QCOMPARE(separator->width(), 7);
    QCOMPARE(divider->width(), 13);
    auto* caption = qobject_cast<QToolButton*>(toolBar->widgetForAction(items[4]));
    QCOMPARE(caption->text(), QStringLiteral("Caption"));
    QCOMPARE(caption->height(), 44);
    int left = -1;
    // Strictly increasing x shows that the widgets sit in list order.
    for (QAction* item : items) {
      const int x = toolBar->widgetForAction(item)->x();
      QVERIFY(x > left);
      left = x;
    }
  }

  void clickHandlerGetsTheButton() {
    QToolBar toolBar;
    QObject* sender = nullptr;
    // The handler follows the "Go" caption and attaches to its button; the sender is the button,
    // not its action.
    BuildToolBar(&toolBar, {"Go", TClickHandler{[&sender](QObject* from) { sender = from; }}});
    auto* button = qobject_cast<QToolButton*>(toolBar.widgetForAction(toolBar.actions()[0]));
    toolBar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&toolBar));
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(sender, button);
  }

  void misplacedItemsRaise_data() {
    // kept is how many actions exist when the error is raised: the first three lists fail at their
    // first item, and the fourth has already added a when it reaches the tool bar, which is
    // neither action nor menu.
    QTest::addColumn<int>("kept");
    QTest::newRow("image index first") << 0;
    QTest::newRow("click handler first") << 0;
    QTest::newRow("popup first") << 0;
    QTest::newRow("neither action nor menu") << 1;
  }
  void misplacedItemsRaise() {
    QFETCH(int, kept);
    QToolBar toolBar;
    QMenu popup;
    QAction a("a", &toolBar);
    const QString row = QTest::currentDataTag();
    TBuildList list;
    if (row == "image index first") list = {0, &a, "-"};
    if (row == "click handler first") list = {TClickHandler{[](QObject*) {}}, &a};
    if (row == "popup first") list = {&popup, &a};
    if (row == "neither action nor menu") list = {&a, &toolBar, "x"};
    try {
      BuildToolBar(&toolBar, list);
      QFAIL("no error raised");
    } catch (const Exception& error) {
      QCOMPARE(QString::fromStdString(error.Message()),
               QStringLiteral("Menu item/ToolButton must be created before making any changes."));
    }
    // What was built before the error stays on the tool bar.
    QCOMPARE(toolBar.actions().size(), kept);
  }
};

QTEST_MAIN(ToolBarBuilderTest)
#include "ToolBarBuilderTest.moc"
