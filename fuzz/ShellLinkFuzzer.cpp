// Feeds arbitrary bytes to the Shell Link reader that resolves dropped ".lnk"
// files. Any crash or sanitizer report is a fault; whatever it accepts must
// come back as text.
#include <cstddef>
#include <cstdint>

#include "foundation/ShellLink.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::optional<orbelin::TShellLinkTarget> target = orbelin::ParseShellLink(data, size);
  if (target && target->LocalPath.size() + target->RelativePath.size() > size * 3) __builtin_trap();
  return 0;
}
