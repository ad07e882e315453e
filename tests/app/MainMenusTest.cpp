// The main window's menus and tool bar built from their lists on a real
// window: captions and order, separators, the shared "Contrast" submenu, the
// drop-downs, the contrast checks and the frame menu.
#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include "app/ActionIcons.h"
#include "app/MainMenus.h"
#include "controls/ToolBarBuilder.h"

using namespace orbelin;

namespace {

// Lists an action container's texts in order. A separator becomes "-" followed by its text, so a
// titled section reads "-Title" and a bare separator just "-".
QStringList Captions(const QWidget* menu) {
  QStringList captions;
  for (const QAction* action : menu->actions())
    // A separator's text would show as a section title, so "-" stands for a bare one only.
    captions << (action->isSeparator() ? QStringLiteral("-") + action->text() : action->text());
  return captions;
}

// The seven show captions in menu order, with green first; the View menu and the image menu both
// begin with them.
const QStringList kShowColours = {"Show Green channel",    "Show Red channel",  "Show Blue channel",
                                  "Show Magenta channel",  "Show Cyan channel", "Show Yellow channel",
                                  "Show Grayscale channel"};

}  // namespace

class MainMenusTest : public QObject {
  Q_OBJECT
private:
  // init and cleanup give each test a fresh window. Deleting it frees the actions parented to it,
  // and actions_ and menus_ are reassigned by the next init.
  QMainWindow* window_ = nullptr;
  TMainActions actions_;
  TMainMenus menus_;

private slots:
  void init() {
    window_ = new QMainWindow;
    actions_ = CreateMainActions(window_, MakeActionIcons());
    menus_ = BuildMainWindowMenus(window_, actions_);
  }
  void cleanup() { delete window_; }

  void mainMenu() {
    QMenuBar* bar = window_->menuBar();
    // Top-level menus in bar order; the indices used below follow this order.
    QCOMPARE(Captions(bar), QStringList({"File", "View", "Edit", "About"}));
    QCOMPARE(Captions(bar->actions()[0]->menu()), QStringList({"Open files...", "-", "Close image", "-", "Exit"}));
    // The View menu has seven show items, a separator, grayscale and selector, a separator, the
    // Contrast submenu and histograms, a separator, and zoom.
    QCOMPARE(Captions(bar->actions()[1]->menu()),
             kShowColours + QStringList({"-", "Show single-channel image in grayscale", "Show channel selector...", "-",
                                         "Contrast", "Show histograms", "-", "Zoom to half size"}));
    QCOMPARE(Captions(bar->actions()[2]->menu()),
             QStringList({"Results...", "Copy result to clipbaord", "Copy image", "Crop image"}));
    QCOMPARE(Captions(bar->actions()[3]->menu()), QStringList({"About..."}));
  }

  void contrastPopupIsAlsoTheViewSubmenu() {
    // The contrast popup holds histograms, a separator, "Full range", then eleven "High" levels
    // from 0% to 10%.
    QStringList expected = {"Show histograms", "-", "Full range"};
    for (const char* high : {"0", "0.01", "0.02", "0.05", "0.1", "0.2", "0.5", "1", "2", "5", "10"})
      expected << QStringLiteral("High = %1%").arg(high);
    QCOMPARE(Captions(menus_.Contrast.Menu), expected);
    QMenu* view = window_->menuBar()->actions()[1]->menu();
    // Index 11: the show items are 0 to 6, the separator 7, grayscale 8, selector 9, separator 10,
    // then Contrast.
    QAction* submenu = view->actions()[11];
    QCOMPARE(submenu, menus_.ViewContrastItem);
    QCOMPARE(submenu->menu(), menus_.Contrast.Menu);
    QCOMPARE(menus_.Contrast.Items.front()->data().toInt(), -1);
    QCOMPARE(menus_.Contrast.Items.back()->data().toInt(), 1000);
    // Every contrast item is checkable and nothing is checked until MarkContrastItem runs.
    for (QAction* item : menus_.Contrast.Items) QVERIFY(item->isCheckable() && !item->isChecked());

    // Mask mode disables the contrast choices in both places.
    TActionRuleInput input;
    input.ShowMask = true;
    const TMainActionStates states = MainActionStates(input);
    ApplyMainActionStates(actions_, states);
    // The View submenu entry is a separate action from acContrast, so menu states must be applied
    // as well as action states for both to be disabled.
    ApplyMenuStates(menus_, states);
    QVERIFY(!actions_[acContrast]->isEnabled());
    QVERIFY(!submenu->isEnabled());
  }

  void contrastCheckMarkGoesToTheNearestItem() {
    // Each value checks the nearest item. A negative value gives "Full range", and 0.0003 (0.03%)
    // lies nearer 0.02% than 0.05%. 0.999 is beyond every level, so the 10% item is checked.
    const std::pair<double, QString> cases[] = {{0.01, "High = 1%"},
                                                {-0.001, "Full range"},
                                                {0.0, "High = 0%"},
                                                {0.0003, "High = 0.02%"},
                                                {0.999, "High = 10%"}};
    for (const auto& [contrast, caption] : cases) {
      MarkContrastItem(menus_.Contrast, contrast);
      QStringList checked;
      for (QAction* action : menus_.Contrast.Menu->actions())
        if (action->isChecked()) checked << action->text();
      // Exactly one item is checked each time, so marking a new value clears the previous mark.
      QCOMPARE(checked, QStringList{caption});
    }
  }

  void imageMenuWithPositionWording() {
    // The image pop-up uses "position" wording for navigation and ends with "Save image...", which
    // the Edit menu lacks.
    QCOMPARE(Captions(menus_.ImageMenu),
             kShowColours + QStringList({"-", "Show single-channel image in grayscale", "-", "Zoom to half size", "-",
                                         "Go to first position", "Go to previous position", "Go to next position",
                                         "Go to last position", "-", "Results...", "Copy result to clipbaord",
                                         "Copy image", "Save image..."}));
  }

  void frameMenuRebuiltWithTheFrames() {
    // Before any rebuild, the frame menu holds only previous, next and a separator.
    QCOMPARE(Captions(menus_.FrameMenu), QStringList({"Go to previous position", "Go to next position", "-"}));
    int wanted = -1;
    const QStringList frames = {"Position 1 (0 cells selected)", "Position 2 (3 cells selected)",
                                "Position 3 (1 cells selected)"};
    // The menu is rebuilt twice with frame 1 current; the result must equal a single rebuild.
    for (int round = 0; round < 2; ++round)  // a second pop-up replaces, never adds
      RebuildFrameMenu(menus_.FrameMenu, actions_, frames, 1, [&wanted](int frame) { wanted = frame; });
    QCOMPARE(Captions(menus_.FrameMenu), QStringList({"Go to previous position", "Go to next position", "-"}) + frames);
    const QList<QAction*> items = menus_.FrameMenu->actions();
    // Frame items start at index 3, so the current frame 1 is item 4 and it alone is checked.
    QVERIFY(!items[3]->isChecked() && items[4]->isChecked() && !items[5]->isChecked());
    items[5]->trigger();
    // The callback receives the zero-based frame index of the triggered item.
    QCOMPARE(wanted, 2);
    // The menu reuses the shared action object rather than a copy.
    QCOMPARE(items[0], actions_[acPrevFrame]);
  }

  void toolBarButtonsSeparatorsAndDropDowns() {
    QToolBar* toolBar = menus_.ToolBar;
    QStringList layout;
    for (QAction* item : toolBar->actions()) {
      // A tool button with a menu is marked " v" and must use MenuButtonPopup exactly when it has
      // a menu. Any other widget must be a separator of width kToolBarSeparatorWidth.
      if (auto* button = qobject_cast<QToolButton*>(toolBar->widgetForAction(item))) {
        layout << item->objectName() + (button->menu() ? QStringLiteral(" v") : QString());
        QCOMPARE(button->popupMode() == QToolButton::MenuButtonPopup, bool(button->menu()));
      } else {
        QCOMPARE(toolBar->widgetForAction(item)->maximumWidth(), kToolBarSeparatorWidth);
        layout << QStringLiteral("-");
      }
    }
    QCOMPARE(layout, QStringList({"acOpenFiles",
                                  "-",
                                  "acSelectFrame v",
                                  "-",
                                  "acShowGreen",
                                  "acShowRed",
                                  "acShowBlue",
                                  "acShowMagenta",
                                  "acShowCyan",
                                  "acShowYellow",
                                  "acShowGray",
                                  "-",
                                  "acForceGrayScale",
                                  "acShowSelector",
                                  "-",
                                  "acShowMask",
                                  "acShowResultForm",
                                  "acCopyToClipboard",
                                  "-",
                                  "acCopyImage",
                                  "acCropImage",
                                  "-",
                                  "acShowHistograms",
                                  "acContrast v",
                                  "acZoomHalf",
                                  "-",
                                  "acExit"}));
    auto* selectFrame = qobject_cast<QToolButton*>(toolBar->widgetForAction(actions_[acSelectFrame]));
    auto* contrast = qobject_cast<QToolButton*>(toolBar->widgetForAction(actions_[acContrast]));
    // The two drop-downs show the same menu objects used elsewhere: the frame menu and the
    // contrast popup.
    QCOMPARE(selectFrame->menu(), menus_.FrameMenu);
    QCOMPARE(contrast->menu(), menus_.Contrast.Menu);
    auto* open = qobject_cast<QToolButton*>(toolBar->widgetForAction(actions_[acOpenFiles]));
    // Equal minimum and maximum sizes pin the open button at 41 × 44.
    QCOMPARE(open->minimumSize(), QSize(41, 44));
    QCOMPARE(open->maximumSize(), QSize(41, 44));
  }
};

QTEST_MAIN(MainMenusTest)
#include "MainMenusTest.moc"
