/*
 * Runs whole-file writes on one worker thread that shares a mutex with its callers. Post puts the
 * job in the single slot next_, replacing any job still waiting there, and starts the worker the
 * first time. Run takes the job from the slot and writes it with the lock released, then queues a
 * result. Wait blocks until the slot is empty and no write is running, and TakeResults hands over
 * the queued results. The destructor sets stop_, but the worker writes any waiting job before it
 * exits.
 */
#include "document/SidecarWriter.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <system_error>
#include <utility>

#include "foundation/Exceptions.h"
#include "foundation/ReplacingFile.h"

namespace orbelin {

TSidecarWriter::~TSidecarWriter() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void TSidecarWriter::Post(TJob job) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    next_ = std::move(job);
    // The thread is started while the lock is held, so two Posts at once cannot both start it.
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
  }
  wake_.notify_all();
}

void TSidecarWriter::Wait() {
  std::unique_lock<std::mutex> lock(mutex_);
  idle_.wait(lock, [this] { return !next_ && !writing_; });
}

std::vector<TSidecarWriter::TResult> TSidecarWriter::TakeResults() {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::exchange(results_, {});
}

void TSidecarWriter::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return next_.has_value() || stop_; });
    // stop_ alone does not end the loop while a job waits, so the destructor's join still lets
    // that job be written.
    if (!next_) return;  // stopping with nothing left to write
    TJob job = std::move(*next_);
    next_.reset();
    writing_ = true;
    // The lock is dropped during the slow write, so Post can replace next_ and TakeResults can run
    // meanwhile.
    lock.unlock();
    TResult result{job.Generation, job.Path, {}};
    try {
      WriteFile(job.Path, job.Text, job.CreateFolder);
    } catch (const std::exception& error) {
      result.Error = error.what();
    }
    lock.lock();
    results_.push_back(std::move(result));
    writing_ = false;
    // writing_ is cleared first because Wait's predicate checks it as well as next_.
    idle_.notify_all();
  }
}

void TSidecarWriter::WriteFile(const std::string& path, const std::string& text, bool createFolder) {
  if (createFolder) {
    std::error_code ignored;  // a failure shows when the file is created
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
  }
  TReplacingFile file(path, TReplaceMode::Durable);
  if (std::fwrite(text.data(), 1, text.size(), file.File()) != text.size())
    RaiseErrorFmt<EInOutError>("Cannot write file \"%s\".", path.c_str());
  file.Commit();
}

}  // namespace orbelin
