#pragma once
// Reading the display state back out of a saved PNG.
#include <optional>
#include <string>

namespace orbelin {

// The text of the first tEXt or zTXt chunk whose keyword is exactly
// "Orbelin", wherever it lies in the file. Nothing when the file is not a
// PNG, has no such chunk, or cannot be decoded (the picture reader then
// reports the damage when the PNG is opened as a picture).
std::optional<std::string> ReadPngDisplayState(const std::string& path);

}  // namespace orbelin
