/*
 * Turns the measurement table's lines into cells and file text, and saves them. The file's
 * extension picks tab- or comma-separated text. Tab-separated text is the clipboard text, while
 * CSV splits each line, converts decimal commas and quotes the fields. Saving writes a side file
 * first and renames it over the target.
 */
#include "analysis/ResultTableText.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "analysis/MeasurementTable.h"
#include "foundation/Exceptions.h"
#include "foundation/FileBaseName.h"

namespace orbelin {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Lowers ASCII letters only, whatever the locale, which is all the ".csv" test needs.
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

TResultCells SplitResultLine(std::string_view line) {
  TResultCells cells;
  size_t cellStart = 0;
  size_t at = 0;
  while (at < line.size()) {
    const char c = line[at];
    // A quote jumps to its partner, so tabs between the two stay inside the cell: a, then
    // "b<tab>c", then d is read as three cells.
    if (c == '"' || c == '\'') {
      const size_t partner = line.find(c, at + 1);
      // Without a partner the quote falls through and is handled as an ordinary character.
      if (partner != std::string_view::npos) {
        at = partner + 1;
        continue;
      }
    }
    if (c == '\t') {
      cells.emplace_back(line.substr(cellStart, at - cellStart));
      cellStart = at + 1;
    }
    ++at;
  }
  // The last cell is always added, so an empty line gives one empty cell and a trailing tab gives
  // an empty last cell.
  cells.emplace_back(line.substr(cellStart));
  return cells;
}

TResultRows SplitResultLines(const TArrayOfStrings& lines) {
  TResultRows rows;
  rows.reserve(static_cast<size_t>(lines.Count()));
  for (const std::string& line : lines.Values()) rows.push_back(SplitResultLine(line));
  return rows;
}

TResultFileFormat ResultFileFormatOf(std::string_view path) {
  // A name shorter than four characters cannot end in ".csv".
  if (path.size() < 4) return rfTabSeparated;
  const std::string_view tail = path.substr(path.size() - 4);
  const char csv[] = ".csv";
  for (size_t i = 0; i < 4; ++i)
    if (LowerAscii(tail[i]) != csv[i]) return rfTabSeparated;
  return rfCommaSeparated;
}

std::string ProposedResultFileName(const std::string& imageFileName, TResultFileFormat format) {
  const char* extension = format == rfCommaSeparated ? ".csv" : ".tsv";
  std::string base = FileBaseName(imageFileName);
  // Without a base name there is no folder either: just "Results.csv" or "Results.tsv".
  if (base.empty()) return std::string("Results") + extension;
  const size_t slash = imageFileName.find_last_of("/\\");
  // The folder keeps its trailing / or \, so the name is appended directly.
  const std::string folder = slash == std::string::npos ? std::string() : imageFileName.substr(0, slash + 1);
  return folder + base + extension;
}

std::string CsvField(std::string_view cell) {
  // Only a comma, quote, CR or LF forces quotes. Tabs and semicolons pass through unquoted.
  if (cell.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(cell);
  std::string field = "\"";
  for (const char c : cell) {
    // Inner quotes are doubled: a"b becomes "a""b".
    if (c == '"') field += '"';
    field += c;
  }
  field += '"';
  return field;
}

std::string WithDotDecimal(std::string_view cell, char decimalSeparator) {
  // The measurement table's reals: leading spaces, an optional minus, digits,
  // the separator, digits.
  size_t at = cell.find_first_not_of(' ');
  // With "." as the separator, or in a cell of blanks or an empty cell, nothing needs converting.
  if (decimalSeparator == '.' || at == std::string_view::npos) return std::string(cell);
  if (cell[at] == '-') ++at;
  const size_t integerStart = at;
  while (at < cell.size() && IsDigit(cell[at])) ++at;
  // At least one integer digit must come right before the separator. "-,5" and "abc" stay as they
  // are.
  if (at == integerStart || at >= cell.size() || cell[at] != decimalSeparator) return std::string(cell);
  const size_t separator = at++;
  const size_t fractionStart = at;
  while (at < cell.size() && IsDigit(cell[at])) ++at;
  // Fraction digits must run to the end of the cell: " 3,14" becomes " 3.14", but "1,2,3" and
  // "3,14 mm" are left alone.
  if (at == fractionStart || at != cell.size()) return std::string(cell);
  std::string number(cell);
  number[separator] = '.';
  return number;
}

std::string ResultTableText(TResultFileFormat format, const std::string& imageFileName, const TArrayOfStrings& lines,
                            char decimalSeparator) {
  // Tab-separated output is exactly the clipboard text, including its own first line.
  if (format == rfTabSeparated) return MeasurementClipboardText(imageFileName, lines);
  std::string text = CsvField(imageFileName);
  for (const std::string& line : lines.Values()) {
    // CR LF goes before each line, so the text has no trailing line break.
    text += "\r\n";
    const TResultCells cells = SplitResultLine(line);
    for (size_t i = 0; i < cells.size(); ++i) {
      if (i > 0) text += ',';
      text += CsvField(WithDotDecimal(cells[i], decimalSeparator));
    }
  }
  return text;
}

void SaveResultTable(const std::string& path, const std::string& imageFileName, const TArrayOfStrings& lines,
                     char decimalSeparator) {
  const std::string text = ResultTableText(ResultFileFormatOf(path), imageFileName, lines, decimalSeparator);
  // Written beside the target under a name nobody uses ("x" creates the file
  // or fails) and moved over the target only when complete.
  std::string partial;
  std::FILE* file = nullptr;
  // Up to 100 names are tried: path.part, then path.part1 to path.part99. The "x" mode makes fopen
  // fail if the name already exists.
  for (int attempt = 0; attempt < 100 && !file; ++attempt) {
    partial = path + ".part" + (attempt > 0 ? std::to_string(attempt) : std::string());
    file = std::fopen(partial.c_str(), "wbx");
  }
  // The error names the target, not the side file.
  if (!file) RaiseErrorFmt<EInOutError>("Cannot create file \"%s\".", path.c_str());
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  const bool closed = std::fclose(file) == 0;
  std::error_code error;
  // The rename happens only after a complete write and a successful close. std::filesystem::rename
  // replaces an existing target.
  if (written && closed) std::filesystem::rename(partial, path, error);
  if (!written || !closed || error) {
    // On any failure the side file is removed and the target is left as it was.
    std::remove(partial.c_str());
    RaiseErrorFmt<EInOutError>("Cannot write file \"%s\".", path.c_str());
  }
}

}  // namespace orbelin
