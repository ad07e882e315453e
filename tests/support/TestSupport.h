#pragma once
// Helpers shared by the test programs: scratch folders and the sample corpus.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace orbelin::test {

// A fresh folder under the system's temporary folder, removed with the object.
class TempDir {
public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& Path() const { return path_; }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
  std::filesystem::path path_;
};

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ReadFileBytes(const std::string& path);

// While it lives, a process running as root acts as the unprivileged user
// "nobody" (effective user id), so that files without read permission stay
// unreadable to it; for other users it does nothing. Only the effective id
// changes, and the destructor gives root back.
class WithoutSuperuserRights {
public:
  WithoutSuperuserRights();
  ~WithoutSuperuserRights();
  WithoutSuperuserRights(const WithoutSuperuserRights&) = delete;
  WithoutSuperuserRights& operator=(const WithoutSuperuserRights&) = delete;
  // False when the rights could not be dropped.
  bool Active() const { return active_; }

private:
  bool wasRoot_ = false;
  bool active_ = false;
};

// The message of the Error the action raises; "no error" when it raises none.
template <class Error>
std::string MessageOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const Error& error) {
    return error.what();
  }
  return "no error";
}

// The corpus folder from ORBELIN_CORPUS, or empty when it is not there.
std::filesystem::path CorpusDir();

}  // namespace orbelin::test

// Skips the current test with a visible reason when the corpus is absent.
#define ORBELIN_REQUIRE_CORPUS(dir)                               \
  const std::filesystem::path dir = ::orbelin::test::CorpusDir(); \
  if (dir.empty()) GTEST_SKIP() << "sample corpus not found (set ORBELIN_CORPUS); skipped"
