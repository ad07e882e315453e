#pragma once
// The sidecar of the open image set: where it lives, when it is due, writing
// it (on the writer's thread) so that a crash leaves the old or the new file
// and never a torn one, and reading it back with a damaged file moved aside
// instead of overwritten.
// The document owns one while the sidecar is enabled and turns what it
// returns into notifications.
#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>

#include "document/CellsAutosave.h"
#include "document/CellsFileData.h"
#include "document/CellsSidecarPlace.h"
#include "document/SidecarWriter.h"

namespace orbelin {

struct TCellsSidecarOptions {
  // The user's data folder, for images in folders that cannot be written
  // (the window passes QStandardPaths' AppDataLocation). Empty: none; the
  // cells of such images are then not kept.
  std::string UserDataFolder;
  // Tests replace these; empty ones mean the system's.
  TFolderWritable FolderWritable;
  std::function<TSteadyTime()> Now;
  std::function<std::time_t()> WallClock;  // dates the name of a damaged file
};

// What happened, for the document to pass on: a status-bar text and a
// problem the user must read once (a message box). Either may be empty.
struct TSidecarReport {
  std::string Status;
  std::string Problem;
};

class TCellsSidecar {
public:
  TCellsSidecar(TCellsFileFormat format, TCellsSidecarOptions options);
  // Finishes the writes in hand.
  ~TCellsSidecar();

  TSteadyTime Now() const;

  // The images whose first channel file is imageFile were opened: finds
  // their sidecar. Detach waits for writes in hand and forgets the images
  // (and anything not yet written).
  void Attach(const std::string& imageFile);
  void Detach();
  bool Attached() const { return !imageFile_.empty(); }
  const TCellsSidecarPlace& Place() const { return place_; }

  // The sidecar to restore from, parsed and checked by check (which raises
  // EConvertError when the cells do not belong to the images). Empty when
  // there is none, or when it could not be read: it is then moved to a
  // .bad-DATE name and report.Problem says so.
  std::optional<TCellsFile> Read(const std::function<void(const TCellsFile&, const std::string&)>& check,
                                 TSidecarReport& report);

  // The cells changed.
  void Changed();
  // Changes not yet handed to the writer (or to be written again).
  bool NeedsWrite() const { return Attached() && autosave_.Dirty(); }
  bool Due(TSteadyTime now) const { return Attached() && autosave_.Due(now); }
  // Changes not yet known to be on disk: not handed over, or being written.
  bool Pending() const { return NeedsWrite() || (Attached() && savedGeneration_ != postedGeneration_); }

  // Hands the cells to the writer and returns at once (the autosave timer).
  void Post(TCellsFile cells, TSidecarReport& report);
  // Takes in what the writer finished meanwhile: a failure is reported once
  // per reason and tried again a delay later; beside an image whose folder
  // refuses the write the cells move to the user's data folder (said once)
  // and are due at once.
  void Collect(TSidecarReport& report);
  // Writes what is pending and waits for it (closing, opening others, a
  // frame change, exit); cells() gives the cells when they must be written.
  // True when nothing is left unwritten.
  bool WriteNow(const std::function<TCellsFile()>& cells, TSidecarReport& report);
  // Why the last write failed; empty after a success.
  const std::string& LastError() const { return lastError_; }

private:
  TCellsFileFormat format_;
  TCellsSidecarOptions options_;
  std::string imageFile_;
  TCellsSidecarPlace place_;
  TCellsAutosave autosave_;
  uint64_t generation_ = 0;  // changes so far
  uint64_t postedGeneration_ = 0;
  uint64_t savedGeneration_ = 0;
  bool userFolderAnnounced_ = false;
  std::string lastError_;
  // The file a damaged sidecar must not be overwritten at, when moving it aside failed.
  std::string blockedPath_;
  TSidecarWriter writer_;
};

}  // namespace orbelin
