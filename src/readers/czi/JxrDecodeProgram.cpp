// orbelin-jxr-decode WIDTH HEIGHT PIXEL_BYTES CPU_SECONDS MEMORY_BYTES
//
// Decodes one checked JPEG XR container for the CZI reader, in a process of
// its own: the codec library is no longer maintained and crashes or loops on
// some damaged streams, which must cost the program one unreadable plane and
// nothing else. The container is the whole of descriptor 0 (an in-memory
// file); the pixels go into descriptor 3, an in-memory file the caller sized
// for whole macroblocks. Standard output gets one line: "ok PIXEL_BYTES
// RED_FIRST" or "error WHAT".
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "readers/czi/CziJpegXrCodec.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ORBELIN_SANITIZED_BUILD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define ORBELIN_SANITIZED_BUILD 1
#endif
#endif

namespace {

constexpr int kInput = 0, kOutput = 3;

int Refuse(const char* what) {
  std::printf("error %s\n", what);
  return 1;
}

bool Number(const char* text, long long low, long long high, long long& value) {
  char* end = nullptr;
  value = std::strtoll(text, &end, 10);
  return end != text && *end == 0 && value >= low && value <= high;
}

// Before the input is looked at: a loop in the codec ends with the processor
// limit (SIGXCPU, then SIGKILL a second later), an allocation above the memory
// limit fails, and a crash leaves no core file behind.
void LimitThisProcess(long long cpuSeconds, long long memoryBytes) {
  const rlimit cpu{static_cast<rlim_t>(cpuSeconds), static_cast<rlim_t>(cpuSeconds + 1)};
  setrlimit(RLIMIT_CPU, &cpu);
#ifndef ORBELIN_SANITIZED_BUILD
  // Sanitizers reserve terabytes of address space for their shadow memory.
  const rlimit memory{static_cast<rlim_t>(memoryBytes), static_cast<rlim_t>(memoryBytes)};
  setrlimit(RLIMIT_AS, &memory);
#else
  (void)memoryBytes;
#endif
  prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

void* MapWhole(int descriptor, int protection, int flags, size_t& size) {
  struct stat status {};
  if (fstat(descriptor, &status) != 0 || status.st_size <= 0) return nullptr;
  size = static_cast<size_t>(status.st_size);
  void* mapped = mmap(nullptr, size, protection, flags, descriptor, 0);
  return mapped == MAP_FAILED ? nullptr : mapped;
}

}  // namespace

int main(int argc, char** argv) {
  long long width = 0, height = 0, pixelBytes = 0, cpuSeconds = 0, memoryBytes = 0;
  if (argc != 6 || !Number(argv[1], 1, 1 << 30, width) || !Number(argv[2], 1, 1 << 30, height) ||
      !Number(argv[3], 1, 16, pixelBytes) || !Number(argv[4], 1, 1 << 20, cpuSeconds) ||
      !Number(argv[5], 1 << 20, 1LL << 50, memoryBytes)) {
    std::fprintf(stderr, "usage: orbelin-jxr-decode WIDTH HEIGHT PIXEL_BYTES CPU_SECONDS MEMORY_BYTES\n");
    return 2;
  }
  LimitThisProcess(cpuSeconds, memoryBytes);
  const int32_t w = static_cast<int32_t>(width), h = static_cast<int32_t>(height), p = static_cast<int32_t>(pixelBytes);
  size_t inputSize = 0, outputSize = 0;
  // The codec's stream takes a writable pointer but only reads through it
  // when decoding (a write would end the helper, not the program). Both
  // mappings are populated at once: cheaper than a page fault per 4 KiB.
  auto* input = static_cast<uint8_t*>(MapWhole(kInput, PROT_READ, MAP_SHARED | MAP_POPULATE, inputSize));
  if (!input) return Refuse("no container");
  auto* output =
      static_cast<uint8_t*>(MapWhole(kOutput, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, outputSize));
  if (!output || outputSize != orbelin::JxrPaddedStride(w, p) * orbelin::JxrPaddedRows(h))
    return Refuse("no room for the pixels");
  orbelin::TJxrPixelLayout layout;
  const std::string failure = orbelin::DecodeJxrContainer(input, inputSize, w, h, p, output, layout);
  if (!failure.empty()) return Refuse(failure.c_str());
  std::printf("ok %d %d\n", layout.PixelBytes, layout.RedFirst ? 1 : 0);
  return 0;
}
