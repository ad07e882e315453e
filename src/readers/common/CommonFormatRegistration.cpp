/*
 * Provides the common-picture reader's class descriptor, a function-local static with its name,
 * its CanRead test and a factory. It registers that descriptor through RegisterPictureReaderClass,
 * which also registers the built-in classes.
 */
#include "readers/common/CommonFormatRegistration.h"

#include "readers/Registry.h"
#include "readers/common/CommonFormatReader.h"

namespace orbelin {

const TReaderClass& CommonFormatReaderClass() {
  static const TReaderClass readerClass{
      "TCommonFormatReader", [](const std::string& fileName) { return TCommonFormatReader::CanRead(fileName); },
      []() -> std::unique_ptr<TSciImageReader> { return std::make_unique<TCommonFormatReader>(); }};
  return readerClass;
}

void RegisterCommonFormatReader() { RegisterPictureReaderClass(CommonFormatReaderClass()); }

}  // namespace orbelin
