// The document's side of the display state that saved PNGs carry: filling
// it from the open images and putting a saved one back.
#include "document/CropWindowLink.h"
#include "document/Document.h"
#include "document/DocumentStateTarget.h"

namespace orbelin {
namespace {

bool HasPngExtension(const std::string& path) {
  const size_t nameStart = path.find_last_of('/');
  const size_t dot = path.rfind('.');
  // Uses the text after the last dot, but only when that dot lies in the name after the last '/';
  // "dir.png/file" is false, and only '/' counts as a separator.
  if (dot == std::string::npos || (nameStart != std::string::npos && dot < nameStart)) return false;
  std::string extension = path.substr(dot);
  for (char& c : extension)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return extension == ".png";
}

}  // namespace

TDisplayState TDocument::DisplayState() const {
  TDisplayState state;
  state.Contrast = Contrast();
  state.SlotChannel = Slots().SlotChannel;
  state.SlotVisible = Slots().SlotVisible;
  // Without open images, only contrast, slots and crop are filled; the file name, frame and
  // channels stay empty.
  if (IsOpen()) {
    state.FileName = Channels()[0].FileName;
    state.Frame = CurrentFrame();
    for (int32_t c = 0; c < ChannelCount(); ++c) state.Channels.push_back(ChannelDisplay(c));
  }
  if (cropLink_) state.Crop = cropLink_->CropDisplay();
  return state;
}

std::string TDocument::DisplayStateText(bool withCropLines) const {
  return orbelin::DisplayStateText(DisplayState(), withCropLines);
}

bool TDocument::RestoreDisplayState(const std::string& png) {
  // The target connects the restore to this document and the crop link; restoreVisits_ is passed
  // through to the restore.
  TDocumentStateTarget target(*this, cropLink_);
  return orbelin::RestoreDisplayState(png, target, restoreVisits_);
}

bool TDocument::RestoredSavedView(const std::vector<std::string>& paths) {
  // True only for exactly one dropped path ending in .png whose saved state was restored; any
  // other drop is left to the caller.
  return paths.size() == 1 && HasPngExtension(paths[0]) && RestoreDisplayState(paths[0]);
}

}  // namespace orbelin
