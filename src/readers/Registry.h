#pragma once
// The reader classes of the program: each registers with a description and
// its extensions in the foundation's file-class registry, and a file's
// extension chooses the class that reads it.
#include <memory>
#include <string>

#include "readers/framework/ReaderClass.h"

namespace orbelin {

// Registers every reader class of the program; later calls do nothing.
void RegisterReaderClasses();
// The class asked, through its CanRead, about files whose extension no class
// claims (the common pictures); nullptr for none.
void SetFallbackReaderClass(const TReaderClass* readerClass);
// Registers the common-picture reader, which lives outside this library
// because it decodes through Qt: with the picture extensions, and as the
// fallback. The first call registers every reader class; later calls do nothing.
void RegisterPictureReaderClass(const TReaderClass& readerClass);
// The class registered for the file's extension (case ignored), else the
// fallback class when it can read the file, else nullptr.
const TReaderClass* ReaderClassForFile(const std::string& fileName);
// A new reader of the class chosen by extension, nullptr when none; the file is not opened.
std::unique_ptr<TSciImageReader> CreateReaderForFile(const std::string& fileName);

}  // namespace orbelin
