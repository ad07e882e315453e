#pragma once
// Reading a file that is small by nature (a link, a settings file) whole,
// refusing one that is larger than it should ever be.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace orbelin {

// False when the file cannot be read or holds more than maxBytes.
bool ReadSmallFile(const std::string& path, size_t maxBytes, std::vector<uint8_t>& bytes);

}  // namespace orbelin
