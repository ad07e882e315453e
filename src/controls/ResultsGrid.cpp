#include "controls/ResultsGrid.h"

#include <QFontMetrics>
#include <QHash>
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

void ShowResultRows(TqzDataGrid& grid, const std::vector<std::vector<std::string>>& rows, int cellCount) {
  const int rowCount = static_cast<int>(rows.size());
  const int colCount = std::max(cellCount, 0) + 1;
  std::vector<int> widths(static_cast<size_t>(colCount), 0);
  const QFontMetrics metrics(grid.font());
  // Most texts repeat ("0", "0.00", the frame numbers): measure each once.
  QHash<QString, int> measured;
  measured.reserve(1024);

  grid.BeginUpdate();
  grid.SetRowCount(rowCount);
  grid.SetColCount(colCount);
  for (int r = 0; r < rowCount; ++r) {
    const std::vector<std::string>& parts = rows[static_cast<size_t>(r)];
    for (int c = 0; c < colCount; ++c) {
      const QString text =
          static_cast<size_t>(c) < parts.size() ? QString::fromStdString(parts[static_cast<size_t>(c)]) : QString();
      grid.SetCell(c, r, text);
      if (text.isEmpty()) continue;
      auto found = measured.constFind(text);
      if (found == measured.constEnd()) found = measured.insert(text, metrics.horizontalAdvance(text));
      widths[static_cast<size_t>(c)] = std::max(widths[static_cast<size_t>(c)], found.value());
    }
  }
  grid.EndUpdate();
  for (int c = 0; c < colCount; ++c) grid.SetColWidth(c, widths[static_cast<size_t>(c)] + kWidthPadding);
}

TResultCellRef ResultCellOfColumn(const TqzStringGrid& grid, int col) {
  return {ToInteger(grid.Cell(col, 0)) - 1, ToInteger(grid.Cell(col, 1)) - 1};
}

}  // namespace orbelin
