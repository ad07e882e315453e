#include <QApplication>

#include "app/ProgramWindows.h"
#include "app/QuantifySignalForm.h"
#include "readers/common/CommonFormatReader.h"
#include "readers/common/CommonFormatRegistration.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  // The base name keys the settings and the user data folder (the command line searches it too).
  QApplication::setApplicationName(QStringLiteral("orbelin"));
  QApplication::setOrganizationName(QStringLiteral("Halvane"));
  // Every reader class, the common pictures included; frames of an animated picture are positions.
  orbelin::SetCommonFormatFrameDimension(orbelin::fdPositions);
  orbelin::RegisterCommonFormatReader();
  // The main window, then its tool windows; the settings are saved as they go.
  orbelin::TProgramWindows program;
  // Hand-drawn cells are kept beside the image (or in the user's data folder) from the start.
  program.MainWindow().EnableCellsSidecar();
  program.Show();
  return application.exec();
}
