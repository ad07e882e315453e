/*
 * Implements the test helpers: uniquely named scratch folders, whole-file byte input and output, a
 * scope that drops root's effective user id, and lookup of the sample corpus.
 */
#include "support/TestSupport.h"

#include <cstdlib>
#include <fstream>
#include <random>
#include <stdexcept>

#include <unistd.h>

namespace orbelin::test {

TempDir::TempDir() {
  std::random_device device;
  // Up to 100 names join a random number with the attempt index; create_directory returns false
  // for a taken name, so a clash moves on to the next try.
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto candidate =
        std::filesystem::temp_directory_path() / ("orbelin-test-" + std::to_string(device()) + std::to_string(attempt));
    if (std::filesystem::create_directory(candidate)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
  std::error_code ignored;
  // The error_code overload keeps removal failures from throwing out of the destructor.
  std::filesystem::remove_all(path_, ignored);
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Checked after writing, so a failed open or a failed write both throw.
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

WithoutSuperuserRights::WithoutSuperuserRights() : wasRoot_(::geteuid() == 0) {
  constexpr uid_t kNobody = 65534;
  // Non-root callers count as active with nothing changed; root counts only when seteuid succeeds.
  active_ = !wasRoot_ || ::seteuid(kNobody) == 0;
}

WithoutSuperuserRights::~WithoutSuperuserRights() {
  // Aborts instead of continuing without root after failing to restore it.
  if (wasRoot_ && active_ && ::seteuid(0) != 0) std::abort();
}

std::filesystem::path CorpusDir() {
  const char* configured = std::getenv("ORBELIN_CORPUS");
  if (!configured || !*configured) return {};
  std::filesystem::path dir(configured);
  std::error_code ignored;
  if (!std::filesystem::exists(dir / "MANIFEST.tsv", ignored)) return {};
  return dir;
}

}  // namespace orbelin::test
