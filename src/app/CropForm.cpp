// The crop window's values, recomputation and output. Its controls are built
// and laid out in CropFormControls.cpp.
#include "app/CropForm.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>

#include "app/CropMemory.h"
#include "app/CropPictureView.h"
#include "app/ImageExportCommands.h"
#include "app/ResultCommands.h"
#include "app/SettingsStore.h"
#include "controls/ClipboardPicture.h"
#include "document/Document.h"
#include "document/ScaleBar.h"
#include "roi/RoiGroup.h"
#include "roi/RoiPolyline.h"

namespace orbelin {
namespace {

// The frame on the main image: yellow, dashed, not filled, and disabled so
// that it is drawn in its disabled colour and cannot be edited there.
constexpr TColor kCropFrameColour = 0x00FFFF;

}  // namespace

// WA_DeleteOnClose makes a close also delete the form, so the destructor runs after closeEvent.
// The frame gets the image size before the controls are built, and the document observer is added
// last, after the values are loaded.
TSillyCropForm::TSillyCropForm(TDocument& document, TRoiGroup& group, TCropMemory& memory, QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Tool | Qt::WindowStaysOnTopHint), document_(document), group_(group), memory_(memory) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("User-unfreidly cropping"));
  frame_.SetImageSize(document_.ImageWidth(), document_.ImageHeight());
  CreateControls();
  CreateMenu();
  editTimer_.setSingleShot(true);
  editTimer_.setInterval(kEditDelayMs);
  updateTimer_.setSingleShot(true);
  updateTimer_.setInterval(kRedrawDelayMs);
  ConnectControls();
  const TRect& placed = memory_.Settings.FormRect;
  // A stored rectangle without width, such as an all-zero one, keeps the window where Qt places
  // it.
  if (placed.left < placed.right) setGeometry(ToQRect(placed));
  LoadValues();
  document_.AddObserver(this);
}

TSillyCropForm::~TSillyCropForm() {
  // The children go after this body; an edit losing its focus then must not
  // reach the values any more.
  for (QObject* control :
       {static_cast<QObject*>(leWidth_), static_cast<QObject*>(leHeight_), static_cast<QObject*>(leCenterX_),
        static_cast<QObject*>(leCenterY_), static_cast<QObject*>(leRotate_), static_cast<QObject*>(tbX_),
        static_cast<QObject*>(tbY_), static_cast<QObject*>(tbRotate_), static_cast<QObject*>(cbScaleBar_),
        static_cast<QObject*>(cbSbarSize_), static_cast<QObject*>(cbSBarWidth_)})
    control->disconnect(this);
  view_->OnDoubleClick = nullptr;
  document_.RemoveObserver(this);
  editTimer_.stop();
  updateTimer_.stop();
  // Taken out of the group before unique_ptr frees it, and only if the group still holds it, so
  // the group never keeps a freed pointer.
  if (region_ && group_.IndexOf(region_.get()) >= 0) group_.Remove(region_.get());
  region_.reset();
  if (OnDestroyed) OnDestroyed();
}

// The setters run inside one change bracket, so their recompute requests end in at most one timer
// start. Without a stored size (CropWidth <= 0) the values come from the controls' current texts
// and are not written back; an edit that does not parse falls back to the frame's own value. With
// a stored size, the stored values are written into the controls.
void TSillyCropForm::LoadValues() {
  BeginChange();
  // A copy: each setter below records its value in the memory at once.
  const TCropSettings stored = memory_.Settings;
  if (stored.CropWidth <= 0) {
    SetCropWidth(ParseCropEdit(leWidth_->text().toStdString()).value_or(frame_.CropWidth()), false);
    SetCropHeight(ParseCropEdit(leHeight_->text().toStdString()).value_or(frame_.CropHeight()), false);
    SetScaleBarOn(cbScaleBar_->isChecked(), false);
    SetScaleBarMicrons(LeadingNumber(cbSbarSize_->currentText().toStdString()), false);
    SetScaleBarPixels(LeadingNumber(cbSBarWidth_->currentText().toStdString()), false);
  } else {
    SetCropWidth(stored.CropWidth, true);
    SetCropHeight(stored.CropHeight, true);
    SetScaleBarOn(stored.AddScaleBar, true);
    SetScaleBarMicrons(stored.ScaleBarMicrons, true);
    SetScaleBarPixels(stored.ScaleBarPixels, true);
  }
  EndChange();
}

void TSillyCropForm::Setup() {
  // Without an open image the form just closes, which also deletes it.
  if (!document_.IsOpen()) {
    close();
    return;
  }
  frame_.SetImageSize(document_.ImageWidth(), document_.ImageHeight());
  {
    // Blocked so that setMaximum pulling a track bar's value down does not feed a changed centre
    // back through its signal.
    const QSignalBlocker blockX(tbX_), blockY(tbY_);
    // An empty image still gets a valid range of 0 to 0.
    tbX_->setMaximum(std::max(frame_.ImageWidth() - 1, 0));
    tbY_->setMaximum(std::max(frame_.ImageHeight() - 1, 0));
  }
  if (memory_.CentreX < kCropCentreUnsetBelow || memory_.CentreY < kCropCentreUnsetBelow) {
    // For a 1000 x 800 image, either coordinate being unset puts the centre at (500, 400).
    memory_.CentreX = frame_.ImageWidth() / 2;
    memory_.CentreY = frame_.ImageHeight() / 2;
  }
  // Made once and kept across later Setup calls: a closed, unfilled, dashed polyline that is drawn
  // in its disabled colour.
  if (!region_) {
    region_ = std::make_unique<TRoiPolyline>();
    region_->SetClosed(true);
    region_->SetFilled(false);
    region_->SetEnabled(false);
    region_->SetDisabledColor(kCropFrameColour);
    region_->SetPenStyle(psDash);
  }
  const bool sizeStored = memory_.Settings.CropWidth > 0;
  // With a stored size the stored rotation is used, raised to 0 if negative; otherwise the
  // rotation edit's text is parsed, and text that does not parse gives 0.
  const int32_t rotation =
      sizeStored ? std::max(memory_.Rotation, 0) : ParseRotationText(leRotate_->text().toStdString()).value_or(0);
  const int32_t centreX = memory_.CentreX, centreY = memory_.CentreY;
  BeginChange();
  SetCentreX(centreX, true);
  SetCentreY(centreY, true);
  SetRotation(rotation, true);
  // Asks for a recompute even when none of the setters reported a change, so a new image with the
  // same numbers is still cropped again.
  RequestRecompute();
  EndChange();
  AddRegionToGroup();
}

// Adds the region only when the group lacks it, so repeated Setup calls never add it twice.
void TSillyCropForm::AddRegionToGroup() {
  if (region_ && group_.IndexOf(region_.get()) < 0) group_.Add(region_.get());
}

// --- Values ------------------------------------------------------------------

void TSillyCropForm::WriteEdit(QLineEdit* edit, const std::string& text) {
  const QString value = QString::fromStdString(text);
  // setText would move the cursor and clear the selection, so an edit that already shows the value
  // is left alone.
  if (edit->text() != value) edit->setText(value);
}

void TSillyCropForm::SetCropWidth(int32_t value, bool updateControls) {
  // The frame may adjust the requested value, so the edit shows the frame's value. FitToPicture
  // runs every time, while the memory and the recompute follow only a real change.
  const bool changed = frame_.SetCropWidth(value);
  if (updateControls) WriteEdit(leWidth_, CropEditText(frame_.CropWidth()));
  FitToPicture();
  if (!changed) return;
  memory_.Settings.CropWidth = frame_.CropWidth();
  RequestRecompute();
}

void TSillyCropForm::SetCropHeight(int32_t value, bool updateControls) {
  const bool changed = frame_.SetCropHeight(value);
  if (updateControls) WriteEdit(leHeight_, CropEditText(frame_.CropHeight()));
  FitToPicture();
  if (!changed) return;
  memory_.Settings.CropHeight = frame_.CropHeight();
  RequestRecompute();
}

void TSillyCropForm::SetCentreX(int32_t value, bool updateControls) {
  const bool changed = frame_.SetCentreX(value);
  if (updateControls) WriteEdit(leCenterX_, CropEditText(frame_.CentreX()));
  // Blocked so that moving the track bar does not come back through its valueChanged into this
  // setter.
  const QSignalBlocker block(tbX_);
  tbX_->setValue(frame_.CentreX());
  if (!changed) return;
  memory_.CentreX = frame_.CentreX();
  RequestRecompute();
}

void TSillyCropForm::SetCentreY(int32_t value, bool updateControls) {
  const bool changed = frame_.SetCentreY(value);
  if (updateControls) WriteEdit(leCenterY_, CropEditText(frame_.CentreY()));
  const QSignalBlocker block(tbY_);
  tbY_->setValue(frame_.CentreY());
  if (!changed) return;
  memory_.CentreY = frame_.CentreY();
  RequestRecompute();
}

void TSillyCropForm::SetRotation(int32_t hundredths, bool updateControls) {
  const bool changed = frame_.SetRotation(hundredths);
  if (updateControls) WriteEdit(leRotate_, RotationText(frame_.Rotation()));
  const QSignalBlocker block(tbRotate_);
  tbRotate_->setValue(frame_.Rotation());
  if (!changed) return;
  memory_.Rotation = frame_.Rotation();
  RequestRecompute();
}

void TSillyCropForm::SetScaleBarOn(bool on, bool updateControls) {
  const bool changed = frame_.SetScaleBarOn(on);
  if (updateControls) {
    const QSignalBlocker block(cbScaleBar_);
    cbScaleBar_->setChecked(frame_.ScaleBarOn());
  }
  // The two bar combos follow the check box even when the value did not change.
  cbSbarSize_->setEnabled(frame_.ScaleBarOn());
  cbSBarWidth_->setEnabled(frame_.ScaleBarOn());
  if (!changed) return;
  memory_.Settings.AddScaleBar = frame_.ScaleBarOn();
  // Only the bar changes, not the cropped area, so the picture is redrawn without a recompute.
  ShowPicture();
}

void TSillyCropForm::SetScaleBarMicrons(int32_t value, bool updateControls) {
  const bool changed = frame_.SetScaleBarMicrons(value);
  if (updateControls) {
    const QSignalBlocker block(cbSbarSize_);
    // The combo shows the nearest list item, while the frame keeps the exact value.
    cbSbarSize_->setCurrentIndex(static_cast<int>(NearestItemIndex(kScaleBarMicronItems, frame_.ScaleBarMicrons())));
  }
  if (!changed) return;
  memory_.Settings.ScaleBarMicrons = frame_.ScaleBarMicrons();
  ShowPicture();
}

void TSillyCropForm::SetScaleBarPixels(int32_t value, bool updateControls) {
  const bool changed = frame_.SetScaleBarPixels(value);
  if (updateControls) {
    const QSignalBlocker block(cbSBarWidth_);
    cbSBarWidth_->setCurrentIndex(static_cast<int>(NearestItemIndex(kScaleBarPixelItems, frame_.ScaleBarPixels())));
  }
  if (!changed) return;
  memory_.Settings.ScaleBarPixels = frame_.ScaleBarPixels();
  ShowPicture();
}

TCropSettings TSillyCropForm::CurrentSettings() const {
  // The window's own geometry is saved together with the crop values.
  return {ToTRect(geometry()), frame_.CropWidth(),       frame_.CropHeight(),
          frame_.ScaleBarOn(), frame_.ScaleBarMicrons(), frame_.ScaleBarPixels()};
}

TCropDisplay TSillyCropForm::CropDisplay() const {
  return {frame_.CentreX(),  frame_.CentreY(),    frame_.CropWidth(),       frame_.CropHeight(),
          frame_.Rotation(), frame_.ScaleBarOn(), frame_.ScaleBarMicrons(), frame_.ScaleBarPixels()};
}

// --- Edits ---------------------------------------------------------------------

void TSillyCropForm::EditTyped(QLineEdit* edit) {
  lastEdit_ = edit;
  // The running timer is not restarted, so a burst of typing is applied kEditDelayMs after its
  // first keystroke, to the last edit typed in.
  if (!editTimer_.isActive()) editTimer_.start();
}

// Text that does not parse leaves the value as it was. With writeBack the edit is rewritten from
// the frame, so typing "abc" into the width brings back the previous width.
void TSillyCropForm::ApplyEdit(QLineEdit* edit, bool writeBack) {
  if (edit == nullptr) return;
  const std::string text = edit->text().toStdString();
  if (edit == leRotate_) {
    if (const std::optional<int32_t> value = ParseRotationText(text)) SetRotation(*value, false);
    if (writeBack) WriteEdit(edit, RotationText(frame_.Rotation()));
  } else {
    const std::optional<int32_t> value = ParseCropEdit(text);
    if (edit == leWidth_) {
      if (value) SetCropWidth(*value, false);
      if (writeBack) WriteEdit(edit, CropEditText(frame_.CropWidth()));
    } else if (edit == leHeight_) {
      if (value) SetCropHeight(*value, false);
      if (writeBack) WriteEdit(edit, CropEditText(frame_.CropHeight()));
    } else if (edit == leCenterX_) {
      if (value) SetCentreX(*value, false);
      if (writeBack) WriteEdit(edit, CropEditText(frame_.CentreX()));
    } else if (edit == leCenterY_) {
      if (value) SetCentreY(*value, false);
      if (writeBack) WriteEdit(edit, CropEditText(frame_.CentreY()));
    }
  }
  if (!writeBack) return;
  edit->selectAll();
  // The text waiting for the timer is the one just applied.
  if (edit == lastEdit_) editTimer_.stop();
}

// --- Recomputation -----------------------------------------------------------

void TSillyCropForm::BeginChange() { bracket_.Begin(); }

void TSillyCropForm::EndChange() {
  // The redraw timer starts only once bracket_.End() reports a pending request, and only while an
  // image is open.
  if (bracket_.End() && document_.IsOpen() && !updateTimer_.isActive()) updateTimer_.start();
}

void TSillyCropForm::RequestRecompute() {
  // A running timer is not restarted: dragging a track bar redraws every 40 ms.
  if (bracket_.Request() && document_.IsOpen() && !updateTimer_.isActive()) updateTimer_.start();
}

TCropRectangle TSillyCropForm::Rectangle() const {
  return {frame_.CentreX(), frame_.CentreY(), frame_.CropWidth(), frame_.CropHeight(), frame_.Rotation()};
}

void TSillyCropForm::Recompute() {
  // Stopped first, so a direct call does not leave a timer pending that would do the same work
  // again.
  updateTimer_.stop();
  const std::array<TPoint, 4> corners = CropCorners(Rectangle());
  const TPoints points(corners.begin(), corners.end());
  // Unchanged corners skip the render entirely; CompositeChanged renders directly instead for that
  // reason.
  if (region_ && region_->Points() == points) return;
  if (region_) region_->SetPoints(points);
  RenderCrop();
}

void TSillyCropForm::RenderCrop() {
  // Fills crop_ from the document's current picture, cut out along the rotated rectangle.
  orbelin::RenderCrop(document_.Picture(), Rectangle(), crop_);
  ShowPicture();
}

// The document's composite changed but the corners did not, so the picture is rendered again
// directly.
void TSillyCropForm::CompositeChanged() { RenderCrop(); }

// --- Output ------------------------------------------------------------------

std::optional<int32_t> TSillyCropForm::ScaleBarLength() const {
  // The scale comes from channel 0's pixel size; a closed document passes 0.
  const double pixelSize = document_.IsOpen() ? document_.Channels()[0].PixelSize : 0;
  return orbelin::ScaleBarLength(frame_.ScaleBarMicrons(), pixelSize);
}

std::optional<TRect> TSillyCropForm::ScaleBarPlace() const {
  const std::optional<int32_t> length = ScaleBarLength();
  // No place when the bar is off, its length cannot be found, or it does not fit inside the crop.
  if (!frame_.ScaleBarOn() || !length) return std::nullopt;
  const TRect place = ScaleBarRect(*length, frame_.ScaleBarPixels(), frame_.CropWidth(), frame_.CropHeight());
  if (!ScaleBarFits(place, frame_.CropWidth(), frame_.CropHeight())) return std::nullopt;
  return place;
}

QString TSillyCropForm::ScaleBarNote() const {
  // The checks run in the same order as in ScaleBarPlace, so the first reason a bar is missing is
  // the one named.
  if (!frame_.ScaleBarOn()) return {};
  if (!ScaleBarLength()) return QString::fromUtf8(kScaleBarUnknownPixelSize);
  if (!ScaleBarPlace()) return QString::fromUtf8(kScaleBarTooLong);
  return {};
}

TBgrImage TSillyCropForm::OutputPicture() const {
  // Works on a copy, so crop_ itself never holds a bar.
  TBgrImage picture = crop_;
  // The bar's place follows the values at once; the picture follows after the pause.
  if (const std::optional<TRect> place = ScaleBarPlace();
      place && picture.Width == frame_.CropWidth() && picture.Height == frame_.CropHeight())
    DrawScaleBar(picture, *place);
  return picture;
}

void TSillyCropForm::ShowPicture() { view_->SetPicture(ToQImage(OutputPicture()), ScaleBarNote()); }

// Takes the same picture the view shows, bar included, and puts it on the clipboard as PNG.
void TSillyCropForm::CopyImage() { CopyPngToClipboard(ToQImage(OutputPicture())); }

// Returns the saved path, or an empty string when no image is open or the user cancels the dialog.
// The file also gets the document's display state text.
QString TSillyCropForm::SaveImage() {
  if (!document_.IsOpen()) return {};
  const QString path = ChooseSavePictureName(this, document_);
  if (path.isEmpty()) return {};
  SavePictureFile(path, OutputPicture(), document_.DisplayStateText(true));
  return path;
}

void TSillyCropForm::closeEvent(QCloseEvent* event) {
  // Everything is written into the memory here, because the form is deleted after this close, and
  // the next form reads its values from the memory.
  memory_.Settings = CurrentSettings();
  memory_.CentreX = frame_.CentreX();
  memory_.CentreY = frame_.CentreY();
  memory_.Rotation = frame_.Rotation();
  editTimer_.stop();
  updateTimer_.stop();
  if (OnClosed) OnClosed();
  event->accept();
}

}  // namespace orbelin
