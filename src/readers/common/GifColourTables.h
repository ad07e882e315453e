#pragma once
// The colour tables of a GIF, found by walking its blocks without decoding a
// pixel. When every entry of every table is grey, every frame the decoder
// composes is grey too, so an animation of thousands of frames need not be
// looked at pixel by pixel to know it has one channel.
#include <string>

namespace orbelin {

class TStream;

// True only when the GIF's blocks are well formed, every image has a global
// or local colour table, and all their entries have equal red, green and blue.
// False answers nothing: the frames must then be looked at.
bool GifColourTablesAreGrey(const TStream& stream);
bool GifColourTablesAreGrey(const std::string& fileName);

}  // namespace orbelin
