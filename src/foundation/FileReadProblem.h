#pragma once
// Telling the user why a file cannot be read (missing, a folder, no
// permission), so that such a file is never reported as a format problem.
#include <string>

namespace orbelin {

// Why the file cannot be opened for reading, as one sentence naming the file;
// empty when it can be opened.
std::string DescribeUnreadableFile(const std::string& path);

// The sentence for an open of path that failed with the errno value `error`.
std::string DescribeFileOpenError(const std::string& path, int error);

}  // namespace orbelin
