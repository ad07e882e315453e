/*
 * Implements the save and copy commands for the view's picture and the file writing they share.
 * The save dialog can be replaced by a process-wide chooser, which lives in a function-local
 * static. Pictures pass between QImage and TBgrImage by copying scan lines. SavePictureFile
 * decides by the path whether the display-state text is written into the file. SaveImageCommand
 * runs its steps in order: check, ask for a name, take the picture, write it.
 */
#include "app/ImageExportCommands.h"

#include <QFileDialog>
#include <QFileInfo>
#include <cstring>

#include "controls/ClipboardPicture.h"
#include "document/Document.h"
#include "document/ImageExport.h"
#include "document/PictureFile.h"

namespace orbelin {
namespace {

// Created on first use and kept for the process, so a chooser that has been set applies to every
// later save.
TSavePictureChooser& Chooser() {
  static TSavePictureChooser chooser;
  return chooser;
}

// Five filters separated by ";;", the first combining all four extensions.
const char* const kSavePictureFilter =
    "All (*.png *.jpg *.jpeg *.bmp);;Portable Network Graphics (*.png);;JPEG Image File (*.jpg);;"
    "JPEG Image File (*.jpeg);;Bitmaps (*.bmp)";

}  // namespace

void SetSavePictureChooser(TSavePictureChooser chooser) { Chooser() = std::move(chooser); }

QString ChooseSavePictureName(QWidget* parent, const QString& folder, const QString& name) {
  // A non-empty chooser replaces the dialog entirely.
  if (Chooser()) return Chooser()(parent, folder, name);
  QFileDialog dialog(parent, QStringLiteral("Save image"), folder, QString::fromLatin1(kSavePictureFilter));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setDefaultSuffix(QStringLiteral("png"));
  dialog.selectFile(name);
  // A cancelled dialog, or one that returns no file, gives an empty name.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().constFirst();
}

QString ChooseSavePictureName(QWidget* parent, const TDocument& document) {
  const TProposedPictureName proposed = ProposedPictureName(document.FirstFileName(), document.CurrentFrame());
  return ChooseSavePictureName(parent, QString::fromStdString(proposed.Folder), QString::fromStdString(proposed.Name));
}

TBgrImage ToBgrImage(const QImage& picture) {
  TBgrImage image;
  if (picture.isNull()) return image;
  // Converted so that each pixel is stored as blue, green, red bytes.
  const QImage bgr = picture.convertToFormat(QImage::Format_BGR888);
  image.Width = bgr.width();
  image.Height = bgr.height();
  image.Pixels.resize(image.RowBytes() * static_cast<size_t>(image.Height));
  // Copied row by row, because a QImage scan line can be padded beyond its pixel bytes; RowBytes()
  // bytes are taken from each.
  for (int y = 0; y < image.Height; ++y)
    std::memcpy(image.Pixels.data() + image.RowBytes() * static_cast<size_t>(y), bgr.constScanLine(y),
                image.RowBytes());
  return image;
}

QImage ToQImage(const TBgrImage& picture) {
  // Empty dimensions, or a buffer shorter than RowBytes() times the height, give a null image.
  if (picture.Width <= 0 || picture.Height <= 0 ||
      picture.Pixels.size() < picture.RowBytes() * static_cast<size_t>(picture.Height))
    return {};
  // A QImage built over external data does not own it, so copy() gives an image that outlives
  // picture.
  return QImage(picture.Pixels.data(), picture.Width, picture.Height, static_cast<qsizetype>(picture.RowBytes()),
                QImage::Format_BGR888)
      .copy();
}

void SavePictureFile(const QString& path, const TBgrImage& picture, const std::string& stateText) {
  const std::string name = path.toStdString();
  // Only PNG files receive the state text; for JPEG and bitmap files, nullopt is passed.
  SavePicture(name, picture, PictureFormatFor(name) == pfPng ? std::optional<std::string>(stateText) : std::nullopt);
}

void SaveViewPicture(const TDocument& document, const QString& path, const QImage& picture) {
  SavePictureFile(path, ToBgrImage(picture), document.DisplayStateText(false));
}

QString SaveImageCommand(TDocument& document, QWidget* parent, const TViewPictureSource& viewPicture) {
  // Nothing opens without an image or a picture source; the result is empty.
  if (!document.IsOpen() || !viewPicture) return {};
  const QString path = ChooseSavePictureName(parent, document);
  if (path.isEmpty()) return {};
  // Taken after the dialog: what the view shows when the user clicked Save.
  const QImage picture = viewPicture();
  if (picture.isNull()) return {};
  SaveViewPicture(document, path, picture);
  return path;
}

void CopyImageCommand(const TViewPictureSource& viewPicture) {
  // Without a source, nothing is copied.
  if (viewPicture) CopyPngToClipboard(viewPicture());
}

}  // namespace orbelin
