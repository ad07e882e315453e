/*
 * Turns the main actions into build lists and hands them to BuildMenu and BuildToolBar. A build
 * list mixes actions, captions, "-" separators, the "<" and ">" markers around a top-level menu's
 * entries, popup menus and click handlers. BuildMainWindowMenus creates the popups before the
 * lists that embed them, then finds the generated contrast items as the popup's last entries and
 * makes them checkable, with their tags. Later, MarkContrastItem moves the contrast check mark,
 * and RebuildFrameMenu refills the frame menu with one checkable item per frame.
 */
#include "app/MainMenus.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include "app/ActionIcons.h"
#include "controls/MenuBuilder.h"
#include "controls/ToolBarBuilder.h"

namespace orbelin {

namespace {

// Green, Red, Blue, Magenta, Cyan, Yellow, Grayscale: the slots' order.
void AppendShowColourActions(TBuildList& list, const TMainActions& actions) {
  // Each slot is mapped through ShowActionOfSlot, so the colours appear in slot order rather than
  // in the action table's order.
  for (int slot = 0; slot < kColorSlotCount; ++slot) list.emplace_back(actions[ShowActionOfSlot(TColorSlot(slot))]);
}

// Concatenates the parts in the order given, so a fixed group and the colour run can be written as
// separate braces.
TBuildList Joined(std::initializer_list<TBuildList> parts) {
  TBuildList list;
  for (const auto& part : parts) list.insert(list.end(), part.begin(), part.end());
  return list;
}

TBuildList ShowColourActions(const TMainActions& actions) {
  TBuildList list;
  AppendShowColourActions(list, actions);
  return list;
}

}  // namespace

TBuildList ContrastMenuList(const TMainActions& actions) {
  // The contrast items come after these two entries; BuildMainWindowMenus relies on them being the
  // menu's last entries.
  TBuildList list = {actions[acShowHistograms], "-"};
  // Only the captions are added here; the check mark and the tag are set after the menu is built.
  for (const int32_t tag : kContrastItemTags) list.emplace_back(ContrastItemCaption(tag));
  return list;
}

// The contrast popup is shown here as the "Contrast" submenu, and acShowHistograms appears in
// both; a shared QAction keeps one state wherever it is shown.
TBuildList MainMenuList(const TMainActions& actions, QMenu* contrastMenu) {
  return Joined({
      {"File", "<", actions[acOpenFiles], "-", actions[acCloseFile], "-", actions[acExit], ">"},
      {"View", "<"},
      ShowColourActions(actions),
      {"-", actions[acForceGrayScale], actions[acShowSelector], "-", "Contrast", contrastMenu,
       actions[acShowHistograms], "-", actions[acZoomHalf], ">"},
      {"Edit", "<", actions[acShowResultForm], actions[acCopyToClipboard], actions[acCopyImage], actions[acCropImage],
       ">"},
      {"About", "<", actions[acAbout], ">"},
  });
}

TBuildList ImageMenuList(const TMainActions& actions) {
  return Joined({
      ShowColourActions(actions),
      {"-", actions[acForceGrayScale], "-", actions[acZoomHalf], "-", actions[acFirstFrame], actions[acPrevFrame],
       actions[acNextFrame], actions[acLastFrame], "-", actions[acShowResultForm], actions[acCopyToClipboard],
       actions[acCopyImage], actions[acSaveImage]},
  });
}

// Used both at build time and by RebuildFrameMenu, so the fixed part is the same each time.
TBuildList FrameMenuFixedList(const TMainActions& actions) { return {actions[acPrevFrame], actions[acNextFrame], "-"}; }

TBuildList ToolBarList(const TMainActions& actions, QMenu* frameMenu, QMenu* contrastMenu) {
  return Joined({
      {actions[acOpenFiles], "-", actions[acSelectFrame], frameMenu, "-"},
      ShowColourActions(actions),
      {"-", actions[acForceGrayScale], actions[acShowSelector], "-", actions[acShowMask], actions[acShowResultForm],
       actions[acCopyToClipboard], "-", actions[acCopyImage], actions[acCropImage], "-", actions[acShowHistograms],
       actions[acContrast], contrastMenu, actions[acZoomHalf], "-", actions[acExit]},
  });
}

TMainMenus BuildMainWindowMenus(QMainWindow* window, const TMainActions& actions) {
  TMainMenus menus;
  menus.Contrast.Menu = new QMenu(window);
  BuildMenu(menus.Contrast.Menu, ContrastMenuList(actions));
  const QList<QAction*> contrastEntries = menus.Contrast.Menu->actions();
  // Counting from the end finds the contrast items whatever BuildMenu made of the entries before
  // them.
  const qsizetype firstItem = contrastEntries.size() - qsizetype(kContrastItemTags.size());
  for (size_t i = 0; i < kContrastItemTags.size(); ++i) {
    QAction* item = contrastEntries[firstItem + qsizetype(i)];
    item->setCheckable(true);
    // The tag travels in data() so that one handler can serve every item.
    item->setData(kContrastItemTags[i]);
    menus.Contrast.Items[i] = item;
  }

  // The frame menu exists before the tool bar, whose "Select frame" drops it down.
  menus.FrameMenu = new QMenu(window);
  menus.ToolBar = window->addToolBar(QStringLiteral("Tools"));
  menus.ToolBar->setObjectName(QStringLiteral("MainToolBar"));
  menus.ToolBar->setIconSize(QSize(kActionIconSize, kActionIconSize));
  BuildToolBar(menus.ToolBar, ToolBarList(actions, menus.FrameMenu, menus.Contrast.Menu));

  BuildMenu(window->menuBar(), MainMenuList(actions, menus.Contrast.Menu));
  // The popup's menuAction stands for the View menu's "Contrast" entry, which ApplyMenuStates
  // enables and disables.
  menus.ViewContrastItem = menus.Contrast.Menu->menuAction();

  menus.ImageMenu = new QMenu(window);
  BuildMenu(menus.ImageMenu, ImageMenuList(actions));
  // Only the fixed part is built here; RebuildFrameMenu adds the frame items later.
  BuildMenu(menus.FrameMenu, FrameMenuFixedList(actions));
  return menus;
}

void MarkContrastItem(const TContrastMenu& menu, double contrast) {
  const int32_t nearest = NearestContrastItem(contrast);
  // An index outside 0 to Items.size() - 1 leaves every item unchecked.
  for (size_t i = 0; i < menu.Items.size(); ++i) menu.Items[i]->setChecked(int32_t(i) == nearest);
}

void ApplyMenuStates(const TMainMenus& menus, const TMainActionStates& states) {
  // Follows acContrast's enabled flag only; the submenu's visibility is left as it is.
  menus.ViewContrastItem->setEnabled(states[acContrast].Enabled);
}

void RebuildFrameMenu(QMenu* frameMenu, const TMainActions& actions, const QStringList& captions, int currentFrame,
                      const std::function<void(int)>& goToFrame) {
  frameMenu->clear();  // deletes the old frame items, leaves the actions
  TBuildList list = FrameMenuFixedList(actions);
  for (int frame = 0; frame < captions.size(); ++frame) {
    list.emplace_back(captions[frame]);
    // frame is captured by value, so the third caption's item calls goToFrame(2); the sender
    // argument is ignored.
    list.emplace_back(TClickHandler{[goToFrame, frame](QObject*) { goToFrame(frame); }});
  }
  BuildMenu(frameMenu, list);
  const QList<QAction*> items = frameMenu->actions();
  // The frame items are the trailing captions.size() entries, found the same way as the contrast
  // items.
  const qsizetype first = items.size() - captions.size();
  for (int frame = 0; frame < captions.size(); ++frame) {
    QAction* item = items[first + frame];
    item->setCheckable(true);
    // A currentFrame outside the captions' range, such as -1, checks no item.
    item->setChecked(frame == currentFrame);
  }
}

}  // namespace orbelin
