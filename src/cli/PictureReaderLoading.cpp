#include "cli/PictureReaderLoading.h"

#include <dlfcn.h>

#include <atomic>
#include <string>

#include "foundation/ChildProcess.h"
#include "foundation/Exceptions.h"
#include "readers/Registry.h"
#include "readers/common/PictureFormat.h"
#include "readers/common/PictureReaderModule.h"

namespace orbelin::cli {

namespace {

std::atomic<uint8_t> framesBecome{fdPositions};

struct TLoadedModule {
  const TReaderClass* ReaderClass = nullptr;
  std::string Problem;  // why it could not be loaded
};

// Looked for beside the running program, then where the build put it. Loaded
// once and kept for the life of the process.
const TLoadedModule& PictureModule() {
  static const TLoadedModule loaded = [] {
    TLoadedModule result;
    const std::string folder = RunningProgramFolder();
    for (const std::string& candidate :
         {folder.empty() ? std::string() : folder + "/orbelin-pictures.so", std::string(ORBELIN_PICTURES_BUILT)}) {
      if (candidate.empty()) continue;
      void* module = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
      if (module == nullptr) {
        const char* why = dlerror();
        if (result.Problem.empty()) result.Problem = why != nullptr ? why : candidate + " cannot be loaded";
        continue;
      }
      const auto entry = reinterpret_cast<TPictureReaderModuleEntry>(dlsym(module, kPictureReaderModuleEntry));
      if (entry != nullptr) {
        result.ReaderClass = entry(framesBecome.load());
        return result;
      }
      result.Problem = candidate + " has no entry point";
    }
    return result;
  }();
  return loaded;
}

std::unique_ptr<TSciImageReader> CreatePictureReader() {
  const TLoadedModule& module = PictureModule();
  if (module.ReaderClass == nullptr)
    RaiseErrorFmt<ESciImageReaderError>("Cannot read pictures: the picture reader orbelin-pictures.so is missing (%s).",
                                        module.Problem.c_str());
  return module.ReaderClass->Create();
}

// Named as the reader it stands for, which is what `info` shows.
const TReaderClass kPictureReaderStandIn{"TCommonFormatReader", CanReadPicture, CreatePictureReader};

}  // namespace

void RegisterReadersLoadingPicturesLater(uint8_t frameDimension) {
  framesBecome.store(frameDimension);
  RegisterPictureReaderClass(kPictureReaderStandIn);
}

}  // namespace orbelin::cli
