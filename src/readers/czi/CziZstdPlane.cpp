#define ZSTD_STATIC_LINKING_ONLY  // for the block-by-block decoding calls
#include <zstd.h>

#include "readers/czi/CziZstdPlane.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "foundation/Exceptions.h"
#include "foundation/PlaneBuffers.h"
#include "readers/czi/CziDecode.h"
#include "readers/czi/CziFormat.h"

namespace orbelin {

namespace {

constexpr size_t kReadStep = size_t{256} << 10;         // compressed bytes the helper reads at a time
constexpr size_t kInterleaveChunk = size_t{128} << 10;  // hi-lo samples interleaved by one side at a time
constexpr size_t kGaveUp = SIZE_MAX;                    // progress of a side that stopped early

// How far one side has come, for the other to wait on. A waiter first spins
// for a few microseconds, which covers the short waits between blocks, and only
// then sleeps, naming the value it needs: a sleeper is woken once, when that
// value is there, and a setter touches neither the mutex nor the kernel while
// nobody sleeps. Waking through the kernel for every block would cost the
// decoder more than the helper saves it.
class TProgress {
public:
  void Set(size_t value) {
    // Sequentially consistent on both sides: either the sleeper sees the new
    // value before it sleeps, or this side sees what it wants.
    value_.store(value);
    const size_t wanted = wanted_.load();
    if (wanted == 0 || value < wanted) return;
    { const std::lock_guard<std::mutex> lock(mutex_); }  // the sleeper is inside wait() now
    reached_.notify_one();
  }

  size_t Get() const { return value_.load(std::memory_order_acquire); }

  // Waits until the value is at least `atLeast` (> 0) and returns it; kGaveUp passes every wait.
  size_t WaitFor(size_t atLeast) {
    if (const size_t value = SpinFor(atLeast); value >= atLeast) return value;
    std::unique_lock<std::mutex> lock(mutex_);
    wanted_.store(atLeast);
    reached_.wait(lock, [&] { return value_.load() >= atLeast; });
    wanted_.store(0);
    return value_.load();
  }

private:
  static constexpr auto kSpinFor = std::chrono::microseconds(3);
  static constexpr int kPausesPerClockLook = 32;

  size_t SpinFor(size_t atLeast) const {
    const auto until = std::chrono::steady_clock::now() + kSpinFor;
    for (;;) {
      for (int i = 0; i < kPausesPerClockLook; ++i) {
        const size_t value = value_.load(std::memory_order_acquire);
        if (value >= atLeast) return value;
        Pause();
      }
      if (std::chrono::steady_clock::now() >= until) return value_.load(std::memory_order_acquire);
    }
  }

  static void Pause() {
#ifdef __SSE2__
    _mm_pause();
#else
    std::this_thread::yield();
#endif
  }

  std::mutex mutex_;
  std::condition_variable reached_;
  std::atomic<size_t> value_{0};
  std::atomic<size_t> wanted_{0};  // 0 while nobody sleeps
};

ZSTD_DCtx* ThreadDecoder() {
  struct TContext {
    ZSTD_DCtx* context = ZSTD_createDCtx();
    ~TContext() { ZSTD_freeDCtx(context); }
  };
  thread_local TContext decoder;
  if (!decoder.context) RaiseError<ESciImageReaderError>("zstd: out of memory");
  return decoder.context;
}

// Interleaves like UnpackHiLoBytes, the halves anywhere, but writes around
// the caches: the plane is not read again here, and a decoder running beside
// keeps its own working set in the cache.
void InterleaveIntoMemory(const uint8_t* low, const uint8_t* high, size_t samples, uint16_t* dest) {
  size_t i = 0;
#ifdef __SSE2__
  for (; i < samples && reinterpret_cast<uintptr_t>(dest + i) % 16 != 0; ++i)
    dest[i] = static_cast<uint16_t>(low[i] | high[i] << 8);
  for (; i + 16 <= samples; i += 16) {
    const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(low + i));
    const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(high + i));
    _mm_stream_si128(reinterpret_cast<__m128i*>(dest + i), _mm_unpacklo_epi8(lo, hi));
    _mm_stream_si128(reinterpret_cast<__m128i*>(dest + i + 8), _mm_unpackhi_epi8(lo, hi));
  }
  _mm_sfence();
#endif
  for (; i < samples; ++i) dest[i] = static_cast<uint16_t>(low[i] | high[i] << 8);
}

size_t CheckZstd(size_t result) {
  if (ZSTD_isError(result)) RaiseErrorFmt<ESciImageReaderError>("zstd: %s", ZSTD_getErrorName(result));
  return result;
}

// One plane's decoding, shared by the decoding thread and its helper. The
// compressed bytes arrive in `stored`; a plain stream decodes straight into
// the samples, a hi-lo one into `packed` and is interleaved from there. Each
// side tells the other how far it has come through its own counter, and
// stores kGaveUp there when it stops early.
class TZstdPlaneJob {
public:
  TZstdPlaneJob(const TStream& stream, int64_t offset, uint8_t* stored, size_t storedBytes, uint8_t* packed,
                size_t samples, TWordDynArray& words)
      : stream_(stream),
        offset_(offset),
        stored_(stored),
        storedBytes_(storedBytes),
        packed_(packed),
        decodedBytes_(2 * samples),
        words_(words) {}

  // Everything in the calling thread: read, then decode and interleave block by block.
  void RunAlone() {
    withHelper_ = false;
    PrepareSamples();
    ReadStored(0, storedBytes_);
    Decode();
  }

  // Splits the work with a helper thread; decodes alone when no thread can be started.
  void RunWithHelper() {
    if (!packed_) PrepareSamples();  // the decoder writes them itself
    // The first step is read here, so that decoding starts while the helper
    // is still waiting to be scheduled.
    const size_t firstStep = std::min(kReadStep, storedBytes_);
    ReadStored(0, firstStep);
    withHelper_ = true;
    std::thread helper;
    try {
      helper = std::thread([this, firstStep] { HelperPart(firstStep); });
    } catch (const std::system_error&) {
      withHelper_ = false;
      PrepareSamples();
      if (storedSoFar_.Get() != kGaveUp) ReadStored(firstStep, storedBytes_);
      Decode();
      return;
    }
    try {
      Decode();
    } catch (...) {
      decodedSoFar_.Set(kGaveUp);
      helper.join();
      throw;
    }
    // Whatever the helper has not yet taken is interleaved here rather than
    // waited for: on a busy machine the helper may be far behind.
    if (packed_ && samplesReady_.WaitFor(1) != kGaveUp) InterleaveChunks();
    helper.join();
    if (helperFailed_) RaiseError<ESciImageReaderError>("zstd: out of memory");
  }

private:
  // Sized by whichever side writes them first: cleared only when the storage
  // is fresh, since every sample is written before the read succeeds.
  void PrepareSamples() { ResizePlane(words_, decodedBytes_ / 2); }

  void HelperPart(size_t readFrom) noexcept {
    if (storedSoFar_.Get() != kGaveUp) ReadStored(readFrom, storedBytes_);
    if (!packed_) return;
    if (storedSoFar_.Get() == kGaveUp) {
      samplesReady_.Set(kGaveUp);
      return;
    }
    // Clearing the samples here costs the decoder nothing: it has all the low
    // bytes to decode before the first sample is complete.
    try {
      PrepareSamples();
    } catch (...) {
      helperFailed_ = true;
      samplesReady_.Set(kGaveUp);
      return;
    }
    samplesReady_.Set(1);
    InterleaveChunks();
  }

  // Reads [from, upTo) of the stored bytes; `from` is where an earlier call stopped.
  void ReadStored(size_t from, size_t upTo) noexcept {
    for (size_t done = from; done < upTo;) {
      if (withHelper_ && decodedSoFar_.Get() == kGaveUp) return;
      const size_t step = std::min(kReadStep, upTo - done);
      const bool complete = stream_.ReadAt(offset_ + static_cast<int64_t>(done), stored_ + done, step) == step;
      done = complete ? done + step : kGaveUp;
      storedSoFar_.Set(done);
      if (!complete) return;
    }
  }

  void WaitForStored(size_t bytes) {
    if (storedSoFar_.WaitFor(bytes) == kGaveUp) RaiseError<ESciImageReaderError>("Cannot read the subblock's data.");
  }

  // Decodes every frame the subblock holds, one zstd block at a time, so the
  // other side can follow the output while it is still in the cache.
  void Decode() {
    uint8_t* const decoded = packed_ ? packed_ : reinterpret_cast<uint8_t*>(words_.data());
    ZSTD_DCtx* decoder = ThreadDecoder();
    size_t consumed = 0, produced = 0;
    while (consumed < storedBytes_) {
      CheckZstd(ZSTD_decompressBegin(decoder));
      for (size_t want; (want = ZSTD_nextSrcSizeToDecompress(decoder)) != 0;) {
        if (want > storedBytes_ - consumed) RaiseError<ESciImageReaderError>("zstd: truncated frame");
        WaitForStored(consumed + want);
        const size_t got = CheckZstd(
            ZSTD_decompressContinue(decoder, decoded + produced, decodedBytes_ - produced, stored_ + consumed, want));
        consumed += want;
        produced += got;
        if (got > 0) Publish(produced);
      }
    }
    if (produced != decodedBytes_)
      RaiseErrorFmt<ESciImageReaderError>("Decoded subblock holds %zu bytes instead of %zu.", produced, decodedBytes_);
  }

  void Publish(size_t produced) {
    if (withHelper_)
      decodedSoFar_.Set(produced);
    else
      Interleave(produced);
  }

  // Takes chunks of samples in turn with the other side and interleaves each
  // once the decoder is past it: the helper follows the decoder, and the
  // decoder, once done, finishes what the helper has not taken. A chunk is
  // taken only once it is decoded, so the decoder never waits on a chunk the
  // helper took and then slept or was preempted over.
  void InterleaveChunks() noexcept {
    const size_t samples = decodedBytes_ / 2;
    for (size_t from = nextChunk_.load(); from < samples; from = nextChunk_.load()) {
      const size_t upTo = std::min(from + kInterleaveChunk, samples);
      if (decodedSoFar_.WaitFor(samples + upTo) == kGaveUp) return;
      if (!nextChunk_.compare_exchange_strong(from, upTo)) continue;  // the other side took it
      InterleaveIntoMemory(packed_ + from, packed_ + samples + from, upTo - from, words_.data() + from);
    }
  }

  // The low bytes make up the first half of the stream, so every high byte
  // decoded completes one sample.
  void Interleave(size_t produced) noexcept {
    const size_t samples = decodedBytes_ / 2;
    if (!packed_ || produced <= samples) return;
    const size_t upTo = std::min(produced - samples, samples);
    if (upTo <= interleaved_) return;
    InterleaveIntoMemory(packed_ + interleaved_, packed_ + samples + interleaved_, upTo - interleaved_,
                         words_.data() + interleaved_);
    interleaved_ = upTo;
  }

  const TStream& stream_;
  const int64_t offset_;
  uint8_t* const stored_;
  const size_t storedBytes_;
  uint8_t* const packed_;  // null when the stream holds the samples as they are
  const size_t decodedBytes_;
  TWordDynArray& words_;
  bool withHelper_ = false;
  bool helperFailed_ = false;         // the helper could not allocate the samples
  size_t interleaved_ = 0;            // hi-lo samples complete in words_ when decoding alone
  std::atomic<size_t> nextChunk_{0};  // first hi-lo sample no side has taken yet
  TProgress storedSoFar_;
  TProgress decodedSoFar_;
  TProgress samplesReady_;  // 1 once the helper has sized words_, kGaveUp when it will not
};

}  // namespace

void DecodeZstdPlane(const TStream& stream, int64_t offset, size_t size, bool hiLo, size_t samples,
                     TWordDynArray& plane) {
  // Nothing is allocated for a plane before the stored bytes can justify it:
  // their count bounds what they decode to, and so does the first frame's header.
  CheckStoredBytesCanHold(czcZstd, static_cast<int64_t>(size), static_cast<int64_t>(2 * samples));
  uint8_t head[ZSTD_FRAMEHEADERSIZE_MAX];
  const size_t headBytes = stream.ReadAt(offset, head, std::min(size, sizeof head));
  const unsigned long long declared = ZSTD_getFrameContentSize(head, headBytes);
  if (declared == ZSTD_CONTENTSIZE_ERROR) RaiseError<ESciImageReaderError>("Subblock is no zstd frame.");
  if (declared != ZSTD_CONTENTSIZE_UNKNOWN && declared > 2 * samples)
    RaiseErrorFmt<ESciImageReaderError>("Decoded subblock holds %llu bytes instead of %zu.", declared, 2 * samples);
  // The scratch lives as long as this read: memory kept between reads would
  // stay behind while the planes that need it are trimmed. Its bytes are all
  // written before they are read, so they are not cleared first.
  const std::unique_ptr<uint8_t[]> stored(new uint8_t[size]);
  const std::unique_ptr<uint8_t[]> packed(hiLo ? new uint8_t[2 * samples] : nullptr);
  // The samples go into storage a freed plane of this size left, when there
  // is some: the decoder writes every one of them or the read fails.
  TWordDynArray words;
  TPlaneBuffers::Shared().Reuse(words, samples);
  TZstdPlaneJob job(stream, offset, stored.get(), size, packed.get(), samples, words);
  if (size >= kZstdHelperFromBytes)
    job.RunWithHelper();
  else
    job.RunAlone();
  plane.swap(words);
  TPlaneBuffers::Shared().Give(words);  // the plane's previous samples
}

}  // namespace orbelin
