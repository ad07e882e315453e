/*
 * Gives the open dialog's filter, runs a modal single-file open dialog, and picks the first
 * existing file among the first three command-line parameters.
 */
#include "app/OpenImages.h"

#include <QFileDialog>
#include <QFileInfo>

namespace orbelin {

QString OpenFilesFilter() {
  return QStringLiteral(
      "All supported files (*.nd2 *.czi *.tif *.tiff *.stk *.png *.jpg *.jpeg *.bmp *.gif);;"
      "TIFF files (*.tif *.tiff *.stk);;"
      "Nikon ND2 files (*.nd2);;"
      "Zeiss CZI files (*.czi);;"
      "Pictures (*.png *.jpg *.jpeg *.bmp *.gif *.ico);;"
      "All files (*)");
}

QString ChooseImageFile(QWidget* parent, const QString& folder) {
  QFileDialog dialog(parent, QStringLiteral("Open files"), folder, OpenFilesFilter());
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setDefaultSuffix(QStringLiteral("tif"));
  dialog.setOption(QFileDialog::ReadOnly, true);
  // Both cancelling and an empty selection return an empty string.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().constFirst();
}

QString CommandLineFile(const QStringList& arguments) {
  // Only indices 1 to 3 are tried: {prog, "-x", "a.tif"} gives "a.tif" if it exists, and folders
  // are skipped by isFile.
  for (qsizetype i = 1; i <= 3 && i < arguments.size(); ++i) {
    const QFileInfo file(arguments[i]);
    if (file.exists() && file.isFile()) return arguments[i];
  }
  return {};
}

}  // namespace orbelin
