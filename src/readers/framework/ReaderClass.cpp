/*
 * Hands a reader class, its description and its extensions to the program-wide FileClasses()
 * registry.
 */
#include "readers/framework/ReaderClass.h"

#include "foundation/FileClasses.h"

namespace orbelin {

void RegisterReaderClass(const TReaderClass& readerClass, std::string_view description, std::string_view extensions) {
  FileClasses().Register(&readerClass, description, extensions);
}

}  // namespace orbelin
