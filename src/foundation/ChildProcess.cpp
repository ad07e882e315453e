#include "foundation/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <system_error>
#include <thread>

extern char** environ;

namespace orbelin {

namespace {

using TClock = std::chrono::steady_clock;

class TOwnedDescriptor {
public:
  explicit TOwnedDescriptor(int descriptor = -1) : descriptor_(descriptor) {}
  TOwnedDescriptor(TOwnedDescriptor&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}
  TOwnedDescriptor& operator=(TOwnedDescriptor&&) = delete;
  ~TOwnedDescriptor() {
    if (descriptor_ >= 0) close(descriptor_);
  }
  int Get() const { return descriptor_; }
  void Close() {
    if (descriptor_ >= 0) close(std::exchange(descriptor_, -1));
  }

private:
  int descriptor_;
};

class TSpawnSetup {
public:
  TSpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
  }
  ~TSpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
  TSpawnSetup(const TSpawnSetup&) = delete;
  TSpawnSetup& operator=(const TSpawnSetup&) = delete;
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
};

int Milliseconds(TClock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TClock::now()).count();
  return static_cast<int>(std::clamp<long long>(left, 0, INT_MAX));
}

// Keeps up to `limit` bytes of what is readable now; false once the pipe is at its end.
bool Drain(int descriptor, std::string& output, size_t limit) {
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(descriptor, buffer, sizeof buffer);
    if (got > 0) {
      output.append(buffer, std::min(static_cast<size_t>(got), limit - std::min(limit, output.size())));
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    return got < 0 && errno == EAGAIN;
  }
}

}  // namespace

std::string TChildProcessOutcome::Describe() const {
  switch (End) {
    case ceNotStarted:
      return "could not be started (" + std::system_category().message(StartError) + ")";
    case ceExited:
      return "ended with exit code " + std::to_string(ExitCode);
    case ceSignalled: {
      if (Signal == 0) return "ended without its exit status reaching the caller";
      std::string text = "was stopped by signal " + std::to_string(Signal);
      if (const char* name = sigdescr_np(Signal)) text += std::string(" (") + name + ")";
      return text;
    }
    case ceTimedOut:
      return "did not finish within its time limit";
  }
  return {};
}

TChildProcessOutcome RunChildProcess(const TChildProcessRun& run) {
  TChildProcessOutcome outcome;
  auto fail = [&outcome](int error) {
    outcome.StartError = error;
    return outcome;
  };
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return fail(errno);
  TOwnedDescriptor readEnd(ends[0]), writeEnd(ends[1]);
  // Only our end waits without blocking; the child's writes stay ordinary.
  if (fcntl(readEnd.Get(), F_SETFL, O_NONBLOCK) != 0) return fail(errno);

  // The descriptors are handed over as copies numbered above every target, so
  // that no dup2 of the list overwrites a source of a later one; all are
  // close-on-exec here, so a child another thread starts meanwhile gets none.
  std::vector<std::pair<int, int>> wanted = run.Descriptors;
  wanted.emplace_back(STDOUT_FILENO, writeEnd.Get());
  int firstFree = 0;
  for (const auto& [target, source] : wanted) firstFree = std::max(firstFree, target + 1);
  std::vector<TOwnedDescriptor> copies;
  copies.reserve(wanted.size());
  TSpawnSetup setup;
  for (const auto& [target, source] : wanted) {
    copies.emplace_back(fcntl(source, F_DUPFD_CLOEXEC, firstFree));
    if (copies.back().Get() < 0) return fail(errno);
    posix_spawn_file_actions_adddup2(&setup.actions, copies.back().Get(), target);
  }
  // Nothing else of this process reaches the helper.
  posix_spawn_file_actions_addclosefrom_np(&setup.actions, firstFree);
  // Signals as a fresh program has them, whatever the calling thread blocks or ignores.
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&setup.attributes, &none);
  posix_spawnattr_setsigdefault(&setup.attributes, &all);
  posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::vector<char*> arguments;
  arguments.push_back(const_cast<char*>(run.Program.c_str()));
  for (const std::string& argument : run.Arguments) arguments.push_back(const_cast<char*>(argument.c_str()));
  arguments.push_back(nullptr);
  pid_t pid = 0;
  const int started =
      posix_spawn(&pid, run.Program.c_str(), &setup.actions, &setup.attributes, arguments.data(), environ);
  copies.clear();
  writeEnd.Close();
  if (started != 0) return fail(started);

  const TClock::time_point deadline = TClock::now() + run.TimeLimit;
  // A pidfd tells the end of the child without a signal handler; without
  // one (kernels before 5.3) the end is looked for every millisecond once
  // its output has closed. (The system call: glibc 2.36's declaration of
  // pidfd_open lacks C linkage.)
  TOwnedDescriptor process(static_cast<int>(syscall(SYS_pidfd_open, pid, 0)));
  bool ended = false, outputOpen = true;
  while (!ended) {
    pollfd watched[2] = {{readEnd.Get(), POLLIN, 0}, {process.Get(), POLLIN, 0}};
    const int waitMs = process.Get() >= 0 || outputOpen ? Milliseconds(deadline) : std::min(1, Milliseconds(deadline));
    const int ready = poll(outputOpen ? watched : watched + 1, outputOpen ? 2 : 1, waitMs);
    if (ready < 0 && errno != EINTR) break;
    if (outputOpen && watched[0].revents != 0) outputOpen = Drain(readEnd.Get(), outcome.Output, run.OutputLimit);
    if (process.Get() >= 0 ? watched[1].revents != 0 : !outputOpen) {
      siginfo_t info{};
      const int waited = waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT);
      // ECHILD: already reaped, when SIGCHLD is ignored; its end is over but unknown.
      ended = (waited == 0 && info.si_pid == pid) || (waited < 0 && errno == ECHILD);
    }
    if (TClock::now() >= deadline) break;
  }
  if (!ended) {
    kill(pid, SIGKILL);
    outcome.End = TChildProcessOutcome::ceTimedOut;
  }
  int status = 0;
  pid_t reaped;
  do reaped = waitpid(pid, &status, 0);
  while (reaped < 0 && errno == EINTR);
  if (outputOpen) Drain(readEnd.Get(), outcome.Output, run.OutputLimit);
  if (!ended) return outcome;
  if (reaped != pid) {
    outcome.End = TChildProcessOutcome::ceSignalled;  // reaped by someone else: its end is unknown
  } else if (WIFEXITED(status)) {
    outcome.End = TChildProcessOutcome::ceExited;
    outcome.ExitCode = WEXITSTATUS(status);
  } else {
    outcome.End = TChildProcessOutcome::ceSignalled;
    outcome.Signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  }
  return outcome;
}

std::string RunningProgramFolder() {
  char path[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return {};
  const std::string program(path, static_cast<size_t>(length));
  const size_t slash = program.rfind('/');
  return slash == std::string::npos ? std::string() : program.substr(0, slash);
}

}  // namespace orbelin
