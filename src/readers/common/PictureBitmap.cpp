/*
 * Decodes picture files frame by frame through Qt's image reader and reduces each frame to one of
 * six pixel layouts that the rest of the code reads byte by byte. DecodePictureFrames drives the
 * reader and hands each frame to a callback. NormalisePicture converts a frame and PictureLayoutOf
 * describes the result. IsGreyPicture, ComponentIsInformative and CopyPictureComponent then walk
 * its samples through ComponentBytePosition and SampleAt. The one piece of shared state is a log
 * filter, installed once before the first decode, which mutes the image plugins' info and warning
 * messages.
 */
#include "readers/common/PictureBitmap.h"

#include <QByteArray>
#include <QFile>
#include <QImageReader>
#include <QLoggingCategory>
#include <QSysInfo>

#include <cstring>
#include <mutex>

namespace orbelin {

static_assert(QSysInfo::ByteOrder == QSysInfo::LittleEndian,
              "32-bit pictures are read as B,G,R,A bytes, the memory order of ARGB32 on little-endian machines");

// A null name makes DecodePictureFrames return 0 without opening the file.
const char* PictureDecoderName(TPictureFormat format) {
  switch (format) {
    case TPictureFormat::pfPng:
      return "png";
    case TPictureFormat::pfIcon:
      return "ico";
    case TPictureFormat::pfGif:
      return "gif";
    case TPictureFormat::pfJpeg:
      return "jpeg";
    case TPictureFormat::pfBitmap:
      return "bmp";
    case TPictureFormat::pfMetafile:  // no decoder for Windows metafiles on this platform
    case TPictureFormat::pfUnknown:
      break;
  }
  return nullptr;
}

namespace {

QLoggingCategory::CategoryFilter previousCategoryFilter = nullptr;

// The image plugins' own chatter ("libpng warning: ..." for a damaged
// ancillary chunk) would land on the terminal; what matters of a picture that
// does not decode reaches the user through the reader's message instead.
void FilterDecoderMessages(QLoggingCategory* category) {
  // The earlier filter runs first so that its settings still hold for other categories, and ours
  // then overrides only the image I/O category; in the other order it could turn the warnings back
  // on.
  if (previousCategoryFilter != nullptr) previousCategoryFilter(category);
  if (qstrcmp(category->categoryName(), "qt.gui.imageio") == 0) {
    category->setEnabled(QtInfoMsg, false);
    category->setEnabled(QtWarningMsg, false);
  }
}

void SilenceDecoderMessages() {
  static std::once_flag once;
  // Installing twice would make our own filter the previous one, and it would then call itself
  // without end.
  std::call_once(once, [] { previousCategoryFilter = QLoggingCategory::installFilter(&FilterDecoderMessages); });
}

}  // namespace

int DecodePictureFrames(const std::string& fileName, TPictureFormat format, int lastFrame,
                        const std::function<bool(const TPictureFrame&)>& visit) {
  const char* decoder = PictureDecoderName(format);
  if (decoder == nullptr) return 0;
  SilenceDecoderMessages();
  // Naming the decoder and turning off content sniffing make the format found by RecognisePicture
  // choose the plugin, whatever the file's extension.
  QImageReader reader(QFile::decodeName(QByteArray::fromStdString(fileName)), QByteArray(decoder));
  reader.setAutoTransform(false);
  reader.setDecideFormatFromContent(false);
  int decoded = 0;
  TPictureFrame frame;
  // lastFrame counts from 0: with 2 the loop reads frames 0, 1 and 2 and stops with decoded at 3;
  // a negative value reads until the reader fails.
  while (lastFrame < 0 || decoded <= lastFrame) {
    // Let go of the previous frame first: the decoder keeps its canvas and
    // draws the next frame into it, which copies the whole canvas while we share it.
    frame.Image = QImage();
    // The end of an animation and a damaged frame both end the loop here, so the count covers only
    // the frames decoded before it.
    if (!reader.read(&frame.Image) || frame.Image.isNull()) break;
    frame.DelayMs = reader.nextImageDelay();
    ++decoded;
    if (!visit(frame)) break;
  }
  return decoded;
}

// Decodes frames 0 to `frame` and keeps the last; when the file has fewer frames the callback
// never matches and the result stays null.
QImage DecodePictureFrame(const std::string& fileName, TPictureFormat format, int frame) {
  if (frame < 0) return {};
  QImage result;
  int index = 0;
  DecodePictureFrames(fileName, format, frame, [&](const TPictureFrame& decoded) {
    if (index++ == frame) {
      result = decoded.Image;
      return false;
    }
    return true;
  });
  return result;
}

// Formats already in a reader layout come back unchanged, as do ARGB32 and RGBA64 when alpha is
// kept; the rest are converted. An indexed GIF frame with dropAlpha gives BGR888, RGBA64 with
// dropAlpha gives RGBX64, and grey formats never gain colour channels.
QImage NormalisePicture(const QImage& picture, bool dropAlpha) {
  switch (picture.format()) {
    case QImage::Format_Grayscale8:
    case QImage::Format_Grayscale16:
    case QImage::Format_BGR888:
    case QImage::Format_RGBX64:
      return picture;
    case QImage::Format_ARGB32:
    case QImage::Format_RGBA64:
      if (!dropAlpha) return picture;
      break;
    default:
      break;
  }
  // Alpha is kept only where the picture has some: an RGB32 picture becomes 3-byte BGR888, not
  // 4-byte ARGB32.
  const bool alpha = !dropAlpha && picture.hasAlphaChannel();
  // 16 bits per component stay 16 bits: only 16-bit layouts keep them.
  if (picture.depth() == 64) return picture.convertToFormat(alpha ? QImage::Format_RGBA64 : QImage::Format_RGBX64);
  return picture.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_BGR888);
}

// The three numbers are components, bytes per sample and bytes per pixel; RGBX64 counts 3
// components yet takes 8 bytes, its fourth sample being padding. Zeros mark a layout
// NormalisePicture never produces.
TPictureLayout PictureLayoutOf(const QImage& normalised) {
  switch (normalised.format()) {
    case QImage::Format_Grayscale8:
      return {1, 1, 1};
    case QImage::Format_Grayscale16:
      return {1, 2, 2};
    case QImage::Format_BGR888:
      return {3, 1, 3};
    case QImage::Format_ARGB32:
      return {4, 1, 4};
    case QImage::Format_RGBX64:
      return {3, 2, 8};
    case QImage::Format_RGBA64:
      return {4, 2, 8};
    default:
      return {0, 0, 0};
  }
}

namespace {

// Byte position of a component (given by its 8-bit offset, blue first) in a pixel:
// 16-bit layouts hold red, green, blue, alpha in that order.
int ComponentBytePosition(const TPictureLayout& layout, int offset) {
  if (layout.SampleBytes == 1) return offset;
  // Worked through: blue 2*(2-0)=4, green 2*(2-1)=2, red 0, alpha 2*3=6.
  return 2 * (offset == kAlphaOffset ? 3 : kRedOffset - offset);
}

// Two-byte samples are copied out with memcpy, so the pointer needs no 16-bit alignment, and come
// back in native byte order.
uint16_t SampleAt(const uchar* pixel, int sampleBytes) {
  if (sampleBytes == 1) return *pixel;
  uint16_t value;
  std::memcpy(&value, pixel, sizeof value);
  return value;
}

}  // namespace

// Grey layouts answer true without reading pixels, while 4-component and unnormalised layouts
// answer false; a colour picture with no rows counts as grey.
bool IsGreyPicture(const QImage& normalised) {
  const TPictureLayout layout = PictureLayoutOf(normalised);
  if (layout.Components == 1) return true;
  if (layout.Components != 3) return false;
  const int blue = ComponentBytePosition(layout, kBlueOffset);
  const int green = ComponentBytePosition(layout, kGreenOffset);
  const int red = ComponentBytePosition(layout, kRedOffset);
  const int width = normalised.width();
  for (int y = 0; y < normalised.height(); ++y) {
    const uchar* pixel = normalised.constScanLine(y);
    for (int x = 0; x < width; ++x, pixel += layout.PixelBytes) {
      const uint16_t b = SampleAt(pixel + blue, layout.SampleBytes);
      if (SampleAt(pixel + green, layout.SampleBytes) != b || SampleAt(pixel + red, layout.SampleBytes) != b)
        return false;
    }
  }
  return true;
}

bool IsGreyFrame(const QImage& frame) {
  // Dropping the alpha of these two keeps red, green and blue as they are.
  if (frame.format() != QImage::Format_RGB32 && frame.format() != QImage::Format_ARGB32)
    return IsGreyPicture(NormalisePicture(frame, true));
  const int width = frame.width();
  for (int y = 0; y < frame.height(); ++y) {
    const auto* pixel = reinterpret_cast<const QRgb*>(frame.constScanLine(y));
    bool rowGrey = true;
    for (int x = 0; x < width; ++x) {
      const QRgb value = pixel[x];
      // The whole row is folded together before it is tested, so a non-grey pixel ends the scan
      // only at the end of its row, with the same answer.
      rowGrey &= qRed(value) == qBlue(value) && qGreen(value) == qBlue(value);
    }
    if (!rowGrey) return false;
  }
  return true;
}

// Grey layouts, offsets outside the picture's components and empty pictures give false; for RGBX64
// the alpha offset is out of range, for ARGB32 it is not.
bool ComponentIsInformative(const QImage& normalised, int offset) {
  const TPictureLayout layout = PictureLayoutOf(normalised);
  if (layout.Components < 3 || offset < 0 || offset >= layout.Components || normalised.width() <= 0 ||
      normalised.height() <= 0)
    return false;
  const int position = ComponentBytePosition(layout, offset);
  const uint16_t full = layout.SampleBytes == 2 ? 65535 : 255;
  const uint16_t first = SampleAt(normalised.constScanLine(0) + position, layout.SampleBytes);
  // A first sample strictly between 0 and full scale, say 128, settles it at once; only a
  // component starting at 0 or full scale needs the scan below.
  if (first != 0 && first != full) return true;
  const int width = normalised.width();
  for (int y = 0; y < normalised.height(); ++y) {
    const uchar* sample = normalised.constScanLine(y) + position;
    for (int x = 0; x < width; ++x, sample += layout.PixelBytes)
      if (SampleAt(sample, layout.SampleBytes) != first) return true;
  }
  return false;
}

void CopyPictureComponent(const QImage& normalised, int offset, TByteDynArray& data) {
  const TPictureLayout layout = PictureLayoutOf(normalised);
  const size_t width = static_cast<size_t>(normalised.width());
  const size_t height = static_cast<size_t>(normalised.height());
  if (layout.Components == 0) {
    data.clear();
    return;
  }
  const size_t sampleBytes = static_cast<size_t>(layout.SampleBytes);
  const size_t rowBytes = width * sampleBytes;
  // Samples are packed without QImage's scanline padding: a Grayscale8 picture 5 pixels wide takes
  // 5 bytes a row here against its 8-byte scanline.
  data.resize(rowBytes * height);
  if (layout.Components == 1) {
    for (size_t y = 0; y < height; ++y)
      std::memcpy(data.data() + y * rowBytes, normalised.constScanLine(static_cast<int>(y)), rowBytes);
    return;
  }
  if (offset < 0 || offset >= layout.Components) offset = 0;
  const int position = ComponentBytePosition(layout, offset);
  uint8_t* out = data.data();
  for (size_t y = 0; y < height; ++y) {
    const uchar* sample = normalised.constScanLine(static_cast<int>(y)) + position;
    // For RGBX64, 2 pixels wide, offset red: position 0, so the 4 output bytes are bytes 0-1 of
    // the first pixel and bytes 8-9 of the second.
    for (size_t x = 0; x < width; ++x, sample += layout.PixelBytes, out += sampleBytes)
      std::memcpy(out, sample, sampleBytes);
  }
}

}  // namespace orbelin
