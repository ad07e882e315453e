/*
 * Finds the display state text in a PNG by decoding the whole file with libpng. After the 8-byte
 * signature check, it reads the header, then every row into one reused buffer, then the chunks
 * after the image data, so text chunks before and after the image are both seen. libpng errors
 * jump back to the setjmp inside whichever read helper is running, which makes that helper return
 * false. Any failure yields nothing, and the read structures are destroyed on every path past
 * their creation.
 */
#include "document/PngDisplayState.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <png.h>

#include "document/DisplayState.h"

namespace orbelin {
namespace {

// Damaged files are expected here: no messages, errors only end the read.
void OnPngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void OnPngWarning(png_structp, png_const_charp) {}

struct TPngRead {
  png_structp png = nullptr;
  png_infop info = nullptr;
  png_infop endInfo = nullptr;  // chunks after the image data
};

// Both steps report libpng's errors by longjmp and hold no object with a destructor.
bool ReadUpToImage(TPngRead& read, std::FILE* file, size_t& rowBytes, uint32_t& rows) {
  // Each helper needs its own setjmp, because a jump buffer set in a function that has already
  // returned cannot be jumped back to.
  if (setjmp(png_jmpbuf(read.png))) return false;
  png_init_io(read.png, file);
  png_read_info(read.png, read.info);
  const int passes = png_set_interlace_handling(read.png);
  png_read_update_info(read.png, read.info);
  rowBytes = png_get_rowbytes(read.png, read.info);
  // With interlacing handled by libpng, every pass reads every row, so the row count is the height
  // times the passes, e.g. 100 rows with 7 passes gives 700 png_read_row calls.
  rows = png_get_image_height(read.png, read.info) * static_cast<uint32_t>(passes);
  return true;
}

// The text chunks after the image data are read only once every row was decoded.
bool ReadImageAndEnd(TPngRead& read, uint8_t* row, uint32_t rows) {
  if (setjmp(png_jmpbuf(read.png))) return false;
  for (uint32_t y = 0; y < rows; ++y) png_read_row(read.png, row, nullptr);
  png_read_end(read.png, read.endInfo);
  return true;
}

std::optional<std::string> FindState(png_structp png, png_infop info) {
  png_textp texts = nullptr;
  int count = 0;
  png_get_text(png, info, &texts, &count);
  for (int i = 0; i < count; ++i) {
    const png_text& text = texts[i];
    // Only uncompressed tEXt and compressed zTXt entries are matched, and the text is copied by
    // its stored length.
    const bool plainOrCompressed =
        text.compression == PNG_TEXT_COMPRESSION_NONE || text.compression == PNG_TEXT_COMPRESSION_zTXt;
    if (plainOrCompressed && text.key != nullptr && std::strcmp(text.key, kDisplayStateKeyword) == 0)
      return std::string(text.text != nullptr ? text.text : "", text.text != nullptr ? text.text_length : 0);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> ReadPngDisplayState(const std::string& path) {
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) return std::nullopt;
  png_byte signature[8];
  if (std::fread(signature, 1, sizeof signature, file.get()) != sizeof signature ||
      png_sig_cmp(signature, 0, sizeof signature) != 0)
    return std::nullopt;

  TPngRead read;
  read.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, &OnPngError, &OnPngWarning);
  if (read.png == nullptr) return std::nullopt;
  read.info = png_create_info_struct(read.png);
  read.endInfo = png_create_info_struct(read.png);
  std::optional<std::string> state;
  if (read.info != nullptr && read.endInfo != nullptr) {
    png_set_sig_bytes(read.png, sizeof signature);
    size_t rowBytes = 0;
    uint32_t rows = 0;
    if (ReadUpToImage(read, file.get(), rowBytes, rows)) {
      std::vector<uint8_t> row(rowBytes);
      if (ReadImageAndEnd(read, row.data(), rows)) {
        state = FindState(read.png, read.info);
        // The chunk may lie before the image data (in info) or after it (in endInfo), and one
        // found before the image wins.
        if (!state) state = FindState(read.png, read.endInfo);
      }
    }
  }
  png_destroy_read_struct(&read.png, &read.info, &read.endInfo);
  return state;
}

}  // namespace orbelin
