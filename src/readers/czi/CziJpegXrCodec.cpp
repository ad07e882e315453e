/*
 * Runs the JPEG XR codec over an in-memory container and copies the whole picture into a caller's
 * macroblock-padded buffer, reporting any failure as text instead of throwing. TJxrDecoder owns
 * the stream and the decoder, so every early return releases both. The steps run in a fixed order:
 * open a stream over the container, create the decoder, initialise it from the stream, check its
 * size and pixel format against the caller's, then copy. A failed copy also ends the codec's
 * decoding contexts here.
 */
#include "readers/czi/CziJpegXrCodec.h"

#include <cstdio>
#include <cstring>

// The codec's header defines min and max as macros; it comes after the standard headers.
#include <JXRGlue.h>
#undef min
#undef max

namespace orbelin {

namespace {

struct TJxrDecoder {
  WMPStream* stream = nullptr;
  PKImageDecode* decoder = nullptr;
  // The decoder is released before the stream it was initialised on.
  ~TJxrDecoder() {
    if (decoder) decoder->Release(&decoder);
    if (stream) stream->Close(&stream);
  }
};

bool SameFormat(const PKPixelFormatGUID& a, const PKPixelFormatGUID& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A result of -5 from the copy gives "decoding failed (-5)". snprintf cuts anything longer than 95
// characters.
std::string Failure(const char* step, ERR result) {
  char text[96];
  std::snprintf(text, sizeof text, "%s failed (%ld)", step, static_cast<long>(result));
  return text;
}

}  // namespace

std::string DecodeJxrContainer(uint8_t* container, size_t size, int32_t width, int32_t height, int32_t pixelBytes,
                               uint8_t* dest, TJxrPixelLayout& layout) {
  TJxrDecoder jxr;
  ERR result = CreateWS_Memory(&jxr.stream, container, size);
  if (Failed(result)) return Failure("opening the stream", result);
  result = PKCodecFactory_CreateCodec(&IID_PKImageWmpDecode, reinterpret_cast<void**>(&jxr.decoder));
  if (Failed(result)) return Failure("creating", result);
  result = jxr.decoder->Initialize(jxr.decoder, jxr.stream);
  if (Failed(result)) return Failure("reading the header", result);
  I32 codecWidth = 0, codecHeight = 0;
  result = jxr.decoder->GetSize(jxr.decoder, &codecWidth, &codecHeight);
  if (Failed(result)) return Failure("reading the size", result);
  // dest was sized from the caller's width and height, so decoding goes on only when the codec
  // reports the same.
  if (codecWidth != width || codecHeight != height) return "picture of another size than its plane";
  PKPixelFormatGUID format;
  result = jxr.decoder->GetPixelFormat(jxr.decoder, &format);
  if (Failed(result)) return Failure("reading the pixel format", result);
  // The reset leaves PixelBytes at 0 for any format not listed below, and that value is rejected.
  layout = {};
  if (SameFormat(format, GUID_PKPixelFormat8bppGray))
    layout.PixelBytes = 1;
  else if (SameFormat(format, GUID_PKPixelFormat16bppGray))
    layout.PixelBytes = 2;
  else if (SameFormat(format, GUID_PKPixelFormat32bppGrayFloat))
    layout.PixelBytes = 4;
  else if (SameFormat(format, GUID_PKPixelFormat24bppBGR))
    layout.PixelBytes = 3;
  else if (SameFormat(format, GUID_PKPixelFormat24bppRGB))
    layout = {3, true};
  else if (SameFormat(format, GUID_PKPixelFormat48bppRGB))
    layout = {6, true};
  // This also rejects a listed format of another size, for example 16bppGray (2 bytes) when the
  // caller expects 1.
  if (layout.PixelBytes == 0 || layout.PixelBytes != pixelBytes) return "a pixel format the subblock does not hold";

  const PKRect rect{0, 0, width, height};
  // Rows cover whole macroblocks. Width 100 at 2 bytes per pixel pads to 112 pixels, so 224 bytes
  // per row.
  const size_t stride = JxrPaddedStride(width, pixelBytes);
  result = jxr.decoder->Copy(jxr.decoder, &rect, dest, static_cast<U32>(stride));
  if (Failed(result)) {
    // The codec ends its decoding contexts only after the last row; a stream
    // that breaks off before leaves them to whoever called it.
    if (jxr.decoder->WMP.ctxSC) ImageStrDecTerm(jxr.decoder->WMP.ctxSC);
    if (jxr.decoder->WMP.ctxSC_Alpha) ImageStrDecTerm(jxr.decoder->WMP.ctxSC_Alpha);
    jxr.decoder->WMP.ctxSC = nullptr;
    jxr.decoder->WMP.ctxSC_Alpha = nullptr;
    // The contexts were ended above, so only the failure text is left to return.
    return Failure("decoding", result);
  }
  // An empty text tells the caller the decode succeeded.
  return {};
}

}  // namespace orbelin
