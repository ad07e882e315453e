#include "foundation/FileReadProblem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace orbelin {

std::string DescribeFileOpenError(const std::string& path, int error) {
  const std::string file = "Cannot read file \"" + path + "\": ";
  switch (error) {
    case 0:
      return {};
    case ENOENT:
    case ENOTDIR:
      return file + "it does not exist.";
    case EISDIR:
      return file + "it is a folder, not a file.";
    case EACCES:
    case EPERM:
      return file + "permission denied.";
    default:
      return file + std::strerror(error) + ".";
  }
}

std::string DescribeUnreadableFile(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return DescribeFileOpenError(path, errno);
  // Opening a folder for reading succeeds, so it is told apart first.
  if (S_ISDIR(status.st_mode)) return DescribeFileOpenError(path, EISDIR);
  // Non-blocking, so that a named pipe without a writer does not hang the check.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return DescribeFileOpenError(path, errno);
  ::close(fd);
  return {};
}

}  // namespace orbelin
