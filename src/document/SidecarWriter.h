#pragma once
// Writes sidecar files on a thread of its own, so that the disk flush of a
// durable write (milliseconds to tens of them) never holds up drawing. One
// job at a time; a job posted while another waits replaces it (only the
// newest cells matter). The owner collects the results on its own thread.
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace orbelin {

class TSidecarWriter {
public:
  struct TJob {
    uint64_t Generation = 0;  // the owner's count of changes the text holds
    std::string Path;
    std::string Text;
    bool CreateFolder = false;  // the user's data folder may not exist yet
  };
  struct TResult {
    uint64_t Generation = 0;
    std::string Path;
    std::string Error;  // empty: written
  };

  TSidecarWriter() = default;
  // Finishes the job in hand and the one waiting, then stops.
  ~TSidecarWriter();
  TSidecarWriter(const TSidecarWriter&) = delete;
  TSidecarWriter& operator=(const TSidecarWriter&) = delete;

  void Post(TJob job);
  // Returns when no job is waiting or being written.
  void Wait();
  std::vector<TResult> TakeResults();

  // The write itself (temporary file, flush, fsync, rename); raises EInOutError.
  static void WriteFile(const std::string& path, const std::string& text, bool createFolder);

private:
  void Run();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::optional<TJob> next_;
  bool writing_ = false;
  bool stop_ = false;
  std::vector<TResult> results_;
  std::thread thread_;  // started by the first job
};

}  // namespace orbelin
