#pragma once
// The document: everything the main window shows and edits, without a widget.
// It owns the image set (channels, frames with their cells and planes, colour
// slots, display options), the composite picture, the cell being drawn, the
// analysis it runs, and the update brackets that collapse bursts of changes
// into one render and one repaint. The window wires widgets to these
// operations and draws what the observers (DocumentObserver.h) announce; the
// command line calls the same operations.
//
// Building one: analysis/ProgramDocument.h gives the document with the real
// file formats and the cell analysis; tests may pass their own formats and a
// fake analyser. The window then calls SetCellShapesFactory with its
// ROI-backed shapes (roi/RoiCellShapes.h), so that cells are drawn in the view.
//
// Errors: operations raise the program's exceptions (foundation/Exceptions.h)
// and leave a consistent state behind; the window's one command guard shows
// the message. Brackets and notifications are released on the way out.
//
// Coordinates are image pixels; the window converts view positions first.
#include <array>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "document/AnalysisParameters.h"
#include "document/CellShapes.h"
#include "document/CellsFileData.h"
#include "document/CellsSidecar.h"
#include "document/ChannelDisplay.h"
#include "document/Composite.h"
#include "document/DisplayState.h"
#include "document/DisplayStateRestore.h"
#include "document/DocumentObserver.h"
#include "document/FrameAnalyser.h"
#include "document/ImageSet.h"

namespace orbelin {

// The texts of mask mode on a frame without cells: drawn on the picture
// ("Position 3" + line break + kNoCellSelectedText) and put in the status bar.
inline constexpr const char* kNoCellSelectedText = "No cell is selected.";
inline constexpr const char* kDrawCellHint = "Hold CTRL key and use mouse to draw a cell.";
// Asked before closing, opening others or quitting while ResultsNotExported.
inline constexpr const char* kResultsNotExportedQuestion =
    "Results haven't been exported, are you sure that you want to close the images?";
// The question's details while the cells are kept in their sidecar.
inline constexpr const char* kResultsNotExportedDetails =
    "The cells themselves are safe: they are saved beside the image (in a .cells.json file) and come back when the "
    "image is opened again. Only the table of results has not been copied or saved.";
// The details when the last write of the sidecar failed (%s: the reason).
inline constexpr const char* kCellsNotSavedDetails =
    "The cells could not be saved (%s) and are lost when the images are closed.";
// The status text after cells were read back: cell count and the sidecar's name.
inline constexpr const char* kRestoredCellsText = "Restored %d cells from %s";

// Mouse modes of the view.
inline constexpr uint8_t kDrawCellsMode = 0;
inline constexpr uint8_t kBackgroundRectMode = 1;

class TCropWindowLink;

class TDocument {
public:
  explicit TDocument(TImageFormats formats = DefaultImageFormats(), TFrameAnalyserFactory analyser = {});
  ~TDocument();
  TDocument(const TDocument&) = delete;
  TDocument& operator=(const TDocument&) = delete;

  // --- Observers and collaborators -------------------------------------
  // Observers are not owned; remove one before destroying it.
  void AddObserver(TDocumentObserver* observer);
  void RemoveObserver(TDocumentObserver* observer);
  // Makes the shapes of new cells (plain points by default).
  void SetCellShapesFactory(TCellShapesFactory factory);

  // --- Images and frames -----------------------------------------------
  // Replaces the open images by the files (a lone channel file pulls in its
  // sibling channel files) and shows frame 0. Unreadable files are skipped
  // while others open; when none is readable ESciImageReaderError says why
  // for each and the open images stay. A size mismatch or an unreadable plane
  // raises and leaves the document closed. Cancels drawing, busy meanwhile.
  void OpenFiles(const std::vector<std::string>& paths);
  // Closes everything (remembering the channel names per slot and kind) and
  // clears ResultsNotExported. Ask kResultsNotExportedQuestion first.
  void CloseImages();
  bool IsOpen() const { return set_.IsOpen(); }

  // Clamps index to the frames and shows it: cancels drawing, mouse mode 0,
  // loads its planes, renders. False when it is already shown. A plane that
  // cannot be read raises after the frame became current (Pos shows it).
  bool GoToFrame(int32_t index);
  // The slideshow's tick: the next frame, or frame 0 after the last. False
  // (stop the timer) without images or with fewer than two frames.
  bool SlideshowStep();

  // Read access for the tool windows (histogram, results, selector).
  const TImageSet& Images() const { return set_; }
  const TChannelInfos& Channels() const { return set_.Channels(); }
  const TFrames& Frames() const { return set_.Frames(); }
  int32_t ChannelCount() const { return set_.ChannelCount(); }
  int32_t FrameCount() const { return set_.FrameCount(); }
  int32_t CurrentFrame() const { return set_.CurrentFrame(); }
  int32_t ImageWidth() const { return set_.ImageWidth(); }
  int32_t ImageHeight() const { return set_.ImageHeight(); }
  int32_t DisplayBits() const { return set_.DisplayBits(); }
  int64_t TotalCellCount() const { return set_.TotalCellCount(); }
  // The first opened file (the caption shows it); empty when closed.
  std::string FirstFileName() const;

  // Status bar and menus: "Pos: %d of %d" (panel 0), "%d × %d; %6.4f µm/px"
  // (panel 1), both empty when closed; the frame menu's item "Position %d %s"
  // with "(%d cells selected)".
  std::string PositionText() const { return set_.PositionText(); }
  std::string SizeText() const { return set_.SizeText(); }
  std::string FrameMenuCaption(int32_t frame) const { return set_.FrameMenuCaption(frame); }
  // The pointer read-out: "(%d, %d) " and every channel's raw sample there,
  // "Name = v; Name = v" ("-" for a plane that cannot be read). p is clamped
  // to the image; empty when closed.
  std::string PixelReadout(TPoint p);

  // Enable inputs: first/previous, next/last navigation (all off when closed);
  // "Results..." and the copy action (images open and some cell exists);
  // "Contrast" (mask mode off).
  bool CanGoBack() const { return IsOpen() && CurrentFrame() > 0; }
  bool CanGoForward() const { return IsOpen() && CurrentFrame() < FrameCount() - 1; }
  bool ResultActionsEnabled() const { return IsOpen() && TotalCellCount() > 0; }
  bool ContrastEnabled() const { return !ShowMask(); }

  // --- Display ---------------------------------------------------------
  const TColorSlots& Slots() const { return set_.Slots(); }
  // index -1 empties the slot; an index equal to the channel count is ignored.
  void SetSlotChannel(TColorSlot slot, int32_t index);
  void SetSlotVisible(TColorSlot slot, bool visible);
  // The show-colour command: toggles the slot; exclusive (Ctrl held) and now
  // visible hides Green, Red and Blue and every other slot with a channel.
  void ToggleSlot(TColorSlot slot, bool exclusive);
  double Contrast() const { return set_.Contrast(); }
  // Clamped to [-0.001, 0.999]; every channel returns to the global setting.
  void SetContrast(double fraction);
  bool ForceGray() const { return set_.ForceGray(); }
  void SetForceGray(bool on);
  bool ShowMask() const { return set_.ShowMask(); }
  // Cancels drawing; the composite then shows the detected objects.
  void SetShowMask(bool on);

  // A channel's own range and gamma, or the global contrast (the histogram
  // window's panels). Renders at once; debounce by calling it from a timer.
  const TChannelDisplay& ChannelDisplay(int32_t channel) const;
  void SetChannelDisplay(int32_t channel, const TChannelDisplay& display);

  // Names remembered per slot and per kind (the settings load and save them).
  const std::array<std::string, kColorSlotCount>& LastSlotNames() const { return set_.LastSlotNames(); }
  const TAlgorithmNames& LastAlgorithmChannels() const { return set_.LastAlgorithmChannels(); }
  void SetRememberedNames(const std::array<std::string, kColorSlotCount>& slotNames,
                          const TAlgorithmNames& algorithmChannels);
  // Updates them from the open images (at exit; closing does it itself).
  void RememberChannelNames() { set_.RememberChannelNames(); }

  // --- The composite ---------------------------------------------------
  // The picture the view shows: Width × Height pixels, rows of Width × 3
  // bytes stored blue, green, red, top row first. A QImage wraps it without a
  // copy (valid until the next render):
  //   QImage(picture.Pixels.data(), picture.Width, picture.Height,
  //          qsizetype(picture.RowBytes()), QImage::Format_BGR888)
  // Empty (0 × 0) while no image is open.
  const TBgrImage& Picture() const { return picture_; }
  // A document nobody looks at (the command line's analysis) draws no
  // picture: Picture() stays empty, every number is the same. Drawn by default.
  void SetDrawsPicture(bool draws) { drawsPicture_ = draws; }
  // In mask mode on a frame without cells: the text to draw centred on the
  // black picture, "Position %d" + '\n' + kNoCellSelectedText; else empty.
  const std::string& MaskMessage() const { return maskMessage_; }

  // Display bracket: renders are deferred until the outermost end, which
  // renders once whether or not a render was asked for inside.
  void BeginDisplayUpdate();
  void EndDisplayUpdate();
  // Renders the current frame into Picture() (analysing it first in mask
  // mode), then RepaintView. Inside an open display bracket it only marks
  // the render pending.
  void RenderComposite();
  int32_t DisplayUpdateCount() const { return displayUpdateCount_; }
  bool DisplayRedrawPending() const { return displayRedrawPending_; }
  // Renders done so far (for tests and benchmarks).
  int64_t RenderCount() const { return renderCount_; }

  // View bracket: repaints are deferred until the outermost end, which
  // repaints only when one was asked for.
  void BeginViewUpdate();
  void EndViewUpdate();
  // Asks observers to repaint the view (ViewNeedsRepaint), or marks it pending.
  void RepaintView();
  int32_t ViewUpdateCount() const { return viewUpdateCount_; }
  bool ViewRepaintPending() const { return viewRepaintPending_; }

  // Busy bracket: loading and analysing; mouse input on the image and the
  // Delete key on cells are ignored meanwhile.
  void BeginBusy();
  void EndBusy();
  bool IsBusy() const { return busyCount_ > 0; }
  int32_t BusyCount() const { return busyCount_; }

  // Scope guards for the three brackets. An error passing through closes the
  // bracket without rendering and without letting observers' errors escape.
  class TDisplayUpdate;
  class TViewUpdate;
  class TBusy;

  // --- The mouse: drawing a cell --------------------------------------
  // The view's protocol while the window does not hand the event to its ROI
  // group (which gets every event first unless IsDrawing()):
  //   Ctrl + left press ........ StartOutline(p)
  //   move ...................... DrawOutlineTo(p)
  //   release ................... PauseOutline()   (a straight segment follows)
  //   press ..................... ContinueOutline(p)
  //   double click .............. FinishOutline()
  //   right press, Esc, Delete .. CancelDrawing()  (CancelDrawingByKey for keys)
  // All of them ignore input while busy.
  uint8_t MouseMode() const { return mouseMode_; }
  // Stores the mode and cancels drawing.
  void SetMouseMode(uint8_t mode);
  bool IsDrawing() const { return drawing_ != nullptr; }
  // Appends a new cell to the current frame with an open outline at p. False
  // (nothing done) when busy, closed, drawing already or not in mode 0.
  bool StartOutline(TPoint p);
  // Fixes the segment: the last vertex moves to p and moves append again.
  void ContinueOutline(TPoint p);
  // Appends p while the button is held, else moves the last vertex to p.
  void DrawOutlineTo(TPoint p);
  // The button was released: the last vertex is doubled and then follows the pointer.
  void PauseOutline();
  // Closes the outline and drops repeated vertices. More than 2 vertices: a
  // cell (above 50 vertices simplified to at most 50), selected, and the
  // frame analysed while busy. 2 or fewer: the cell is discarded.
  void FinishOutline();
  // Removes the outline being drawn and its cell; nothing when not drawing.
  void CancelDrawing();
  // Esc or Delete while drawing: cancels unless busy; true when the key was used.
  bool CancelDrawingByKey();

  // --- Cells -------------------------------------------------------------
  // The cell of the current frame whose outline or marker is roi; -1 if none.
  int32_t FindCell(const TRegionOfInterest* roi) const;
  // The view's group selected roi (or nothing): the selected cell follows.
  void SelectRoi(const TRegionOfInterest* roi);
  // Shows frame and selects its cell (the results window's double click);
  // observers get SelectionChanged when the cell exists.
  void SelectCell(int32_t frame, int32_t cell);
  // The selected cell of the current frame, -1 for none.
  int32_t SelectedCell() const { return selectedCell_; }
  // The Delete key (no Shift, Alt or Ctrl): removes the selected cell and
  // re-analyses the frame with re-detection. False (key not used) when
  // closed, in mask mode, without a selected cell, or busy.
  bool DeleteSelectedCell();
  // The group's edit-done callback. A marker: its position becomes the
  // cell's manual MTOC position (MoveMarker). An outline: its cell needs
  // analysis and the frame is analysed with re-detection.
  void RoiEdited(const TRegionOfInterest* roi, bool isDot);
  // The group's action query (see AllowedEdits.h), with the mask mode applied.
  uint8_t AllowedEdits(int32_t roiIndex, int32_t roiCount, bool isDot, uint8_t hitKind, int32_t pointCount) const;
  // Moves a cell's MTOC marker to p by hand: the marker stays there through
  // later analyses (a manual correction) until moved back onto the detected
  // place. False when the cell has no marker. Analyses the frame.
  bool MoveMarker(int32_t frame, int32_t cell, TPoint p);
  // Adds a finished cell (from a file) to frame: repeated vertices dropped,
  // above 50 simplified. Returns its index; raises EArgumentOutOfRange for a
  // frame that does not exist or an outline of fewer than 3 vertices.
  int32_t AddCell(int32_t frame, const TPoints& outline);

  // --- Analysis ----------------------------------------------------------
  // The channel selector: sets channel's kind; a kind other than none is
  // taken from any other channel that had it. Then SetChannelAlgorithms.
  void SetChannelAlgorithm(int32_t channel, TDetectionAlgorithm kind);
  // One kind per channel (entries past the channels are ignored). When any
  // changed: every cell of every frame needs analysis, the current frame is
  // analysed with re-detection and, when that ran, rendered. True when changed.
  bool SetChannelAlgorithms(const std::vector<TDetectionAlgorithm>& kinds);
  // Runs the analysis of a frame (see FrameAnalyser.h); false without an analyser.
  bool AnalyseFrame(int32_t frame, bool force);
  const TAnalysisParameters& AnalysisParameters() const { return parameters_; }
  // New parameters make every cell need analysis.
  void SetAnalysisParameters(const TAnalysisParameters& parameters);

  // --- Cells kept beside the image (DocumentSidecar.cpp) --------------------
  // From now on the cells and kinds of every opened image set are restored
  // from their sidecar (CellsSidecarPlace.h) and written back after every
  // change: due kCellsSaveDelay after the first unsaved change, written at
  // once on a frame change, on closing and before opening other files. The
  // window calls analysis/ProgramDocument.h's EnableProgramCellsSidecar.
  void EnableCellsSidecar(TCellsFileFormat format, TCellsSidecarOptions options);
  bool CellsSidecarEnabled() const { return sidecar_ != nullptr; }
  // The window's timer (every kCellsSavePollInterval, with steady_clock's
  // now): hands the cells to the writer's thread when due and returns at
  // once, and passes on what finished writes report. True when a write began.
  bool SaveCellsIfDue(TSteadyTime now);
  // Writes unsaved cells and waits until they are on disk (exit, and before
  // asking kResultsNotExportedQuestion). True when nothing is left unsaved.
  // Never raises: a failure is reported through SidecarProblem and tried
  // again later.
  bool SaveCellsNow();
  // Changes not yet known to be on disk (also after a failed write).
  bool CellsSavePending() const { return sidecar_ != nullptr && sidecar_->Pending(); }
  // Where the cells of the open images are written; empty without sidecar or images.
  std::string CellsSidecarFile() const;
  // The open images' cells and kinds as a cells file holds them (the cell
  // being drawn left out).
  TCellsFile CellsToSave() const;
  // Adds the cells of a cells file to the open images, with their
  // hand-placed markers, after the file's kinds (when it has them); the
  // shown frame is analysed. Raises EConvertError naming fileName, before
  // changing anything, when the cells do not belong to these images
  // (CheckCellsMatchImages). Not a change to save or export.
  void RestoreCells(const TCellsFile& cells, const std::string& fileName);

  // --- The display state of saved pictures (DocumentDisplayState.cpp) -------
  // The crop window as the document reaches it; not owned, null for none.
  // Told at once whenever images are opened or closed.
  void SetCropWindowLink(TCropWindowLink* link) { cropLink_ = link; }
  TCropWindowLink* CropWindowLink() const { return cropLink_; }
  // What a saved PNG records of the view: channel 0's file, the frame, the
  // contrast, every channel's range and gamma, the slots and, while the crop
  // window exists, its rectangle and scale bar.
  TDisplayState DisplayState() const;
  // Its text for the PNG chunk; the crop lines only with withCropLines (the
  // crop window's own save) and while the crop window exists.
  std::string DisplayStateText(bool withCropLines) const;
  // Re-opens the file a PNG's saved state names and puts the view back as it
  // was saved, rendering once. False when the PNG carries no state, the named
  // file is missing or gives no channel, or the restore would go round in a
  // circle (a state naming its own PNG, PNGs naming each other): OpenFiles
  // then opens the PNG as a picture.
  bool RestoreDisplayState(const std::string& png);

  // --- Messages and results ------------------------------------------------
  // A message for the status bar (observers' StatusText).
  void SetStatusText(const std::string& text);
  // Set when the measurement table changed (a cell drawn, deleted or edited,
  // a marker moved, a kind or the analysis parameters changed) since the
  // results were last copied or saved; cleared by ResultsExported and closing.
  bool ResultsNotExported() const { return resultsNotExported_; }
  void SetResultsNotExported(bool value) { resultsNotExported_ = value; }
  // The copy command (after putting the text on the clipboard) and the
  // results window's save (after the file was written) call this.
  void ResultsExported() { resultsNotExported_ = false; }
  // Closing, opening others or quitting must ask kResultsNotExportedQuestion
  // (call SaveCellsNow first): the results were not exported, or the cells
  // could not be saved.
  bool MustAskBeforeClosing() const;
  // The question's details text: kResultsNotExportedDetails, or
  // kCellsNotSavedDetails when the cells could not be saved; empty without sidecar.
  std::string ClosingQuestionDetails() const;

private:
  class TOperation;
  struct TPending {
    bool images = false, channels = false, frame = false, cells = false, selection = false, display = false,
         composite = false, repaint = false;
    std::vector<std::string> statusTexts;
    std::vector<std::string> sidecarProblems;
  };
  // Readers may report from their helper threads; the queue is emptied on
  // the caller's thread when notifications go out.
  struct TWarningQueue {
    std::mutex mutex;
    std::vector<std::string> texts;
  };

  void Hold();
  // unwinding: an error is passing; nothing is rendered and observers'
  // errors are swallowed.
  void Release(bool unwinding);
  void Flush(bool unwinding);
  void CloseDisplayUpdate(bool unwinding);
  void CloseViewUpdate(bool unwinding);
  void CloseBusy(bool unwinding);
  void ImagesReplaced();
  TFrame* CurrentFrameData();
  TCellData* Cell(int32_t frame, int32_t cell);
  // After an edit of the current frame's cells: analyse, then render in mask
  // mode (the objects shown changed) or just repaint (markers are ROIs).
  void AnalyseCurrentAfterEdit(bool force);
  void MarkAllCellsForAnalysis();
  // A change of what the sidecar keeps and the table shows.
  void CellsEdited();
  // After opening: finds the images' sidecar and restores from it.
  void AttachSidecar();
  void Report(const TSidecarReport& report);

  // OpenFiles' first step: a lone ".png" (any case) with a saved state that
  // restores. True when it did, and nothing else is to be opened.
  bool RestoredSavedView(const std::vector<std::string>& paths);

  TImageSet set_;
  TAnalysisParameters parameters_;
  std::unique_ptr<TFrameAnalyser> analyser_;
  TCellShapesFactory shapesFactory_;
  std::vector<TDocumentObserver*> observers_;
  std::shared_ptr<TWarningQueue> warnings_ = std::make_shared<TWarningQueue>();
  std::vector<TChannelDisplay> displays_;

  TBgrImage picture_;
  bool drawsPicture_ = true;
  std::string maskMessage_;
  int64_t renderCount_ = 0;

  int32_t holdCount_ = 0;
  bool flushing_ = false;
  TPending pending_;
  int32_t displayUpdateCount_ = 0;
  bool displayRedrawPending_ = false;
  int32_t viewUpdateCount_ = 0;
  bool viewRepaintPending_ = false;
  int32_t busyCount_ = 0;

  uint8_t mouseMode_ = kDrawCellsMode;
  TCellData* drawing_ = nullptr;  // the cell whose outline is being drawn, in the current frame
  bool addingPoints_ = false;
  int32_t selectedCell_ = -1;
  bool resultsNotExported_ = false;
  std::unique_ptr<TCellsSidecar> sidecar_;
  bool restoring_ = false;

  TCropWindowLink* cropLink_ = nullptr;
  // The PNGs whose states are being restored; nested restores share it.
  TRestoreVisits restoreVisits_;
};

// The guards may raise from their destructors (a render, an observer) only
// when no other error is passing, as the ROI group's update scope does.
class TDocument::TDisplayUpdate {
public:
  explicit TDisplayUpdate(TDocument& document) : document_(document), errors_(std::uncaught_exceptions()) {
    document_.BeginDisplayUpdate();
  }
  ~TDisplayUpdate() noexcept(false) { document_.CloseDisplayUpdate(std::uncaught_exceptions() > errors_); }
  TDisplayUpdate(const TDisplayUpdate&) = delete;
  TDisplayUpdate& operator=(const TDisplayUpdate&) = delete;

private:
  TDocument& document_;
  int errors_;
};

class TDocument::TViewUpdate {
public:
  explicit TViewUpdate(TDocument& document) : document_(document), errors_(std::uncaught_exceptions()) {
    document_.BeginViewUpdate();
  }
  ~TViewUpdate() noexcept(false) { document_.CloseViewUpdate(std::uncaught_exceptions() > errors_); }
  TViewUpdate(const TViewUpdate&) = delete;
  TViewUpdate& operator=(const TViewUpdate&) = delete;

private:
  TDocument& document_;
  int errors_;
};

class TDocument::TBusy {
public:
  explicit TBusy(TDocument& document) : document_(document), errors_(std::uncaught_exceptions()) {
    document_.BeginBusy();
  }
  ~TBusy() noexcept(false) { document_.CloseBusy(std::uncaught_exceptions() > errors_); }
  TBusy(const TBusy&) = delete;
  TBusy& operator=(const TBusy&) = delete;

private:
  TDocument& document_;
  int errors_;
};

// Holds the notifications of one of the document's operations until it ends.
class TDocument::TOperation {
public:
  explicit TOperation(TDocument& document) : document_(document), errors_(std::uncaught_exceptions()) {
    document_.Hold();
  }
  ~TOperation() noexcept(false) { document_.Release(std::uncaught_exceptions() > errors_); }
  TOperation(const TOperation&) = delete;
  TOperation& operator=(const TOperation&) = delete;

private:
  TDocument& document_;
  int errors_;
};

}  // namespace orbelin
