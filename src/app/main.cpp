#include <QApplication>

#include "app/QuantifySignalForm.h"
#include "readers/common/CommonFormatReader.h"
#include "readers/common/CommonFormatRegistration.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Orbelin"));
  QApplication::setOrganizationName(QStringLiteral("Halvane"));
  // Every reader class, the common pictures included; frames of an animated picture are positions.
  orbelin::SetCommonFormatFrameDimension(orbelin::fdPositions);
  orbelin::RegisterCommonFormatReader();
  // The main window first; the tool windows follow it (each checks for the others).
  orbelin::TQuantifySignalForm window;
  window.EnableCellsSidecar();
  window.show();
  return application.exec();
}
