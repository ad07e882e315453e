#pragma once
// The images a batch run analyses: among the files and folders it is given,
// every image that has saved cells (a sidecar, CellsSidecarPlace.h).
#include <string>
#include <vector>

#include "document/CellsSidecarPlace.h"

namespace orbelin {

struct TBatchInput {
  std::string Image;    // as named or found under a named folder
  std::string Sidecar;  // the cells to restore
};

struct TBatchInputs {
  // Named files in the order given, the images under a folder in natural
  // order of their paths; each image once.
  std::vector<TBatchInput> Inputs;
  // One line per named path that gives nothing to analyse: missing, or a file
  // without saved cells.
  std::vector<std::string> Problems;
};

// Folders are searched recursively; in them files without saved cells (the
// other channel files of an image among them) are passed over, and so are
// sidecars and their leftovers. A named sidecar (cell-G.tif.cells.json)
// stands for its image.
TBatchInputs FindBatchInputs(const std::vector<std::string>& paths, const std::string& userDataFolder,
                             const TFolderWritable& writable = FolderIsWritable);

}  // namespace orbelin
