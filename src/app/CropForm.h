#pragma once
// The crop window ("User-unfreidly cropping"): cuts a rotated rectangle out
// of the document's display picture at full resolution, optionally with a
// white scale bar, for the clipboard or a picture file. The rectangle is
// entered in edits (applied 1000 ms after typing stops, or at once with
// Return or on leaving the edit) or with track bars, and shows as a dashed
// yellow frame in the main window's ROI group. The values live in a
// TCropFrame (document/CropFrame.h); this window wires controls to it, and
// the corners and the sampling come from document/CropGeometry.h.
//
// It exists only while shown; TCropWindowHost (CropWindowHost.h) creates it
// and keeps its values between showings in a TCropMemory (CropMemory.h).
// Destroy it before the ROI group and the document.
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

#include "document/CropFrame.h"
#include "document/CropGeometry.h"
#include "document/DisplayState.h"
#include "document/DocumentObserver.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollArea;
class QSlider;

namespace orbelin {

class TDocument;
class TRoiGroup;
class TRoiPolyline;
class TCropPictureView;
struct TCropMemory;
struct TCropSettings;

class TSillyCropForm : public QWidget, private TDocumentObserver {
public:
  static constexpr int kClientWidth = 474;
  static constexpr int kClientHeight = 522;
  static constexpr int kMinWidth = 480;
  static constexpr int kMinHeight = 280;
  static constexpr int kViewLeft = 8;
  static constexpr int kViewTop = 128;
  static constexpr int kEditDelayMs = 1000;
  static constexpr int kRedrawDelayMs = 40;

  // group: the main window's ROI group, where the frame is shown. memory:
  // the values of earlier showings, updated as they change. The window is
  // not shown; call Setup, then show it.
  TSillyCropForm(TDocument& document, TRoiGroup& group, TCropMemory& memory, QWidget* mainWindow);
  ~TSillyCropForm() override;

  // Binds to the document's open image: image size, track-bar ranges, the
  // centre (the middle of the image when unset) and rotation, a
  // recomputation, and the frame added to the group. Closes the window when
  // no image is open.
  void Setup();

  // --- The values (each clamps, writes its control when asked, and on a
  // change requests a recomputation) ---
  const TCropFrame& Frame() const { return frame_; }
  void SetCropWidth(int32_t value, bool updateControls);   // 50 .. image height
  void SetCropHeight(int32_t value, bool updateControls);  // 50 .. image width
  void SetCentreX(int32_t value, bool updateControls);     // 0 .. image width
  void SetCentreY(int32_t value, bool updateControls);     // 0 .. image height
  void SetRotation(int32_t hundredths, bool updateControls);
  void SetScaleBarOn(bool on, bool updateControls);
  void SetScaleBarMicrons(int32_t value, bool updateControls);
  void SetScaleBarPixels(int32_t value, bool updateControls);
  // The change bracket: requests inside it make one recomputation at the end.
  void BeginChange();
  void EndChange();
  TCropDisplay CropDisplay() const;
  // The values the settings keep, the window's place included.
  TCropSettings CurrentSettings() const;

  // --- Recomputation ---
  // Waiting for the 40 ms timer.
  bool RecomputePending() const { return updateTimer_.isActive(); }
  // What the timer runs: the corners; when they moved, the frame follows
  // and the picture is cut anew.
  void Recompute();
  // Cuts the picture anew from the document's composite (also when only the
  // display changed).
  void RenderCrop();

  // --- Output ---
  // The cut-out with the scale bar drawn in (when it can be, see ScaleBarPlace).
  TBgrImage OutputPicture() const;
  // The scale bar's length in pixels; nothing while the pixel size is unknown.
  std::optional<int32_t> ScaleBarLength() const;
  // Where the bar goes in the output picture; nothing while it is off, the
  // pixel size is unknown or the bar does not fit into the picture.
  std::optional<TRect> ScaleBarPlace() const;
  // Shown instead of a bar while the scale bar is on but cannot be drawn; else empty.
  QString ScaleBarNote() const;
  void CopyImage();
  // The save dialog, then the output picture; a PNG carries the display
  // state with the crop lines. Returns the path written, empty when cancelled.
  QString SaveImage();

  // The frame shown in the main window's group (added unless listed).
  TRoiPolyline* CropRegion() const { return region_.get(); }
  void AddRegionToGroup();

  // The window was closed (its values are in the memory) and will be deleted.
  std::function<void()> OnClosed;
  // The window is being destroyed (the main window enables "Crop image" again).
  std::function<void()> OnDestroyed;

  // The controls, for tests.
  QLineEdit* WidthEdit() const { return leWidth_; }
  QLineEdit* HeightEdit() const { return leHeight_; }
  QLineEdit* CenterXEdit() const { return leCenterX_; }
  QLineEdit* CenterYEdit() const { return leCenterY_; }
  QLineEdit* RotateEdit() const { return leRotate_; }
  QLabel* RotateLabel() const { return rotateLabel_; }
  QSlider* XTrackBar() const { return tbX_; }
  QSlider* YTrackBar() const { return tbY_; }
  QSlider* RotateTrackBar() const { return tbRotate_; }
  QCheckBox* ScaleBarBox() const { return cbScaleBar_; }
  QComboBox* ScaleBarSizeBox() const { return cbSbarSize_; }
  QComboBox* ScaleBarWidthBox() const { return cbSBarWidth_; }
  TCropPictureView* View() const { return view_; }
  QMenu* PopupMenu() const { return popup_; }

protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  // TDocumentObserver: a new composite is cut again.
  void CompositeChanged() override;

  void CreateControls();
  void CreateMenu();
  void ConnectControls();
  void LoadValues();
  void LayOut();
  // The view as large as the picture, the window as large as both need
  // (within the screen; the view scrolls beyond it).
  void FitToPicture();
  void RequestRecompute();
  void ShowPicture();
  void ApplyEdit(QLineEdit* edit, bool writeBack);
  void EditTyped(QLineEdit* edit);
  void WriteEdit(QLineEdit* edit, const std::string& text);
  TCropRectangle Rectangle() const;

  TDocument& document_;
  TRoiGroup& group_;
  TCropMemory& memory_;
  TCropFrame frame_;
  TChangeBracket bracket_;
  std::unique_ptr<TRoiPolyline> region_;
  TBgrImage crop_;  // the cut-out without the bar

  QLineEdit* leWidth_ = nullptr;
  QLineEdit* leHeight_ = nullptr;
  QLineEdit* leCenterX_ = nullptr;
  QLineEdit* leCenterY_ = nullptr;
  QLineEdit* leRotate_ = nullptr;
  QLabel* rotateLabel_ = nullptr;
  QSlider* tbX_ = nullptr;
  QSlider* tbY_ = nullptr;
  QSlider* tbRotate_ = nullptr;
  QCheckBox* cbScaleBar_ = nullptr;
  QComboBox* cbSbarSize_ = nullptr;
  QComboBox* cbSBarWidth_ = nullptr;
  QPushButton* closeButton_ = nullptr;
  QScrollArea* viewArea_ = nullptr;
  TCropPictureView* view_ = nullptr;
  QMenu* popup_ = nullptr;

  QTimer editTimer_;
  QTimer updateTimer_;
  QLineEdit* lastEdit_ = nullptr;
};

}  // namespace orbelin
