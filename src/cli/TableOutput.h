#pragma once
// Where a command's table goes: standard output, or a file that appears
// whole (an existing one is replaced only once the new one is complete).
#include <string>

namespace orbelin::cli {

// fileName empty: standard output. False when the text could not be written.
bool WriteTableText(const std::string& fileName, const std::string& text);

}  // namespace orbelin::cli
