/*
 * Checks the one-sentence reasons that DescribeUnreadableFile and DescribeFileOpenError give when
 * a file cannot be read, and the empty string they give when nothing is wrong.
 */
#include "foundation/FileReadProblem.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>

#include "support/TestSupport.h"

namespace orbelin {
namespace {

TEST(FileReadProblem, NamesWhyAFileCannotBeRead) {
  test::TempDir dir;
  const std::string readable = dir.File("cells.nd2");
  const std::string locked = dir.File("locked.nd2");
  test::WriteFile(readable, {1, 2, 3});
  test::WriteFile(locked, {1, 2, 3});
  ASSERT_EQ(::chmod(locked.c_str(), 0), 0);

  EXPECT_EQ(DescribeUnreadableFile(readable), "");
  EXPECT_EQ(DescribeUnreadableFile(dir.File("gone.nd2")),
            "Cannot read file \"" + dir.File("gone.nd2") + "\": it does not exist.");
  // A path below a regular file counts as not existing, just like a missing file.
  EXPECT_EQ(DescribeUnreadableFile(readable + "/inner"),
            "Cannot read file \"" + readable + "/inner\": it does not exist.");
  EXPECT_EQ(DescribeUnreadableFile(dir.Path().string()),
            "Cannot read file \"" + dir.Path().string() + "\": it is a folder, not a file.");
  {
    // Permission bits do not stop a superuser, so the locked file is checked only with those
    // rights dropped for this scope.
    test::WithoutSuperuserRights user;
    ASSERT_TRUE(user.Active());
    EXPECT_EQ(DescribeUnreadableFile(locked), "Cannot read file \"" + locked + "\": permission denied.");
  }
  EXPECT_EQ(DescribeFileOpenError("f", EIO), "Cannot read file \"f\": Input/output error.");
  EXPECT_EQ(DescribeFileOpenError("f", 0), "");
}

}  // namespace
}  // namespace orbelin
