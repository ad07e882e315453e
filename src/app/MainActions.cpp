/*
 * Builds the main window's QActions from a constant table indexed by TMainAction. Each action gets
 * a caption, an object name, up to two shortcuts, a hint, an icon and, where HasCheckMark says so,
 * a check mark. CreateMainActions walks the table once in index order and stores each action at
 * the same index of the returned TMainActions. It ends by applying the states that
 * MainActionStates gives for a default rule input. ApplyMainActionStates pushes the enabled,
 * visible and checked flags onto the actions by the same index, so the enum, the table, the icon
 * list and the state array must all keep one order.
 */
#include "app/MainActions.h"

#include <QAction>
#include <QIcon>
#include <QKeySequence>
#include <QPixmap>
#include <QWidget>

namespace orbelin {

namespace {

// One row of the action table, holding only string literals; an empty string means "none" for a
// key or a hint.
struct TActionText {
  const char* Name;
  const char* Caption;
  const char* Keys[2];  // primary, secondary; in QKeySequence's portable form
  const char* Hint;
};

// In TMainAction order, which is also the icon order. Texts as the users know them.
constexpr TActionText kActionTable[kMainActionCount] = {
    {"acShowRed", "Show Red channel", {"Ctrl+1", "F5"}, "Show or hide the red channel."},
    {"acShowGreen", "Show Green channel", {"Ctrl+2", "F6"}, "Show or hide the green channel."},
    {"acShowBlue", "Show Blue channel", {"Ctrl+3", "F7"}, "Show or hide the blue channel."},
    {"acShowMagenta", "Show Magenta channel", {"Ctrl+4", ""}, "Show or hide the magenta channel."},
    {"acShowCyan", "Show Cyan channel", {"Ctrl+5", ""}, "Show or hide the cyan channel."},
    {"acShowYellow", "Show Yellow channel", {"Ctrl+6", ""}, "Show or hide the yellow channel."},
    {"acShowGray", "Show Grayscale channel", {"Ctrl+7", ""}, "Show or hide the grayscale channel."},
    {"acForceGrayScale",
     "Show single-channel image in grayscale",
     {"", ""},
     "Always show single-channel image in black-and-white."},
    {"acShowSelector", "Show channel selector...", {"F9", ""}, "Show or hide the channel selector."},
    {"acShowHistograms", "Show histograms", {"", ""}, "Show histograms which allows fine control of the color LUTs."},
    {"acShowMask",
     "Show mask",
     {"Ctrl+M", "F8"},
     "Show detected objects or raw images. Hold CTRL key and use mouse to draw cells for object detection."},
    {"acOpenFiles",
     "Open files...",
     {"Ctrl+O", ""},
     "Close opened images and browse to select and open aother images."},
    {"acCloseFile", "Close image", {"Ctrl+W", ""}, "Close opened images."},
    {"acSaveImage", "Save image...", {"Ctrl+S", ""}, ""},
    {"acCopyImage", "Copy image", {"F4", ""}, "Copy displaying image to the clipboard (as a PNG image)."},
    {"acCopyToClipboard",
     "Copy result to clipbaord",
     {"Ctrl+C", ""},
     "Copy all measurements to the clipboard (Hold CTRL to copy with trnaspose)."},
    {"acExit", "Exit", {"", ""}, "Close and quit."},
    {"acAbout", "About...", {"F12", ""}, "About this app."},
    {"acSelectFrame", "Select frame", {"Ctrl+F", ""}, "Select frame from a list."},
    {"acFirstFrame", "Go to first frame", {"Home", ""}, "Go to the first frame."},
    {"acPrevFrame", "Go to previous frame", {"PgUp", ""}, "Go to the previous frame."},
    {"acNextFrame", "Go to next frame", {"PgDown", ""}, "Go to the next frame."},
    {"acLastFrame", "Go to last frame", {"End", ""}, "Go to the last frame."},
    {"acContrast", "Contrast", {"Ctrl+B", ""}, "Set displaying contrast."},
    {"acZoomHalf", "Zoom to half size", {"F10", ""}, "Zoom out and show image in half size."},
    {"acShowResultForm", "Results...", {"", ""}, "Show the results of analysis."},
    {"acSelectBackground",
     "Select and set background",
     {"", ""},
     "Use mouse to draw a rectangle, whose average intensity will be used as background for display (not affecting "
     "object detection and quantification)."},
    {"acNoBackgroundSub",
     "No background subtraction",
     {"", ""},
     "Remove manually selected background (for display only)."},
    {"acCropImage", "Crop image", {"", ""}, "To generated a crop/rotated image"},
};

}  // namespace

// Indexes the table directly by the enum value, so action must lie in 0 to kMainActionCount - 1;
// there is no range check.
const char* MainActionName(TMainAction action) { return kActionTable[action].Name; }

TMainActions CreateMainActions(QObject* owner, const QList<QImage>& icons) {
  TMainActions actions;
  // qobject_cast gives null when owner is not a QWidget; the actions are then still owned by owner
  // but are added to no widget.
  auto* window = qobject_cast<QWidget*>(owner);
  for (int index = 0; index < kMainActionCount; ++index) {
    const auto id = static_cast<TMainAction>(index);
    const TActionText& entry = kActionTable[index];
    // Copied into std::string because the navigation actions' texts are rewritten before use.
    std::string caption = entry.Caption;
    std::string hint = entry.Hint;
    if (IsNavigationAction(id)) {
      caption = RenameFrameToPosition(caption);
      hint = RenameFrameToPosition(hint);
    }
    // owner is the Qt parent and deletes the action with itself; TMainActions keeps only raw
    // pointers.
    auto* action = new QAction(QString::fromStdString(caption), owner);
    action->setObjectName(QString::fromLatin1(entry.Name));
    QList<QKeySequence> keys;
    for (const char* key : entry.Keys) {
      // Empty entries are skipped, so acShowMagenta {"Ctrl+4", ""} gets one shortcut and acExit
      // {"", ""} gets none.
      if (*key) keys << QKeySequence(QString::fromLatin1(key), QKeySequence::PortableText);
    }
    action->setShortcuts(keys);
    // With an empty hint, as for acSaveImage, the status tip and tool tip are left unset.
    if (!hint.empty()) {
      action->setStatusTip(QString::fromStdString(hint));
      action->setToolTip(QString::fromStdString(hint));
    }
    // Icons are matched by index, so with ten icons the actions from index 10 on have no icon.
    if (index < icons.size()) action->setIcon(QIcon(QPixmap::fromImage(icons[index])));
    // Set before the states are applied, because ApplyMainActionStates sets check marks only on
    // checkable actions.
    action->setCheckable(HasCheckMark(id));
    if (window) window->addAction(action);
    actions.items_[index] = action;
  }
  // A default TActionRuleInput gives the start-up states. This must come after the loop, since
  // ApplyMainActionStates dereferences every slot.
  ApplyMainActionStates(actions, MainActionStates(TActionRuleInput{}));
  return actions;
}

void ApplyMainActionStates(const TMainActions& actions, const TMainActionStates& states) {
  for (int index = 0; index < kMainActionCount; ++index) {
    // Expects every slot to be filled, as CreateMainActions leaves them.
    QAction* action = actions.All()[index];
    action->setEnabled(states[index].Enabled);
    action->setVisible(states[index].Visible);
    // A Checked value for a non-checkable action is not used.
    if (action->isCheckable()) action->setChecked(states[index].Checked);
  }
}

}  // namespace orbelin
