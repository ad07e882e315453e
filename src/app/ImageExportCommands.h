#pragma once
// "Save image..." and "Copy image" of the main window, as plain functions its
// actions call, and the picture files the crop window writes the same way.
//
// The picture is what the view shows (the composite with the cells drawn in,
// at the view's size: half size while "Zoom to half size" is on); the main
// window hands it over as a function, so that nothing here knows the view:
//
//   const TViewPictureSource picture = [this] { return view_->ViewPicture(); };
//   connect(actions[acSaveImage], &QAction::triggered, this,
//           [=, this] { Run([&] { SaveImageCommand(*document_, this, picture); }); });
//   connect(actions[acCopyImage], &QAction::triggered, this, [=] { CopyImageCommand(picture); });
//
// Saving raises (EInOutError) when the file cannot be written; run it through
// the window's error handler.
#include <QImage>
#include <QString>
#include <functional>
#include <string>

#include "document/Composite.h"

class QWidget;

namespace orbelin {

class TDocument;

using TViewPictureSource = std::function<QImage()>;

// The picture save dialog ("Save image", PNG, JPEG and bitmap filters, ".png"
// added to a name typed without extension, overwriting asked first), opened
// in folder with name proposed. Empty when cancelled.
QString ChooseSavePictureName(QWidget* parent, const QString& folder, const QString& name);
// Tests answer the dialog themselves; an empty chooser brings the dialog back.
using TSavePictureChooser = std::function<QString(QWidget* parent, const QString& folder, const QString& name)>;
void SetSavePictureChooser(TSavePictureChooser chooser);

// The dialog for the open images: the folder of channel 0's file and its base
// name, "-" and the frame counted from 1 ("cell-G-1").
QString ChooseSavePictureName(QWidget* parent, const TDocument& document);

// A copy of picture as rows of blue, green, red; empty for a null picture.
TBgrImage ToBgrImage(const QImage& picture);
QImage ToQImage(const TBgrImage& picture);

// Writes by the lower-cased extension of path: JPEG for ".jpeg", ".jpg",
// ".jif", ".jfif", a bitmap for ".bmp", anything else PNG with stateText in
// its "Orbelin" chunk. Raises EInOutError when it cannot be written; an
// existing file is replaced only by a complete one.
void SavePictureFile(const QString& path, const TBgrImage& picture, const std::string& stateText);

// "Save image...": the dialog, then the view's picture written with the
// document's display state (without crop lines). Returns the path written;
// empty when nothing is open, the view shows nothing or the dialog was cancelled.
QString SaveImageCommand(TDocument& document, QWidget* parent, const TViewPictureSource& viewPicture);
// As above without the dialog (the dialog's answer given).
void SaveViewPicture(const TDocument& document, const QString& path, const QImage& picture);

// "Copy image": the view's picture on the clipboard (nothing when it is empty).
void CopyImageCommand(const TViewPictureSource& viewPicture);

}  // namespace orbelin
