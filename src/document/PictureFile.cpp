/*
 * Writes a blue-green-red picture to disk as PNG, JPEG or 24-bit BMP, choosing the format from the
 * file name's extension. Each saver first checks the picture's size against its pixel buffer, then
 * writes into a TReplacingFile and reaches Commit only when the encoder has finished; any failure
 * raises EInOutError before that. libpng and libjpeg report errors by long jumps, so each encoder
 * runs in its own function that catches the jump with setjmp and returns false. The caller then
 * raises with the message the callback saved.
 */
#include "document/PictureFile.h"

#include <csetjmp>
#include <cstring>

#include <jpeglib.h>
#include <png.h>

#include "document/DisplayState.h"
#include "foundation/Exceptions.h"
#include "foundation/ReplacingFile.h"

namespace orbelin {
namespace {

std::string LowerExtension(std::string_view path) {
  // Only the part after the last slash or backslash counts, so a dot in a directory name is
  // ignored. "Shots.v2/Cell.JPG" gives ".jpg", and a name without a dot gives an empty extension.
  const size_t nameStart = path.find_last_of("/\\");
  const std::string_view name = nameStart == std::string_view::npos ? path : path.substr(nameStart + 1);
  const size_t dot = name.rfind('.');
  std::string extension(dot == std::string_view::npos ? std::string_view() : name.substr(dot));
  for (char& c : extension)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return extension;
}

void CheckPicture(const std::string& path, const TBgrImage& picture) {
  if (picture.Width <= 0 || picture.Height <= 0)
    RaiseErrorFmt<EInOutError>("Cannot save an empty picture as \"%s\".", path.c_str());
  // Checked before the file is opened, so the row loops never read past the end of Pixels.
  if (picture.Pixels.size() < picture.RowBytes() * static_cast<size_t>(picture.Height))
    RaiseErrorFmt<EInOutError>("Cannot save \"%s\": the picture holds fewer pixels than its size.", path.c_str());
}

[[noreturn]] void RaiseEncoderError(const std::string& path, const char* message) {
  RaiseErrorFmt<EInOutError>("Cannot write file \"%s\". %s", path.c_str(), message);
}

// libpng reports errors by longjmp; this function holds no object with a destructor.
struct TPngWriteError {
  char message[200];
};

void OnPngError(png_structp png, png_const_charp message) {
  auto* error = static_cast<TPngWriteError*>(png_get_error_ptr(png));
  // Copies at most 199 characters plus the terminator, then jumps back to the setjmp in
  // WritePngData.
  std::snprintf(error->message, sizeof error->message, "%s", message);
  png_longjmp(png, 1);
}

// Warnings are dropped; only errors make the save fail.
void OnPngWarning(png_structp, png_const_charp) {}

bool WritePngData(std::FILE* file, const TBgrImage& picture, const std::string* stateText, TPngWriteError& error) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, &OnPngError, &OnPngWarning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  // Text kept in the end info is written after the image data, right before IEND.
  png_infop endInfo = png_create_info_struct(png);
  // setjmp returns non-zero when OnPngError jumps back here, so the same cleanup serves a failed
  // info allocation and any error raised while writing.
  if (info == nullptr || endInfo == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_info_struct(png, &endInfo);
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture.Width), static_cast<png_uint_32>(picture.Height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (stateText != nullptr) {
    png_text text{};
    text.compression = PNG_TEXT_COMPRESSION_NONE;
    text.key = const_cast<png_charp>(kDisplayStateKeyword);
    text.text = const_cast<png_charp>(stateText->c_str());
    text.text_length = stateText->size();
    png_set_text(png, endInfo, &text, 1);
  }
  png_write_info(png, info);
  // The rows hold blue, green, red; this makes libpng swap them into the RGB order the header
  // declares.
  png_set_bgr(png);
  for (int32_t y = 0; y < picture.Height; ++y)
    png_write_row(png, picture.Pixels.data() + picture.RowBytes() * static_cast<size_t>(y));
  png_write_end(png, endInfo);
  png_destroy_info_struct(png, &endInfo);
  png_destroy_write_struct(&png, &info);
  return true;
}

struct TJpegWriteError {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void OnJpegError(j_common_ptr info) {
  // manager is the first member, so the error pointer libjpeg holds is also the address of the
  // whole TJpegWriteError.
  auto* error = reinterpret_cast<TJpegWriteError*>(info->err);
  (*info->err->format_message)(info, error->message);
  std::longjmp(error->jump, 1);
}

bool WriteJpegData(std::FILE* file, const TBgrImage& picture, TJpegWriteError& error) {
  jpeg_compress_struct info;
  info.err = jpeg_std_error(&error.manager);
  // Replacing error_exit makes libjpeg jump back into WriteJpegData instead of ending the process.
  error.manager.error_exit = &OnJpegError;
  error.message[0] = 0;
  jpeg_create_compress(&info);
  if (setjmp(error.jump)) {
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_stdio_dest(&info, file);
  info.image_width = static_cast<JDIMENSION>(picture.Width);
  info.image_height = static_cast<JDIMENSION>(picture.Height);
  info.input_components = 3;
  // This libjpeg-turbo colour space reads the rows in their stored blue-green-red order. It must
  // be set before jpeg_set_defaults, which derives the output colour space from it.
  info.in_color_space = JCS_EXT_BGR;
  jpeg_set_defaults(&info);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(picture.Pixels.data() + picture.RowBytes() * info.next_scanline);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

void PutLittle16(uint8_t* at, uint32_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}

void PutLittle32(uint8_t* at, uint32_t value) {
  PutLittle16(at, value & 0xFFFF);
  PutLittle16(at + 2, value >> 16);
}

}  // namespace

TPictureFormat PictureFormatFor(std::string_view path) {
  const std::string extension = LowerExtension(path);
  // Anything that is neither JPEG nor BMP, including a name with no extension, is saved as PNG.
  if (extension == ".jpeg" || extension == ".jpg" || extension == ".jif" || extension == ".jfif") return pfJpeg;
  if (extension == ".bmp") return pfBmp;
  return pfPng;
}

void SavePicture(const std::string& path, const TBgrImage& picture, const std::optional<std::string>& stateText) {
  switch (PictureFormatFor(path)) {
    case pfJpeg:
      SaveJpeg(path, picture);
      return;
    case pfBmp:
      SaveBmp(path, picture);
      return;
    case pfPng:
      SavePng(path, picture, stateText);
      return;
  }
}

void SavePng(const std::string& path, const TBgrImage& picture, const std::optional<std::string>& stateText) {
  CheckPicture(path, picture);
  TReplacingFile file(path);
  TPngWriteError error{};
  // The state text, when present, goes into the PNG as a text chunk under kDisplayStateKeyword;
  // JPEG and BMP files do not carry it.
  if (!WritePngData(file.File(), picture, stateText ? &*stateText : nullptr, error))
    RaiseEncoderError(path, error.message);
  file.Commit();
}

void SaveJpeg(const std::string& path, const TBgrImage& picture) {
  CheckPicture(path, picture);
  TReplacingFile file(path);
  TJpegWriteError error;
  if (!WriteJpegData(file.File(), picture, error)) RaiseEncoderError(path, error.message);
  file.Commit();
}

void SaveBmp(const std::string& path, const TBgrImage& picture) {
  CheckPicture(path, picture);
  // Rows bottom-up, each padded to four bytes.
  const size_t rowBytes = picture.RowBytes();
  // E.g. rowBytes 15 pads to 16, leaving 1 padding byte per row.
  const size_t paddedRow = (rowBytes + 3) / 4 * 4;
  const uint64_t dataBytes = uint64_t{paddedRow} * static_cast<uint64_t>(picture.Height);
  constexpr uint32_t kHeaderBytes = 14 + 40;
  // The file-size field holds 32 bits, so the 54 header bytes plus all padded rows must fit in it.
  if (dataBytes + kHeaderBytes > UINT32_MAX)
    RaiseErrorFmt<EInOutError>("Cannot save \"%s\": the picture is too large for a bitmap.", path.c_str());
  // Fields left unset, such as the compression at byte 30, stay 0, which marks uncompressed data.
  uint8_t header[kHeaderBytes] = {'B', 'M'};
  PutLittle32(header + 2, static_cast<uint32_t>(dataBytes) + kHeaderBytes);
  PutLittle32(header + 10, kHeaderBytes);
  PutLittle32(header + 14, 40);
  PutLittle32(header + 18, static_cast<uint32_t>(picture.Width));
  // A positive height marks a bottom-up bitmap, which is why the rows are written from the last
  // one up.
  PutLittle32(header + 22, static_cast<uint32_t>(picture.Height));
  PutLittle16(header + 26, 1);   // planes
  PutLittle16(header + 28, 24);  // bits per pixel
  PutLittle32(header + 34, static_cast<uint32_t>(dataBytes));
  PutLittle32(header + 38, 2835);  // 72 dots per inch
  PutLittle32(header + 42, 2835);

  TReplacingFile file(path);
  bool written = std::fwrite(header, 1, sizeof header, file.File()) == sizeof header;
  const uint8_t padding[3] = {};
  // Stops at the first failed write; errno then supplies the cause for the message.
  for (int32_t y = picture.Height - 1; y >= 0 && written; --y) {
    written =
        std::fwrite(picture.Pixels.data() + rowBytes * static_cast<size_t>(y), 1, rowBytes, file.File()) == rowBytes &&
        std::fwrite(padding, 1, paddedRow - rowBytes, file.File()) == paddedRow - rowBytes;
  }
  if (!written) RaiseEncoderError(path, std::strerror(errno));
  file.Commit();
}

}  // namespace orbelin
