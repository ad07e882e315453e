#include "analysis/BatchTable.h"

#include <algorithm>

namespace orbelin {

namespace {

std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t at; (at = line.find('\t', start)) != std::string::npos; start = at + 1)
    parts.push_back(line.substr(start, at - start));
  parts.push_back(line.substr(start));
  return parts;
}

}  // namespace

void TBatchTable::Add(const std::string& fileName, const TArrayOfStrings& cellRows) {
  if (cellRows.Count() < 2) return;
  const std::vector<std::string> header = SplitTabs(cellRows[0]);
  size_t headerIndex = std::find(headers_.begin(), headers_.end(), header) - headers_.begin();
  if (headerIndex == headers_.size()) {
    headers_.push_back(header);
    // A new column goes right after the column it follows in this image's
    // table, which keeps every group where the measurement table puts it.
    size_t insertAt = 0;
    for (const std::string& name : header) {
      const auto known = std::find(columns_.begin(), columns_.end(), name);
      if (known != columns_.end()) {
        insertAt = static_cast<size_t>(known - columns_.begin()) + 1;
      } else {
        columns_.insert(columns_.begin() + static_cast<std::ptrdiff_t>(insertAt), name);
        ++insertAt;
      }
    }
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
      place[h][c] = static_cast<int>(k);
    }
  auto value = [&](const TRow& row, size_t column) -> std::string {
    const int at = place[row.header][column];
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
