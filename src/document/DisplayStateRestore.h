#pragma once
// Putting a saved display state back: re-open the named file, then frame,
// contrast, channel ranges, colour slots and crop, all inside the display and
// view brackets so that the composite is rendered and shown once at the end.
// The program implements TDisplayStateTarget over its document and windows.
#include <cstdint>
#include <set>
#include <string>

#include "document/DisplayState.h"

namespace orbelin {

// What a restore needs of the program. Each call is the program's own
// operation; the clamps named here are those operations' own.
class TDisplayStateTarget {
public:
  virtual ~TDisplayStateTarget() = default;

  virtual bool FileExists(const std::string& path) const;

  virtual void BeginDisplayUpdate() = 0;
  virtual void EndDisplayUpdate() = 0;
  virtual void BeginViewUpdate() = 0;
  virtual void EndViewUpdate() = 0;

  // OpenFiles with this one path (it finds sibling channel files itself).
  virtual void OpenFile(const std::string& path) = 0;
  virtual int32_t ChannelCount() const = 0;
  // Clamps to the frames there are.
  virtual void GoToFrame(int32_t frame) = 0;
  virtual void SetContrast(double fraction) = 0;

  // False while the histogram window does not exist: ranges are then not restored.
  virtual bool HasHistogramPanels() const = 0;
  // The panel setters clamp against the panel's current other bound, so Min
  // is always applied before Max.
  virtual void SetDisplayMin(int32_t channel, int32_t value) = 0;
  virtual void SetDisplayMax(int32_t channel, int32_t value) = 0;
  virtual void SetGamma(int32_t channel, double gamma) = 0;

  virtual void SetSlotChannel(int slot, int32_t channel) = 0;  // -1 empties the slot
  virtual void SetSlotVisible(int slot, bool visible) = 0;

  // Creates the crop window and runs its Setup when it does not exist yet.
  virtual void PrepareCropWindow() = 0;
  virtual void BeginCropChange() = 0;
  // Closes the crop window's change bracket and shows the window.
  virtual void EndCropChangeAndShow() = 0;
  // The crop window's setters, with its controls updated.
  virtual void SetCropCentreX(int32_t value) = 0;
  virtual void SetCropCentreY(int32_t value) = 0;
  virtual void SetCropWidth(int32_t value) = 0;
  virtual void SetCropHeight(int32_t value) = 0;
  virtual void SetCropRotation(int32_t hundredths) = 0;
  virtual void SetScaleBarOn(bool on) = 0;
  virtual void SetScaleBarMicrons(int32_t value) = 0;
  virtual void SetScaleBarPixels(int32_t value) = 0;
};

// Applies a state read from a PNG. False, with nothing changed, when the
// named file does not exist; false when it was opened but gave no channel.
// Order: open the file; frame; contrast; per channel Min, Max, Gamma (only
// with histogram panels); every slot (a slot the state does not name, or
// names with a channel the image lacks, is emptied); slot visibility; crop.
// The brackets are closed, view first, on every way out, an error included.
bool ApplyDisplayState(const TSavedDisplayState& state, TDisplayStateTarget& target);

// The PNGs whose states are being restored. Restoring opens the file a state
// names, and when that is a PNG with a state the restore nests; this set ends
// a state that names its own PNG or a chain of PNGs naming each other.
using TRestoreVisits = std::set<std::string>;

// The key a path is remembered by: the canonical path when it exists, so that
// links and relative names of the same file meet.
std::string RestoreVisitKey(const std::string& path);

// Whether restoring the state of png, which names namedFile, may go on: not
// when png is being restored already, nor when namedFile is png itself or a
// PNG being restored.
bool MayRestore(const TRestoreVisits& visits, const std::string& png, const std::string& namedFile);

// The whole restore of a PNG: read its "Orbelin" text chunk, check the chain
// with visits (png is listed while its state is applied), apply. False when
// the PNG carries no state, when it may not be restored, or when the state
// could not be applied; the caller then opens the PNG as a picture.
bool RestoreDisplayState(const std::string& png, TDisplayStateTarget& target, TRestoreVisits& visits);

}  // namespace orbelin
