/*
 * Exports the module's one entry point, which stores the frame dimension for the common-format
 * reader and returns that reader's class; its signature is checked at compile time against
 * TPictureReaderModuleEntry.
 */
#include "readers/common/PictureReaderModule.h"

#include <type_traits>

#include "readers/common/CommonFormatReader.h"
#include "readers/common/CommonFormatRegistration.h"

extern "C" __attribute__((visibility("default"))) const orbelin::TReaderClass* OrbelinPictureReaderClass(
    uint8_t frameDimension) {
  static_assert(std::is_same_v<decltype(&OrbelinPictureReaderClass), orbelin::TPictureReaderModuleEntry>);
  orbelin::SetCommonFormatFrameDimension(frameDimension);
  return &orbelin::CommonFormatReaderClass();
}
