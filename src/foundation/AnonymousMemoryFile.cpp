/*
 * Wraps one memfd descriptor, which is created close-on-exec by the constructor and closed by the
 * destructor. Resize sets its length. WriteAt and ReadAt use positional I/O, so they never move a
 * shared file offset. Every system failure goes through Fail, which raises EInOutError carrying
 * the system's message.
 */
#include "foundation/AnonymousMemoryFile.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "foundation/Exceptions.h"

namespace orbelin {

namespace {

[[noreturn]] void Fail(const char* what, int error) {
  RaiseError<EInOutError>(std::string("In-memory file: ") + what + " failed (" + std::system_category().message(error) +
                          ").");
}

}  // namespace

TAnonymousMemoryFile::TAnonymousMemoryFile(const char* name) : descriptor_(memfd_create(name, MFD_CLOEXEC)) {
  if (descriptor_ < 0) Fail("creating", errno);
}

TAnonymousMemoryFile::~TAnonymousMemoryFile() { close(descriptor_); }

void TAnonymousMemoryFile::Resize(uint64_t size) {
  if (ftruncate(descriptor_, static_cast<off_t>(size)) != 0) Fail("resizing", errno);
}

void TAnonymousMemoryFile::WriteAt(uint64_t offset, const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  while (size > 0) {
    const ssize_t done = pwrite(descriptor_, bytes, size, static_cast<off_t>(offset));
    // An interrupted call is simply retried.
    if (done < 0 && errno == EINTR) continue;
    // A write of zero bytes sets no errno, so ENOSPC is reported for it.
    if (done <= 0) Fail("writing", done < 0 ? errno : ENOSPC);
    // A partial transfer advances the pointer and offset, and the loop asks again for the rest.
    bytes += done, offset += static_cast<uint64_t>(done), size -= static_cast<size_t>(done);
  }
}

void TAnonymousMemoryFile::ReadAt(uint64_t offset, void* data, size_t size) const {
  auto* bytes = static_cast<uint8_t*>(data);
  while (size > 0) {
    const ssize_t done = pread(descriptor_, bytes, size, static_cast<off_t>(offset));
    if (done < 0 && errno == EINTR) continue;
    // Reading zero bytes means the file ended before size bytes were read, reported as EIO.
    if (done <= 0) Fail("reading", done < 0 ? errno : EIO);
    bytes += done, offset += static_cast<uint64_t>(done), size -= static_cast<size_t>(done);
  }
}

}  // namespace orbelin
