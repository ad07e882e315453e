/*
 * Keeps the program's reader classes in the foundation's file-class registry and picks one for a
 * file. RegisterReaderClasses adds the built-in classes once, and RegisterPictureReaderClass adds
 * the picture extensions and a fallback. ReaderClassForFile matches the extension, then asks the
 * TIFF class and the fallback by content. Each lookup registers the built-ins first, so callers
 * need no set-up order.
 */
#include "readers/Registry.h"

#include <atomic>
#include <filesystem>
#include <mutex>

#include "foundation/FileClasses.h"
#include "foundation/StringHelpers.h"
#include "readers/czi/ZeissCziReader.h"
#include "readers/nd2/NikonNd2Reader.h"
#include "readers/tiff/LibTiffReader.h"

namespace orbelin {

namespace {

struct TRegistration {
  const TReaderClass& (*Class)();
  const char* Description;
  const char* Extensions;
};

// One line per reader class, in the order they are offered.
const TRegistration kRegistrations[] = {
    {&NikonNd2ReaderClass, "Nikon ND2 files", "nd2"},
    {&ZeissCziReaderClass, "Zeiss CZI file", "czi"},
};

// The fallback is atomic so it can be set and read from different threads without a lock.
std::atomic<const TReaderClass*> fallbackClass{nullptr};

}  // namespace

void RegisterReaderClasses() {
  static std::once_flag once;
  // call_once makes concurrent first calls register each class exactly once.
  std::call_once(once, [] {
    for (const TRegistration& registration : kRegistrations)
      RegisterReaderClass(registration.Class(), registration.Description, registration.Extensions);
  });
}

void SetFallbackReaderClass(const TReaderClass* readerClass) { fallbackClass.store(readerClass); }

void RegisterPictureReaderClass(const TReaderClass& readerClass) {
  static std::once_flag once;
  std::call_once(once, [&readerClass] {
    // The built-in classes are registered before the picture extensions.
    RegisterReaderClasses();
    RegisterReaderClass(readerClass, "GIF image", "gif");
    RegisterReaderClass(readerClass, "PNG image", "png");
    RegisterReaderClass(readerClass, "Bitmap image", "bmp");
    RegisterReaderClass(readerClass, "JPEG images", "jpg;jpeg;jpe;jif;jiff");
    RegisterReaderClass(readerClass, "Windows metafile", "wmf;emf");
    RegisterReaderClass(readerClass, "Icon image", "ico");
    SetFallbackReaderClass(&readerClass);
  });
}

const TReaderClass* ReaderClassForFile(const std::string& fileName) {
  RegisterReaderClasses();
  std::string extension = std::filesystem::path(fileName).extension().string();
  // path::extension keeps the dot, so "a.nd2" gives ".nd2", which is stripped to "nd2". A name
  // without an extension stays empty and skips the loop.
  if (!extension.empty() && extension[0] == '.') extension.erase(0, 1);
  // Every entry of the registry is a reader class, also those registered from
  // outside this library (the common pictures, which need Qt).
  const TFileClasses& registry = FileClasses();
  for (const TFileClasses::tFileClassData& item : registry.Items) {
    if (extension.empty()) break;
    // Matching follows the registry's case setting, and the first item whose extension list holds
    // the extension wins.
    const int found =
        registry.CaseSensitive ? item.Extensions.IndexOf(extension) : item.Extensions.IndexOfText(extension);
    if (found >= 0) return static_cast<const TReaderClass*>(item.FileClass);
  }
  // A TIFF file the TIFF/STK function declined, whatever its extension, before the common pictures.
  if (LibTiffReaderClass().CanRead(fileName) >= 1) return &LibTiffReaderClass();
  const TReaderClass* fallback = fallbackClass.load();
  // The fallback's CanRead pointer is tested as well as the class, before it is called.
  if (fallback != nullptr && fallback->CanRead && fallback->CanRead(fileName) >= 1) return fallback;
  return nullptr;
}

std::unique_ptr<TSciImageReader> CreateReaderForFile(const std::string& fileName) {
  const TReaderClass* readerClass = ReaderClassForFile(fileName);
  return readerClass ? readerClass->Create() : nullptr;
}

}  // namespace orbelin
