#pragma once
// The measurement table's lines as cells, and as the text of a saved file:
// tab-separated exactly as on the clipboard, or comma-separated for
// spreadsheets that open .csv files, quoted where needed and with "." as the
// decimal separator whatever the system's is.
#include <string>
#include <string_view>
#include <vector>

#include "foundation/ArrayOfStrings.h"

namespace orbelin {

using TResultCells = std::vector<std::string>;
using TResultRows = std::vector<TResultCells>;

// The cells of one line: split at tabs, except tabs inside a pair of " or '
// quotes (the quotes stay in the cell). A quote without a partner later in
// the line is an ordinary character.
TResultCells SplitResultLine(std::string_view line);
TResultRows SplitResultLines(const TArrayOfStrings& lines);

enum TResultFileFormat : uint8_t { rfTabSeparated, rfCommaSeparated };

// ".csv" in any case is comma-separated; every other name, .tsv and .txt
// among them, is tab-separated.
TResultFileFormat ResultFileFormatOf(std::string_view path);

// The image's folder and bare name with the format's extension
// ("/data/cell.nd2" gives "/data/cell.tsv"); "Results" when there is no image.
std::string ProposedResultFileName(const std::string& imageFileName, TResultFileFormat format);

// One comma-separated field: quoted when it holds a comma, a quote or a line
// break, with inner quotes doubled.
std::string CsvField(std::string_view cell);

// A cell written as a number with decimalSeparator (as the measurement
// table writes reals, " 3,14") with "." in its place; every other cell as it is.
std::string WithDotDecimal(std::string_view cell, char decimalSeparator);

// The file's text: the image's file name on the first line, then the table's
// lines, joined by CR LF. Tab-separated it is the clipboard text; comma-
// separated it holds the same cells, numbers with ".".
std::string ResultTableText(TResultFileFormat format, const std::string& imageFileName, const TArrayOfStrings& lines,
                            char decimalSeparator);

// Writes the text to path in the format its name gives. The file appears
// whole or not at all: a failed save leaves an existing file as it was.
// Raises EInOutError when the file cannot be written.
void SaveResultTable(const std::string& path, const std::string& imageFileName, const TArrayOfStrings& lines,
                     char decimalSeparator);

}  // namespace orbelin
