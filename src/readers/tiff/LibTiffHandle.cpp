/*
 * Opens libtiff over a TStream through client callbacks, so every read goes through the stream at
 * a position kept in the handle, and writing and mapping are refused. libtiff messages are caught
 * in two ways: per-handle handlers passed in the open options, and process-wide handlers, set
 * once, that reach the handle made active on this thread by TScope. Each handle keeps its first
 * error and first warning until ClearMessages, and Raise adds the error to its message.
 */
#include "readers/tiff/LibTiffHandle.h"

#include <tiffio.h>

#include <cstdio>
#include <cstring>
#include <mutex>

#include "foundation/Exceptions.h"

namespace orbelin {

namespace {

// Messages libtiff sends without a handle's own handlers (a few old code
// paths) go to the handle the current thread is opening or reading, if any.
thread_local TLibTiffHandle* activeHandle = nullptr;

// A non-empty module name is prefixed as "module: text".
std::string MessageText(const char* module, const char* format, va_list args) {
  std::string text = FormatTextV(format, args);
  if (module != nullptr && *module != '\0') text = std::string(module) + ": " + text;
  return text;
}

// With no active handle on this thread, the message is dropped.
void ProcessWideError(thandle_t, const char* module, const char* format, va_list args) {
  if (activeHandle != nullptr) activeHandle->NoteError(MessageText(module, format, args));
}

void ProcessWideWarning(thandle_t, const char* module, const char* format, va_list args) {
  if (activeHandle != nullptr) activeHandle->NoteWarning(MessageText(module, format, args));
}

// libtiff prints to the standard error stream unless told otherwise; nothing
// of it may reach the user's terminal.
void SilenceLibTiff() {
  // call_once installs the handlers once per process, whatever the number of handles or threads.
  // Clearing the plain handlers stops libtiff's default printing, and the Ext handlers take their
  // place.
  static std::once_flag once;
  std::call_once(once, [] {
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
    TIFFSetErrorHandlerExt(ProcessWideError);
    TIFFSetWarningHandlerExt(ProcessWideWarning);
  });
}

// user is the handle that the constructor registered with the open options.
int HandleError(TIFF*, void* user, const char* module, const char* format, va_list args) {
  static_cast<TLibTiffHandle*>(user)->NoteError(MessageText(module, format, args));
  return 1;  // handled: the process-wide handlers are not called
}

int HandleWarning(TIFF*, void* user, const char* module, const char* format, va_list args) {
  static_cast<TLibTiffHandle*>(user)->NoteWarning(MessageText(module, format, args));
  return 1;
}

TLibTiffHandle& HandleOf(thandle_t client) { return *static_cast<TLibTiffHandle*>(client); }

// Reads at the handle's position and advances it by the bytes actually read. A short read near the
// end returns fewer bytes, and a size that is not positive returns 0.
tmsize_t ReadProc(thandle_t client, void* buffer, tmsize_t size) {
  TLibTiffHandle& handle = HandleOf(client);
  if (size <= 0) return 0;
  const size_t got = handle.Stream().ReadAt(handle.position, buffer, static_cast<size_t>(size));
  handle.position += static_cast<int64_t>(got);
  return static_cast<tmsize_t>(got);
}

// Reports nothing written; the file is opened read-only.
tmsize_t WriteProc(thandle_t, void*, tmsize_t) { return 0; }

// toff_t is unsigned, and (toff_t)-1 is the error value libtiff expects. SEEK_SET, SEEK_CUR and
// SEEK_END are measured from 0, the current position and the file size; any other whence fails.
toff_t SeekProc(thandle_t client, toff_t offset, int whence) {
  TLibTiffHandle& handle = HandleOf(client);
  // Offsets come from the file; one beyond what a signed position holds is an error, not a wrap.
  if (offset > static_cast<toff_t>(INT64_MAX)) return static_cast<toff_t>(-1);
  const auto delta = static_cast<int64_t>(offset);
  int64_t base = 0;
  if (whence == SEEK_CUR)
    base = handle.position;
  else if (whence == SEEK_END)
    base = handle.FileSize();
  else if (whence != SEEK_SET)
    return static_cast<toff_t>(-1);
  // This catches overflow before it happens: with base at INT64_MAX - 5 and delta 10, the seek
  // fails.
  if (delta > INT64_MAX - base) return static_cast<toff_t>(-1);
  handle.position = base + delta;
  return static_cast<toff_t>(handle.position);
}

// Nothing to close here; stream_ owns the stream and frees it with the handle.
int CloseProc(thandle_t) { return 0; }

toff_t SizeProc(thandle_t client) { return static_cast<toff_t>(HandleOf(client).FileSize()); }

// Reports that mapping is unavailable, which also matches the "m" open mode.
int MapProc(thandle_t, void**, toff_t*) { return 0; }

void UnmapProc(thandle_t, void*, toff_t) {}

}  // namespace

// SilenceLibTiff runs first so that no open-time message reaches stderr. TScope makes this handle
// active for the open, so messages from the process-wide handlers land here too. maxAllocation
// caps any single libtiff allocation. The options are freed before the result is checked, and
// Raise then adds the first captured error.
TLibTiffHandle::TLibTiffHandle(std::unique_ptr<TStream> stream, int64_t maxAllocation) : stream_(std::move(stream)) {
  SilenceLibTiff();
  TScope scope(*this);
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (options == nullptr) RaiseError<ESciImageReaderError>("Out of memory.");
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, static_cast<tmsize_t>(maxAllocation));
  TIFFOpenOptionsSetErrorHandlerExtR(options, HandleError, this);
  TIFFOpenOptionsSetWarningHandlerExtR(options, HandleWarning, this);
  // "r": read only; "m": no memory mapping, every read goes through the stream.
  tiff_ = TIFFClientOpenExt("", "rm", static_cast<thandle_t>(this), ReadProc, WriteProc, SeekProc, CloseProc, SizeProc,
                            MapProc, UnmapProc, options);
  TIFFOpenOptionsFree(options);
  if (tiff_ == nullptr) Raise("Not a TIFF file libtiff can read.");
}

// Close runs inside a scope, so any message it produces lands on this handle.
TLibTiffHandle::~TLibTiffHandle() {
  if (tiff_ != nullptr) {
    TScope scope(*this);
    TIFFClose(tiff_);
  }
}

// The previous active handle is saved and restored, so scopes on different handles may nest on one
// thread.
TLibTiffHandle::TScope::TScope(TLibTiffHandle& handle) : previous_(activeHandle) { activeHandle = &handle; }

TLibTiffHandle::TScope::~TScope() { activeHandle = previous_; }

void TLibTiffHandle::ClearMessages() {
  error_.clear();
  warning_.clear();
}

// Only the first error is kept; later ones are ignored until ClearMessages.
void TLibTiffHandle::NoteError(const std::string& message) {
  if (error_.empty()) error_ = message;
}

void TLibTiffHandle::NoteWarning(const std::string& message) {
  if (warning_.empty()) warning_ = message;
}

// For example, "Not a TIFF file libtiff can read." with error "X" becomes "Not a TIFF file libtiff
// can read. (X)".
void TLibTiffHandle::Raise(const std::string& what) const {
  RaiseError<ESciImageReaderError>(error_.empty() ? what : what + " (" + error_ + ")");
}

// "II" files are little-endian, so 42 (classic TIFF) or 43 (BigTIFF) sits in byte 2. "MM" files
// are big-endian, so the number sits in byte 3. A file shorter than four bytes fails.
bool HasTiffSignature(const TStream& stream) {
  uint8_t header[4] = {};
  if (stream.ReadAt(0, header, sizeof header) != sizeof header) return false;
  const bool little = header[0] == 'I' && header[1] == 'I' && header[3] == 0 && (header[2] == 42 || header[2] == 43);
  const bool big = header[0] == 'M' && header[1] == 'M' && header[2] == 0 && (header[3] == 42 || header[3] == 43);
  return little || big;
}

}  // namespace orbelin
