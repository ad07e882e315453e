/*
 * Merges the measurement tables of many images into one table. Add splits each table's header on
 * tabs and stores each distinct header once, with rows kept as indices into it. The union of
 * column names stays stable-sorted by rank in the full measurement column list. Text then maps
 * each header's positions onto that union and writes one line per cell or one line per column,
 * leaving absent values empty. The full column list is built once by running BuildMeasurementTable
 * on a made-up cell, with one channel of every detection kind.
 */
#include "analysis/BatchTable.h"

#include <algorithm>
#include <memory>

#include "analysis/MeasurementTable.h"
#include "document/PlainCellShapes.h"

namespace orbelin {

namespace {

// Always gives one more part than there are tabs: "a\t\tb" gives "a", "", "b", and an empty line
// gives one empty part.
std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t at; (at = line.find('\t', start)) != std::string::npos; start = at + 1)
    parts.push_back(line.substr(start, at - start));
  parts.push_back(line.substr(start));
  return parts;
}

// Every column the measurement table can have, in its order: the header of
// a one-cell table with every kind assigned.
const std::vector<std::string>& AllMeasurementColumns() {
  // Built on first use and then kept. A static local's initialiser runs once even when first calls
  // happen at the same time.
  static const std::vector<std::string> columns = [] {
    TChannelInfos channels;
    for (int k = daNucleus; k < kDetectionAlgorithmCount; ++k) {
      TChannelInfo channel;
      channel.Algorithm = static_cast<TDetectionAlgorithm>(k);
      channels.Add(channel);
    }
    TFrames frames(1);
    // A triangle with corners (0,0), (2,0), (0,2) only makes the table have a cell. Just its
    // header line is used.
    frames[0].AddCell(std::make_unique<TCellData>(std::make_unique<TPlainCellShapes>(TPoints{{0, 0}, {2, 0}, {0, 2}})));
    TArrayOfStrings lines;
    BuildMeasurementTable(
        frames, channels, [](int32_t) {}, lines, false, '.');
    return SplitTabs(lines.Count() > 0 ? lines[0] : std::string());
  }();
  return columns;
}

size_t ColumnRank(const std::string& name) {
  const auto& all = AllMeasurementColumns();
  // A name that is not in the list ranks as the list's size, after every known name. The stable
  // sort keeps such names in the order they arrived.
  return static_cast<size_t>(std::find(all.begin(), all.end(), name) - all.begin());
}

}  // namespace

void TBatchTable::Add(const std::string& fileName, const TArrayOfStrings& cellRows) {
  // A table with a header but no cell lines adds nothing, not even its columns.
  if (cellRows.Count() < 2) return;
  const std::vector<std::string> header = SplitTabs(cellRows[0]);
  // Identical headers share one index, so each row only records which header laid it out.
  size_t headerIndex = std::find(headers_.begin(), headers_.end(), header) - headers_.begin();
  if (headerIndex == headers_.size()) {
    headers_.push_back(header);
    for (const std::string& name : header)
      if (std::find(columns_.begin(), columns_.end(), name) == columns_.end()) columns_.push_back(name);
    // The measurement table's order; a name it does not know stays after them.
    std::stable_sort(columns_.begin(), columns_.end(),
                     [](const std::string& a, const std::string& b) { return ColumnRank(a) < ColumnRank(b); });
  }
  for (int i = 1; i < cellRows.Count(); ++i) rows_.push_back({fileName, headerIndex, SplitTabs(cellRows[i])});
}

std::string TBatchTable::Text(bool byMeasurement) const {
  if (rows_.empty()) return {};
  // Per image header: where each of the table's columns is in its rows (-1: absent).
  std::vector<std::vector<int>> place(headers_.size(), std::vector<int>(columns_.size(), -1));
  for (size_t h = 0; h < headers_.size(); ++h)
    for (size_t k = 0; k < headers_[h].size(); ++k) {
      const size_t c =
          static_cast<size_t>(std::find(columns_.begin(), columns_.end(), headers_[h][k]) - columns_.begin());
      // Add put every header name into columns_, so c is always in range here.
      place[h][c] = static_cast<int>(k);
    }
  auto value = [&](const TRow& row, size_t column) -> std::string {
    const int at = place[row.header][column];
    // A row shorter than its header gives empty values for its missing fields.
    return at >= 0 && static_cast<size_t>(at) < row.values.size() ? row.values[static_cast<size_t>(at)] : std::string();
  };
  std::string text;
  if (!byMeasurement) {
    text += "File";
    for (const std::string& name : columns_) text += "\t" + name;
    text += "\r\n";
    for (const TRow& row : rows_) {
      text += row.file;
      for (size_t c = 0; c < columns_.size(); ++c) text += "\t" + value(row, c);
      text += "\r\n";
    }
    return text;
  }
  // In the transposed layout, the first line names the file of every cell, then each column gets
  // one line.
  text += "File";
  for (const TRow& row : rows_) text += "\t" + row.file;
  text += "\r\n";
  for (size_t c = 0; c < columns_.size(); ++c) {
    text += columns_[c];
    for (const TRow& row : rows_) text += "\t" + value(row, c);
    text += "\r\n";
  }
  return text;
}

}  // namespace orbelin
