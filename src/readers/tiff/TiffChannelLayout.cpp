/*
 * Turns a TIFF's pages into channels and frames. It tries the hyperstack layout when the
 * description is ImageJ's and the OME layout when it is OME-XML. Otherwise, or when that layout
 * fails, every full-resolution page of the first page's shape becomes a frame whose samples are
 * the channels. Each layout fills Sources frame by frame, channel fastest, keeping FrameNames in
 * step. A failed layout leaves only a Note, which is kept while the plain layout runs. The pixel
 * size starts from the resolution tags and is replaced by ImageJ's unit or by OME's PhysicalSizeX
 * when those are usable.
 */
#include "readers/tiff/TiffChannelLayout.h"

#include <cmath>

#include "foundation/Exceptions.h"
#include "readers/framework/ColorLayout.h"
#include "readers/tiff/OmeTiffMetadata.h"

namespace orbelin {

namespace {

constexpr uint16_t kPhotometricRgb = 2;
constexpr uint16_t kUnitInch = 2;
constexpr uint16_t kUnitCentimetre = 3;
constexpr uint32_t kReducedResolution = 1;  // SubfileType bit

// The pixel size the resolution tags give, inches when no unit is stated.
double ResolutionPixelSize(const TTiffPage& page) {
  // The negated comparison also rejects NaN, so a zero, negative, NaN or infinite resolution gives
  // no pixel size.
  if (!(page.XResolution > 0) || !std::isfinite(page.XResolution)) return 0;
  // For example, 300 pixels per inch gives 0.0254 / 300, about 8.47e-5 metres per pixel.
  if (page.ResolutionUnit == kUnitInch) return 0.0254 / page.XResolution;
  if (page.ResolutionUnit == kUnitCentimetre) return 0.01 / page.XResolution;
  return 0;
}

// Every full-resolution page shaped like the first is a frame; its samples are the channels.
void LayOutPlainPages(const std::vector<TTiffPage>& pages, const std::vector<TImageJLut>& luts,
                      TTiffChannelLayout& layout) {
  const TTiffPage& first = pages.front();
  const int samples = first.SamplesPerPixel;
  layout.Channels.assign(static_cast<size_t>(samples), TTiffChannel{});
  if (first.Photometric == kPhotometricRgb) {
    const TColorLayoutInfo& rgba = ColorLayoutInfo(clRGBA);
    // With an alpha extra sample the fourth sample is named too. Samples beyond the named ones
    // keep empty names.
    const int named = first.AlphaExtra ? 4 : 3;
    for (int c = 0; c < samples && c < named; ++c) {
      layout.Channels[static_cast<size_t>(c)].Name = rgba.Components[c].Name;
      layout.Channels[static_cast<size_t>(c)].Color = static_cast<int32_t>(rgba.Components[c].Color & 0xFFFFFF);
      layout.Channels[static_cast<size_t>(c)].Wavelength = rgba.Components[c].Wavelength;
    }
  } else if (samples == 1) {
    // A lone grey channel keeps the name the file name gives it; the colour of
    // its palette or lookup table is shown.
    if (first.PaletteColor >= 0)
      layout.Channels[0].Color = static_cast<int32_t>(first.PaletteColor);
    else if (luts.size() == 1)
      layout.Channels[0].Color = luts[0].Color;
  }
  for (size_t p = 0; p < pages.size(); ++p) {
    // The first page is always a frame. A later page joins only if it is shaped like the first and
    // its SubfileType does not mark it reduced-resolution, so thumbnails and pyramid levels are
    // skipped.
    if (p > 0 && (!pages[p].SameShape(first) || (pages[p].SubfileType & kReducedResolution) != 0)) continue;
    layout.FrameNames.push_back(FormatText("Page %zu", p + 1));
    // Each sample of page p is one channel source, so a 3-sample page adds three entries with the
    // same Page and Sample 0, 1 and 2.
    for (int c = 0; c < samples; ++c) layout.Sources.push_back({static_cast<uint32_t>(p), static_cast<uint16_t>(c)});
  }
}

// Adds one-based Z and T labels only for dimensions longer than one, with a space after a
// non-empty prefix. For example, prefix "Cells", z 1 of 5 slices and t 0 of 1 frame give "Cells
// Z2".
std::string ZTName(const std::string& prefix, int64_t z, int64_t slices, int64_t t, int64_t frames) {
  std::string name = prefix;
  if (slices > 1) name += (name.empty() ? "" : " ") + FormatText("Z%lld", static_cast<long long>(z + 1));
  if (frames > 1) name += (name.empty() ? "" : " ") + FormatText("T%lld", static_cast<long long>(t + 1));
  return name;
}

// ImageJ stores the planes of a hyperstack channel fastest, then slices, then frames.
bool LayOutHyperstack(const std::vector<TTiffPage>& pages, const TImageJDescription& imagej,
                      const std::vector<TImageJLut>& luts, TTiffChannelLayout& layout) {
  const TTiffPage& first = pages.front();
  if (first.SamplesPerPixel != 1) {
    layout.Note = "The hyperstack's pages hold several samples; its pages are read as frames.";
    return false;
  }
  size_t usable = 0;
  while (usable < pages.size() && pages[usable].SameShape(first)) ++usable;
  // The ImageJ image count can shorten the run but never lengthen it.
  if (imagej.Images > 0 && static_cast<uint64_t>(imagej.Images) < usable) usable = static_cast<size_t>(imagej.Images);
  const auto channels = static_cast<size_t>(imagej.Channels);
  // A partial last channel group is dropped: 3 channels and 10 usable pages give 3 frames and
  // ignore the tenth page. The caller only comes here with more than one channel.
  const size_t frames = usable / channels;
  if (frames == 0) {
    layout.Note = "The hyperstack has fewer pages than channels; its pages are read as frames.";
    return false;
  }
  layout.Kind = "ImageJ hyperstack";
  layout.Channels.assign(channels, TTiffChannel{});
  // Names and colours come from the lookup tables only when there is exactly one table per
  // channel.
  if (luts.size() == channels)
    for (size_t c = 0; c < channels; ++c) {
      layout.Channels[c].Name = luts[c].Name;
      layout.Channels[c].Color = luts[c].Color;
    }
  // Z/T names are used only when slices × frames equals the frame count. With 12 frames, 4 slices
  // and 3 frames, index 5 gives z 1 and t 1, named "Z2 T2". A zero slice count can never match, so
  // the modulo below never divides by zero.
  const bool sized = static_cast<uint64_t>(imagej.Slices) * static_cast<uint64_t>(imagej.Frames) == frames;
  for (size_t f = 0; f < frames; ++f) {
    const auto index = static_cast<int64_t>(f);
    layout.FrameNames.push_back(
        sized ? ZTName("", index % imagej.Slices, imagej.Slices, index / imagej.Slices, imagej.Frames)
              : FormatText("Frame %zu", f + 1));
    // Page f × channels + c is channel c of frame f, following ImageJ's channel-fastest order.
    for (size_t c = 0; c < channels; ++c) layout.Sources.push_back({static_cast<uint32_t>(f * channels + c), 0});
  }
  return true;
}

// Adds the frames of one OME series; false when one of its planes is missing.
bool AddOmeSeries(const std::vector<TTiffPage>& pages, const TOmeSeries& series, size_t index,
                  TTiffChannelLayout& layout) {
  const TTiffPage& first = pages.front();
  const int64_t groups = series.SizeZ * series.SizeT;
  std::vector<TTiffPlaneSource> sources;
  std::vector<std::string> names;
  const std::string prefix = series.Name.empty() ? FormatText("Series %zu", index + 1) : series.Name;
  for (int64_t g = 0; g < groups; ++g) {
    // ZBeforeT decides which of z and t varies fastest over g. With SizeZ 3 and SizeT 2, g 4 gives
    // z 1, t 1 when Z comes first, and z 2, t 0 when T comes first.
    const int64_t z = series.ZBeforeT() ? g % series.SizeZ : g / series.SizeT;
    const int64_t t = series.ZBeforeT() ? g / series.SizeZ : g % series.SizeT;
    for (int64_t c = 0; c < series.SizeC; ++c) {
      const int64_t directory = series.PlaneDirectories[static_cast<size_t>(series.PlaneIndex(c, z, t))];
      // A plane marked -1, past the last page, or of another shape rejects the whole series.
      if (directory < 0 || static_cast<size_t>(directory) >= pages.size() ||
          !pages[static_cast<size_t>(directory)].SameShape(first))
        return false;
      sources.push_back({static_cast<uint32_t>(directory), 0});
    }
    names.push_back(ZTName(prefix, z, series.SizeZ, t, series.SizeT));
  }
  // Sources and names are gathered aside and appended only after every plane is found. A rejected
  // series therefore adds nothing, and Sources and FrameNames stay in step.
  layout.Sources.insert(layout.Sources.end(), sources.begin(), sources.end());
  layout.FrameNames.insert(layout.FrameNames.end(), names.begin(), names.end());
  return true;
}

bool LayOutOme(const std::vector<TTiffPage>& pages, const std::string& description, const std::string& fileName,
               TTiffChannelLayout& layout) {
  std::vector<TOmeSeries> series;
  // ParseOmeXml writes its failure reason straight into layout.Note.
  if (!ParseOmeXml(description, fileName, static_cast<int64_t>(pages.size()), series, layout.Note)) return false;
  if (pages.front().SamplesPerPixel != 1) {
    layout.Note = "The OME-TIFF's pages hold several samples; its pages are read as frames.";
    return false;
  }
  const TOmeSeries& base = series.front();
  for (size_t s = 0; s < series.size(); ++s) {
    // Every frame of the image set has one size and one set of channels; other series are left out.
    if (series[s].SizeC != base.SizeC || !AddOmeSeries(pages, series[s], s, layout))
      layout.Note = "Some OME series differ from the first or are not in this file; they are left out.";
  }
  if (layout.Sources.empty()) {
    layout.Note = "The planes the OME-XML describes are not in this file; its pages are read as frames.";
    layout.FrameNames.clear();
    return false;
  }
  layout.Kind = "OME-TIFF";
  layout.Channels.assign(static_cast<size_t>(base.SizeC), TTiffChannel{});
  // Channels beyond those the OME-XML lists keep an empty name and zero colour and wavelength.
  for (size_t c = 0; c < layout.Channels.size() && c < base.Channels.size(); ++c) {
    layout.Channels[c].Name = base.Channels[c].Name;
    layout.Channels[c].Color = base.Channels[c].Color;
    layout.Channels[c].Wavelength = static_cast<float>(base.Channels[c].WavelengthNm);
  }
  if (base.PhysicalSizeX > 0) layout.PixelSize = base.PhysicalSizeX;
  return true;
}

}  // namespace

TTiffChannelLayout LayOutTiffPages(const std::vector<TTiffPage>& pages, const std::string& description,
                                   const std::vector<TImageJLut>& luts, const std::string& fileName) {
  TTiffChannelLayout layout;
  // An empty page list yields an empty layout with no Kind.
  if (pages.empty()) return layout;
  layout.PixelSize = ResolutionPixelSize(pages.front());
  const TImageJDescription imagej = ParseImageJDescription(description);
  if (imagej.Present) {
    const double unit = LengthUnitMetres(imagej.Unit);
    const double resolution = pages.front().XResolution;
    // ImageJ's unit divided by the resolution gives the size: a unit of 1e-6 m at 2 pixels per
    // unit gives 5e-7 m per pixel.
    if (unit > 0 && resolution > 0 && std::isfinite(resolution)) layout.PixelSize = unit / resolution;
    // A single-channel ImageJ stack falls through to the plain layout but keeps the ImageJ pixel
    // size.
    if (imagej.Channels > 1 && LayOutHyperstack(pages, imagej, luts, layout)) return layout;
  } else if (IsOmeXml(description)) {
    if (LayOutOme(pages, description, fileName, layout)) return layout;
  }
  layout.Kind = "TIFF";
  // Discards anything a failed metadata layout may have set, while keeping the Note it left.
  layout.Channels.clear();
  layout.Sources.clear();
  LayOutPlainPages(pages, luts, layout);
  return layout;
}

bool DescribesChannels(const std::string& description) {
  const TImageJDescription imagej = ParseImageJDescription(description);
  // Makes the same choice as LayOutTiffPages: an ImageJ description is never also checked as
  // OME-XML.
  return imagej.Present ? imagej.Channels > 1 : IsOmeXml(description);
}

}  // namespace orbelin
