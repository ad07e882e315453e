/*
 * Tests the cells file, the JSON text that CellsFileText writes and ParseCellsFile reads back. It
 * holds the image name, the optional image size, frame count and channel kinds, and for each cell
 * a frame, an outline and an optional hand-placed MTOC marker. Every refusal is thrown as
 * EConvertError, whose one-line message starts with the file name and places the fault by JSON
 * path or by line and column. CheckCellsMatchImages and CheckCellsFitImage then compare a parsed
 * file with the open image's size, frames and channel names.
 */
#include <gtest/gtest.h>

#include "analysis/CellsFile.h"
#include "document/CellOutline.h"
#include "foundation/Exceptions.h"
#include "support/TestSupport.h"

namespace orbelin {
namespace {

// A round trip must keep the image name, whose quotes and space must survive escaping, negative
// coordinates, and a marker that is either absent or present.
TEST(CellsFile, ReadsWhatItWrites) {
  TCellsFile cells;
  cells.Image = "folder/cell \"B\".tif";
  cells.Cells.push_back({0, {{1, 2}, {30, 2}, {30, 40}}, std::nullopt});
  cells.Cells.push_back({3, {{-5, 0}, {7, 0}, {7, 9}, {0, 9}}, TPoint{4, 5}});
  const TCellsFile back = ParseCellsFile(CellsFileText(cells), "cells.json");
  EXPECT_EQ(back.Image, cells.Image);
  ASSERT_EQ(back.Cells.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(back.Cells[i].Frame, cells.Cells[i].Frame);
    EXPECT_EQ(back.Cells[i].Outline, cells.Cells[i].Outline);
    EXPECT_EQ(back.Cells[i].Mtoc, cells.Cells[i].Mtoc);
  }
  // A default TCellsFile writes text that parses back with no cells.
  EXPECT_TRUE(ParseCellsFile(CellsFileText({}), "x").Cells.empty());
}

TEST(CellsFile, TheImageSetAndTheKindsTravelWithTheCells) {
  TCellsFile cells;
  cells.Image = "cell-G.tif";
  cells.Width = 640;
  cells.Height = 480;
  cells.FrameCount = 3;
  cells.Channels = {{"G", daGolgi}, {"R", daCentrosome}, {"FAR RED", daNone}, {"B", daNucleus}};
  cells.Cells.push_back({2, {{1, 2}, {30, 2}, {30, 40}}, TPoint{9, 8}});
  const std::string text = CellsFileText(cells);
  // The version is written first, indented by one space, so the text must begin with exactly this.
  EXPECT_EQ(text.rfind("{\n \"version\": 2,", 0), 0u) << text;
  // A marker that is written is flagged "manual": true on the same line.
  EXPECT_NE(text.find("\"mtoc\": [9, 8], \"manual\": true"), std::string::npos) << text;
  const TCellsFile back = ParseCellsFile(text, "s.json");
  EXPECT_EQ(back.Version, 2);
  EXPECT_EQ(back.Width, 640);
  EXPECT_EQ(back.Height, 480);
  EXPECT_EQ(back.FrameCount, 3);
  ASSERT_EQ(back.Channels.size(), 4u);
  for (size_t c = 0; c < 4; ++c) {
    EXPECT_EQ(back.Channels[c].Name, cells.Channels[c].Name);
    EXPECT_EQ(back.Channels[c].Kind, cells.Channels[c].Kind);
  }
  EXPECT_EQ(back.Cells.at(0).Mtoc, (TPoint{9, 8}));

  // Written by the first version: no version, no image set, no kinds.
  const TCellsFile old = ParseCellsFile(R"({"image": "a.tif", "cells": [{"outline": [[0, 0], [4, 0], [4, 4]]}]})", "o");
  // A file with no version key reads as version 1, with FrameCount left at 0 and no channels.
  EXPECT_EQ(old.Version, 1);
  EXPECT_EQ(old.FrameCount, 0);
  EXPECT_TRUE(old.Channels.empty());
  // A marker said not to be moved by hand is where the analysis puts it.
  const TCellsFile notMoved =
      ParseCellsFile(R"({"cells": [{"outline": [[0, 0], [4, 0], [4, 4]], "mtoc": [1, 1], "manual": false}]})", "m");
  // "manual": false drops the marker while parsing, so Mtoc comes back empty and the analysis
  // places it.
  EXPECT_FALSE(notMoved.Cells.at(0).Mtoc.has_value());

  // Each refused text must throw, and the message must contain the expected problem. The cases are
  // a newer version 3, version 0, zero frames, a non-numeric width, channels given as an object, a
  // channel without a name, an unknown kind, and a non-boolean manual flag.
  const struct {
    const char* text;
    const char* problem;
  } refused[] = {
      {R"({"version": 3, "cells": []})", "format 3 of a newer program (this one reads up to 2) at /version"},
      {R"({"version": 0, "cells": []})", "at /version"},
      {R"({"frames": 0, "cells": []})", "number above 0 expected at /frames"},
      {R"({"width": "wide", "cells": []})", "at /width"},
      {R"({"channels": {}, "cells": []})", "array expected at /channels"},
      {R"({"channels": [{"kind": "golgi"}], "cells": []})", "text expected at /channels/0/name"},
      {R"({"channels": [{"name": "G", "kind": "mitochondria"}], "cells": []})", "at /channels/0/kind"},
      {R"({"cells": [{"outline": [[0, 0], [4, 0], [4, 4]], "manual": 1}]})", "at /cells/0/manual"},
  };
  for (const auto& c : refused) {
    try {
      ParseCellsFile(c.text, "s.json");
      // This is reached only when the parse did not throw.
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const EConvertError& error) {
      EXPECT_NE(std::string(error.what()).find(c.problem), std::string::npos) << error.what();
    }
  }
}

TEST(CellsFile, WhatTheFileSaysOfItsImagesMustMatchTheOpenOnes) {
  // Parses the text and checks it against a 100 x 80 image with 2 frames and channels "G", "R". It
  // returns an empty string on success, or the error text.
  const auto check = [](const std::string& text) -> std::string {
    try {
      CheckCellsMatchImages(ParseCellsFile(text, "s.json"), "s.json", 100, 80, 2, {"G", "R"});
      return "";
    } catch (const EConvertError& error) {
      return error.what();
    }
  };
  // Everything matches, and frame 1 is the last of 2 frames counted from 0, so no error is raised.
  EXPECT_EQ(check(R"({"width": 100, "height": 80, "frames": 2, "channels": [{"name": "G"}, {"name": "R"}],
                     "cells": [{"frame": 1, "outline": [[1, 1], [9, 1], [9, 9]]}]})"),
            "");
  // A height of 81 against 80 is reported with both sizes, placed at /width.
  EXPECT_EQ(check(R"({"width": 100, "height": 81, "cells": []})"),
            "s.json: the cells were drawn on a 100 x 81 image, this one is 100 x 80 at /width");
  EXPECT_EQ(check(R"({"frames": 3, "cells": []})"),
            "s.json: the cells were drawn on 3 frames, the image has 2 at /frames");
  // The channel order counts: "R", "G" is refused against "G", "R" even though the names are the
  // same.
  EXPECT_EQ(check(R"({"channels": [{"name": "R"}, {"name": "G"}], "cells": []})"),
            "s.json: the cells were drawn on the channels \"R\", \"G\", the image has \"G\", \"R\" at /channels");
  // A channel list that is one short is refused the same way.
  EXPECT_EQ(check(R"({"channels": [{"name": "G"}], "cells": []})"),
            "s.json: the cells were drawn on the channels \"G\", the image has \"G\", \"R\" at /channels");
  // And the cells themselves as before.
  EXPECT_EQ(check(R"({"cells": [{"frame": 2, "outline": [[1, 1], [9, 1], [9, 9]]}]})"),
            "s.json: frame 2 at /cells/0/frame, the image has 2 frames");
}

// The image, frame and marker may all be left out. Coordinates are rounded to the nearest integer:
// 1.4 becomes 1 and 2.6 becomes 3.
TEST(CellsFile, OptionalPartsAndFractionalCoordinates) {
  const TCellsFile cells =
      ParseCellsFile(R"({"cells": [{"outline": [[1.4, 2.6], [5, 2], [5, 8]], "mtoc": null}]})", "c");
  EXPECT_TRUE(cells.Image.empty());
  ASSERT_EQ(cells.Cells.size(), 1u);
  EXPECT_EQ(cells.Cells[0].Frame, 0);
  EXPECT_EQ(cells.Cells[0].Outline, (TPoints{{1, 3}, {5, 2}, {5, 8}}));
  EXPECT_FALSE(cells.Cells[0].Mtoc.has_value());
}

// Each broken text must be refused with a message that starts with the file name, names the place,
// and has no line break.
TEST(CellsFile, ErrorsNameTheFileAndThePlace) {
  const struct {
    const char* text;
    const char* place;
  } cases[] = {
      {"{\"cells\": [\n  {\"outline\": [[1, 2]", "line 2, column 22"},
      {"[]", "at /"},
      {"{\"image\": \"a.tif\"}", "\"cells\" missing"},
      {"{\"cells\": {}}", "at /cells"},
      {"{\"cells\": [{\"outline\": [[1, 2], [3, 4]]}]}", "at /cells/0/outline"},
      {"{\"cells\": [{\"outline\": [[0, 0], [1, 0], [1, 1]]}, {}]}", "\"outline\" missing at /cells/1"},
      {"{\"cells\": [{\"outline\": [[1, 2], [3, \"4\"], [5, 6]]}]}", "at /cells/0/outline/1/1"},
      {"{\"cells\": [{\"outline\": [[1, 2], [3, 4, 5], [5, 6]]}]}", "at /cells/0/outline/1"},
      {"{\"cells\": [{\"outline\": [[1, 2], [3, 4], [5, 6]], \"frame\": -1}]}", "at /cells/0/frame"},
      {"{\"cells\": [{\"outline\": [[1, 2], [3, 4], [5, 6]], \"frame\": 1e20}]}", "at /cells/0/frame"},
      {"{\"cells\": [{\"outline\": [[1, 2], [3, 4], [5, 6]], \"mtoc\": [1]}]}", "at /cells/0/mtoc"},
      // Numbers beyond 32 bits, and beyond what a double holds, are refused where they stand.
      {"{\"cells\": [{\"outline\": [[1, 2], [18446744073709551615, 4], [5, 6]]}]}",
       "number out of range at /cells/0/outline/1/0"},
      {"{\"cells\": [{\"outline\": [[1, 2], [2147483648, 4], [5, 6]]}]}",
       "number out of range at /cells/0/outline/1/0"},
      {"{\"cells\": [{\"outline\": [[1, 2], [3, -1e10], [5, 6]]}]}", "number out of range at /cells/0/outline/1/1"},
      {"{\"cells\": [\n {\"outline\": [[1, 2], [1e400, 4], [5, 6]]}]}", "number out of range at line 2, column 29"},
      // Three points, but two of them the same: no cell.
      {"{\"cells\": [{\"outline\": [[1, 2], [1, 2], [5, 6]]}]}", "at least 3 points expected at /cells/0/outline"},
  };
  // Runs every case through the same three checks on the message.
  for (const auto& c : cases) {
    try {
      ParseCellsFile(c.text, "dir/cells.json");
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const EConvertError& error) {
      const std::string message = error.what();
      EXPECT_EQ(message.rfind("dir/cells.json: ", 0), 0u) << message;
      EXPECT_NE(message.find(c.place), std::string::npos) << message;
      EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    }
  }
  // A file that cannot be opened throws EInOutError, not EConvertError.
  test::TempDir dir;
  EXPECT_THROW(ReadCellsFile(dir.File("none.json")), EInOutError);
}

// An outline longer than kMaxOutlineVertices is reduced on the round trip to exactly what
// FinishedOutline makes of it.
TEST(CellsFile, LongOutlinesAreKeptAsTheDrawingToolKeepsThem) {
  TCellsFile cells;
  TPoints outline;
  // With side = i / 25000 and at = i % 25000, i = 30000 gives side 1 and at 5000, so the point is
  // (25000, 5000).
  for (int32_t i = 0; i < 100000; ++i) {  // a square traced pixel by pixel, 25000 per side
    const int32_t side = i / 25000, at = i % 25000;
    outline.push_back(side == 0   ? TPoint{at, 0}
                      : side == 1 ? TPoint{25000, at}
                      : side == 2 ? TPoint{25000 - at, 25000}
                                  : TPoint{0, 25000 - at});
  }
  cells.Cells.push_back({0, outline, std::nullopt});
  const TCellsFile back = ParseCellsFile(CellsFileText(cells), "long.json");
  ASSERT_EQ(back.Cells.size(), 1u);
  EXPECT_LE(back.Cells[0].Outline.size(), kMaxOutlineVertices);
  EXPECT_EQ(back.Cells[0].Outline, FinishedOutline(outline));
}

TEST(CellsFile, CellsMustLieOnTheImage) {
  // Parses the text and checks that every cell and marker touches a 100 x 80 image with 2 frames.
  // It returns an empty string on success, or the error text.
  const auto check = [](const std::string& text) -> std::string {
    try {
      CheckCellsFitImage(ParseCellsFile(text, "c.json"), "c.json", 100, 80, 2);
      return "";
    } catch (const EConvertError& error) {
      return error.what();
    }
  };
  // Partly outside is a cell at the image's edge; the analysis clips it.
  EXPECT_EQ(check(R"({"cells": [{"frame": 1, "outline": [[-5, -5], [10, -5], [10, 10]], "mtoc": [0, 79]}]})"), "");
  // Columns run from 0 to 99, so the second cell, starting at x = 100, lies wholly outside and is
  // named by its index 1.
  EXPECT_EQ(check(R"({"cells": [{"outline": [[1, 1], [9, 1], [9, 9]]}, {"outline": [[100, 0], [120, 0], [120, 9]]}]})"),
            "c.json: cell 1 lies outside the 100 x 80 image at /cells/1/outline");
  // An outline with every point at negative coordinates is outside too.
  EXPECT_EQ(check(R"({"cells": [{"outline": [[-9, -9], [-1, -9], [-1, -1]]}]})"),
            "c.json: cell 0 lies outside the 100 x 80 image at /cells/0/outline");
  EXPECT_EQ(check(R"({"cells": [{"outline": [[1, 1], [9, 1], [9, 9]], "mtoc": [100000, -100000]}]})"),
            "c.json: the MTOC marker (100000, -100000) of cell 0 lies outside the 100 x 80 image at /cells/0/mtoc");
  // x = 100 is one column past the edge, while the marker (0, 79) accepted above sits on the last
  // row.
  EXPECT_EQ(check(R"({"cells": [{"outline": [[1, 1], [9, 1], [9, 9]], "mtoc": [100, 5]}]})"),
            "c.json: the MTOC marker (100, 5) of cell 0 lies outside the 100 x 80 image at /cells/0/mtoc");
  // The frame range is checked here as well.
  EXPECT_EQ(check(R"({"cells": [{"frame": 2, "outline": [[1, 1], [9, 1], [9, 9]]}]})"),
            "c.json: frame 2 at /cells/0/frame, the image has 2 frames");
}

}  // namespace
}  // namespace orbelin
