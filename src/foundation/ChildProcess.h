#pragma once
// Running a helper program in a child process, so that a library which may
// crash or hang on damaged input does it there and not in the program.
//
// The child is started with posix_spawn, which execs the helper straight
// away: nothing runs in the child between the fork and the exec but the
// descriptor set-up, so the threads of the calling process (the GUI, the
// analysis pool, the readers' helper threads) and the locks they may hold at
// that moment cannot matter, and the large address space of the program is
// not copied. Limits on memory and processor time are for the helper to set
// on itself (setrlimit) before it touches its input.
#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace orbelin {

struct TChildProcessRun {
  std::string Program;                           // a path; not searched in PATH
  std::vector<std::string> Arguments;            // after the program's name
  std::vector<std::pair<int, int>> Descriptors;  // (descriptor in the child, open descriptor here)
  std::chrono::milliseconds TimeLimit{10000};    // wall time; the child is killed after it
  size_t OutputLimit = 4096;                     // bytes of its standard output kept
};

struct TChildProcessOutcome {
  enum TEnd { ceNotStarted, ceExited, ceSignalled, ceTimedOut };
  TEnd End = ceNotStarted;
  int ExitCode = -1;   // ceExited
  int Signal = 0;      // ceSignalled; 0 when its end is unknown (reaped elsewhere)
  int StartError = 0;  // ceNotStarted: errno of the start
  std::string Output;  // what it wrote to its standard output, at most OutputLimit bytes

  bool Succeeded() const { return End == ceExited && ExitCode == 0; }
  // One sentence for a message, e.g. "was stopped by signal 11 (Segmentation fault)".
  std::string Describe() const;
};

// Starts run.Program, collects its standard output (its standard error is
// the caller's) and waits for its end or the time limit. Safe to call from
// several threads at once. Never throws for the child's doing.
TChildProcessOutcome RunChildProcess(const TChildProcessRun& run);

// The folder of the running program ("/proc/self/exe"), empty when unknown.
std::string RunningProgramFolder();

}  // namespace orbelin
