#pragma once
// The main window's actions, made from the action table: caption, primary and
// secondary shortcut, hint (status tip and tool tip), icon and check mark.
// Nothing is connected here: the window connects each action's triggered()
// to its command. Enabled, checked and visible states come from
// MainActionStates (document/MainActionRules.h) through ApplyMainActionStates.
//
//   auto actions = CreateMainActions(this, MakeActionIcons());
//   connect(actions[acOpenFiles], &QAction::triggered, this, &TQuantifySignalForm::OpenFilesCommand);
//   ApplyMainActionStates(actions, MainActionStates(ruleInputFromDocument));
//
// Checkable actions flip their own mark when triggered; re-applying the states
// after the command keeps the marks equal to the document's state.
#include <QImage>
#include <QList>
#include <array>

#include "document/MainActionRules.h"

class QAction;
class QObject;

namespace orbelin {

class TMainActions {
public:
  QAction* operator[](TMainAction action) const { return items_[action]; }
  const std::array<QAction*, kMainActionCount>& All() const { return items_; }

private:
  friend TMainActions CreateMainActions(QObject* owner, const QList<QImage>& icons);
  std::array<QAction*, kMainActionCount> items_{};
};

// The name of an action as the code knows it ("acShowRed"); also its objectName.
const char* MainActionName(TMainAction action);

// Creates every action of the table owned by owner, icon i from icons[i] (none
// when the list is shorter). The four navigation actions say "position".
// The actions start in the no-image state (the background pair hidden).
// When owner is a widget the actions are added to it, so that their shortcuts
// work wherever the focus is in the window, menus shown or not.
TMainActions CreateMainActions(QObject* owner, const QList<QImage>& icons);

// Copies enabled and visible states, and check marks of the checkable actions.
void ApplyMainActionStates(const TMainActions& actions, const TMainActionStates& states);

}  // namespace orbelin
