/*
 * Checks TLogger, a ring that holds the newest 2048 lines, each with a level and a local time
 * stamp. Also checks the process-wide Logger that Log writes to at level 0, and TBreadcrumbScope,
 * which copies the calling thread's latest Log line into a string of its own. Reads go by
 * position, oldest first, and Start marks where the oldest line sits in the ring.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "foundation/Exceptions.h"
#include "foundation/Logger.h"

namespace orbelin {
namespace {

TEST(Logger, KeepsTheNewest2048LinesOldestFirst) {
  TLogger logger;
  EXPECT_EQ(logger.Last(), "");
  for (int line = 1; line <= 2050; ++line) logger.Add("line " + std::to_string(line));
  EXPECT_EQ(logger.Count(), 2048);
  // Two lines past capacity, the oldest two are dropped and the ring's start moves to 2.
  EXPECT_EQ(logger.Start(), 2);
  EXPECT_EQ(logger.Get(0), "line 3");
  EXPECT_EQ(logger.Get(2047), "line 2050");
  EXPECT_EQ(logger.Last(), "line 2050");
}

TEST(Logger, GetOutsideTheHeldLinesRaises) {
  TLogger logger;
  logger.Add("one");
  logger.Add("two");
  // The message names the valid range 0 to Count - 1. An empty logger raises even for index 0.
  for (const auto& [index, message] :
       {std::pair{2, "Index (2) out of range (0 - 1)."}, std::pair{-1, "Index (-1) out of range (0 - 1)."}}) {
    try {
      logger.Get(index);
      ADD_FAILURE() << "no exception for " << index;
    } catch (const EArgumentOutOfRange& error) {
      EXPECT_EQ(error.Message(), message);
    }
  }
  EXPECT_THROW(TLogger().Get(0), EArgumentOutOfRange);
}

TEST(Logger, StampsLocalDateTimeCountedFrom1899) {
  // A zone ten hours east of UTC, written as a POSIX TZ rule (no zone files needed).
  const char* saved = std::getenv("TZ");
  // The pointer from getenv may not survive setenv, so the old value is copied before TZ changes.
  const std::string restore = saved != nullptr ? saved : "";
  setenv("TZ", "EAST-10", 1);
  tzset();
  TLogger logger;
  logger.Add("x", 3);
  // Counts days since 1899-12-30; 25569 is the day count from there to the Unix epoch. The local
  // stamp should lead this by ten hours, within two seconds.
  const double utcDays = static_cast<double>(std::time(nullptr)) / 86400.0 + 25569.0;
  if (saved != nullptr)
    setenv("TZ", restore.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();

  const TLogger::TLogItem item = logger.Item(0);
  EXPECT_EQ(item.Level, 3);
  EXPECT_NEAR(item.Time - utcDays, 10.0 / 24.0, 2.0 / 86400.0);
}

TEST(Logger, ProcessWideLogAddsLevelZeroLines) {
  Log("opened");
  Log("failed to open");
  EXPECT_EQ(Logger().Last(), "failed to open");
  EXPECT_EQ(Logger().Item(Logger().Count() - 1).Level, 0);
  EXPECT_EQ(&Logger(), &Logger());
}

TEST(Logger, ConcurrentWritersLoseNoLineAndKeepTheRing) {
  TLogger logger;
  constexpr int kThreads = 4, kLines = 1000;
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t) {
    writers.emplace_back([&logger, t] {
      for (int line = 0; line < kLines; ++line) {
        logger.Add("writer " + std::to_string(t) + " line " + std::to_string(line), static_cast<uint8_t>(t));
        (void)logger.Last();
      }
    });
  }
  for (std::thread& writer : writers) writer.join();
  EXPECT_EQ(logger.Count(), TLogger::Capacity);
  // 4000 lines go into a 2048-line ring, so the start wraps to 4000 % 2048 = 1952. Every held text
  // must still match its writer's level.
  EXPECT_EQ(logger.Start(), (kThreads * kLines) % TLogger::Capacity);
  for (int i = 0; i < logger.Count(); ++i) {
    const TLogger::TLogItem item = logger.Item(i);
    EXPECT_EQ(item.Text.rfind("writer " + std::to_string(item.Level) + " line ", 0), 0u) << item.Text;
  }
}

TEST(Logger, BreadcrumbScopeKeepsTheThreadsOwnLastLine) {
  std::string outer, inner;
  {
    TBreadcrumbScope outerScope(outer);
    Log("outer step");
    {
      TBreadcrumbScope innerScope(inner);
      Log("inner step");
      // A line from another thread reaches the shared log but not this thread's breadcrumb.
      std::thread([] { Log("another thread's line"); }).join();
    }
    EXPECT_EQ(Logger().Last(), "another thread's line");
    Log("outer again");
  }
  Log("outside any scope");
  EXPECT_EQ(inner, "inner step");
  EXPECT_EQ(outer, "outer again");
}

}  // namespace
}  // namespace orbelin
