// The cells kept beside the image: written after changes, read back on
// opening, damaged files moved aside, the user's folder for read-only images.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "analysis/CellsFile.h"
#include "analysis/DocumentMeasurements.h"
#include "analysis/ProgramDocument.h"
#include "document/FakeImageFiles.h"

namespace orbelin {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void Spit(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

struct TRecorder final : TDocumentObserver {
  std::vector<std::string> status, problems;
  void StatusText(const std::string& text) override { status.push_back(text); }
  void SidecarProblem(const std::string& text) override { problems.push_back(text); }
  // Counts the status lines that contain part anywhere, so a whole message such as "Restored 3
  // cells from ..." can be required to appear exactly once.
  int StatusCount(const std::string& part) const {
    int n = 0;
    for (const auto& text : status) n += text.find(part) != std::string::npos ? 1 : 0;
    return n;
  }
};

// A 90 × 80 plane of 100 with one bright square.
TWordDynArray Square(int32_t x0, int32_t y0, int32_t size, uint16_t value) {
  // Every pixel starts at 100 and the plane is stored row by row, with index y * 90 + x;
  // Square(70, 40, 5, 3000) sets x 70..74 on rows 40..44 to 3000.
  TWordDynArray plane(90 * 80, 100);
  for (int32_t y = y0; y < y0 + size; ++y)
    for (int32_t x = x0; x < x0 + size; ++x) plane[static_cast<size_t>(y) * 90 + x] = value;
  return plane;
}

// kBigCell covers nearly the whole 90 x 80 image, so it holds the DAPI square and the spot in both
// frames; kSmallCell spans x 50..88 and y 20..60, which also holds the spot in either frame.
const TPoints kBigCell{{2, 2}, {85, 2}, {85, 75}, {2, 75}};
const TPoints kSmallCell{{50, 20}, {88, 20}, {88, 60}, {50, 60}};

// Each test gets a two-channel, two-frame fake image and the sidecar path beside it. It also gets
// a steady clock, a folder check and a wall clock that the document reads through these fields, so
// a test steers when and where writes happen by changing them.
class CellsSidecar : public ::testing::Test {
protected:
  test::TFakeImageFiles files;
  std::string image, sidecar, userFolder;
  TSteadyTime now = TSteadyTime{} + 1000s;
  // Returned for every folder asked about, so setting it to false makes the document treat the
  // image's own folder as not writable.
  bool folderWritable = true;
  // Given to the document as its wall clock, and used again by the test to build the expected name
  // of a moved-aside file.
  std::time_t wallClock = 1700000000;

  void SetUp() override {
    test::TFakeImage two;
    two.Width = 90;
    two.Height = 80;
    two.ChannelNames = {"DAPI", "Spot"};
    // In frame 0 the spot is at x 70..74, y 40..44; in frame 1 it is at 60..64, 30..34; the DAPI
    // square is the same in both frames.
    two.Planes = {{Square(5, 5, 55, 1000), Square(70, 40, 5, 3000)}, {Square(5, 5, 55, 1000), Square(60, 30, 5, 3000)}};
    image = files.AddReaderFile("cells.czi", two);
    sidecar = image + ".cells.json";
    userFolder = files.Dir().File("user data");
  }

  // The sidecar is enabled and the recorder attached before OpenFiles, so reading the sidecar
  // during opening and its messages are both caught. An empty path opens the fixture's image.
  std::unique_ptr<TDocument> Open(TRecorder* recorder = nullptr, const std::string& path = "") {
    auto document = CreateProgramDocument(files.Formats());
    TCellsSidecarOptions options;
    options.UserDataFolder = userFolder;
    // Each lambda captures this and reads the field at call time, so a test that changes now or
    // folderWritable after opening is seen at once.
    options.Now = [this] { return now; };
    options.FolderWritable = [this](const std::string&) { return folderWritable; };
    options.WallClock = [this] { return wallClock; };
    document->EnableCellsSidecar(ProgramCellsFileFormat(), options);
    if (recorder != nullptr) document->AddObserver(recorder);
    document->OpenFiles({path.empty() ? image : path});
    return document;
  }

  // Draws an outline as the mouse would: start at the first point, one move per later point, then
  // finish. An ASSERT failure here returns only from this helper.
  static void Draw(TDocument& document, const TPoints& points) {
    ASSERT_TRUE(document.StartOutline(points.front()));
    for (size_t i = 1; i < points.size(); ++i) document.DrawOutlineTo(points[i]);
    document.FinishOutline();
  }
  // Parses the file on disk again, so the count is what was really written, not what the document
  // holds.
  static size_t SavedCellCount(const std::string& path) { return ReadCellsFile(path).Cells.size(); }
  // at() throws on a missing cell instead of reading past the end.
  static const TCellData& Cell(const TDocument& document, int32_t frame, size_t i) {
    return *document.Frames()[static_cast<size_t>(frame)].Cells.at(i);
  }
};

TEST_F(CellsSidecar, CellsKindsAndMovedMarkersComeBackWithTheSameTable) {
  std::string table;
  {
    // This document exists only inside the block, so its destruction at the closing brace is what
    // writes the sidecar.
    auto document = Open();
    document->SetChannelAlgorithm(1, daCentrosome);
    Draw(*document, kBigCell);
    Draw(*document, kSmallCell);
    // The image's corner: also where a restored marker's detected place starts out.
    ASSERT_TRUE(document->MoveMarker(0, 0, {0, 0}));
    document->GoToFrame(1);
    Draw(*document, kBigCell);
    // Taken from two cells on frame 0 and one on frame 1, before the document goes away; the
    // restored document must give the same text.
    table = CopyDocumentMeasurements(*document, true, '.').Text;
    ASSERT_FALSE(table.empty());
  }  // leaving writes what is not yet written

  // The file is read straight from disk, independent of any document.
  const TCellsFile saved = ReadCellsFile(sidecar);
  EXPECT_EQ(saved.Version, kCellsFileVersion);
  EXPECT_EQ(saved.Image, "cells.czi");
  EXPECT_EQ(saved.FrameCount, 2);
  ASSERT_EQ(saved.Channels.size(), 2u);
  EXPECT_EQ(saved.Channels[1].Name, "Spot");
  EXPECT_EQ(saved.Channels[1].Kind, daCentrosome);

  TRecorder recorder;
  auto again = Open(&recorder);
  // Two cells on frame 0 plus one on frame 1 make the 3 in the message.
  EXPECT_EQ(recorder.StatusCount("Restored 3 cells from cells.czi.cells.json"), 1);
  EXPECT_TRUE(recorder.problems.empty());
  EXPECT_EQ(again->Channels().Algorithm(1), daCentrosome);
  ASSERT_EQ(again->Frames()[0].Cells.size(), 2u);
  ASSERT_EQ(again->Frames()[1].Cells.size(), 1u);
  EXPECT_EQ(Cell(*again, 0, 1).OutlinePoints(), kSmallCell);
  // The shown frame is analysed at once: the moved marker stays, the other one is detected.
  EXPECT_EQ(Cell(*again, 0, 0).Shapes().MarkerPoint(), (TPoint{0, 0}));
  EXPECT_TRUE(Cell(*again, 0, 0).ManualCorrection());
  EXPECT_TRUE(Cell(*again, 0, 1).Shapes().HasMarker());
  EXPECT_FALSE(Cell(*again, 0, 1).ManualCorrection());
  // Restoring is neither a change to write nor a result to export.
  EXPECT_FALSE(again->CellsSavePending());
  EXPECT_FALSE(again->ResultsNotExported());
  EXPECT_EQ(CopyDocumentMeasurements(*again, true, '.').Text, table);
}

TEST_F(CellsSidecar, AFileOfTheFirstFormatIsRestoredAndKeptUntilACellChanges) {
  // The first format has no version and no channel list; each cell carries its own frame, outline
  // and "mtoc" point.
  const std::string old =
      R"({"image": "cells.czi", "cells": [{"frame": 1, "outline": [[2, 2], [85, 2], [85, 75]], "mtoc": [40, 41]}]})";
  Spit(sidecar, old);
  TRecorder recorder;
  auto document = Open(&recorder);
  EXPECT_EQ(recorder.StatusCount("Restored 1 cells from"), 1);
  // Frame 1 in the file is the second of the two frames, so frame numbers are zero-based.
  ASSERT_EQ(document->Frames()[1].Cells.size(), 1u);
  EXPECT_EQ(Cell(*document, 1, 0).Shapes().MarkerPoint(), (TPoint{40, 41}));
  EXPECT_EQ(document->Channels().Algorithm(0), daNucleus);  // kinds by the channel names, as before
  // Even an hour later no write is due after restoring an old file, so it stays byte for byte as
  // planted.
  EXPECT_FALSE(document->SaveCellsIfDue(now + 1h));
  EXPECT_EQ(Slurp(sidecar), old);

  // The first real change makes a write due, and the rewrite uses the current format while keeping
  // the marker from the old file.
  document->SetChannelAlgorithm(1, daCentrosome);
  EXPECT_TRUE(document->SaveCellsNow());
  const TCellsFile rewritten = ReadCellsFile(sidecar);
  EXPECT_EQ(rewritten.Version, kCellsFileVersion);
  ASSERT_EQ(rewritten.Cells.size(), 1u);
  EXPECT_EQ(rewritten.Cells[0].Mtoc, (TPoint{40, 41}));
}

TEST_F(CellsSidecar, WrittenOneDelayAfterTheFirstUnsavedChange) {
  auto document = Open();
  EXPECT_EQ(document->CellsSidecarFile(), sidecar);
  // The delay counts from the first change made while nothing is pending.
  const TSteadyTime first = now;
  Draw(*document, kBigCell);
  EXPECT_TRUE(document->CellsSavePending());
  // One millisecond short of the delay, nothing is written and no file exists yet.
  EXPECT_FALSE(document->SaveCellsIfDue(first + kCellsSaveDelay - 1ms));
  EXPECT_FALSE(fs::exists(sidecar));
  // A later change does not put the write off.
  now = first + kCellsSaveDelay / 2;
  Draw(*document, kSmallCell);
  // True means the due write was started; it is due at exactly first + kCellsSaveDelay even though
  // the second cell was drawn later.
  EXPECT_TRUE(document->SaveCellsIfDue(first + kCellsSaveDelay));
  // The write runs on the writer's thread; waiting for it writes nothing more.
  EXPECT_TRUE(document->SaveCellsNow());
  EXPECT_EQ(SavedCellCount(sidecar), 2u);
  EXPECT_FALSE(document->CellsSavePending());
  // With nothing pending, no write is due however much later the call comes.
  EXPECT_FALSE(document->SaveCellsIfDue(first + 1h));

  // Every kind of change is one to write.
  const std::pair<const char*, std::function<void()>> changes[] = {
      {"kind", [&] { document->SetChannelAlgorithm(1, daCentrosome); }},
      {"marker",
       [&] {
         document->MoveMarker(0, 0, {20, 20});
       }},
      {"outline edited", [&] { document->RoiEdited(nullptr, false); }},
      {"finished", [&] { Draw(*document, kSmallCell); }},
      {"deleted", [&] { ASSERT_TRUE(document->DeleteSelectedCell()); }},
  };
  // Each change is written at once before the next one, so each pending check starts from a clean
  // state.
  for (const auto& [name, change] : changes) {
    change();
    EXPECT_TRUE(document->CellsSavePending()) << name;
    EXPECT_TRUE(document->SaveCellsNow()) << name;
  }
  // The cell being drawn is no cell yet.
  ASSERT_TRUE(document->StartOutline({1, 1}));
  document->DrawOutlineTo({30, 1});
  EXPECT_FALSE(document->CellsSavePending());
  document->CancelDrawing();
}

TEST_F(CellsSidecar, FrameChangeClosingOpeningAndExitWriteAtOnce) {
  test::TFakeImage other;
  // Only one plane of value 7 is set; the other sizes keep the fake image's defaults.
  other.Planes = {{test::FilledPlane(other, 7)}};
  const std::string otherFile = files.AddReaderFile("other.czi", other);
  // The clock never moves here, so any sidecar that appears was written at once by the action, not
  // by the delay.
  const std::pair<const char*, std::function<void(std::unique_ptr<TDocument>&)>> points[] = {
      {"frame change", [](auto& document) { document->GoToFrame(1); }},
      {"close", [](auto& document) { document->CloseImages(); }},
      {"open others", [&](auto& document) { document->OpenFiles({otherFile}); }},
      {"exit", [](auto& document) { document.reset(); }},
  };
  for (const auto& [name, action] : points) {
    // The file is removed at the start of each round, so a file found afterwards was written by
    // this round's action.
    fs::remove(sidecar);
    auto document = Open();
    Draw(*document, kBigCell);
    action(document);
    ASSERT_TRUE(fs::exists(sidecar)) << name;
    EXPECT_EQ(SavedCellCount(sidecar), 1u) << name;
  }
}

TEST_F(CellsSidecar, ADamagedFileIsMovedAsideReportedOnceAndNeverOverwritten) {
  // Each case gives the text planted as the sidecar and a piece that the one problem message must
  // contain.
  const struct {
    const char* what;
    std::string text;
    const char* reason;
  } cases[] = {
      {"damaged JSON", R"({"cells": [{"outline": [[1, 2)", "malformed JSON"},
      {"outline off the image", R"({"cells": [{"outline": [[500, 500], [600, 500], [600, 600]]}]})",
       "lies outside the 90 x 80 image"},
      {"frame count", R"({"version": 2, "frames": 3, "cells": []})", "drawn on 3 frames, the image has 2"},
      {"channel names",
       R"({"version": 2, "channels": [{"name": "DAPI", "kind": "nucleus"}, {"name": "GFP"}], "cells": []})",
       "the channels \"DAPI\", \"GFP\", the image has \"DAPI\", \"Spot\""},
      {"newer format", R"({"version": 99, "cells": []})", "format 99 of a newer program"},
  };
  for (const auto& c : cases) {
    Spit(sidecar, c.text);
    // Built from the sidecar path and the wall clock. The test makes the local-time stamp itself
    // and checks only that the name starts with the sidecar path, ".bad-" and the stamp;
    // rfind(..., 0) == 0 is that prefix test.
    const std::string bad = DamagedSidecarName(sidecar, wallClock);
    char stamp[32];
    std::tm local{};
    localtime_r(&wallClock, &local);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    EXPECT_EQ(bad.rfind(sidecar + ".bad-" + stamp, 0), 0u) << bad;

    TRecorder recorder;
    auto document = Open(&recorder);
    // Exactly one problem is reported per damaged file; the image still opens, with no cells and
    // no restore message.
    ASSERT_EQ(recorder.problems.size(), 1u) << c.what;
    EXPECT_NE(recorder.problems[0].find(c.reason), std::string::npos) << recorder.problems[0];
    EXPECT_NE(recorder.problems[0].find("kept as " + bad), std::string::npos) << recorder.problems[0];
    EXPECT_EQ(recorder.StatusCount("Restored"), 0) << c.what;
    EXPECT_TRUE(document->IsOpen()) << c.what;
    EXPECT_EQ(document->TotalCellCount(), 0) << c.what;
    // The file is moved, not copied: nothing is left at the sidecar path, and the new name holds
    // the exact planted text.
    EXPECT_FALSE(fs::exists(sidecar)) << c.what;
    EXPECT_EQ(Slurp(bad), c.text) << c.what;

    // New work goes to a new sidecar; the damaged one stays as it was.
    Draw(*document, kBigCell);
    EXPECT_TRUE(document->SaveCellsNow());
    EXPECT_EQ(SavedCellCount(sidecar), 1u);
    EXPECT_EQ(Slurp(bad), c.text);
    // Writing the new sidecar adds no second problem report.
    EXPECT_EQ(recorder.problems.size(), 1u);
  }
}

TEST_F(CellsSidecar, AnImageInAReadOnlyFolderKeepsItsCellsInTheUsersFolder) {
  folderWritable = false;
  // The user folder's copy lies under userFolder + "/cells/".
  const std::string kept = SidecarInUserFolder(image, userFolder);
  ASSERT_EQ(kept.rfind(userFolder + "/cells/", 0), 0u) << kept;
  {
    TRecorder recorder;
    auto document = Open(&recorder);
    EXPECT_EQ(document->CellsSidecarFile(), kept);
    Draw(*document, kBigCell);
    EXPECT_TRUE(document->SaveCellsNow());
    Draw(*document, kSmallCell);
    EXPECT_TRUE(document->SaveCellsNow());
    // The notice about where the cells are kept appears once, even after two writes.
    EXPECT_EQ(recorder.StatusCount("its cells are kept in " + kept), 1);
    EXPECT_FALSE(fs::exists(sidecar));
    // From there the image is found by its full path.
    EXPECT_EQ(ReadCellsFile(kept).Image, fs::absolute(image).lexically_normal().string());
  }
  {
    TRecorder recorder;
    auto document = Open(&recorder);
    // Still not writable, so the cells are read back from the user folder's copy.
    EXPECT_EQ(recorder.StatusCount("Restored 2 cells from " + kept), 1);
  }
  // Writable again: the cells kept meanwhile come back, and changes go beside the image.
  folderWritable = true;
  auto document = Open();
  EXPECT_EQ(document->TotalCellCount(), 2);
  EXPECT_EQ(document->CellsSidecarFile(), sidecar);
  Draw(*document, kSmallCell);
  EXPECT_TRUE(document->SaveCellsNow());
  // The two cells kept in the user folder plus the new one make 3, written beside the image.
  EXPECT_EQ(SavedCellCount(sidecar), 3u);
}

TEST(CellsSidecarPlace, TheUsersFolderIsWhereTheWindowKeepsItsData) {
  const char* data = std::getenv("XDG_DATA_HOME");
  // Copied before setenv, since the pointer from getenv may not stay valid once the environment
  // changes.
  const std::string saved = data != nullptr ? data : "";
  // A set XDG_DATA_HOME is used as the base; once it is unset, HOME + "/.local/share" is used, and
  // the old value is put back at the end so later tests see the same environment.
  setenv("XDG_DATA_HOME", "/srv/data", 1);
  EXPECT_EQ(DefaultUserDataFolder(), "/srv/data/Halvane/orbelin");
  unsetenv("XDG_DATA_HOME");
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    EXPECT_EQ(DefaultUserDataFolder(), std::string(home) + "/.local/share/Halvane/orbelin");
  }
  if (data != nullptr) setenv("XDG_DATA_HOME", saved.c_str(), 1);
  // Keyed by the absolute path: two images of one name in different folders keep apart.
  EXPECT_NE(SidecarInUserFolder("/a/cell-G.tif", "/u"), SidecarInUserFolder("/b/cell-G.tif", "/u"));
  // ".." is removed from the path before it is used as a key, so both spellings lead to the same
  // file.
  EXPECT_EQ(SidecarInUserFolder("/a/x/../cell-G.tif", "/u"), SidecarInUserFolder("/a/cell-G.tif", "/u"));
}

TEST_F(CellsSidecar, AFolderThatRefusesTheWriteSendsItToTheUsersFolder) {
  if (::geteuid() == 0) GTEST_SKIP() << "runs as root, who may write into any folder; the injected check covers it";
  const fs::path folder = fs::path(image).parent_path();
  const test::TempDir elsewhere;  // the fixture's user folder lies in the image's folder
  userFolder = elsewhere.File("user data");
  // Only the user folder is set in these options, so the write meets the folder's real
  // permissions.
  auto document = CreateProgramDocument(files.Formats());
  TCellsSidecarOptions options;
  options.UserDataFolder = userFolder;
  document->EnableCellsSidecar(ProgramCellsFileFormat(), options);
  document->OpenFiles({image});
  Draw(*document, kBigCell);
  // Write permission is removed only around the write and given back before any check, so a
  // failing EXPECT cannot leave the folder locked.
  fs::permissions(folder, fs::perms::owner_write, fs::perm_options::remove);
  const bool written = document->SaveCellsNow();
  fs::permissions(folder, fs::perms::owner_write, fs::perm_options::add);
  EXPECT_TRUE(written);
  EXPECT_EQ(document->CellsSidecarFile(), SidecarInUserFolder(image, userFolder));
  EXPECT_FALSE(fs::exists(sidecar));
}

TEST_F(CellsSidecar, AFailedWriteIsReportedOnceRetriedAndAskedAboutBeforeClosing) {
  TRecorder recorder;
  auto document = Open(&recorder);
  Draw(*document, kBigCell);
  // Copying the table counts as exporting, so from here on only the failed save can make closing
  // ask a question.
  CopyDocumentMeasurements(*document, true, '.');
  EXPECT_FALSE(document->MustAskBeforeClosing());
  // A folder where the file should be: the rename over it fails.
  fs::create_directories(sidecar + "/in the way");
  // The timer's write fails on the writer's thread; a later tick passes the failure on.
  ASSERT_TRUE(document->SaveCellsIfDue(now + kCellsSaveDelay));
  // Polls for up to 500 ticks of 10 ms, about 5 seconds, for the report; each tick lets the
  // document pass the failure on.
  for (int tick = 0; tick < 500 && recorder.problems.empty(); ++tick) {
    std::this_thread::sleep_for(10ms);
    document->SaveCellsIfDue(now + kCellsSaveDelay);
  }
  ASSERT_EQ(recorder.problems.size(), 1u);
  EXPECT_TRUE(document->CellsSavePending());
  // Writing at once (closing, say) tries again and fails for the same reason: no second report.
  EXPECT_FALSE(document->SaveCellsNow());
  EXPECT_FALSE(document->SaveCellsNow());
  ASSERT_EQ(recorder.problems.size(), 1u);
  EXPECT_NE(recorder.problems[0].find("could not be saved"), std::string::npos);
  EXPECT_TRUE(document->CellsSavePending());
  EXPECT_TRUE(document->MustAskBeforeClosing());
  EXPECT_NE(document->ClosingQuestionDetails().find("could not be saved"), std::string::npos);
  // Nothing left behind by the failed writes.
  for (const auto& entry : fs::directory_iterator(fs::path(sidecar).parent_path()))
    EXPECT_EQ(entry.path().string().find(".part"), std::string::npos) << entry.path();

  fs::remove_all(sidecar);
  EXPECT_FALSE(document->SaveCellsIfDue(now));  // tried again one delay later
  EXPECT_TRUE(document->SaveCellsIfDue(now + kCellsSaveDelay));
  // Waits for the retried write and confirms that the one cell was saved.
  EXPECT_TRUE(document->SaveCellsNow());
  EXPECT_EQ(SavedCellCount(sidecar), 1u);
  EXPECT_FALSE(document->MustAskBeforeClosing());
  // With the save problem gone, the details fall back to the text about unexported results,
  // although no question is asked.
  EXPECT_EQ(document->ClosingQuestionDetails(), kResultsNotExportedDetails);
}

TEST_F(CellsSidecar, ResultsNotExportedFollowsTheTableAndTheCopy) {
  auto document = Open();
  EXPECT_FALSE(document->ResultsNotExported());
  Draw(*document, kBigCell);
  EXPECT_TRUE(document->ResultsNotExported());
  EXPECT_TRUE(document->MustAskBeforeClosing());
  EXPECT_EQ(document->ClosingQuestionDetails(), kResultsNotExportedDetails);
  // Copying a table with at least one cell clears the unexported state.
  EXPECT_GT(CopyDocumentMeasurements(*document, true, '.').CellCount, 0);
  EXPECT_FALSE(document->ResultsNotExported());
  EXPECT_FALSE(document->MustAskBeforeClosing());

  const std::pair<const char*, std::function<void()>> changes[] = {
      {"kind", [&] { document->SetChannelAlgorithm(1, daCentrosome); }},
      {"marker",
       [&] {
         document->MoveMarker(0, 0, {20, 20});
       }},
      {"new cell", [&] { Draw(*document, kSmallCell); }},
      {"deleted", [&] { ASSERT_TRUE(document->DeleteSelectedCell()); }},
  };
  for (const auto& [name, change] : changes) {
    change();
    EXPECT_TRUE(document->ResultsNotExported()) << name;
    document->ResultsExported();  // as the results window's save does
  }
  // Building the table, drawing the mask or moving between frames is no change.
  document->SetShowMask(true);
  document->GoToFrame(1);
  // Builds the table straight from the frames with a callback that analyses each frame; analysing
  // for the table must not mark results as unexported.
  CopyMeasurements(
      document->Frames(), document->Channels(), [&](int32_t f) { document->AnalyseFrame(f, false); }, true, '.');
  EXPECT_FALSE(document->ResultsNotExported());

  document->SetShowMask(false);
  Draw(*document, kBigCell);
  EXPECT_TRUE(document->ResultsNotExported());
  document->CloseImages();
  // Closing the images drops the unexported state together with the cells.
  EXPECT_FALSE(document->ResultsNotExported());
}

}  // namespace
}  // namespace orbelin
