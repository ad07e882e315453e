#include "document/CellsSidecar.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <utility>

#include "foundation/Exceptions.h"
#include "foundation/ReplacingFile.h"

namespace orbelin {

namespace fs = std::filesystem;

namespace {

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) RaiseErrorFmt<EInOutError>("%s: cannot open the cells file", path.c_str());
  std::stringstream text;
  text << in.rdbuf();
  if (in.bad()) RaiseErrorFmt<EInOutError>("%s: cannot read the cells file", path.c_str());
  return text.str();
}

std::string FileNameOf(const std::string& path) { return fs::path(path).filename().string(); }

std::string AbsoluteImagePath(const std::string& file) {
  std::error_code error;
  const fs::path path = fs::absolute(file, error);
  return error ? file : path.lexically_normal().string();
}

}  // namespace

TCellsSidecar::TCellsSidecar(TCellsFileFormat format, TCellsSidecarOptions options)
    : format_(std::move(format)), options_(std::move(options)) {}

TSteadyTime TCellsSidecar::Now() const { return options_.Now ? options_.Now() : std::chrono::steady_clock::now(); }

void TCellsSidecar::Attach(const std::string& imageFile) {
  Detach();
  if (imageFile.empty()) return;
  imageFile_ = imageFile;
  place_ = FindCellsSidecar(imageFile, options_.UserDataFolder, options_.FolderWritable);
}

void TCellsSidecar::Detach() {
  imageFile_.clear();
  place_ = {};
  autosave_.Clean();
  userFolderAnnounced_ = false;
  lastError_.clear();
  blockedPath_.clear();
}

std::optional<TCellsFile> TCellsSidecar::Read(const std::function<void(const TCellsFile&, const std::string&)>& check,
                                              TSidecarReport& report) {
  if (!Attached() || place_.ReadPath.empty()) return std::nullopt;
  const std::string path = place_.ReadPath;
  try {
    TCellsFile cells = format_.Parse(ReadWholeFile(path), path);
    if (check) check(cells, path);
    return cells;
  } catch (const std::exception& error) {
    // Never written over: the user (or support) may still get the outlines out of it.
    const std::string bad = DamagedSidecarName(path, options_.WallClock ? options_.WallClock() : std::time(nullptr));
    std::error_code moveError;
    fs::rename(path, bad, moveError);
    if (!moveError) {
      report.Problem = FormatText(
          "The saved cells of %s could not be read:\n%s\n\nThe file was kept as %s\nThe image opens without cells.",
          FileNameOf(imageFile_).c_str(), error.what(), bad.c_str());
    } else {
      if (path == place_.WritePath) blockedPath_ = path;
      report.Problem = FormatText(
          "The saved cells of %s could not be read:\n%s\n\nThe file could not be renamed (%s) and stays as it is%s\n"
          "The image opens without cells.",
          FileNameOf(imageFile_).c_str(), error.what(), moveError.message().c_str(),
          blockedPath_.empty() ? "." : "; new cells are not saved until it is moved away.");
    }
    return std::nullopt;
  }
}

void TCellsSidecar::WriteFile(const std::string& path, const std::string& text) const {
  if (path == blockedPath_) RaiseErrorFmt<EInOutError>("The unreadable file \"%s\" is in the way.", path.c_str());
  if (place_.InUserFolder) {
    std::error_code ignored;  // a failure shows when the file is created
    fs::create_directories(fs::path(path).parent_path(), ignored);
  }
  TReplacingFile file(path, TReplaceMode::Durable);
  if (std::fwrite(text.data(), 1, text.size(), file.File()) != text.size())
    RaiseErrorFmt<EInOutError>("Cannot write file \"%s\".", path.c_str());
  file.Commit();
}

bool TCellsSidecar::Write(TCellsFile cells, TSidecarReport& report) {
  if (!Attached()) return true;
  // Beside the image the name is enough; from the user's folder the image must be found by its path.
  auto imageName = [this] { return place_.InUserFolder ? AbsoluteImagePath(imageFile_) : FileNameOf(imageFile_); };
  std::string error;
  try {
    cells.Image = imageName();
    try {
      WriteFile(place_.WritePath, format_.Text(cells));
    } catch (const EInOutError&) {
      const std::string folder = fs::path(imageFile_).parent_path().string();
      const bool writable = options_.FolderWritable ? options_.FolderWritable(folder) : FolderIsWritable(folder);
      if (place_.InUserFolder || options_.UserDataFolder.empty() || writable) throw;
      // The folder became read-only (or the check was wrong): keep the cells in the user's folder.
      place_.InUserFolder = true;
      place_.WritePath = SidecarInUserFolder(imageFile_, options_.UserDataFolder);
      cells.Image = imageName();
      WriteFile(place_.WritePath, format_.Text(cells));
    }
  } catch (const std::exception& failure) {
    error = failure.what();
  }
  if (!error.empty()) {
    autosave_.Failed(Now());
    if (error != lastError_)
      report.Problem = FormatText(
          "The cells of %s could not be saved:\n%s\n\nThey are kept while the image is open and saved again "
          "shortly.",
          FileNameOf(imageFile_).c_str(), error.c_str());
    lastError_ = error;
    return false;
  }
  autosave_.Clean();
  lastError_.clear();
  if (place_.InUserFolder && !userFolderAnnounced_) {
    userFolderAnnounced_ = true;
    report.Status = FormatText("The folder of %s cannot be written; its cells are kept in %s",
                               FileNameOf(imageFile_).c_str(), place_.WritePath.c_str());
  }
  return true;
}

}  // namespace orbelin
