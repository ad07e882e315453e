#pragma once
// What the document tells the window (and tests, and the command line) when
// its state changes. The document collects the changes of an operation and
// calls its observers once, in the order of the declarations below, when the
// operation and every open display or view bracket have ended; BusyChanged
// alone comes at once. Every method has an empty default, so an observer
// overrides only what it shows.
//
// An observer may call the document's queries and operations from these
// calls; what those operations change is delivered after the current round.
#include <cstdint>
#include <string>

namespace orbelin {

class TDocumentObserver {
public:
  virtual ~TDocumentObserver() = default;

  // Images were opened or closed: channels, frames, size, caption, every
  // enable rule may differ (and the cells of the old images are gone).
  virtual void ImagesChanged() {}
  // A channel's detection kind or display table, or a colour slot's channel,
  // changed (the channel selector and histogram window rebuild from this).
  virtual void ChannelsChanged() {}
  // The shown frame changed (or was loaded anew): refill the view's ROI group
  // with the frame's cells, "Pos: %d of %d", the navigation actions.
  virtual void FrameChanged(int32_t /*frame*/) {}
  // Cells were added, removed or edited, or an analysis produced new results:
  // "Results..." and the copy action, the frame menu's counts, the results.
  virtual void CellsChanged() {}
  // A cell was selected through the document (SelectCell): select its
  // outline in the view. -1: nothing selected.
  virtual void SelectionChanged(int32_t /*cell*/) {}
  // Slot visibility, contrast, grey forcing, mask mode or mouse mode changed:
  // check marks and the rules that follow them ("Contrast" off in mask mode).
  virtual void DisplayOptionsChanged() {}
  // Picture() holds a new composite (and MaskMessage() its text, if any).
  virtual void CompositeChanged() {}
  // A message for the status bar's message panel.
  virtual void StatusText(const std::string& /*text*/) {}
  // A reader warning about a file ("name.nd2: text"); the window shows it in
  // the status bar, the command line on standard error.
  virtual void Warning(const std::string& /*text*/) {}
  // The cells kept beside the image could not be read (the file was moved
  // aside) or written: show the text once in a message box.
  virtual void SidecarProblem(const std::string& /*text*/) {}
  // Paint the view now: the composite with the ROIs drawn over it.
  virtual void ViewNeedsRepaint() {}
  // The busy bracket opened (true) or closed (false): the hourglass, and
  // dropped files refused while busy.
  virtual void BusyChanged(bool /*busy*/) {}
};

}  // namespace orbelin
