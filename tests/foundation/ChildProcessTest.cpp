// Helper programs in child processes: what they return, what they get, and
// that a crash, a hang or a missing program is reported, never inherited.
#include "foundation/ChildProcess.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <thread>

#include "foundation/AnonymousMemoryFile.h"

namespace orbelin {
namespace {

TChildProcessRun Shell(const std::string& script) {
  TChildProcessRun run;
  run.Program = "/bin/sh";
  run.Arguments = {"-c", script};
  return run;
}

TEST(ChildProcess, EndsAreTold) {
  struct TCase {
    const char* script;
    TChildProcessOutcome::TEnd end;
    int code;
    const char* output;
  };
  for (const TCase& c : {TCase{"echo done", TChildProcessOutcome::ceExited, 0, "done\n"},
                         TCase{"printf half; exit 3", TChildProcessOutcome::ceExited, 3, "half"},
                         TCase{"echo before; kill -SEGV $$", TChildProcessOutcome::ceSignalled, SIGSEGV, "before\n"},
                         TCase{"kill -KILL $$", TChildProcessOutcome::ceSignalled, SIGKILL, ""}}) {
    const TChildProcessOutcome outcome = RunChildProcess(Shell(c.script));
    EXPECT_EQ(outcome.End, c.end) << c.script;
    EXPECT_EQ(outcome.End == TChildProcessOutcome::ceExited ? outcome.ExitCode : outcome.Signal, c.code) << c.script;
    EXPECT_EQ(outcome.Output, c.output) << c.script;
    EXPECT_EQ(outcome.Succeeded(), c.code == 0) << c.script;
  }
  EXPECT_NE(RunChildProcess(Shell("kill -SEGV $$")).Describe().find("signal 11"), std::string::npos);
}

TEST(ChildProcess, AHangingChildIsKilledAtItsTimeLimit) {
  // exec: the shell becomes the sleeper, so the kill leaves nothing behind.
  TChildProcessRun run = Shell("echo started; exec sleep 60");
  run.TimeLimit = std::chrono::milliseconds(200);
  const TChildProcessOutcome outcome = RunChildProcess(run);
  EXPECT_EQ(outcome.End, TChildProcessOutcome::ceTimedOut);
  EXPECT_EQ(outcome.Output, "started\n");
  EXPECT_FALSE(outcome.Succeeded());
}

// With SIGCHLD ignored the system reaps the child itself: the wait ends when
// the child does, with its end unknown, rather than at the time limit.
TEST(ChildProcess, AChildReapedElsewhereEndsTheWait) {
  struct sigaction ignore {
  }, previous{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGCHLD, &ignore, &previous);
  TChildProcessRun run = Shell("echo bye");
  run.TimeLimit = std::chrono::seconds(5);
  const TChildProcessOutcome outcome = RunChildProcess(run);
  sigaction(SIGCHLD, &previous, nullptr);
  EXPECT_EQ(outcome.End, TChildProcessOutcome::ceSignalled);
  EXPECT_EQ(outcome.Signal, 0);
  EXPECT_EQ(outcome.Output, "bye\n");
  EXPECT_FALSE(outcome.Succeeded());
}

TEST(ChildProcess, AMissingProgramIsNotStarted) {
  TChildProcessRun run;
  run.Program = "/nonexistent/helper";
  const TChildProcessOutcome outcome = RunChildProcess(run);
  EXPECT_EQ(outcome.End, TChildProcessOutcome::ceNotStarted);
  EXPECT_NE(outcome.Describe().find("could not be started"), std::string::npos);
}

TEST(ChildProcess, OutputBeyondItsLimitIsDropped) {
  TChildProcessRun run = Shell("i=0; while [ $i -lt 3000 ]; do echo 0123456789; i=$((i+1)); done");
  run.OutputLimit = 100;
  const TChildProcessOutcome outcome = RunChildProcess(run);
  EXPECT_TRUE(outcome.Succeeded());  // the child was not stopped by a full pipe
  EXPECT_EQ(outcome.Output.size(), 100u);
}

// The child gets exactly the descriptors it is given, under the numbers
// asked for (here swapped against the order they were opened in), and
// several threads can run children at once without their files crossing.
TEST(ChildProcess, DescriptorsReachTheChildUnderTheirNumbers) {
  auto runOne = [](const std::string& text, std::string& result) {
    TAnonymousMemoryFile output("output"), input("input");
    input.WriteAt(0, text.data(), text.size());
    TChildProcessRun run = Shell("tr a-z A-Z >&3; ls /proc/self/fd | wc -l");
    run.Descriptors = {{3, output.Descriptor()}, {0, input.Descriptor()}};
    const TChildProcessOutcome outcome = RunChildProcess(run);
    result.assign(text.size() + 1, '?');
    output.ReadAt(0, result.data(), text.size());
    // ls sees 0, 1, 2 (the caller's standard error), 3 and its own listing.
    result.back() = outcome.Succeeded() && outcome.Output == "5\n" ? '+' : '-';
  };
  std::vector<std::string> results(4);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < results.size(); ++t)
    threads.emplace_back([&, t] {
      for (int round = 0; round < 5; ++round) runOne("thread " + std::string(1, char('a' + t)), results[t]);
    });
  for (std::thread& thread : threads) thread.join();
  for (size_t t = 0; t < results.size(); ++t) EXPECT_EQ(results[t], "THREAD " + std::string(1, char('A' + t)) + "+");
}

}  // namespace
}  // namespace orbelin
