/*
 * Google Test checks of the command-line tool's info and plane commands. They cover pictures read
 * by the common-format reader and TIFF stacks, and a CZI sample when the test corpus is present.
 * Inputs are generated in a temporary folder: a 3 × 2 PNG whose red and green vary by pixel and
 * whose blue is zero, and small TIFFs from the fixture writer. The plane command's output is
 * compared with 16-bit binary PGM bytes built by Pgm16, and info's JSON form is parsed with
 * nlohmann::json.
 */
#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "cli/CliRun.h"
#include "fixtures/TiffWriter.h"
#include "support/Sha256.h"
#include "support/TestSupport.h"

namespace orbelin {
namespace {

using test::RunCli;
using test::TRun;

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

// A 3 × 2 picture whose blue is 0 everywhere: two channels, Red and Green.
std::string WriteRedGreenPng(const test::TempDir& dir) {
  QImage image(3, 2, QImage::Format_RGB32);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) image.setPixel(x, y, qRgb(10 * x + y, 200 + 20 * x + y, 0));
  const std::string path = dir.File("cells.png");
  // EXPECT rather than ASSERT, because ASSERT can only return from a function returning void.
  EXPECT_TRUE(image.save(QString::fromStdString(path), "png"));
  return path;
}

std::string Pgm16(int width, int height, const std::vector<uint16_t>& samples) {
  // The maximum value of 65535 makes each PGM sample two bytes.
  std::string pgm = "P5\n" + std::to_string(width) + " " + std::to_string(height) + "\n65535\n";
  for (uint16_t sample : samples) {
    // The high byte is written first, as 16-bit PGM requires; 300 becomes the bytes 1 and 44.
    pgm += static_cast<char>(sample >> 8);
    pgm += static_cast<char>(sample & 0xFF);
  }
  return pgm;
}

TEST(CliInfo, DescribesPicturesThroughTheirReader) {
  test::TempDir dir;
  const std::string png = WriteRedGreenPng(dir);
  const TRun run = RunCli(dir, "info " + Quoted(png));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, png +
                         "\n  width: 3\n  height: 2\n  reader: TCommonFormatReader\n"
                         "  sizes: time 1, position 1, plane 1, channel 2\n"
                         "  pixel type: uint8, 8 bits (8 significant)\n"
                         "  pixel size: 0.3 \xC2\xB5m/px\n"
                         "  compression: 0\n"
                         "  channel 0: \"Red\", colour 0x0000FF, wavelength 0 nm\n"
                         "  channel 1: \"Green\", colour 0x008000, wavelength 0 nm\n"
                         "  position 0: \"Pos 1\" at (0, 0)\n");

  // A picture file that does not decode names the failing step (the decoder may add its own line first).
  const std::string broken = dir.File("broken.png");
  // Starts like a PNG file but stops after ten bytes, so it is recognised and then fails to
  // decode.
  test::WriteFile(broken, {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0});
  const TRun failed = RunCli(dir, "info " + Quoted(broken));
  EXPECT_EQ(failed.status, 1);
  const std::string message = broken + ": Invalid format. Cannot open file (" + broken + "). (Cannot load picture.)\n";
  ASSERT_GE(failed.err.size(), message.size());
  // The size check keeps substr from throwing when standard error is shorter than the message.
  EXPECT_EQ(failed.err.substr(failed.err.size() - message.size()), message);
}

// Qt's graphics libraries take longer to load than a small image to analyse:
// the picture reader, and Qt with it, is loaded only to read a picture.
TEST(CliInfo, LoadsQtOnlyToReadAPicture) {
  test::TempDir dir;
  const std::string tiff = dir.File("grey.tif");
  test::WriteFile(tiff, fixtures::WriteTiff({}, 2, 1, {{1, 2}}));
  const std::string png = WriteRedGreenPng(dir);
  // std::system passes the environment to the child, so the loader's lines land in the standard
  // error that RunCli captures.
  ASSERT_EQ(setenv("LD_DEBUG", "files", 1), 0);  // the loader names every library it loads on stderr
  const TRun grey = RunCli(dir, "info " + Quoted(tiff));
  const TRun picture = RunCli(dir, "info " + Quoted(png));
  // Unset right after the two runs, so later tests in this process run without loader tracing.
  unsetenv("LD_DEBUG");
  EXPECT_EQ(grey.status, 0) << grey.err;
  // A TIFF must not load any Qt 6 library, while a picture must load the picture module and Qt's
  // GUI library.
  EXPECT_EQ(grey.err.find("libQt6"), std::string::npos);
  EXPECT_EQ(picture.status, 0) << picture.err;
  EXPECT_NE(picture.err.find("orbelin-pictures.so"), std::string::npos);
  EXPECT_NE(picture.err.find("libQt6Gui"), std::string::npos);
}

TEST(CliInfo, JsonListsEveryFile) {
  test::TempDir dir;
  const std::string png = WriteRedGreenPng(dir);
  const std::string tiff = dir.File("stack.tif");
  test::WriteFile(tiff, fixtures::WriteTiff({}, 2, 1, {{1, 2}, {3, 4}, {5, 6}}));
  const TRun run = RunCli(dir, "info --json " + Quoted(png) + " " + Quoted(tiff));
  ASSERT_EQ(run.status, 0) << run.err;
  const nlohmann::json all = nlohmann::json::parse(run.out);
  // The output is one JSON array with an object per file, in argument order.
  ASSERT_EQ(all.size(), 2u);
  const nlohmann::json& picture = all[0];
  EXPECT_EQ(picture["file"], png);
  EXPECT_EQ(picture["reader"], "TCommonFormatReader");
  EXPECT_EQ(picture["sizes"], (nlohmann::json{{"time", 1}, {"position", 1}, {"plane", 1}, {"channel", 2}}));
  EXPECT_EQ(picture["channels"][1]["name"], "Green");
  EXPECT_EQ(picture["channels"][1]["color"], "0x008000");
  EXPECT_EQ(picture["positions"][0]["name"], "Pos 1");
  EXPECT_EQ(picture["bitsPerSample"], 8);
  EXPECT_NEAR(picture["pixelSizeUm"].get<double>(), 0.3, 1e-6);
  const nlohmann::json& stack = all[1];
  EXPECT_EQ(stack["reader"], "TIFF");
  EXPECT_EQ(stack["width"], 2);
  EXPECT_EQ(stack["planes"], 3);
  // A TIFF without a resolution gives a null pixel size rather than a number.
  EXPECT_TRUE(stack["pixelSizeUm"].is_null());
}

TEST(CliPlane, WritesOnePlaneAsSixteenBitPgm) {
  test::TempDir dir;
  const std::string png = WriteRedGreenPng(dir);
  const std::string out = dir.File("green.pgm");
  TRun run = RunCli(dir, "plane " + Quoted(png) + " --position 0 --channel 1 --out " + Quoted(out));
  EXPECT_EQ(run.status, 0) << run.err;
  // Channel 1 is green, read row by row: 200, 220, 240, then 201, 221, 241.
  EXPECT_EQ(test::Slurp(out), Pgm16(3, 2, {200, 220, 240, 201, 221, 241}));

  const std::string tiff = dir.File("stack.tif");
  test::WriteFile(tiff, fixtures::WriteTiff({}, 2, 1, {{1, 2}, {300, 65535}}));
  // For this TIFF, position 1 selects the second plane, and 65535 shows that the full 16-bit range
  // comes through.
  run = RunCli(dir, "plane " + Quoted(tiff) + " --position 1 --channel 0 --out " + Quoted(out));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(test::Slurp(out), Pgm16(2, 1, {300, 65535}));
}

TEST(CliPlane, RefusesWhatTheFileDoesNotHold) {
  test::TempDir dir;
  const std::string png = WriteRedGreenPng(dir);
  const std::string out = dir.File("plane.pgm");
  struct TCase {
    std::string arguments;
    int status;
    std::string err;
  };
  // Indices beyond the file fail with status 1 and a message. A negative channel, or a missing
  // channel option, is a usage error with status 2.
  const TCase cases[] = {
      {"--position 0 --channel 2", 1, "orbelin-cli plane: Index of channel (2) out of range.\n"},
      {"--position 1 --channel 0", 1, "orbelin-cli plane: Index of position (1) out of range.\n"},
      {"--position 0 --channel 0 --time 3", 1, "orbelin-cli plane: Index of time point (3) out of range.\n"},
      {"--position 0 --channel -1", 2, ""},
      {"--position 0", 2, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.arguments);
    const TRun run = RunCli(dir, "plane " + Quoted(png) + " " + c.arguments + " --out " + Quoted(out));
    EXPECT_EQ(run.status, c.status);
    if (c.status == 2)
      EXPECT_EQ(run.err.rfind("usage: orbelin-cli plane", 0), 0u) << run.err;
    else
      EXPECT_EQ(run.err, c.err);
    // out is never written earlier in this test, so any file here came from a failing case.
    EXPECT_FALSE(std::filesystem::exists(out));
  }
}

// The CZI sample with its reference plane: info and plane agree with the file's listing.
TEST(CliCorpus, CziInfoAndPlaneMatchTheReference) {
  ORBELIN_REQUIRE_CORPUS(corpus);
  test::TempDir dir;
  const std::string czi = (corpus / "czi/zen32_gray16_T3Z5C2_raw.czi").string();
  const TRun info = RunCli(dir, "info --json " + Quoted(czi));
  ASSERT_EQ(info.status, 0) << info.err;
  const nlohmann::json description = nlohmann::json::parse(info.out)[0];
  EXPECT_EQ(description["sizes"], (nlohmann::json{{"time", 3}, {"position", 1}, {"plane", 5}, {"channel", 2}}));
  EXPECT_EQ(description["channels"][0]["name"], "LED555");
  EXPECT_EQ(description["channels"][1]["name"], "LED470");

  const std::string out = dir.File("plane.pgm");
  const TRun plane =
      RunCli(dir, "plane " + Quoted(czi) + " --position 0 --channel 0 --time 0 --plane 0 --out " + Quoted(out));
  ASSERT_EQ(plane.status, 0) << plane.err;
  const std::string pgm = test::Slurp(out);
  const std::string header = "P5\n240 170\n65535\n";
  // The header fixes 240 × 170 samples of two bytes each, which the size check below holds the
  // body to.
  ASSERT_EQ(pgm.compare(0, header.size(), header), 0);
  // The reference digest is over little-endian samples; the PGM holds them big-endian.
  std::string little = pgm.substr(header.size());
  ASSERT_EQ(little.size(), 240u * 170u * 2u);
  // The even length checked above keeps i + 1 in range while each byte pair is swapped.
  for (size_t i = 0; i < little.size(); i += 2) std::swap(little[i], little[i + 1]);
  // Only the first 16 hex digits of the SHA-256 digest are compared.
  EXPECT_EQ(test::Sha256Hex(little.data(), little.size()).substr(0, 16), "fba09face880eb33");
}

}  // namespace
}  // namespace orbelin
