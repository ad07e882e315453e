#pragma once
// A reader class as the program knows it: a name, a probe and a factory. Each
// format describes itself with one; the registry above the formats lists them.
#include <memory>
#include <string>
#include <string_view>

#include "readers/framework/SciImageReader.h"

namespace orbelin {

// What the registry knows of a reader class; its address is the class's identity.
struct TReaderClass {
  const char* Name;
  int (*CanRead)(const std::string& fileName);
  std::unique_ptr<TSciImageReader> (*Create)();
};

// Adds the class with its description and ";"-separated extensions to FileClasses().
void RegisterReaderClass(const TReaderClass& readerClass, std::string_view description, std::string_view extensions);

}  // namespace orbelin
