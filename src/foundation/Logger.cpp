/*
 * Implements a fixed ring of log lines behind one mutex, plus a per-thread breadcrumb. Add writes
 * into slot (start_ + count_) mod Capacity and, once the ring is full, moves start_ on, so reads
 * through RingIndex see the oldest line at index 0. Log feeds both the shared ring and the calling
 * thread's innermost breadcrumb, which TBreadcrumbScope sets.
 */
#include "foundation/Logger.h"

#include <chrono>
#include <ctime>

#include "foundation/AutoReleasePool.h"
#include "foundation/Exceptions.h"

namespace orbelin {

namespace {

thread_local std::string* threadBreadcrumb = nullptr;

}  // namespace

TLogger::TLogger() : items_(Capacity) {}

void TLogger::Add(const std::string& text, uint8_t level) {
  // The clock is read before locking, to keep the time the lock is held short.
  const double time = NowAsDateTime();
  std::lock_guard<std::mutex> guard(mutex_);
  int index = start_ + count_;
  if (index >= Capacity) index -= Capacity;
  if (count_ < Capacity) {
    ++count_;
  } else {
    // Full ring example: start_ 0 and count_ 2048 give index 0, which overwrites the oldest line,
    // and start_ becomes 1.
    start_ = start_ + 1 == Capacity ? 0 : start_ + 1;
  }
  TLogItem& item = items_[static_cast<size_t>(index)];
  item.Level = level;
  item.Time = time;
  item.Text = text;
}

// Takes no lock, because each caller already holds mutex_, which is not recursive.
int TLogger::RingIndex(int i) const {
  if (i < 0 || i >= count_) {
    RaiseErrorFmt<EArgumentOutOfRange>("Index (%d) out of range (%d - %d).", i, 0, count_ - 1);
  }
  return (start_ + i) % Capacity;
}

std::string TLogger::Get(int i) const {
  std::lock_guard<std::mutex> guard(mutex_);
  return items_[static_cast<size_t>(RingIndex(i))].Text;
}

TLogger::TLogItem TLogger::Item(int i) const {
  std::lock_guard<std::mutex> guard(mutex_);
  return items_[static_cast<size_t>(RingIndex(i))];
}

std::string TLogger::Last() const {
  std::lock_guard<std::mutex> guard(mutex_);
  // The empty case is checked first because RingIndex would raise for index -1.
  return count_ == 0 ? std::string() : items_[static_cast<size_t>(RingIndex(count_ - 1))].Text;
}

int TLogger::Count() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return count_;
}

int TLogger::Start() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return start_;
}

double NowAsDateTime() {
  using namespace std::chrono;
  constexpr double kUnixEpochAsDateTime = 25569.0;  // 1970-01-01 counted from 1899-12-30
  const auto now = system_clock::now();
  const std::time_t seconds = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  const double unixMs = static_cast<double>(duration_cast<milliseconds>(now.time_since_epoch()).count());
  // tm_gmtoff shifts UTC to local time; e.g. the Unix epoch at UTC+1 gives 25569 + 3600/86400 ≈
  // 25569.0417.
  const double localSeconds = unixMs / 1000.0 + static_cast<double>(local.tm_gmtoff);
  return kUnixEpochAsDateTime + localSeconds / 86400.0;
}

TLogger& Logger() {
  static TLogger* const logger = AutoReleasePool().Add(new TLogger);
  return *logger;
}

void Log(const std::string& text) {
  Logger().Add(text, 0);
  if (threadBreadcrumb != nullptr) *threadBreadcrumb = text;
}

TBreadcrumbScope::TBreadcrumbScope(std::string& breadcrumb) : previous_(threadBreadcrumb) {
  threadBreadcrumb = &breadcrumb;
}

TBreadcrumbScope::~TBreadcrumbScope() { threadBreadcrumb = previous_; }

}  // namespace orbelin
