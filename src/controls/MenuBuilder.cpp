/*
 * Turns a flat build list into QActions and QMenus under a menu bar or a menu. TMenuBuild reads
 * the list once, and a single position is shared by every nesting level. Text items create
 * actions, "<" recurses into the current action's submenu and ">" returns from it. Image, handler
 * and popup items change the most recent action, and a popup swaps that action for the popup's own
 * menu action through ReplaceByPopup. The hot-key markers only update a mode kept in this file
 * between builds.
 */
#include "controls/MenuBuilder.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace orbelin {

namespace {

// Shared by every build and read through MenuHotKeyMode, so a marker in one list changes the mode
// that later builds see too.
TMenuHotKeyMode hotKeyMode = hkInherited;

// Makes a popup menu's own item take the place of item in parent, looking
// like it; the popup keeps using that item, so both show the same entries.
QAction* ReplaceByPopup(QWidget* parent, QAction* item, bool itemIsOwn, QMenu* popup) {
  QAction* inserted = popup->menuAction();
  // The current item may already be this popup's menu action, as when the same popup follows
  // itself, and then there is nothing to replace.
  if (inserted == item) return item;
  // Inserted before item, so it takes item's place once item is removed.
  parent->insertAction(item, inserted);
  const auto copyLook = [item, inserted] {
    inserted->setEnabled(item->isEnabled());
    inserted->setStatusTip(item->statusTip());
    inserted->setToolTip(item->toolTip());
    inserted->setIcon(item->icon());
    inserted->setText(item->text());
    inserted->setVisible(item->isVisible());
    inserted->setCheckable(item->isCheckable());
    inserted->setChecked(item->isChecked());
  };
  copyLook();
  // A caller's action keeps living: the submenu goes on following it.
  if (!itemIsOwn) QObject::connect(item, &QAction::changed, inserted, copyLook);
  parent->removeAction(item);
  // The name is copied so that lookups by objectName find the replacement.
  inserted->setObjectName(item->objectName());
  // Only actions this builder created are deleted; by then copyLook has run, and no connection
  // refers to item.
  if (itemIsOwn) delete item;
  return inserted;
}

QMenu* SubmenuOf(QWidget* parent, QAction* item) {
  // An item that already has a menu keeps it, so a second "<" after the same item adds to the same
  // submenu.
  if (auto* menu = item->menu()) return menu;
  // The new menu takes the item's text as its title and is parented to the widget the item went
  // into.
  auto* menu = new QMenu(item->text(), parent);
  item->setMenu(menu);
  return menu;
}

class TMenuBuild {
public:
  // Both lists are held by reference and must outlive the builder; BuildMenuItems keeps it for one
  // call only.
  TMenuBuild(const TBuildList& items, const TImageList& images) : items_(items), images_(images) {}

  // Builds into parent up to the ">" closing this level or the end of the list.
  void Level(QWidget* parent) {
    // The most recent action at this level is the target of image, handler, popup and "<" items;
    // currentIsOwn tells whether this builder created it and may delete it.
    QAction* current = nullptr;
    bool currentIsOwn = false;
    while (position_ < items_.size()) {
      const TBuildItem& item = items_[position_++];
      switch (item.Kind()) {
        case TBuildItem::bkObject:
          // A caller's QAction is added as it is and is never deleted here.
          if (auto* action = qobject_cast<QAction*>(item.Object())) {
            parent->addAction(action);
            current = action;
            currentIsOwn = false;
          } else if (auto* popup = qobject_cast<QMenu*>(item.Object())) {
            if (!current) RaiseMisplacedBuildItem();
            current = ReplaceByPopup(parent, current, currentIsOwn, popup);
            currentIsOwn = false;
          } else {
            RaiseMisplacedBuildItem();
          }
          break;
        case TBuildItem::bkImageIndex:
          if (!current) RaiseMisplacedBuildItem();
          current->setIcon(IconFromList(images_, item.ImageIndex()));
          break;
        case TBuildItem::bkClickHandler:
          if (!current) RaiseMisplacedBuildItem();
          // The handler gets the action it was attached to: sender is captured by value because
          // current moves on to later items. With current as context, the connection ends when the
          // action is deleted.
          QObject::connect(current, &QAction::triggered, current,
                           [handler = item.Handler(), sender = current] { handler.Call(sender); });
          break;
        case TBuildItem::bkText: {
          const QString& text = item.Text();
          if (text == QLatin1String("<")) {
            if (!current || current->isSeparator()) RaiseMisplacedBuildItem();
            // The recursion shares position_, so after the matching ">" this loop continues behind
            // it with current still the item that got the submenu: for "File", "<", "Open", ">"
            // and then an image index, the icon goes on File.
            Level(SubmenuOf(parent, current));
          } else if (text == QLatin1String(">")) {
            // Ends this level; at the top level it ends the build, and no later item is read.
            return;
          } else if (text == QLatin1String("$Ka")) {
            hotKeyMode = hkAutomatic;
          } else if (text == QLatin1String("$Km")) {
            hotKeyMode = hkManual;
          } else if (text == QLatin1String("$Kp")) {
            hotKeyMode = hkInherited;
          } else {
            // A separator keeps no text: styles draw a separator's text as a section title.
            const bool separator = text == QLatin1String("-");
            // Parented to the menu or bar it goes into, which owns it.
            current = new QAction(separator ? QString() : text, parent);
            current->setSeparator(separator);
            parent->addAction(current);
            currentIsOwn = true;
          }
          break;
        }
      }
    }
  }

private:
  const TBuildList& items_;
  const TImageList& images_;
  // The next list index, advanced by every level of the recursion.
  size_t position_ = 0;
};

}  // namespace

TMenuHotKeyMode MenuHotKeyMode() { return hotKeyMode; }

void BuildMenuItems(QWidget* parent, const TBuildList& items, const TImageList& images) {
  // A temporary builder, so each call starts reading at index 0.
  TMenuBuild(items, images).Level(parent);
}

void BuildMenu(QMenuBar* menuBar, const TBuildList& items, const TImageList& images) {
  BuildMenuItems(menuBar, items, images);
}

void BuildMenu(QMenu* menu, const TBuildList& items, const TImageList& images) { BuildMenuItems(menu, items, images); }

}  // namespace orbelin
