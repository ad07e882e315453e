#pragma once
// Where the cells of an image set are kept: the sidecar NAME.EXT.cells.json
// beside the first channel's file (cell-G.tif → cell-G.tif.cells.json), or,
// when the image's folder cannot be written, a file in the user's data
// folder named after the image's absolute path. The window and the command
// line find the same file by the same rule.
#include <ctime>
#include <functional>
#include <string>

namespace orbelin {

inline constexpr const char* kCellsSidecarSuffix = ".cells.json";

// Whether files can be created in a folder. The default asks the system
// (which says yes to root everywhere but on read-only file systems); tests
// pass their own.
using TFolderWritable = std::function<bool(const std::string& folder)>;
bool FolderIsWritable(const std::string& folder);

// The user's data folder of the program, as the window's QStandardPaths
// AppDataLocation gives it for organisation "Halvane" and application
// "orbelin": $XDG_DATA_HOME/Halvane/orbelin, else ~/.local/share/Halvane/orbelin.
std::string DefaultUserDataFolder();

// imageFile + ".cells.json".
std::string SidecarBesideImage(const std::string& imageFile);
// userDataFolder/cells/<16 hex digits of the absolute path's hash>-<file name>.cells.json.
std::string SidecarInUserFolder(const std::string& imageFile, const std::string& userDataFolder);

struct TCellsSidecarPlace {
  // Where changes are written: beside the image when its folder is writable.
  std::string WritePath;
  bool InUserFolder = false;
  // The existing sidecar to restore from: the write path when that file
  // exists, else the other place when that one does (cells kept while the
  // folder was read-only, or before it became so); empty when neither exists.
  std::string ReadPath;
};

// Empty userDataFolder: only the place beside the image is considered.
TCellsSidecarPlace FindCellsSidecar(const std::string& imageFile, const std::string& userDataFolder,
                                    const TFolderWritable& writable = FolderIsWritable);

// The name a damaged sidecar is moved to: path + ".bad-" + the local time
// as YYYYMMDD-HHMMSS (names sort by age), with "-2", "-3", ... added while
// that name is taken.
std::string DamagedSidecarName(const std::string& path, std::time_t when);

}  // namespace orbelin
