/*
 * Turns the paths given to a batch run into image/sidecar pairs plus problem lines. Named files
 * are checked in the order given; a named sidecar stands for its image. Folders are walked
 * recursively, with sidecars and their leftovers skipped, and the files found are sorted naturally
 * before they are checked. One lambda looks up each image's sidecar through FindCellsSidecar and
 * drops images already seen under the same weakly canonical path, so an image reached twice is
 * listed once.
 */
#include "analysis/BatchInputs.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

#include "foundation/NaturalCompare.h"

namespace orbelin {

namespace fs = std::filesystem;

namespace {

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Sidecars, damaged ones moved aside and temporary files of an interrupted write.
bool IsCellsFileOrLeftover(const std::string& name) {
  // Besides a plain sidecar name, this matches any name where the suffix is followed by a dot and
  // more text.
  return EndsWith(name, kCellsSidecarSuffix) || name.find(std::string(kCellsSidecarSuffix) + ".") != std::string::npos;
}

}  // namespace

TBatchInputs FindBatchInputs(const std::vector<std::string>& paths, const std::string& userDataFolder,
                             const TFolderWritable& writable) {
  TBatchInputs result;
  std::set<std::string> seen;
  auto add = [&](const std::string& image, bool named) {
    const TCellsSidecarPlace place = FindCellsSidecar(image, userDataFolder, writable);
    // Only named paths report a missing sidecar. Images found in a folder without one are dropped
    // silently.
    if (place.ReadPath.empty()) {
      if (named) result.Problems.push_back(image + ": no saved cells (no " + SidecarBesideImage(image) + ")");
      return;
    }
    std::error_code error;
    const fs::path canonical = fs::weakly_canonical(image, error);
    // When canonicalisation fails, the path as given becomes the key, so a duplicate is then
    // caught only if it has the same spelling.
    if (seen.insert(error ? image : canonical.string()).second) result.Inputs.push_back({image, place.ReadPath});
  };
  for (const std::string& path : paths) {
    std::error_code error;
    if (fs::is_directory(path, error)) {
      std::vector<std::string> found;
      fs::recursive_directory_iterator walk(path, fs::directory_options::skip_permission_denied, error);
      // An error ends this folder's walk. Files found before it are still sorted and checked, and
      // the error becomes one problem line.
      for (; !error && walk != fs::recursive_directory_iterator(); walk.increment(error)) {
        std::error_code typeError;
        if (!walk->is_regular_file(typeError) || IsCellsFileOrLeftover(walk->path().filename().string())) continue;
        found.push_back(walk->path().string());
      }
      if (error) result.Problems.push_back(path + ": " + error.message());
      std::sort(found.begin(), found.end(),
                [](const std::string& a, const std::string& b) { return NaturalCompare(a, b) < 0; });
      for (const std::string& file : found) add(file, false);
    } else if (fs::is_regular_file(path, error)) {
      // Stripping the suffix gives the image path that FindCellsSidecar expects.
      if (EndsWith(path, kCellsSidecarSuffix))
        add(path.substr(0, path.size() - std::string(kCellsSidecarSuffix).size()), true);
      else
        add(path, true);
    } else {
      result.Problems.push_back(path + ": no such file or folder");
    }
  }
  return result;
}

}  // namespace orbelin
