#include <QApplication>

#include "app/ProgramWindows.h"
#include "readers/common/CommonFormatReader.h"
#include "readers/common/CommonFormatRegistration.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Orbelin"));
  QApplication::setOrganizationName(QStringLiteral("Halvane"));
  // Every reader class, the common pictures included; frames of an animated picture are positions.
  orbelin::SetCommonFormatFrameDimension(orbelin::fdPositions);
  orbelin::RegisterCommonFormatReader();
  // The main window, then its tool windows; the settings are saved as they go.
  orbelin::TProgramWindows program;
  program.Show();
  return application.exec();
}
