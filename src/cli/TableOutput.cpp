/*
 * Writes a command's text to standard output or through a TReplacingFile, returning false on a
 * short write or on any exception instead of letting it escape.
 */
#include "cli/TableOutput.h"

#include <cstdio>
#include <exception>

#include "foundation/ReplacingFile.h"

namespace orbelin::cli {

bool WriteTableText(const std::string& fileName, const std::string& text) {
  if (fileName.empty()) return std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  try {
    TReplacingFile file(fileName);
    if (std::fwrite(text.data(), 1, text.size(), file.File()) != text.size()) return false;
    // Commit is reached only after every byte was written.
    file.Commit();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace orbelin::cli
