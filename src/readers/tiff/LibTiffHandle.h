#pragma once
// An open libtiff handle over one of the program's streams. libtiff reads
// through client procedures bound to the stream, never maps the file and
// never prints: its errors and warnings are kept here, and the first error
// becomes the message the reader reports.
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/Stream.h"

struct tiff;

namespace orbelin {

class TLibTiffHandle {
public:
  // Opens the stream read-only; raises ESciImageReaderError with libtiff's
  // message when it is no TIFF libtiff accepts. maxAllocation caps any single
  // allocation libtiff makes for this file (its strip and tile buffers).
  TLibTiffHandle(std::unique_ptr<TStream> stream, int64_t maxAllocation);
  ~TLibTiffHandle();
  TLibTiffHandle(const TLibTiffHandle&) = delete;
  TLibTiffHandle& operator=(const TLibTiffHandle&) = delete;

  tiff* Tiff() const { return tiff_; }
  const TStream& Stream() const { return *stream_; }
  int64_t FileSize() const { return stream_->Size(); }

  // The first error libtiff reported since the last ClearMessages, empty when none.
  const std::string& Error() const { return error_; }
  const std::string& Warning() const { return warning_; }
  void ClearMessages();
  // Raises ESciImageReaderError with what, followed by libtiff's error when it gave one.
  [[noreturn]] void Raise(const std::string& what) const;

  // While a scope lives, libtiff messages without a handle of their own on
  // this thread are kept by this handle too. Every call into libtiff runs in one.
  class TScope {
  public:
    explicit TScope(TLibTiffHandle& handle);
    ~TScope();
    TScope(const TScope&) = delete;
    TScope& operator=(const TScope&) = delete;

  private:
    TLibTiffHandle* previous_;
  };

  // For the message handlers.
  void NoteError(const std::string& message);
  void NoteWarning(const std::string& message);

  // Client I/O state: a position of libtiff's own over the positional stream.
  int64_t position = 0;

private:
  std::unique_ptr<TStream> stream_;
  tiff* tiff_ = nullptr;
  std::string error_;
  std::string warning_;
};

// True when the first bytes are a classic or BigTIFF header in either byte order.
bool HasTiffSignature(const TStream& stream);

}  // namespace orbelin
