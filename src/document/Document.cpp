// The document's images, frames, display options, brackets and notifications.
// The cell commands are in DocumentCells.cpp.
#include "document/Document.h"

#include <algorithm>
#include <utility>

#include "document/CropWindowLink.h"
#include "document/PlainCellShapes.h"
#include "foundation/Exceptions.h"

namespace orbelin {

TDocument::TDocument(TImageFormats formats, TFrameAnalyserFactory analyser)
    : set_(std::move(formats)), shapesFactory_(PlainCellShapesFactory()) {
  // The sink captures the shared queue rather than this, so a reader thread only touches the
  // mutex-guarded vector, and Flush drains it on the caller's thread.
  set_.SetReportSink([queue = warnings_](const std::string& text) {
    std::lock_guard<std::mutex> lock(queue->mutex);
    queue->texts.push_back(text);
  });
  if (analyser) {
    // The analyser gets references into set_ and parameters_ and callbacks capturing this;
    // analyser_ is declared after both, so it is destroyed before them.
    analyser_ = analyser(TFrameAnalysisInput{set_.MutableFrames(), set_.Channels(), parameters_,
                                             [this](int32_t frame) { set_.PrepareFrame(frame); },
                                             [this] { return set_.CurrentFrame(); }});
  }
}

TDocument::~TDocument() {
  // The last chance to keep unsaved cells; nobody is left to be told about a failure.
  observers_.clear();
  try {
    SaveCellsNow();
  } catch (...) {
  }
  // Cells (and so the window's ROIs) go before the analyser that may point at them.
  drawing_ = nullptr;
  set_.CloseImages();
}

void TDocument::AddObserver(TDocumentObserver* observer) {
  // Null and an observer already added are ignored, so each observer is told once per
  // notification.
  if (observer != nullptr && std::find(observers_.begin(), observers_.end(), observer) == observers_.end())
    observers_.push_back(observer);
}

void TDocument::RemoveObserver(TDocumentObserver* observer) {
  // Removes every occurrence; an observer not listed is a no-op.
  observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

void TDocument::SetCellShapesFactory(TCellShapesFactory factory) {
  // An empty factory puts the plain shapes back, so shapesFactory_ is never empty.
  shapesFactory_ = factory ? std::move(factory) : PlainCellShapesFactory();
}

// --- Notifications -----------------------------------------------------------

void TDocument::Hold() { ++holdCount_; }

void TDocument::Release(bool unwinding) {
  // Never goes below zero; Flush still waits while other holds or brackets are open.
  if (holdCount_ > 0) --holdCount_;
  Flush(unwinding);
}

void TDocument::Flush(bool unwinding) {
  // Notifications go out only when no operation, display or view bracket is open. flushing_ keeps
  // an observer's own changes from starting a nested flush, and the next round of the loop below
  // picks those changes up.
  if (holdCount_ > 0 || displayUpdateCount_ > 0 || viewUpdateCount_ > 0 || flushing_) return;
  flushing_ = true;
  // Resets flushing_ on every exit, an observer's error included.
  struct TFlushing {
    bool& flag;
    ~TFlushing() { flag = false; }
  } flushing{flushing_};
  for (;;) {
    // Each round takes what is pending and starts a fresh set; the loop ends with the first round
    // that finds nothing.
    TPending now = std::exchange(pending_, TPending{});
    std::vector<std::string> warnings;
    {
      std::lock_guard<std::mutex> lock(warnings_->mutex);
      warnings.swap(warnings_->texts);
    }
    // A reader repeating itself is shown once per round.
    std::vector<std::string> distinct;
    for (auto& text : warnings)
      if (std::find(distinct.begin(), distinct.end(), text) == distinct.end()) distinct.push_back(std::move(text));
    const bool any = now.images || now.channels || now.frame || now.cells || now.selection || now.display ||
                     now.composite || now.repaint || !now.statusTexts.empty() || !distinct.empty() ||
                     !now.sidecarProblems.empty();
    if (!any) return;
    // A copy, so observers may add or remove observers during the round.
    const std::vector<TDocumentObserver*> observers = observers_;
    auto tell = [&](auto&& call) {
      for (TDocumentObserver* observer : observers) {
        // Outside unwinding an observer's error propagates at once; while unwinding it is
        // swallowed so the first error reaches the user.
        if (!unwinding) {
          call(*observer);
          continue;
        }
        try {
          call(*observer);
        } catch (...) {  // an error is already on its way to the user
        }
      }
    };
    // Read once, so every observer gets the same frame in this round.
    const int32_t frame = set_.CurrentFrame();
    if (now.images) tell([](TDocumentObserver& o) { o.ImagesChanged(); });
    if (now.channels) tell([](TDocumentObserver& o) { o.ChannelsChanged(); });
    if (now.frame) tell([frame](TDocumentObserver& o) { o.FrameChanged(frame); });
    if (now.cells) tell([](TDocumentObserver& o) { o.CellsChanged(); });
    if (now.selection) tell([this](TDocumentObserver& o) { o.SelectionChanged(selectedCell_); });
    if (now.display) tell([](TDocumentObserver& o) { o.DisplayOptionsChanged(); });
    if (now.composite) tell([](TDocumentObserver& o) { o.CompositeChanged(); });
    for (const auto& text : now.statusTexts) tell([&text](TDocumentObserver& o) { o.StatusText(text); });
    for (const auto& text : distinct) tell([&text](TDocumentObserver& o) { o.Warning(text); });
    for (const auto& text : now.sidecarProblems) tell([&text](TDocumentObserver& o) { o.SidecarProblem(text); });
    // The repaint comes last, after every other change of the round has been announced.
    if (now.repaint) tell([](TDocumentObserver& o) { o.ViewNeedsRepaint(); });
  }
}

void TDocument::SetStatusText(const std::string& text) {
  TOperation operation(*this);
  // Queued under a held operation; it goes out when the operation ends and no bracket is open.
  pending_.statusTexts.push_back(text);
}

// --- Brackets ----------------------------------------------------------------

void TDocument::BeginDisplayUpdate() { ++displayUpdateCount_; }

void TDocument::EndDisplayUpdate() { CloseDisplayUpdate(false); }

void TDocument::CloseDisplayUpdate(bool unwinding) {
  // An End without a Begin is ignored.
  if (displayUpdateCount_ == 0) return;
  if (--displayUpdateCount_ == 0) {
    // While unwinding the render is only marked pending, because rendering could raise again; the
    // next RenderComposite draws it.
    if (unwinding)
      displayRedrawPending_ = true;  // drawn by the next render
    else
      RenderComposite();
  }
  Flush(unwinding);
}

void TDocument::RenderComposite() {
  // Inside a bracket only marked; the outermost CloseDisplayUpdate renders once.
  if (displayUpdateCount_ > 0) {
    displayRedrawPending_ = true;
    return;
  }
  TOperation operation(*this);
  displayRedrawPending_ = false;
  maskMessage_.clear();
  // Closed, no current frame, or picture drawing switched off: the picture is emptied instead.
  if (IsOpen() && CurrentFrame() >= 0 && drawsPicture_) {
    // The mask planes are what the analysis found; bring them up to date first.
    if (ShowMask()) AnalyseFrame(CurrentFrame(), false);
    const TCompositeResult result = ComposeFrame(set_, picture_);
    if (result.NoCellsToShow) {
      // For current frame 2 this gives "Position 3" followed by a line break and
      // kNoCellSelectedText.
      maskMessage_ = FormatText("Position %d\n%s", CurrentFrame() + 1, kNoCellSelectedText);
      pending_.statusTexts.emplace_back(kDrawCellHint);
    }
  } else {
    picture_ = TBgrImage{};
  }
  // Counts empty renders as well.
  ++renderCount_;
  pending_.composite = true;
  RepaintView();
}

void TDocument::BeginViewUpdate() { ++viewUpdateCount_; }

void TDocument::EndViewUpdate() { CloseViewUpdate(false); }

void TDocument::CloseViewUpdate(bool unwinding) {
  if (viewUpdateCount_ == 0) return;
  // Only the outermost End repaints, and only when a repaint was asked for inside.
  if (--viewUpdateCount_ == 0 && viewRepaintPending_) {
    viewRepaintPending_ = false;
    pending_.repaint = true;
  }
  Flush(unwinding);
}

void TDocument::RepaintView() {
  if (viewUpdateCount_ > 0) {
    viewRepaintPending_ = true;
    return;
  }
  viewRepaintPending_ = false;
  pending_.repaint = true;
  Flush(false);
}

void TDocument::BeginBusy() {
  // Only the step from 0 to 1 tells observers.
  if (++busyCount_ != 1) return;
  const std::vector<TDocumentObserver*> observers = observers_;
  for (TDocumentObserver* observer : observers) observer->BusyChanged(true);
}

void TDocument::EndBusy() { CloseBusy(false); }

void TDocument::CloseBusy(bool unwinding) {
  // Only the last End tells observers; an End at zero is ignored.
  if (busyCount_ == 0 || --busyCount_ != 0) return;
  const std::vector<TDocumentObserver*> observers = observers_;
  for (TDocumentObserver* observer : observers) {
    try {
      observer->BusyChanged(false);
    } catch (...) {
      if (!unwinding) throw;
    }
  }
}

// --- Images and frames -------------------------------------------------------

void TDocument::ImagesReplaced() {
  // One default display per channel; a negative channel count gives none.
  displays_.assign(static_cast<size_t>(std::max(set_.ChannelCount(), 0)), TChannelDisplay{});
  selectedCell_ = -1;
  resultsNotExported_ = false;
  if (sidecar_) sidecar_->Detach();
  pending_.images = pending_.channels = pending_.frame = pending_.cells = pending_.display = true;
  if (cropLink_) cropLink_->ImagesReplaced();
}

void TDocument::OpenFiles(const std::vector<std::string>& paths) {
  // A lone PNG with a saved state is restored instead of opened as a picture.
  if (RestoredSavedView(paths)) return;
  if (paths.empty()) return;
  TOperation operation(*this);
  SetMouseMode(kDrawCellsMode);
  SaveCellsNow();  // the cells of the images about to go
  TBusy busy(*this);
  // Recorded so that a failure which closed the old images can be told from one that kept them.
  const bool wasOpen = IsOpen();
  try {
    set_.OpenFiles(paths);
  } catch (...) {
    // Nothing readable leaves the old images; a failure while adding closed them.
    if (wasOpen && !IsOpen()) {
      // The old images are gone, so the per-image state is reset and an empty picture announced.
      ImagesReplaced();
      picture_ = TBgrImage{};
      pending_.composite = pending_.repaint = true;
    }
    throw;
  }
  ImagesReplaced();
  AttachSidecar();
  RenderComposite();
}

void TDocument::CloseImages() {
  TOperation operation(*this);
  CancelDrawing();
  SaveCellsNow();
  set_.CloseImages();
  ImagesReplaced();
  RenderComposite();
}

std::string TDocument::FirstFileName() const { return ChannelCount() > 0 ? Channels()[0].FileName : std::string(); }

bool TDocument::GoToFrame(int32_t index) {
  const int32_t frames = FrameCount();
  // For 5 frames, index 9 becomes 4 and -1 becomes 0; with 0 frames the bounds are 0..0 and the
  // check below returns false.
  const int32_t target = std::clamp(index, 0, std::max(frames - 1, 0));
  if (frames <= 0 || target == CurrentFrame()) return false;
  TOperation operation(*this);
  SetMouseMode(kDrawCellsMode);
  // The cells are saved before leaving the frame; the selection is cleared because cell indexes
  // belong to a frame.
  SaveCellsNow();
  selectedCell_ = -1;
  pending_.frame = true;
  set_.GoToFrame(target);
  RenderComposite();
  return true;
}

bool TDocument::SlideshowStep() {
  if (ChannelCount() < 1 || FrameCount() < 2) return false;
  // Wraps: with 3 frames, current frame 2 goes to 0.
  GoToFrame(CurrentFrame() + 1 >= FrameCount() ? 0 : CurrentFrame() + 1);
  return true;
}

std::string TDocument::PixelReadout(TPoint p) {
  if (!IsOpen() || CurrentFrame() < 0) return {};
  TOperation operation(*this);
  // For a zero-width image the bound is max(-1, 0) = 0.
  p.x = std::clamp(p.x, 0, std::max(ImageWidth() - 1, 0));
  p.y = std::clamp(p.y, 0, std::max(ImageHeight() - 1, 0));
  try {
    set_.PrepareFrame(CurrentFrame());
  } catch (const Exception&) {
    // A damaged plane was reported when the frame was shown; the pointer
    // moving over it must not raise the message again. Its sample shows as "-".
  }
  std::string text = FormatText("(%d, %d) ", p.x, p.y);
  const TFrame& frame = Frames()[static_cast<size_t>(CurrentFrame())];
  // Row-major index into the raw plane; a plane shorter than that shows "-".
  const size_t at = static_cast<size_t>(p.y) * static_cast<size_t>(ImageWidth()) + static_cast<size_t>(p.x);
  for (int32_t c = 0; c < ChannelCount(); ++c) {
    const TWordDynArray& plane = frame.ChannelData[static_cast<size_t>(c)].RawPlane;
    const std::string sample = at < plane.size() ? std::to_string(plane[at]) : "-";
    text += FormatText(c == 0 ? "%s = %s" : "; %s = %s", Channels()[c].Name.c_str(), sample.c_str());
  }
  return text;
}

// --- Display -----------------------------------------------------------------

void TDocument::SetSlotChannel(TColorSlot slot, int32_t index) {
  TOperation operation(*this);
  // Nothing is announced or rendered when set_ reports no change.
  if (!set_.SetSlotChannel(slot, index)) return;
  pending_.channels = true;
  RenderComposite();
}

void TDocument::SetSlotVisible(TColorSlot slot, bool visible) {
  // Returns before the operation starts, so an unchanged slot sends no notification.
  if (Slots().SlotVisible[slot] == visible) return;
  TOperation operation(*this);
  pending_.display = true;
  if (set_.SetSlotVisible(slot, visible)) RenderComposite();
}

void TDocument::ToggleSlot(TColorSlot slot, bool exclusive) {
  TOperation operation(*this);
  // Declared after the operation, so it closes first: the toggles render once, then the held
  // notifications go out.
  TDisplayUpdate update(*this);
  SetSlotVisible(slot, !Slots().SlotVisible[slot]);
  if (!exclusive || !Slots().SlotVisible[slot]) return;
  for (int s = 0; s < kColorSlotCount; ++s) {
    const auto other = static_cast<TColorSlot>(s);
    if (other == slot) continue;
    // Green, Red and Blue always; the others only when they show a channel.
    if (other <= csBlue || Slots().SlotChannel[other] >= 0) SetSlotVisible(other, false);
  }
}

void TDocument::SetContrast(double fraction) {
  TOperation operation(*this);
  if (!set_.SetContrast(fraction)) return;
  pending_.display = true;
  TDisplayUpdate update(*this);
  // Channels with their own display go back to TChannelDisplay{}; the bracket merges their renders
  // with the one below.
  for (size_t c = 0; c < displays_.size(); ++c)
    if (!displays_[c].UseGlobal) SetChannelDisplay(static_cast<int32_t>(c), TChannelDisplay{});
  RenderComposite();
}

void TDocument::SetForceGray(bool on) {
  if (ForceGray() == on) return;
  TOperation operation(*this);
  pending_.display = true;
  if (set_.SetForceGray(on)) RenderComposite();
}

void TDocument::SetShowMask(bool on) {
  if (ShowMask() == on) return;
  TOperation operation(*this);
  set_.SetShowMask(on);
  pending_.display = true;
  CancelDrawing();
  RenderComposite();
}

const TChannelDisplay& TDocument::ChannelDisplay(int32_t channel) const {
  // An out-of-range channel gets this shared default.
  static const TChannelDisplay global;
  return channel >= 0 && static_cast<size_t>(channel) < displays_.size() ? displays_[static_cast<size_t>(channel)]
                                                                         : global;
}

void TDocument::SetChannelDisplay(int32_t channel, const TChannelDisplay& display) {
  if (channel < 0 || static_cast<size_t>(channel) >= displays_.size()) return;
  TOperation operation(*this);
  // A UseGlobal display is normalised to the default, so the equality test below sees no
  // difference between two global displays.
  const TChannelDisplay clamped = display.UseGlobal ? TChannelDisplay{} : ClampedChannelDisplay(display);
  // Equal display: no LUT rebuild and no render.
  if (displays_[static_cast<size_t>(channel)] == clamped) return;
  displays_[static_cast<size_t>(channel)] = clamped;
  // An empty LUT stands for the global setting.
  set_.SetChannelLut(channel, clamped.UseGlobal ? TByteDynArray{} : BuildLut(clamped.Min, clamped.Max, clamped.Gamma));
  pending_.channels = true;
  RenderComposite();
}

void TDocument::SetRememberedNames(const std::array<std::string, kColorSlotCount>& slotNames,
                                   const TAlgorithmNames& algorithmChannels) {
  // Only stores the names; nothing is announced or rendered.
  set_.SetRememberedNames(slotNames, algorithmChannels);
}

}  // namespace orbelin
