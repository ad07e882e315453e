/*
 * Tests TDocument through the shared fixture, which pairs it with fake image files, a recording
 * analyser and a recording observer. They cover the order of notifications on opening and closing,
 * the nested display, view and busy brackets, and how errors from unreadable files, mismatched
 * sizes and damaged planes leave the document. They also cover contrast, slot toggling, mask mode
 * and remembered names. Most checks read the observer's event list through Take, which also
 * empties it, so each expectation sees only what happened since the previous call.
 */
#include "document/Document.h"

#include <gtest/gtest.h>

#include "DocumentSupport.h"
#include "foundation/Exceptions.h"

namespace orbelin {
namespace {

using Strings = std::vector<std::string>;

// Each test gets a fresh fixture: new fake files, a new document and an observer that the fixture
// constructor has already registered.
struct Document : ::testing::Test, test::TDocumentFixture {};

TEST_F(Document, OpeningNotifiesOnceEachInOrderAfterTheWork) {
  const std::string path = AddCells("cells.czi", 3);
  document.OpenFiles({path});
  // Reading is bracketed by busy and idle, and every change notification follows only after idle,
  // once each, in this fixed order.
  EXPECT_EQ(observer.Take(),
            (Strings{"busy", "idle", "images", "channels", "frame 0", "cells", "display", "composite", "repaint"}));
  EXPECT_TRUE(document.IsOpen());
  EXPECT_EQ(document.RenderCount(), 1);
  EXPECT_EQ(document.Picture().Width, 40);
  EXPECT_EQ(document.Picture().Height, 30);
  EXPECT_EQ(document.Picture().Pixels.size(), 40u * 30 * 3);
  EXPECT_EQ(document.FirstFileName(), path);
  // The position text counts from one, while CurrentFrame counts from zero.
  EXPECT_EQ(document.PositionText(), "Pos: 1 of 3");
  EXPECT_EQ(document.SizeText(), "40 × 30");
  EXPECT_FALSE(document.CanGoBack());
  EXPECT_TRUE(document.CanGoForward());
  EXPECT_FALSE(document.ResultActionsEnabled());
  // The point is clamped into the 40 × 30 image, so x = 99 becomes 39 and y = -4 becomes 0. DAPI
  // reads 100 because AddCells fills it with 100 + frame.
  EXPECT_EQ(document.PixelReadout({99, -4}), "(39, 0) DAPI = 100; EGFP = 200; mCherry = 300");

  EXPECT_TRUE(document.GoToFrame(7));  // clamped to the last
  // A frame change sends no images, channels or cells events.
  EXPECT_EQ(observer.Take(), (Strings{"frame 2", "composite", "repaint"}));
  // Asking for the frame already shown returns false and notifies nothing.
  EXPECT_FALSE(document.GoToFrame(2));
  EXPECT_TRUE(observer.Take().empty());
  EXPECT_EQ(document.FrameMenuCaption(2), "Position 3 (0 cells selected)");
  EXPECT_TRUE(document.CanGoBack());
  EXPECT_FALSE(document.CanGoForward());
  // DAPI at frame 2 is 100 + 2 = 102.
  EXPECT_EQ(document.PixelReadout({0, 0}), "(0, 0) DAPI = 102; EGFP = 200; mCherry = 300");

  // The slideshow wraps around, and stops on a single frame.
  EXPECT_TRUE(document.SlideshowStep());
  // From the last of three frames the step wraps back to frame 0.
  EXPECT_EQ(document.CurrentFrame(), 0);
  observer.Take();

  document.CloseImages();
  // Closing sends the same events as opening, without busy and idle, and reports frame -1 for no
  // frame.
  EXPECT_EQ(observer.Take(), (Strings{"images", "channels", "frame -1", "cells", "display", "composite", "repaint"}));
  EXPECT_EQ(document.Picture().Width, 0);
  EXPECT_EQ(document.PositionText(), "");
  EXPECT_FALSE(document.CanGoBack());
  EXPECT_FALSE(document.CanGoForward());
  EXPECT_FALSE(document.SlideshowStep());
  EXPECT_EQ(document.PixelReadout({0, 0}), "");
}

TEST_F(Document, ADocumentThatDrawsNoPictureOpensAndNotifiesAlike) {
  document.SetDrawsPicture(false);
  document.OpenFiles({AddCells("cells.czi", 2)});
  EXPECT_EQ(observer.Take(),
            (Strings{"busy", "idle", "images", "channels", "frame 0", "cells", "display", "composite", "repaint"}));
  // With drawing off the picture stays empty, yet the size and the readout still come from the
  // frame data.
  EXPECT_EQ(document.Picture().Width, 0);
  EXPECT_EQ(document.SizeText(), "40 × 30");
  EXPECT_EQ(document.PixelReadout({0, 0}), "(0, 0) DAPI = 100; EGFP = 200; mCherry = 300");
  EXPECT_TRUE(document.GoToFrame(1));
  // The frame change still draws nothing.
  EXPECT_EQ(document.Picture().Pixels.size(), 0u);
  EXPECT_EQ(document.PixelReadout({0, 0}), "(0, 0) DAPI = 101; EGFP = 200; mCherry = 300");
}

TEST_F(Document, DisplayBracketRendersOnceAtItsOuterEnd) {
  document.OpenFiles({AddCells("cells.czi", 1)});
  observer.Take();
  const int64_t renders = document.RenderCount();

  document.BeginDisplayUpdate();
  document.BeginDisplayUpdate();
  document.SetSlotVisible(csGreen, false);
  document.SetSlotVisible(csRed, false);
  EXPECT_TRUE(document.DisplayRedrawPending());
  // Two begins give a depth of 2; changes inside only mark the redraw as pending.
  EXPECT_EQ(document.DisplayUpdateCount(), 2);
  document.EndDisplayUpdate();
  // The inner end neither renders nor notifies.
  EXPECT_EQ(document.RenderCount(), renders);
  EXPECT_TRUE(observer.Take().empty());  // notifications wait for the outer end too
  document.EndDisplayUpdate();
  EXPECT_EQ(document.RenderCount(), renders + 1);
  EXPECT_FALSE(document.DisplayRedrawPending());
  EXPECT_EQ(observer.Take(), (Strings{"display", "composite", "repaint"}));
  document.EndDisplayUpdate();  // already closed: nothing
  EXPECT_EQ(document.DisplayUpdateCount(), 0);
  EXPECT_EQ(document.RenderCount(), renders + 1);

  // The outer end renders even when nothing asked for it.
  document.BeginDisplayUpdate();
  document.EndDisplayUpdate();
  EXPECT_EQ(document.RenderCount(), renders + 2);

  // A slot without a channel changes no picture.
  ASSERT_LT(document.Slots().SlotChannel[csYellow], 0);
  document.SetSlotVisible(csYellow, false);
  EXPECT_EQ(document.RenderCount(), renders + 2);
  // Outside a bracket the order is composite, repaint, display, unlike the order sent at a
  // bracket's outer end.
  EXPECT_EQ(observer.Take(), (Strings{"composite", "repaint", "display"}));
}

TEST_F(Document, ViewBracketRepaintsOnlyWhenAsked) {
  document.OpenFiles({AddCells("cells.czi", 1)});
  observer.Take();
  document.BeginViewUpdate();
  document.BeginViewUpdate();
  document.EndViewUpdate();
  document.EndViewUpdate();
  // An empty view bracket, even when nested, sends nothing.
  EXPECT_TRUE(observer.Take().empty());

  document.BeginViewUpdate();
  document.RepaintView();
  document.RenderComposite();
  EXPECT_TRUE(document.ViewRepaintPending());
  // Inside the bracket, both the repaint and the composite are held back.
  EXPECT_TRUE(observer.Take().empty());
  document.EndViewUpdate();
  EXPECT_FALSE(document.ViewRepaintPending());
  // Both come out once at the outer end, composite before repaint.
  EXPECT_EQ(observer.Take(), (Strings{"composite", "repaint"}));
  document.EndViewUpdate();
  EXPECT_EQ(document.ViewUpdateCount(), 0);
}

TEST_F(Document, BusyBracketNestsAndGuardsCloseOnErrors) {
  document.BeginBusy();
  document.BeginBusy();
  EXPECT_TRUE(document.IsBusy());
  document.EndBusy();
  EXPECT_EQ(document.BusyCount(), 1);
  document.EndBusy();
  // An end beyond zero is ignored, and busy and idle are sent only when the outermost bracket
  // opens and closes.
  document.EndBusy();
  EXPECT_FALSE(document.IsBusy());
  EXPECT_EQ(observer.Take(), (Strings{"busy", "idle"}));

  try {
    TDocument::TBusy busy(document);
    TDocument::TDisplayUpdate display(document);
    TDocument::TViewUpdate view(document);
    document.RepaintView();
    // The guards unwind in reverse order: view first, then display, then busy.
    throw Exception("stop");
  } catch (const Exception&) {
  }
  EXPECT_FALSE(document.IsBusy());
  EXPECT_EQ(document.DisplayUpdateCount(), 0);
  EXPECT_EQ(document.ViewUpdateCount(), 0);
  EXPECT_EQ(document.RenderCount(), 0);  // no render while an error passes
  // The display change is still marked pending after the error.
  EXPECT_TRUE(document.DisplayRedrawPending());
  // The view guard still sends its held repaint while unwinding, and the busy guard, destroyed
  // last, sends idle after it.
  EXPECT_EQ(observer.Take(), (Strings{"busy", "repaint", "idle"}));
}

TEST_F(Document, NothingReadableKeepsTheImagesAndSaysWhy) {
  const std::string good = AddCells("good.czi", 2);
  const std::string junk = files.AddJunk("junk.tif");
  document.OpenFiles({good});
  document.GoToFrame(1);
  observer.Take();
  try {
    document.OpenFiles({junk});
    FAIL() << "no error";
  } catch (const ESciImageReaderError& error) {
    // The error text is the path followed by ": not a supported image".
    EXPECT_EQ(std::string(error.what()), junk + ": not a supported image");
  }
  EXPECT_EQ(document.FirstFileName(), good);
  EXPECT_EQ(document.CurrentFrame(), 1);
  // The earlier images and frame stay in place; only the busy bracket is seen.
  EXPECT_EQ(observer.Take(), (Strings{"busy", "idle"}));

  // Readable files open although others are not.
  document.OpenFiles({junk, good});
  EXPECT_EQ(document.ChannelCount(), 3);
  // The good file is opened afresh, so the frame returns to 0.
  EXPECT_EQ(document.CurrentFrame(), 0);
}

TEST_F(Document, ASizeMismatchLeavesItClosedAndSaysSo) {
  test::TFakeImage small;
  small.Planes = {{test::FilledPlane(small, 1)}};
  test::TFakeImage wide = small;
  wide.Width = 5;
  wide.Planes = {{test::FilledPlane(wide, 1)}};
  document.OpenFiles({AddCells("cells.czi", 1)});
  observer.Take();
  // The two TIFFs differ only in width.
  EXPECT_THROW(document.OpenFiles({files.AddTiff("small.tif", small), files.AddTiff("wide.tif", wide)}), Exception);
  // Unlike an unreadable file, a mismatch leaves the document closed and drops the earlier images.
  EXPECT_FALSE(document.IsOpen());
  EXPECT_EQ(document.Picture().Width, 0);
  EXPECT_EQ(observer.Take(),
            (Strings{"busy", "idle", "images", "channels", "frame -1", "cells", "display", "composite", "repaint"}));
}

TEST_F(Document, AnUnreadablePlaneShowsTheFrameAndRaises) {
  test::TFakeImage image;
  image.ChannelNames = {"DAPI", "EGFP"};
  // The second frame's EGFP plane is empty.
  image.Planes = {{test::FilledPlane(image, 1), test::FilledPlane(image, 2)}, {test::FilledPlane(image, 3), {}}};
  const std::string path = files.AddReaderFile("damaged.czi", image);
  document.OpenFiles({path});
  observer.Take();
  try {
    document.GoToFrame(1);
    FAIL() << "no error";
  } catch (const ESciImageReaderError& error) {
    // Both the channel and the position are counted from one in the message.
    EXPECT_EQ(std::string(error.what()).rfind("Failed to open file. The plane of channel 2 (EGFP) at position 2", 0),
              0u)
        << error.what();
  }
  EXPECT_EQ(document.PositionText(), "Pos: 2 of 2");
  EXPECT_EQ(observer.Take(), (Strings{"frame 1"}));
  // The frame change itself stands: the position, the frame event and the DAPI plane were all
  // taken before the error.
  EXPECT_EQ(document.Frames()[1].ChannelData[0].RawPlane, test::FilledPlane(image, 3));
  EXPECT_EQ(document.PixelReadout({1, 1}), "(1, 1) DAPI = 3; EGFP = -");  // the pointer does not raise it again
  document.GoToFrame(0);
  // Going back to the intact frame draws a picture again.
  EXPECT_EQ(document.Picture().Width, 4);
}

TEST_F(Document, ReaderWarningsReachTheObserversOnce) {
  test::TFakeImage image;
  image.Planes = {{test::FilledPlane(image, 1)}};
  image.Warnings = {"Skip unknown data type \"x\" at 0x000040."};
  document.OpenFiles({files.AddReaderFile("warned.czi", image)});
  // The warning is prefixed with the file name and reported once.
  EXPECT_EQ(observer.warnings, (Strings{"warned.czi: Skip unknown data type \"x\" at 0x000040."}));
}

TEST_F(Document, ContrastReturnsEveryChannelToTheGlobalSettingWithOneRender) {
  document.OpenFiles({AddCells("cells.czi", 1)});
  document.SetChannelDisplay(1, {false, 150, 250, 2});
  // A channel set away from the global contrast gets its own LUT.
  EXPECT_FALSE(document.Channels()[1].Lut.empty());
  EXPECT_EQ(document.ChannelDisplay(1), (TChannelDisplay{false, 150, 250, 2}));
  // Out-of-range values are brought into range.
  document.SetChannelDisplay(2, {false, 70000, 5, 50});
  // The inverted values 70000 and 5 become 65534 and 65535, keeping Min < Max, and gamma 50 is cut
  // down to 10.
  EXPECT_EQ(document.ChannelDisplay(2), (TChannelDisplay{false, 65534, 65535, 10}));
  EXPECT_EQ(document.Channels()[2].Lut, BuildLut(65534, 65535, 10));
  observer.Take();
  const int64_t renders = document.RenderCount();

  document.SetContrast(1.5);
  // A contrast of 1.5 is clamped to 0.999.
  EXPECT_DOUBLE_EQ(document.Contrast(), 0.999);
  EXPECT_EQ(document.RenderCount(), renders + 1);
  EXPECT_TRUE(document.ChannelDisplay(1).UseGlobal);
  EXPECT_TRUE(document.Channels()[1].Lut.empty());
  EXPECT_TRUE(document.Channels()[2].Lut.empty());
  // A single render puts every channel back on the global setting and clears its LUT.
  EXPECT_EQ(observer.Take(), (Strings{"channels", "display", "composite", "repaint"}));
  document.SetContrast(0.999);
  // Setting the same contrast again does not render.
  EXPECT_EQ(document.RenderCount(), renders + 1);
}

TEST_F(Document, ExclusiveSlotToggleHidesTheOthers) {
  document.OpenFiles({AddCells("cells.czi", 1)});
  // DAPI is Blue, EGFP Green, mCherry Red.
  document.ToggleSlot(csRed, false);
  EXPECT_FALSE(document.Slots().SlotVisible[csRed]);
  const int64_t renders = document.RenderCount();
  // The exclusive toggle shows the hidden red slot and hides the other slots that hold channels.
  document.ToggleSlot(csRed, true);
  EXPECT_EQ(document.RenderCount(), renders + 1);
  const auto& visible = document.Slots().SlotVisible;
  EXPECT_TRUE(visible[csRed]);
  EXPECT_FALSE(visible[csGreen]);
  EXPECT_FALSE(visible[csBlue]);
  EXPECT_TRUE(visible[csMagenta]);  // no channel there: left alone
  // Ctrl-clicking a visible slot only hides it.
  document.ToggleSlot(csRed, true);
  EXPECT_FALSE(visible[csRed]);
  EXPECT_FALSE(visible[csGreen]);
}

TEST_F(Document, MaskModeWithoutCellsSaysHowToDrawOne) {
  document.OpenFiles({AddCells("cells.czi", 2)});
  document.GoToFrame(1);
  observer.Take();
  document.SetShowMask(true);
  // Contrast is disabled while the mask is shown.
  EXPECT_FALSE(document.ContrastEnabled());
  EXPECT_EQ(document.MaskMessage(), "Position 2\nNo cell is selected.");
  EXPECT_EQ(observer.texts, (Strings{"Hold CTRL key and use mouse to draw a cell."}));
  EXPECT_EQ(calls, (std::vector<test::TAnalysisCall>{{1, false}}));  // the mask is brought up to date first
  const auto& pixels = document.Picture().Pixels;
  // With no cells the mask picture is entirely black.
  EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](uint8_t b) { return b == 0; }));
  document.SetShowMask(false);
  EXPECT_EQ(document.MaskMessage(), "");
}

TEST_F(Document, SettingsNamesAndResultsFlag) {
  std::array<std::string, kColorSlotCount> slots;
  slots[csRed] = "EGFP";
  TAlgorithmNames kinds;
  kinds[daNucleus] = "MCHERRY";
  document.SetRememberedNames(slots, kinds);
  document.OpenFiles({AddCells("cells.czi", 1)});
  EXPECT_EQ(document.Slots().SlotChannel[csRed], 1);
  // The remembered algorithm name MCHERRY picks channel 2, named mCherry, so the match ignores
  // case.
  EXPECT_EQ(document.Channels().Algorithm(2), daNucleus);

  document.SetResultsNotExported(true);
  EXPECT_TRUE(document.MustAskBeforeClosing());
  document.CloseImages();
  // Closing clears the results flag and keeps the last slot and algorithm names.
  EXPECT_FALSE(document.ResultsNotExported());
  EXPECT_EQ(document.LastSlotNames()[csRed], "EGFP");
  EXPECT_EQ(document.LastAlgorithmChannels()[daNucleus], "MCHERRY");
}

}  // namespace
}  // namespace orbelin
