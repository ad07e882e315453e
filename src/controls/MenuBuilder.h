#pragma once
// Menus built at run time from a build list (see BuildList.h). An action item
// adds the QAction itself, so the menu shows its caption, shortcut, icon,
// enabled state, check mark and visibility, and runs it; a popup menu after an
// item shows as that item's submenu and shares its items with the popup.
#include "controls/BuildList.h"

class QMenu;
class QMenuBar;
class QWidget;

namespace orbelin {

// Appends the items of the list to a menu bar's or a menu's items.
void BuildMenu(QMenuBar* menuBar, const TBuildList& items, const TImageList& images = {});
void BuildMenu(QMenu* menu, const TBuildList& items, const TImageList& images = {});

// Appends the items after parent's existing ones; parent is a QMenu or a
// QMenuBar (a menu item's children live in its QMenu, QAction::menu()).
void BuildMenuItems(QWidget* parent, const TBuildList& items, const TImageList& images = {});

// Set by the markers "$Ka", "$Km" and "$Kp" and kept from one build to the next.
// Qt menus take their mnemonics from the captions ("&File") and never assign
// any by themselves, so the mode is only kept; inherited at program start.
enum TMenuHotKeyMode : uint8_t { hkAutomatic, hkManual, hkInherited };
TMenuHotKeyMode MenuHotKeyMode();

}  // namespace orbelin
