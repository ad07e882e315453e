#pragma once
// The main window's run-time menus and tool bar, built from their lists with
// BuildMenu and BuildToolBar:
//   the contrast popup   "Show histograms", -, "Full range", "High = 0%" ... "High = 10%"
//   the main menu        File, View (with the contrast popup as its "Contrast" submenu), Edit, About
//   the image menu       the view's context menu
//   the frame menu       previous, next, -, then one item per frame (RebuildFrameMenu)
//   the tool bar         32 x 32 icons, drop-downs on "Select frame" and "Contrast"
// Nothing is connected here except the frame items' go-to handler; the window
// connects the contrast items (tag in data(): SetContrast(tag / 10000.0)),
// calls RebuildFrameMenu from the frame menu's aboutToShow, and pops the
// image menu up on the view's context-menu request.
#include <QStringList>
#include <array>
#include <functional>

#include "app/MainActions.h"
#include "controls/BuildList.h"
#include "document/Contrast.h"

class QAction;
class QMainWindow;
class QMenu;
class QToolBar;

namespace orbelin {

struct TContrastMenu {
  QMenu* Menu = nullptr;
  // The twelve contrast items in kContrastItemTags order; each is checkable
  // and carries its tag in data().
  std::array<QAction*, kContrastItemTags.size()> Items{};
};

struct TMainMenus {
  TContrastMenu Contrast;
  QToolBar* ToolBar = nullptr;
  QMenu* ImageMenu = nullptr;
  QMenu* FrameMenu = nullptr;
  // The View menu's "Contrast" submenu item; enabled with acContrast (ApplyMenuStates).
  QAction* ViewContrastItem = nullptr;
};

// Builds everything above on window in the order the window is made: the
// contrast popup, the tool bar (added at the top), the main menu (the
// window's menu bar), the image menu and the frame menu's fixed part.
TMainMenus BuildMainWindowMenus(QMainWindow* window, const TMainActions& actions);

// The build lists, one per menu; the menus passed in are the popups that the
// lists show as a submenu or as drop-downs.
TBuildList ContrastMenuList(const TMainActions& actions);
TBuildList MainMenuList(const TMainActions& actions, QMenu* contrastMenu);
TBuildList ImageMenuList(const TMainActions& actions);
TBuildList FrameMenuFixedList(const TMainActions& actions);
TBuildList ToolBarList(const TMainActions& actions, QMenu* frameMenu, QMenu* contrastMenu);

// Checks the contrast item nearest to contrast (the first of equals) and clears the others.
void MarkContrastItem(const TContrastMenu& menu, double contrast);

// The menu states that are not an action's: the "Contrast" submenu follows acContrast.
void ApplyMenuStates(const TMainMenus& menus, const TMainActionStates& states);

// Empties the frame menu and fills it again: previous, next, -, then one item
// per caption (ImageSet::FrameMenuCaption), the current frame's checked,
// each calling goToFrame with its index.
void RebuildFrameMenu(QMenu* frameMenu, const TMainActions& actions, const QStringList& captions, int currentFrame,
                      const std::function<void(int)>& goToFrame);

}  // namespace orbelin
