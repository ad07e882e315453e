#pragma once
// Saving a display picture as a file: PNG (with the display state in a text
// chunk), JPEG or bitmap, chosen by the file name's extension.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "document/Composite.h"

namespace orbelin {

enum TPictureFormat : uint8_t { pfPng, pfJpeg, pfBmp };

// By the lower-cased extension: ".jpeg", ".jpg", ".jif", ".jfif" give JPEG,
// ".bmp" a bitmap, anything else (".png", ".tif", none) PNG.
TPictureFormat PictureFormatFor(std::string_view path);

// Writes picture to path in the format its name asks for; a PNG gets an
// "Orbelin" tEXt chunk with stateText (UTF-8) right before its IEND chunk
// when stateText is given. The file is written beside the target under a
// temporary name and renamed over it only when complete, so a failed save
// leaves an existing file as it was. Raises EInOutError on any failure,
// an empty picture included.
void SavePicture(const std::string& path, const TBgrImage& picture, const std::optional<std::string>& stateText);

// The single writers SavePicture chooses from, with the same guarantees.
void SavePng(const std::string& path, const TBgrImage& picture, const std::optional<std::string>& stateText);
void SaveJpeg(const std::string& path, const TBgrImage& picture);  // libjpeg's default quality
void SaveBmp(const std::string& path, const TBgrImage& picture);   // 24-bit, uncompressed

}  // namespace orbelin
