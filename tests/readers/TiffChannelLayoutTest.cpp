/*
 * Tests that the TIFF reader turns a file's pages into channels and positions according to its
 * image description: ImageJ hyperstack keys, OME-XML, or no known description at all. Each test
 * writes pattern pages with WriteLibTiff and opens them with a TLibTiffReader through
 * WriteAndOpen. It then checks channel and position counts, names, colours and pixel size, and
 * that ReadFramePlane returns the page the layout assigns to each frame and channel.
 * DescribesChannels and LengthUnitMetres are also checked directly.
 */
#include <gtest/gtest.h>
#include <tiffio.h>

#include "foundation/Exceptions.h"
#include "readers/LibTiffTestSupport.h"
#include "readers/tiff/ImageJDescription.h"
#include "readers/tiff/OmeTiffMetadata.h"
#include "readers/tiff/TiffChannelLayout.h"
#include "support/TestSupport.h"

namespace orbelin {
namespace {

using fixtures::TLibTiffOptions;
using fixtures::WriteLibTiff;
using test::AsWords;
using test::ReadFramePlane;
using test::TestPattern;

// Width and height of every written page, matching the SizeX and SizeY that OmeXml declares.
constexpr uint32_t kSide = 12;

// Makes one kSide × kSide TestPattern per page, passing the page index as its last argument; the
// tests compare every plane read back against these vectors by page index.
std::vector<std::vector<double>> Pages(size_t count) {
  std::vector<std::vector<double>> pages;
  for (size_t p = 0; p < count; ++p) pages.push_back(TestPattern(kSide, kSide, 1, 65536, static_cast<unsigned>(p)));
  return pages;
}

// The reader is held by unique_ptr so that a TOpened can be returned and move-assigned without
// moving the reader itself; pages keeps what was written, for comparison.
struct TOpened {
  std::unique_ptr<TLibTiffReader> reader = std::make_unique<TLibTiffReader>();
  std::vector<std::vector<double>> pages;
};

// Writes the pages before opening, because Open reads the finished file; reusing a path overwrites
// the earlier file.
TOpened WriteAndOpen(const std::string& path, TLibTiffOptions options, size_t pageCount) {
  TOpened opened;
  opened.pages = Pages(pageCount);
  WriteLibTiff(path, options, kSide, kSide, opened.pages);
  opened.reader->Open(path);
  return opened;
}

// Keeps StackInfo order and includes unnamed channels as empty strings, so positions line up with
// channel indices.
std::vector<std::string> ChannelNames(const TSciImageReader& reader) {
  std::vector<std::string> names;
  for (const auto& channel : reader.StackInfo().Channels) names.push_back(channel.Name);
  return names;
}

TEST(TiffChannelLayout, ImageJHyperstackOfThreeChannelsIsOneFrameWithItsPixelSizeAndLookupTables) {
  test::TempDir dir;
  for (bool bigEndian : {false, true}) {
    SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
    TLibTiffOptions options;
    options.bigEndian = bigEndian;
    options.description = "ImageJ=1.54f\nimages=3\nchannels=3\nmode=composite\nunit=micron\nloop=false\n";
    options.xResolution = 4;  // pixels per micron
    options.resolutionUnit = RESUNIT_NONE;
    // Three lookup tables, one per channel; the test expects the first two to be named after their
    // colours and the grey one to stay unnamed.
    fixtures::ImageJLutMetadata({0x00FF00, 0xFF00FF, 0x808080}, bigEndian, options.imagejByteCounts,
                                options.imagejMetadata);
    TOpened opened = WriteAndOpen(dir.File("hyper.tif"), options, 3);
    TLibTiffReader& reader = *opened.reader;
    EXPECT_EQ(reader.ChannelCount(), 3);
    EXPECT_EQ(reader.PositionCount(), 1);
    // 4 pixels per micron with unit=micron gives 1 / 4 µm, that is 0.25e-6 m per pixel.
    EXPECT_FLOAT_EQ(reader.PixelWidth(), 0.25e-6f);
    EXPECT_EQ(ChannelNames(reader), (std::vector<std::string>{"Green", "Magenta", ""}));
    EXPECT_EQ(reader.StackInfo().Channels[1].Color, 0xFF00FF);
    EXPECT_EQ(reader.StackInfo().Channels[2].Color, 0x808080);
    // With images=3 and channels=3 there is one frame, and page c is channel c.
    for (int c = 0; c < 3; ++c) EXPECT_EQ(ReadFramePlane(reader, 0, c), AsWords(opened.pages[static_cast<size_t>(c)]));
  }
}

TEST(TiffChannelLayout, HyperstackSlicesAndFramesAreBrowsedAsFramesInFileOrder) {
  test::TempDir dir;
  TLibTiffOptions options;
  options.compression = COMPRESSION_LZW;
  // 2 channels × 3 slices × 2 frames = 12 images, browsed as 6 positions of 2 channels.
  options.description = "ImageJ=1.54f\nimages=12\nchannels=2\nslices=3\nframes=2\nhyperstack=true\n";
  TOpened opened = WriteAndOpen(dir.File("zt.tif"), options, 12);
  TLibTiffReader& reader = *opened.reader;
  ASSERT_EQ(reader.ChannelCount(), 2);
  ASSERT_EQ(reader.PositionCount(), 6);
  EXPECT_EQ(reader.StackInfo().PositionNames[0], "Z1 T1");
  // Positions run Z fastest: position 4 is z = 1, t = 1 counted from zero, shown 1-based as "Z2
  // T2".
  EXPECT_EQ(reader.StackInfo().PositionNames[4], "Z2 T2");
  for (int f = 0; f < 6; ++f)
    for (int c = 0; c < 2; ++c)
      EXPECT_EQ(ReadFramePlane(reader, f, c), AsWords(opened.pages[static_cast<size_t>(2 * f + c)])) << f << c;
}

TEST(TiffChannelLayout, PlainStacksAndOneChannelHyperstacksStayStacksOfFrames) {
  test::TempDir dir;
  // No description, a one-channel ImageJ stack and a tifffile shape string must all give 1 channel
  // × 4 positions.
  for (const char* description : {"", "ImageJ=1.54f\nimages=4\nslices=4\nunit=nm\n", "tifffile shape [4, 12, 12]"}) {
    SCOPED_TRACE(description);
    TLibTiffOptions options;
    options.compression = COMPRESSION_ADOBE_DEFLATE;
    options.description = description;
    options.xResolution = 0.1f;
    TOpened opened = WriteAndOpen(dir.File("stack.tif"), options, 4);
    EXPECT_EQ(opened.reader->ChannelCount(), 1);
    EXPECT_EQ(opened.reader->PositionCount(), 4);
    EXPECT_EQ(ReadFramePlane(*opened.reader, 3, 0), AsWords(opened.pages[3]));
    EXPECT_FALSE(DescribesChannels(description));
  }
  EXPECT_TRUE(DescribesChannels("ImageJ=1.54f\nimages=4\nchannels=2\n"));
  // An XML prolog, a comment and a namespace prefix before the OME root still count as a channel
  // description, while OME nested inside another root element does not.
  EXPECT_TRUE(DescribesChannels("<?xml version=\"1.0\"?><!-- x --><ome:OME xmlns:ome=\"o\"/>"));
  EXPECT_FALSE(DescribesChannels("<svg><OME/></svg>"));
}

// OME-XML for `series` images of 2 channels (DAPI, GFP) each, every image in
// the directories after the previous one's.
std::string OmeXml(int series, const std::string& order, int sizeZ, const std::string& extraTiffData = "") {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<OME xmlns=\"http://www.openmicroscopy.org/Schemas/OME/2016-06\" UUID=\"urn:uuid:1\">";
  // Series s takes 2 × sizeZ directories starting at s × 2 × sizeZ; for example series 2 with
  // sizeZ 1 starts at IFD 4 with 2 planes.
  for (int s = 0; s < series; ++s) {
    xml += "<Image ID=\"Image:" + std::to_string(s) + "\" Name=\"Well " + std::to_string(s + 1) + "\">";
    xml += "<Pixels ID=\"Pixels:0\" DimensionOrder=\"" + order + "\" Type=\"uint16\" SizeX=\"12\" SizeY=\"12\" " +
           "SizeC=\"2\" SizeZ=\"" + std::to_string(sizeZ) + "\" SizeT=\"1\" PhysicalSizeX=\"650\" " +
           "PhysicalSizeXUnit=\"nm\">";
    xml += "<Channel ID=\"Channel:0\" Name=\"DAPI\" Color=\"65535\" EmissionWavelength=\"461\"/>";
    // The second channel has no Name, only Fluor; the tests expect the channel name "GFP" from it.
    xml += "<Channel ID=\"Channel:1\" Fluor=\"GFP\" Color=\"16711935\"/>";
    // extraTiffData, when given, replaces the default TiffData of every series.
    xml += extraTiffData.empty() ? "<TiffData IFD=\"" + std::to_string(s * 2 * sizeZ) + "\" PlaneCount=\"" +
                                       std::to_string(2 * sizeZ) + "\"/>"
                                 : extraTiffData;
    xml += "</Pixels></Image>";
  }
  return xml + "</OME>";
}

TEST(TiffChannelLayout, OmeTiffOfTwoChannelsAndThreePositionsGivesTwoChannelsAndThreeFrames) {
  test::TempDir dir;
  TLibTiffOptions options;
  options.compression = COMPRESSION_LZW;
  options.description = OmeXml(3, "XYCZT", 1);
  TOpened opened = WriteAndOpen(dir.File("plate.ome.tif"), options, 6);
  TLibTiffReader& reader = *opened.reader;
  ASSERT_EQ(reader.ChannelCount(), 2);
  ASSERT_EQ(reader.PositionCount(), 3);
  EXPECT_EQ(ChannelNames(reader), (std::vector<std::string>{"DAPI", "GFP"}));
  EXPECT_EQ(reader.StackInfo().Channels[0].Color, 0xFF0000);  // 0x0000FFFF as RGBA is blue
  EXPECT_EQ(reader.StackInfo().Channels[1].Color, 0x00FF00);
  EXPECT_FLOAT_EQ(reader.StackInfo().Channels[0].Wavelength, 461);
  // PhysicalSizeX 650 nm gives 0.65e-6 m per pixel.
  EXPECT_FLOAT_EQ(reader.PixelWidth(), 0.65e-6f);
  // Position names are taken from each Image's Name attribute.
  EXPECT_EQ(reader.StackInfo().PositionNames[2], "Well 3");
  for (int f = 0; f < 3; ++f)
    for (int c = 0; c < 2; ++c)
      EXPECT_EQ(ReadFramePlane(reader, f, c), AsWords(opened.pages[static_cast<size_t>(2 * f + c)])) << f << c;
}

TEST(TiffChannelLayout, OmeDimensionOrderAndTiffDataPlaceThePlanes) {
  test::TempDir dir;
  // Z fastest: directory = z + 2 × c for one series of 2 channels × 2 planes.
  TLibTiffOptions options;
  options.description = OmeXml(1, "XYZCT", 2);
  TOpened opened = WriteAndOpen(dir.File("zc.ome.tif"), options, 4);
  ASSERT_EQ(opened.reader->ChannelCount(), 2);
  ASSERT_EQ(opened.reader->PositionCount(), 2);
  // Frame 1, channel 0 is z = 1, c = 0, giving directory 1 + 2 × 0 = 1.
  EXPECT_EQ(ReadFramePlane(*opened.reader, 1, 0), AsWords(opened.pages[1]));
  // Frame 0, channel 1 is z = 0, c = 1, giving directory 0 + 2 × 1 = 2.
  EXPECT_EQ(ReadFramePlane(*opened.reader, 0, 1), AsWords(opened.pages[2]));

  // Planes listed one by one, in reverse directory order.
  options.description =
      OmeXml(1, "XYCZT", 1, "<TiffData FirstC=\"0\" IFD=\"1\"/><TiffData FirstC=\"1\" IFD=\"0\" PlaneCount=\"1\"/>");
  // Assigning destroys the first reader through its unique_ptr before the second file is checked.
  opened = WriteAndOpen(dir.File("listed.ome.tif"), options, 2);
  EXPECT_EQ(ReadFramePlane(*opened.reader, 0, 0), AsWords(opened.pages[1]));
  EXPECT_EQ(ReadFramePlane(*opened.reader, 0, 1), AsWords(opened.pages[0]));
}

TEST(TiffChannelLayout, OmeTiffWhosePlanesAreElsewhereOrMalformedIsReadAsPages) {
  test::TempDir dir;
  const std::string otherFile =
      "<TiffData IFD=\"0\" PlaneCount=\"2\"><UUID FileName=\"other.ome.tif\">urn:uuid:2</UUID></TiffData>";
  // The cases are planes that live in another file, four series needing 8 pages where only 2 are
  // written, truncated XML, and an absurd SizeC; each must fall back to plain pages with an
  // explanatory Note.
  for (const std::string& description :
       {OmeXml(1, "XYCZT", 1, otherFile), OmeXml(4, "XYCZT", 1), std::string("<OME><Image>"),
        std::string("<OME><Image><Pixels SizeC=\"99999999999\" SizeX=\"12\" SizeY=\"12\"/></Image></OME>")}) {
    SCOPED_TRACE(description);
    TLibTiffOptions options;
    options.description = description;
    TOpened opened = WriteAndOpen(dir.File("odd.ome.tif"), options, 2);
    EXPECT_EQ(opened.reader->ChannelCount(), 1);
    EXPECT_EQ(opened.reader->PositionCount(), 2);
    EXPECT_FALSE(opened.reader->Layout().Note.empty());
  }
}

TEST(TiffChannelLayout, LengthUnits) {
  EXPECT_DOUBLE_EQ(LengthUnitMetres("micron"), 1e-6);
  // The literal six-character escape text, the UTF-8 micro sign and the word micron all mean
  // micrometres; "pixel" gives 0 because it is not a length.
  EXPECT_DOUBLE_EQ(LengthUnitMetres("\\u00B5m"), 1e-6);
  EXPECT_DOUBLE_EQ(LengthUnitMetres("\xC2\xB5m"), 1e-6);
  EXPECT_DOUBLE_EQ(LengthUnitMetres("nm"), 1e-9);
  EXPECT_DOUBLE_EQ(LengthUnitMetres("pixel"), 0);
}

}  // namespace
}  // namespace orbelin
