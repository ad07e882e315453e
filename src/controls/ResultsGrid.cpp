/*
 * Sets up and fills the grid of the results window and reads a column's frame and cell numbers
 * back. SetUpResultsGrid fixes layout and styles once. ShowResultRows writes every cell inside one
 * update bracket, then sizes each column through TColumnWidths, which measures numeric texts
 * cheaply. ResultCellOfColumn parses the two fixed rows that ShowResultRows filled from the table.
 */
#include "controls/ResultsGrid.h"

#include <QFontMetrics>
#include <algorithm>
#include <charconv>
#include <cmath>

#include "foundation/Exceptions.h"

namespace orbelin {

namespace {

constexpr int kFontPixels = 16;
constexpr int kDefaultColumnWidth = 60;
constexpr int kTitleColumnWidth = 160;
constexpr int kTextMargin = 4;
constexpr int kWidthPadding = 8;

// Surrounding spaces and one leading '+' are accepted, since from_chars rejects '+': " +12 " gives
// 12, while "", "+", "12a" or a value beyond int raise EConvertError.
int ToInteger(const QString& text) {
  const std::string s = text.trimmed().toStdString();
  int value = 0;
  const char* begin = s.data() + (!s.empty() && s[0] == '+' ? 1 : 0);
  const auto [end, error] = std::from_chars(begin, s.data() + s.size(), value);
  // An end short of the string means trailing characters, as in "12a", where parsing stops at 'a'.
  if (s.empty() || error != std::errc() || end != s.data() + s.size())
    RaiseErrorFmt<EConvertError>("'%s' is not a valid integer value", s.c_str());
  return value;
}

}  // namespace

void SetUpResultsGrid(TqzDataGrid& grid) {
  grid.BeginUpdate();
  QFont font = grid.font();
  font.setPixelSize(kFontPixels);
  grid.setFont(font);
  const int h = QFontMetrics(font).height();
  // The font height plus 15 % of it above and below, rounded: a height of 19 gives 19 + 2 × 3 =
  // 25.
  grid.SetDefaultRowHeight(h + 2 * static_cast<int>(std::nearbyint(h * 0.15)));
  // Comes before SetColWidth because it resets every column, fixed ones included.
  grid.SetDefaultColWidth(kDefaultColumnWidth);
  // One fixed column for the measurement names and two fixed rows for the frame and cell numbers;
  // column 0 exists as a fixed column before it is widened.
  grid.SetFixedCols(1);
  grid.SetFixedRows(2);
  grid.SetColWidth(0, kTitleColumnWidth);

  TDrawTextStyle& style = grid.StyleOf(kDefaultStyleIndex);
  style.VertAlign = vaCenter;
  style.HorzAlign = haCenter;
  style.MarginLeft = kTextMargin;
  style.MarginRight = kTextMargin;
  grid.SetColumnHorzAlign(0, haRight);

  grid.OnGetCellStyle = [](TqzStringGrid&, int, int row, TDrawTextStyle& cellStyle, TGridDrawState state) {
    // row counts the fixed rows, so data rows 2, 4 and so on are tinted; selected cells keep the
    // highlight, and fixed cells keep the header colour.
    if (row % 2 == 0 && !(state & (gdSelected | gdFixed))) cellStyle.BackColor = kResultsRowTint;
  };
  grid.setShowGrid(true);
  grid.SetColumnSizing(true);
  grid.SetColumnsMovable(true);
  grid.SetRowSelect(true);
  grid.setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  grid.EndUpdate();
}

namespace {

// Texts made only of these characters (the measurement values) are measured
// from per-character advances: digits and signs are not kerned.
bool IsPlainNumberCharacter(char16_t c) {
  return (c >= u'0' && c <= u'9') || c == u' ' || c == u'.' || c == u',' || c == u'-' || c == u'+';
}

// The widest text of every column, in pixels as the grid font measures it.
// Texts of numbers are compared by their summed character advances and only
// each column's widest number is measured by the font; other texts always are.
class TColumnWidths {
public:
  TColumnWidths(const QFont& font, int colCount) : metrics_(font), columns_(static_cast<size_t>(colCount)) {
    const QFontMetricsF fine(font);
    // Only the 128 ASCII codes are stored; every plain-number character is among them, so Add
    // never indexes past the table.
    for (char16_t c = 0; c < 128; ++c) advances_[c] = fine.horizontalAdvance(QChar(c));
  }

  void Add(int col, int row, const QString& text) {
    TColumn& column = columns_[static_cast<size_t>(col)];
    double estimate = 0;
    for (const QChar c : text) {
      // A single other character makes the font measure the whole text, kerning included, and ends
      // the estimate.
      if (!IsPlainNumberCharacter(c.unicode())) {
        column.WidestText = std::max(column.WidestText, metrics_.horizontalAdvance(text));
        return;
      }
      estimate += advances_[c.unicode()];
    }
    // Only the largest estimate per column is kept; on a tie the first row keeps it.
    if (estimate > column.WidestNumberEstimate) {
      column.WidestNumberEstimate = estimate;
      column.WidestNumberRow = row;
    }
  }

  int Widest(const TqzStringGrid& grid, int col) const {
    const TColumn& column = columns_[static_cast<size_t>(col)];
    if (column.WidestNumberRow < 0) return column.WidestText;
    // Reads the text back from the grid, so the cells must be set before widths are asked for.
    return std::max(column.WidestText, metrics_.horizontalAdvance(grid.Cell(col, column.WidestNumberRow)));
  }

private:
  struct TColumn {
    int WidestText = 0;
    double WidestNumberEstimate = 0;
    // -1 means no numeric text was added to the column.
    int WidestNumberRow = -1;
  };

  QFontMetrics metrics_;
  std::vector<TColumn> columns_;
  double advances_[128] = {};
};

}  // namespace

void ShowResultRows(TqzDataGrid& grid, const std::vector<std::vector<std::string>>& rows, int cellCount) {
  const int rowCount = static_cast<int>(rows.size());
  // Column 0 takes each row's first part, and a negative cellCount still leaves that column: with
  // cellCount 3, a row of 5 parts shows parts 0 to 3 and drops part 4.
  const int colCount = std::max(cellCount, 0) + 1;
  TColumnWidths widths(grid.font(), colCount);

  grid.BeginUpdate();
  grid.SetRowCount(rowCount);
  grid.SetColCount(colCount);
  for (int r = 0; r < rowCount; ++r) {
    const std::vector<std::string>& parts = rows[static_cast<size_t>(r)];
    for (int c = 0; c < colCount; ++c) {
      const QString text =
          static_cast<size_t>(c) < parts.size() ? QString::fromStdString(parts[static_cast<size_t>(c)]) : QString();
      grid.SetCell(c, r, text);
      // Empty cells do not count towards widths.
      if (!text.isEmpty()) widths.Add(c, r, text);
    }
  }
  grid.EndUpdate();
  // Runs after EndUpdate, once every cell is in the grid for Widest to read.
  for (int c = 0; c < colCount; ++c) grid.SetColWidth(c, widths.Widest(grid, c) + kWidthPadding);
}

TResultCellRef ResultCellOfColumn(const TqzStringGrid& grid, int col) {
  // Rows 0 and 1 hold numbers counted from 1: "3" and "12" give frame 2 and cell 11.
  return {ToInteger(grid.Cell(col, 0)) - 1, ToInteger(grid.Cell(col, 1)) - 1};
}

}  // namespace orbelin
