// A replaced file is the old one or the new one, whatever happens meanwhile.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "foundation/Exceptions.h"
#include "foundation/ReplacingFile.h"
#include "support/TestSupport.h"

namespace orbelin {
namespace {

namespace fs = std::filesystem;

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void Replace(const std::string& path, const std::string& text, TReplaceMode mode) {
  TReplacingFile file(path, mode);
  ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), file.File()), text.size());
  file.Commit();
}

int PartFiles(const fs::path& folder) {
  int count = 0;
  for (const auto& entry : fs::directory_iterator(folder)) count += entry.path().extension() == ".part" ? 1 : 0;
  return count;
}

TEST(ReplacingFile, DurableCommitReplacesAndLeavesNothingBehind) {
  test::TempDir dir;
  const std::string target = dir.File("cells.json");
  Replace(target, "old", TReplaceMode::Durable);
  Replace(target, "new and longer", TReplaceMode::Durable);
  EXPECT_EQ(Slurp(target), "new and longer");
  {
    TReplacingFile abandoned(target, TReplaceMode::Durable);
    std::fputs("never committed", abandoned.File());
  }
  EXPECT_EQ(Slurp(target), "new and longer");
  EXPECT_EQ(PartFiles(dir.Path()), 0);
}

// The disk fills up halfway through the write (a file size limit stands in
// for it, in a child process so that the limit stays there).
TEST(ReplacingFile, AWriteFailingMidwayLeavesTheOldFile) {
  test::TempDir dir;
  const std::string target = dir.File("cells.json");
  Replace(target, "the old cells", TReplaceMode::Plain);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead of killing the process
    const rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    try {
      // Whatever the writer overlooks, the commit finds the failure.
      TReplacingFile file(target, TReplaceMode::Durable);
      const std::string text(100000, 'x');
      (void)std::fwrite(text.data(), 1, text.size(), file.File());
      file.Commit();
    } catch (const EInOutError&) {
      _exit(3);
    }
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3) << "the failed write was not reported";
  EXPECT_EQ(Slurp(target), "the old cells");
  EXPECT_EQ(PartFiles(dir.Path()), 0);
}

// A process killed at any moment while it rewrites the file again and again.
TEST(ReplacingFile, AKilledWriterLeavesTheOldOrTheNewFileNeverATornOne) {
  test::TempDir dir;
  const std::string target = dir.File("cells.json");
  const std::string first(300000, 'a'), second(200000, 'b');
  Replace(target, first, TReplaceMode::Plain);
  std::mt19937 random(5);
  for (int round = 0; round < 12; ++round) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (int k = 0;; ++k) {
        TReplacingFile file(target, TReplaceMode::Durable);
        const std::string& text = k % 2 == 0 ? second : first;
        std::fwrite(text.data(), 1, text.size(), file.File());
        file.Commit();
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(200, 20000)(random)));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    const std::string now = Slurp(target);
    EXPECT_TRUE(now == first || now == second) << "round " << round << ": " << now.size() << " bytes";
  }
}

}  // namespace
}  // namespace orbelin
