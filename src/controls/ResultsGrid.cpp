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

int ToInteger(const QString& text) {
  const std::string s = text.trimmed().toStdString();
  int value = 0;
  const char* begin = s.data() + (!s.empty() && s[0] == '+' ? 1 : 0);
  const auto [end, error] = std::from_chars(begin, s.data() + s.size(), value);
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
  grid.SetDefaultRowHeight(h + 2 * static_cast<int>(std::nearbyint(h * 0.15)));
  grid.SetDefaultColWidth(kDefaultColumnWidth);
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
class TColumnWidths {
public:
  TColumnWidths(const QFont& font, int colCount, int rowCount)
      : metrics_(font), colCount_(colCount), estimates_(static_cast<size_t>(colCount) * rowCount, -1) {
    const QFontMetricsF fine(font);
    for (char16_t c = 0; c < 128; ++c) advances_[c] = fine.horizontalAdvance(QChar(c));
  }

  void Add(int col, int row, const QString& text) {
    double width = 0;
    for (const QChar c : text) {
      if (!IsPlainNumberCharacter(c.unicode())) {
        width = metrics_.horizontalAdvance(text) + 0.5;  // exact already: marked by the half
        break;
      }
      width += advances_[c.unicode()];
    }
    estimates_[At(col, row)] = width;
  }

  // Estimates close to a column's largest are measured exactly.
  int Widest(const TqzStringGrid& grid, int col, int rowCount) const {
    double largest = -1;
    for (int r = 0; r < rowCount; ++r) largest = std::max(largest, estimates_[At(col, r)]);
    int widest = 0;
    for (int r = 0; r < rowCount; ++r)
      if (estimates_[At(col, r)] >= 0 && estimates_[At(col, r)] >= largest - 2)
        widest = std::max(widest, metrics_.horizontalAdvance(grid.Cell(col, r)));
    return widest;
  }

private:
  size_t At(int col, int row) const { return static_cast<size_t>(row) * colCount_ + col; }

  QFontMetrics metrics_;
  size_t colCount_;
  std::vector<double> estimates_;
  double advances_[128] = {};
};

}  // namespace

void ShowResultRows(TqzDataGrid& grid, const std::vector<std::vector<std::string>>& rows, int cellCount) {
  const int rowCount = static_cast<int>(rows.size());
  const int colCount = std::max(cellCount, 0) + 1;
  TColumnWidths widths(grid.font(), colCount, rowCount);

  grid.BeginUpdate();
  grid.SetRowCount(rowCount);
  grid.SetColCount(colCount);
  for (int r = 0; r < rowCount; ++r) {
    const std::vector<std::string>& parts = rows[static_cast<size_t>(r)];
    for (int c = 0; c < colCount; ++c) {
      const QString text =
          static_cast<size_t>(c) < parts.size() ? QString::fromStdString(parts[static_cast<size_t>(c)]) : QString();
      grid.SetCell(c, r, text);
      if (!text.isEmpty()) widths.Add(c, r, text);
    }
  }
  grid.EndUpdate();
  for (int c = 0; c < colCount; ++c) grid.SetColWidth(c, widths.Widest(grid, c, rowCount) + kWidthPadding);
}

TResultCellRef ResultCellOfColumn(const TqzStringGrid& grid, int col) {
  return {ToInteger(grid.Cell(col, 0)) - 1, ToInteger(grid.Cell(col, 1)) - 1};
}

}  // namespace orbelin
