#include "foundation/SmallFile.h"

#include <fstream>

namespace orbelin {

bool ReadSmallFile(const std::string& path, size_t maxBytes, std::vector<uint8_t>& bytes) {
  bytes.clear();
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  // Read in pieces so that a huge file costs no more than maxBytes and one piece.
  constexpr size_t kPiece = 64 * 1024;
  while (file) {
    const size_t had = bytes.size();
    bytes.resize(had + kPiece);
    file.read(reinterpret_cast<char*>(bytes.data() + had), static_cast<std::streamsize>(kPiece));
    bytes.resize(had + static_cast<size_t>(file.gcount()));
    if (bytes.size() > maxBytes) {
      bytes.clear();
      return false;
    }
  }
  return !file.bad();
}

}  // namespace orbelin
