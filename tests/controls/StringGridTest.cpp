/*
 * Qt Test suite for TqzStringGrid and TqzDataGrid: merged cell styles, header clicks against
 * header drags, sorting with fields, hints for clipped text, resizing the fixed column and filling
 * a results grid. Fill gives every test a shown grid with known cell text. WhereIs turns a cell
 * into the child widget that actually receives the mouse there plus the point in that widget's
 * coordinates, because headers and viewport are separate widgets. Tests that send real mouse input
 * first wait until the window is exposed or active, so cell rectangles and header sections have
 * their final geometry.
 */
#include <QHeaderView>
#include <QtTest>

#include "controls/DataGrid.h"
#include "controls/GridHeader.h"
#include "controls/ResultsGrid.h"
#include "foundation/Exceptions.h"

using namespace orbelin;

namespace {

// A shown grid of cols × rows with one fixed column and row, "c,r" in every cell.
void Fill(TqzStringGrid& grid, int cols, int rows) {
  // Counts are set before any cell, so every SetCell below is in range.
  grid.SetColCount(cols);
  grid.SetRowCount(rows);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) grid.SetCell(c, r, QStringLiteral("%1,%2").arg(c).arg(r));
  // The window is shown so that CellRect and the header geometry are real.
  grid.resize(600, 300);
  grid.show();
}

// Where a cell lies in the coordinates of the widget that receives the mouse there.
struct TTarget {
  QWidget* widget;
  QPoint at;
};
// Picks the receiver by region: a cell in a fixed row over a scrolling column is in the horizontal
// header; a cell in a fixed column below the fixed rows is in the vertical header; other scrolling
// cells are in the viewport. Only the corner falls through to childAt. With one fixed row and
// column, (2, 0) maps to the horizontal header and (0, 2) to the vertical one. The offset moves
// the point inside the grid before mapping.
TTarget WhereIs(TqzStringGrid& grid, int col, int row, QPoint offset = {}) {
  const QPoint inGrid = grid.CellRect(col, row).center() + offset;
  QWidget* widget = row < grid.FixedRows() && col >= grid.FixedCols()   ? grid.horizontalHeader()->viewport()
                    : col < grid.FixedCols() && row >= grid.FixedRows() ? grid.verticalHeader()->viewport()
                    : col >= grid.FixedCols()                           ? grid.viewport()
                                                                        : grid.childAt(inGrid);
  // mapFrom converts the grid-relative point into the receiver's own coordinates.
  return {widget, widget->mapFrom(&grid, inGrid)};
}

}  // namespace

class StringGridTest : public QObject {
  Q_OBJECT
private slots:
  void stylesMergeIntoTheCellStyle() {
    TqzStringGrid grid;
    Fill(grid, 4, 5);
    // Layers set here: default colour, a column's alignment and margin, the fixed-row,
    // fixed-column and selected styles, and an alternate row colour.
    grid.StyleOf(kDefaultStyleIndex).FontColor = 0x111111;
    grid.SetColumnHorzAlign(2, haRight);
    grid.SetColumnLeftMargin(2, 9);
    grid.StyleOf(kFixedRowsStyleIndex).Bold = 1;
    grid.StyleOf(kFixedColsStyleIndex).Italic = 1;
    grid.StyleOf(kSelectedStyleIndex).Underline = 1;
    grid.SetAlternateColor(0x00FF00);

    // A draw state of 0 means neither fixed nor selected, so only the default, column and
    // alternate layers apply.
    TDrawTextStyle style = grid.CellStyle(2, 2, 0);
    QCOMPARE(style.FontColor, 0x111111u);
    QCOMPARE(style.HorzAlign, uint8_t{haRight});
    QCOMPARE(style.MarginLeft, 9);
    QCOMPARE(style.MarginTop, 1);          // the grid's default margins stay under the column's
    // Row 0 is fixed, so row 2 is the second data row and takes the alternate colour, while row 1
    // stays unset.
    QCOMPARE(style.BackColor, 0x00FF00u);  // second data row
    QCOMPARE(grid.CellStyle(2, 1, 0).BackColor, kUnsetColor);

    style = grid.CellStyle(0, 0, gdFixed);
    QCOMPARE(style.Bold, uint8_t{1});
    QCOMPARE(style.Italic, uint8_t{1});
    QVERIFY(IsSetColor(style.BackColor));  // the fixed-cell colour
    // Cell (2, 0) is in the fixed row but not the fixed column, so only the fixed-row layer
    // applies and Italic stays unset.
    QCOMPARE(grid.CellStyle(2, 0, gdFixed).Italic, kUnsetFlag);

    style = grid.CellStyle(2, 2, gdSelected);
    QCOMPARE(style.Underline, uint8_t{1});
    // The selected layer replaces the alternate colour with its own.
    QVERIFY(style.BackColor != 0x00FF00u);  // the selection colour

    // The owner's rule comes last.
    grid.OnGetCellStyle = [](TqzStringGrid&, int col, int, TDrawTextStyle& s, TGridDrawState) {
      if (col == 3) s.MarginLeft = 0;
    };
    QCOMPARE(grid.CellStyle(3, 2, 0).MarginLeft, 0);
    QCOMPARE(grid.CellStyle(2, 2, 0).MarginLeft, 9);
  }

  void headerClickSortsButADragMovesTheColumn() {
    TqzStringGrid grid;
    Fill(grid, 5, 4);
    grid.SetColumnsMovable(true);
    // Header sections only have geometry once the grid is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    int notices = 0;
    grid.OnSortChanged = [&](TqzStringGrid&, int) { ++notices; };

    TTarget header = WhereIs(grid, 2, 0);
    QTest::mouseClick(header.widget, Qt::LeftButton, {}, header.at);
    QCOMPARE(grid.SortColumn(), 2);
    QCOMPARE(grid.SortDescending(), false);
    // A second click on the same column flips the direction.
    QTest::mouseClick(header.widget, Qt::LeftButton, {}, header.at);
    QCOMPARE(grid.SortDescending(), true);
    header = WhereIs(grid, 3, 0);
    QTest::mouseClick(header.widget, Qt::LeftButton, {}, header.at);
    QCOMPARE(grid.SortColumn(), 3);
    // One notice per click: two on column 2 and one on column 3.
    QCOMPARE(notices, 3);

    // A drag moves column 2 past column 3 and sorts nothing.
    header = WhereIs(grid, 2, 0);
    QTest::mousePress(header.widget, Qt::LeftButton, {}, header.at);
    // The first small move starts the drag; the second crosses past the column's width into the
    // next section.
    QTest::mouseMove(header.widget, header.at + QPoint(40, 0));
    QTest::mouseMove(header.widget, header.at + QPoint(grid.ColWidth(2) + 20, 0));
    QTest::mouseRelease(header.widget, Qt::LeftButton, {}, header.at + QPoint(grid.ColWidth(2) + 20, 0));
    // The sort column and notice count are unchanged, so the drag's release was not taken as a
    // click.
    QCOMPARE(grid.SortColumn(), 3);
    QCOMPARE(notices, 3);
    QCOMPARE(grid.horizontalHeader()->visualIndex(1), 2);  // grid column 2 is section 1

    // Held for 400 ms the press becomes a move: its release is no click.
    header = WhereIs(grid, 4, 0);
    QTest::mousePress(header.widget, Qt::LeftButton, {}, header.at);
    auto* fixedHeader = static_cast<TGridFixedHeader*>(grid.horizontalHeader());
    // The press is held back at first; the wait below gives the delay up to 2 s to end.
    QVERIFY(fixedHeader->PressHeldBack());
    QTRY_VERIFY_WITH_TIMEOUT(!fixedHeader->PressHeldBack(), 2000);
    QTest::mouseRelease(header.widget, Qt::LeftButton, {}, header.at);
    QCOMPARE(grid.SortColumn(), 3);

    // Only the first fixed row sorts; an owner's handler takes every click instead.
    header = WhereIs(grid, 0, 0);  // the corner
    QTest::mouseClick(header.widget, Qt::LeftButton, {}, header.at);
    QCOMPARE(grid.SortColumn(), 0);
    std::vector<std::pair<int, int>> clicks;
    // With a handler set, header clicks go to it and sorting stops, as the unchanged sort column
    // shows.
    grid.OnHeaderClick = [&](TqzStringGrid&, int col, int row) { clicks.emplace_back(col, row); };
    header = WhereIs(grid, 0, 2);
    QTest::mouseClick(header.widget, Qt::LeftButton, {}, header.at);
    QCOMPARE(clicks, (std::vector<std::pair<int, int>>{{0, 2}}));
    QCOMPARE(grid.SortColumn(), 0);
  }

  void aGridWithoutFieldsKeepsItsSortState() {
    TqzDataGrid grid;
    Fill(grid, 4, 3);
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    const TTarget header = WhereIs(grid, 2, 0);
    QTest::mouseClick(header.widget, Qt::LeftButton, {}, header.at);
    // A data grid with no fields ignores the header click and keeps no sort column.
    QCOMPARE(grid.SortColumn(), -1);

    // Two fields, the second unsortable; three columns map to fields 0, 1 and 0.
    grid.SetFields({TDataGridFieldInfo{}, TDataGridFieldInfo{{}, 0, -1, dfUnsortable}});
    grid.SetColumnFields({0, 1, 0});
    QCOMPARE(grid.ColCount(), 3);
    QCOMPARE(grid.ColWidth(1), 100);
    QCOMPARE(grid.FieldOfColumn(1), 1);
    grid.SetSortColumn(-1);
    // Column 1 is backed by the unsortable field, so the call leaves the sort column at -1.
    grid.HeaderClick(1, 0);
    QCOMPARE(grid.SortColumn(), -1);  // unsortable field
    grid.HeaderClick(2, 0);
    QCOMPARE(grid.SortColumn(), 2);
    // Column 2 sorts and reports field 0, the field it maps to.
    QCOMPARE(grid.SortField(), 0);
  }

  void clippedTextShowsAHintAfterTheDelay() {
    TqzStringGrid grid;
    Fill(grid, 4, 4);
    grid.activateWindow();
    // The test waits for an active window before moving the mouse.
    QVERIFY(QTest::qWaitForWindowActive(&grid));
    QCOMPARE(grid.HintDelay, 700);
    const QString text = QStringLiteral("a text wider than a column");
    grid.SetCell(2, 2, text);
    const int textWidth = QFontMetrics(grid.font()).horizontalAdvance(text);
    const TStyleMargins margins = EffectiveMargins(grid.StyleOf(kDefaultStyleIndex));
    // The column is exactly as wide as the text plus its left and right margins, so nothing is
    // clipped.
    grid.SetColWidth(2, textWidth + margins.Left + margins.Right);  // fits exactly

    TTarget cell = WhereIs(grid, 2, 2);
    QTest::mouseMove(cell.widget, cell.at);
    // 900 ms is past the 700 ms delay, so no hint here proves that exact fit counts as not
    // clipped.
    QTest::qWait(900);
    QVERIFY(!grid.HintShowing());

    grid.SetColWidth(2, textWidth + margins.Left + margins.Right - 1);
    const TTarget elsewhere = WhereIs(grid, 1, 1);
    // Leaving the cell and coming back starts the delay afresh for the narrower column.
    QTest::mouseMove(elsewhere.widget, elsewhere.at);
    cell = WhereIs(grid, 2, 2);
    QTest::mouseMove(cell.widget, cell.at);
    QTest::qWait(300);
    // At 300 ms, still inside the 700 ms delay, no hint is shown yet.
    QVERIFY(!grid.HintShowing());
    QTRY_VERIFY_WITH_TIMEOUT(grid.HintShowing(), 2000);
    QCOMPARE(grid.HintText(), text);
    const QRect cellOnScreen(grid.mapToGlobal(grid.CellRect(2, 2).topLeft()), grid.CellRect(2, 2).size());
    // The hint keeps the cell's left edge one pixel out and is at least two pixels wider than the
    // cell.
    QCOMPARE(grid.HintRect().left(), cellOnScreen.left() - 1);  // left-aligned: keeps its left edge
    QVERIFY(grid.HintRect().width() >= cellOnScreen.width() + 2);

    QTest::mousePress(cell.widget, Qt::LeftButton, {}, cell.at);
    // Pressing a mouse button over the cell hides the hint.
    QVERIFY(!grid.HintShowing());
    // Released so that no press is left pending when the grid is destroyed.
    QTest::mouseRelease(cell.widget, Qt::LeftButton, {}, cell.at);
  }

  void theFixedColumnShrinksToOnePixelAtMost() {
    TqzStringGrid grid;
    Fill(grid, 4, 4);
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    std::vector<int> resized;
    grid.OnColResized = [&](TqzStringGrid&, int col, int oldSize, int newSize) { resized = {col, oldSize, newSize}; };
    const int width = grid.ColWidth(0);
    QWidget* side = grid.verticalHeader()->viewport();
    // A point on the right border of column 0, 5 px below row 2's top, in the vertical header's
    // coordinates, which is where that border is grabbed.
    const QPoint edge = side->mapFrom(&grid, grid.CellRect(0, 2).topRight() + QPoint(0, 5));
    QTest::mousePress(side, Qt::LeftButton, {}, edge);
    // Dragged left by 30 px more than the whole width, past zero.
    QTest::mouseMove(side, edge - QPoint(width + 30, 0));
    QTest::mouseRelease(side, Qt::LeftButton, {}, edge - QPoint(width + 30, 0));
    QCOMPARE(grid.ColWidth(0), 1);
    // OnColResized reports the column, its old width and the clamped width of 1.
    QCOMPARE(resized, (std::vector<int>{0, width, 1}));
  }

  void resultRowsFillTheGrid() {
    TqzDataGrid grid;
    SetUpResultsGrid(grid);
    const std::vector<std::vector<std::string>> rows = {
        {"Image", "1", "1", "2"},
        {"Cell#", "1", "2", "1"},
        {"Nucleus to boundary", "3.14", "a rather long text"},  // one part short
        {"Note", "\"a\tb\"", "x", "y", "beyond the columns"},
    };
    // Each inner vector is a grid row whose first entry is the label in column 0; 3 values per row
    // give 4 columns. The short row leaves its last cell empty, and the fifth entry in the Note
    // row is dropped.
    ShowResultRows(grid, rows, 3);
    grid.resize(700, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QCOMPARE(grid.ColCount(), 4);
    QCOMPARE(grid.RowCount(), 4);
    // Quotes and tab are stored as given, not parsed.
    QCOMPARE(grid.Cell(1, 3), QStringLiteral("\"a\tb\""));
    QCOMPARE(grid.Cell(3, 2), QString());
    const QFontMetrics metrics(grid.font());
    // A column is as wide as its widest text plus 8: the long label sets column 0, and the long
    // value sets column 2.
    QCOMPARE(grid.ColWidth(0), metrics.horizontalAdvance(QStringLiteral("Nucleus to boundary")) + 8);
    QCOMPARE(grid.ColWidth(2), metrics.horizontalAdvance(QStringLiteral("a rather long text")) + 8);

    // Every even row is tinted unless fixed or selected.
    QCOMPARE(grid.CellStyle(1, 2, 0).BackColor, kResultsRowTint);
    QVERIFY(grid.CellStyle(1, 3, 0).BackColor != kResultsRowTint);
    QVERIFY(grid.CellStyle(1, 2, gdSelected).BackColor != kResultsRowTint);
    QVERIFY(grid.CellStyle(1, 0, gdFixed).BackColor != kResultsRowTint);

    // A double click on a cell's column names its frame and cell.
    std::vector<std::pair<int, int>> clicked;
    grid.OnCellDblClick = [&](TqzStringGrid&, int col, int row) { clicked.emplace_back(col, row); };
    TTarget cell = WhereIs(grid, 3, 2);
    QTest::mouseDClick(cell.widget, Qt::LeftButton, {}, cell.at);
    cell = WhereIs(grid, 0, 3);
    QTest::mouseDClick(cell.widget, Qt::LeftButton, {}, cell.at);
    // Both a data cell and a label cell report their double click with column and row.
    QCOMPARE(clicked, (std::vector<std::pair<int, int>>{{3, 2}, {0, 3}}));
    // Column 3 holds Image 2 and Cell# 1, reported as Frame 1 and Cell 0: one less each.
    QCOMPARE(ResultCellOfColumn(grid, 3).Frame, 1);
    QCOMPARE(ResultCellOfColumn(grid, 3).Cell, 0);
    // Column 0 holds labels, not numbers, so the conversion throws.
    QVERIFY_THROWS_EXCEPTION(EConvertError, ResultCellOfColumn(grid, 0));

    // Filling again with fewer columns drops the rest.
    ShowResultRows(grid, {{"Image", "1"}, {"Cell#", "1"}}, 1);
    // Refilling with one value per row shrinks the grid to 2 columns and 2 rows.
    QCOMPARE(grid.ColCount(), 2);
    QCOMPARE(grid.RowCount(), 2);
    QVERIFY(grid.ColWidth(1) >= metrics.horizontalAdvance(QStringLiteral("1")) + 8);
  }
};

QTEST_MAIN(StringGridTest)
#include "StringGridTest.moc"
