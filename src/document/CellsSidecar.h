#pragma once
// The sidecar of the open image set: where it lives, when it is due, writing
// it so that a crash leaves the old or the new file and never a torn one, and
// reading it back with a damaged file moved aside instead of overwritten.
// The document owns one while the sidecar is enabled and turns what it
// returns into notifications.
#include <ctime>
#include <functional>
#include <optional>
#include <string>

#include "document/CellsAutosave.h"
#include "document/CellsFileData.h"
#include "document/CellsSidecarPlace.h"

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

  TSteadyTime Now() const;

  // The images whose first channel file is imageFile were opened: finds
  // their sidecar. Detach forgets it (and anything not yet written).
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

  void Changed() { autosave_.Changed(Now()); }
  bool Dirty() const { return Attached() && autosave_.Dirty(); }
  bool Due(TSteadyTime now) const { return Attached() && autosave_.Due(now); }
  const TCellsAutosave& Autosave() const { return autosave_; }

  // Writes cells durably. Beside an image whose folder refuses the write it
  // moves to the user's data folder (saying so once). On failure the cells
  // stay dirty and the write is tried again later; each new reason is
  // reported once. True when written.
  bool Write(TCellsFile cells, TSidecarReport& report);
  // Why the last write failed; empty after a success.
  const std::string& LastError() const { return lastError_; }

private:
  void WriteFile(const std::string& path, const std::string& text) const;
  // The file a damaged sidecar must not be overwritten at, when moving it aside failed.
  std::string blockedPath_;

  TCellsFileFormat format_;
  TCellsSidecarOptions options_;
  std::string imageFile_;
  TCellsSidecarPlace place_;
  TCellsAutosave autosave_;
  bool userFolderAnnounced_ = false;
  std::string lastError_;
};

}  // namespace orbelin
