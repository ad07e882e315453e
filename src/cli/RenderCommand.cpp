// orbelin-cli render: the composite of one frame, as the application shows it, into a PNG.
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "analysis/ProgramDocument.h"
#include "cli/Commands.h"
#include "cli/WarningPrinter.h"
#include "foundation/Exceptions.h"

namespace orbelin::cli {

namespace {

// Defaults follow the usage text: frame 0 and 0.01 of the pixels saturated.
struct TRenderOptions {
  std::vector<std::string> files;
  int32_t frame = 0;
  double contrast = 0.01;
  bool gray = false;
  bool half = false;
  std::string out;
};

const char* const kUsage =
    "usage: orbelin-cli render FILE... [--frame N] [--contrast FRACTION] [--gray] [--half] --out out.png\n"
    "  --frame N            frame (position) to draw, counted from 0 (default 0)\n"
    "  --contrast FRACTION  share of pixels saturated at the top, negative for full range (default 0.01)\n"
    "  --gray               draw a single visible channel in grey\n"
    "  --half               half size, averaging 2 x 2 pixels\n";

// Accepted only if strtod consumes the whole text: "1.5x" and "" fail.
bool ParseNumber(const std::string& text, double& value) {
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return !text.empty() && end != nullptr && *end == '\0';
}

bool ParseOptions(const TArguments& arguments, TRenderOptions& options) {
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    const bool hasValue = i + 1 < arguments.size();
    double number = 0;
    // A bad or negative frame value does not match here; the argument then reaches the "--" branch
    // and the parse fails. Fractions are truncated, so "2.7" gives frame 2.
    if (argument == "--frame" && hasValue && ParseNumber(arguments[i + 1], number) && number >= 0 && number < 1e9) {
      options.frame = static_cast<int32_t>(number);
      ++i;
    } else if (argument == "--contrast" && hasValue && ParseNumber(arguments[i + 1], number)) {
      options.contrast = number;
      ++i;
    } else if (argument == "--out" && hasValue) {
      options.out = arguments[++i];
    } else if (argument == "--gray") {
      options.gray = true;
    } else if (argument == "--half") {
      options.half = true;
    } else if (argument.rfind("--", 0) == 0) {
      return false;
    } else {
      options.files.push_back(argument);
    }
  }
  // Both at least one image and an output file are required.
  return !options.files.empty() && !options.out.empty();
}

// Half size by averaging each 2 × 2 block (the last row or column of an odd size alone).
TBgrImage HalfSize(const TBgrImage& image) {
  TBgrImage half;
  // Rounding up keeps the odd last column or row. For example, width 5 gives 3, and x = 2 averages
  // only source column 4.
  half.Width = (image.Width + 1) / 2;
  half.Height = (image.Height + 1) / 2;
  half.Pixels.assign(half.RowBytes() * static_cast<size_t>(half.Height), 0);
  for (int32_t y = 0; y < half.Height; ++y)
    for (int32_t x = 0; x < half.Width; ++x)
      for (int c = 0; c < 3; ++c) {
        unsigned sum = 0, count = 0;
        for (int32_t dy = 0; dy < 2; ++dy)
          for (int32_t dx = 0; dx < 2; ++dx) {
            const int32_t sx = 2 * x + dx, sy = 2 * y + dy;
            if (sx >= image.Width || sy >= image.Height) continue;
            sum += image.Pixels[static_cast<size_t>(sy) * image.RowBytes() + 3 * static_cast<size_t>(sx) + c];
            ++count;
          }
        half.Pixels[static_cast<size_t>(y) * half.RowBytes() + 3 * static_cast<size_t>(x) + c] =
            static_cast<uint8_t>((sum + count / 2) / count);
      }
  return half;
}

// libpng reports errors by longjmp, so nothing here needs destructors.
bool WritePng(const char* path, const TBgrImage& image, png_bytep* rows) {
  std::FILE* file = std::fopen(path, "wb");
  if (file == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  // info is left null when png could not be created, so one test covers both failures.
  png_infop info = png == nullptr ? nullptr : png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.Width), static_cast<png_uint_32>(image.Height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // Pixels are stored blue, green, red, three bytes each, so libpng is told to swap them into RGB
  // order.
  png_set_bgr(png);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // The result of fclose counts, so a failure while flushing the last bytes is reported.
  return std::fclose(file) == 0;
}

}  // namespace

// Exit status 2 for bad arguments. Exit status 1 for a missing frame, an empty picture or an
// unwritable PNG.
int RunRender(const TArguments& arguments) {
  TRenderOptions options;
  if (!ParseOptions(arguments, options)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  // Opened as the window opens; when no file is readable the error says why for each.
  const std::unique_ptr<TDocument> document = CreateProgramDocument();
  TWarningPrinter warnings(*document);
  document->SetContrast(options.contrast);
  document->SetForceGray(options.gray);
  document->OpenFiles(options.files);
  // The frame count is known only after the files are open, so the frame is checked here rather
  // than while parsing.
  if (options.frame >= document->FrameCount()) {
    std::fprintf(stderr, "orbelin-cli render: frame %d does not exist (%d frames)\n", options.frame,
                 document->FrameCount());
    return 1;
  }
  document->GoToFrame(options.frame);
  TBgrImage image = document->Picture();
  if (options.half) image = HalfSize(image);
  // Checked after halving; an image of width or height 0 stays empty after HalfSize.
  if (image.Width <= 0 || image.Height <= 0) {
    std::fprintf(stderr, "orbelin-cli render: the image is empty\n");
    return 1;
  }
  // The row pointers point into image.Pixels, so image must not change until WritePng returns.
  std::vector<png_bytep> rows(static_cast<size_t>(image.Height));
  for (size_t y = 0; y < rows.size(); ++y) rows[y] = image.Pixels.data() + y * image.RowBytes();
  if (!WritePng(options.out.c_str(), image, rows.data())) {
    std::fprintf(stderr, "orbelin-cli render: cannot write %s\n", options.out.c_str());
    return 1;
  }
  std::printf("%s: frame %d of %d, %d x %d, %d channels\n", options.out.c_str(), options.frame, document->FrameCount(),
              image.Width, image.Height, document->ChannelCount());
  // A slot whose channel is negative shows nothing and is left out of the list.
  for (int s = 0; s < kColorSlotCount; ++s) {
    const int32_t channel = document->Slots().SlotChannel[static_cast<size_t>(s)];
    if (channel >= 0)
      std::printf("  %-7s channel %d \"%s\"\n", kColorSlotNames[static_cast<size_t>(s)], channel,
                  document->Channels()[channel].Name.c_str());
  }
  return 0;
}

}  // namespace orbelin::cli
