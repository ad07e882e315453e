/*
 * Keeps the sidecar of one open image set. Attach finds its place, Changed counts edits and starts
 * the autosave delay, and Post hands a snapshot to the writer's thread. Collect turns the writer's
 * results into saved generations, retries and reports. generation_ counts changes,
 * postedGeneration_ marks the last handover and savedGeneration_ what is known on disk; Pending
 * compares the last two. WriteNow runs Post, Wait and Collect synchronously.
 */
#include "document/CellsSidecar.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <utility>

#include "foundation/Exceptions.h"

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
  // When no absolute path can be formed, the given name is kept.
  return error ? file : path.lexically_normal().string();
}

}  // namespace

TCellsSidecar::TCellsSidecar(TCellsFileFormat format, TCellsSidecarOptions options)
    : format_(std::move(format)), options_(std::move(options)) {}

TCellsSidecar::~TCellsSidecar() { writer_.Wait(); }

TSteadyTime TCellsSidecar::Now() const { return options_.Now ? options_.Now() : std::chrono::steady_clock::now(); }

void TCellsSidecar::Attach(const std::string& imageFile) {
  // Detaching first finishes the previous images' writes and clears their state; an empty name
  // leaves the sidecar detached.
  Detach();
  if (imageFile.empty()) return;
  imageFile_ = imageFile;
  place_ = FindCellsSidecar(imageFile, options_.UserDataFolder, options_.FolderWritable);
}

void TCellsSidecar::Detach() {
  // The writes of these images end before the next ones can begin.
  writer_.Wait();
  // Old results are discarded so Collect never applies them to the new place.
  writer_.TakeResults();
  imageFile_.clear();
  place_ = {};
  autosave_.Clean();
  // Equal counters make Pending false: unwritten changes of the old images are given up.
  postedGeneration_ = savedGeneration_ = generation_;
  userFolderAnnounced_ = false;
  lastError_.clear();
  blockedPath_.clear();
}

void TCellsSidecar::Changed() {
  ++generation_;
  autosave_.Changed(Now());
}

std::optional<TCellsFile> TCellsSidecar::Read(const std::function<void(const TCellsFile&, const std::string&)>& check,
                                              TSidecarReport& report) {
  if (!Attached() || place_.ReadPath.empty()) return std::nullopt;
  const std::string path = place_.ReadPath;
  try {
    TCellsFile cells = format_.Parse(ReadWholeFile(path), path);
    // A check that raises ends in the same rename as a parse failure.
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
      // Only an unreadable file at the write path blocks; Post then refuses that path.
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

void TCellsSidecar::Post(TCellsFile cells, TSidecarReport& report) {
  if (!Attached()) return;
  if (place_.WritePath == blockedPath_) {
    // Never over the damaged file that could not be moved aside.
    const std::string error = FormatText("The unreadable file \"%s\" is in the way.", place_.WritePath.c_str());
    autosave_.RetryAt(Now() + kCellsSaveDelay);
    // Reported once per distinct message, so repeated retries stay silent.
    if (error != lastError_)
      report.Problem =
          FormatText("The cells of %s could not be saved:\n%s", FileNameOf(imageFile_).c_str(), error.c_str());
    lastError_ = error;
    return;
  }
  // Cleaned and captured before posting, so changes made during the write bump generation_ and
  // make the cells dirty again.
  autosave_.Clean();
  postedGeneration_ = generation_;
  // Beside the image the name is enough; from the user's folder the image must be found by its path.
  cells.Image = place_.InUserFolder ? AbsoluteImagePath(imageFile_) : FileNameOf(imageFile_);
  // The job carries generation and path so Collect can match its result to the latest post.
  writer_.Post({postedGeneration_, place_.WritePath, format_.Text(cells), place_.InUserFolder});
}

void TCellsSidecar::Collect(TSidecarReport& report) {
  for (const TSidecarWriter::TResult& result : writer_.TakeResults()) {
    if (result.Error.empty()) {
      // max never lets savedGeneration_ decrease, whatever order results arrive in.
      savedGeneration_ = std::max(savedGeneration_, result.Generation);
      lastError_.clear();
      if (place_.InUserFolder && result.Path == place_.WritePath && !userFolderAnnounced_) {
        userFolderAnnounced_ = true;
        report.Status = FormatText("The folder of %s cannot be written; its cells are kept in %s",
                                   FileNameOf(imageFile_).c_str(), place_.WritePath.c_str());
      }
      continue;
    }
    // A newer write is on its way and speaks for itself.
    if (result.Generation != postedGeneration_ || result.Path != place_.WritePath) continue;
    const std::string folder = fs::path(imageFile_).parent_path().string();
    const bool writable = options_.FolderWritable ? options_.FolderWritable(folder) : FolderIsWritable(folder);
    // Falls back only from beside the image, with a user folder set and the folder refusing
    // writes; the cells are due at once, so the next Due poll or WriteNow round writes to the new
    // place.
    if (!place_.InUserFolder && !options_.UserDataFolder.empty() && !writable) {
      // The folder became read-only (or the check at opening was wrong): keep the cells in the user's folder.
      place_.InUserFolder = true;
      place_.WritePath = SidecarInUserFolder(imageFile_, options_.UserDataFolder);
      autosave_.RetryAt(Now());
      continue;
    }
    autosave_.RetryAt(Now() + kCellsSaveDelay);
    if (result.Error != lastError_)
      report.Problem = FormatText(
          "The cells of %s could not be saved:\n%s\n\nThey are kept while the image is open and saved again "
          "shortly.",
          FileNameOf(imageFile_).c_str(), result.Error.c_str());
    lastError_ = result.Error;
  }
}

bool TCellsSidecar::WriteNow(const std::function<TCellsFile()>& cells, TSidecarReport& report) {
  if (!Attached()) return true;
  // Results finished meanwhile come first, so NeedsWrite reflects retries they scheduled.
  Collect(report);
  // A second round only when the first one moved the cells to the user's folder.
  for (int round = 0; round < 2; ++round) {
    const bool moved = place_.InUserFolder;
    if (NeedsWrite()) Post(cells(), report);
    writer_.Wait();
    Collect(report);
    if (!Pending()) return true;
    // Without a move, another round would fail the same way; after one, the second round writes to
    // the new place.
    if (moved == place_.InUserFolder) break;
  }
  // False leaves changes unwritten, e.g. the folder refuses writes and no user folder is set.
  return false;
}

}  // namespace orbelin
