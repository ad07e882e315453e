#include "analysis/CellsFile.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "document/CellOutline.h"
#include "foundation/Exceptions.h"
#include "numeric/Geometry.h"

namespace orbelin {

namespace {

using nlohmann::json;

[[noreturn]] void RaiseAt(const std::string& fileName, const std::string& pointer, const std::string& problem) {
  RaiseErrorFmt<EConvertError>("%s: %s at %s", fileName.c_str(), problem.c_str(), pointer.c_str());
}

int32_t ToInt32(const json& value, const std::string& fileName, const std::string& pointer) {
  // Unsigned first: read as a signed number, 18446744073709551615 would be -1.
  if (value.is_number_unsigned()) {
    if (value.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
      return static_cast<int32_t>(value.get<uint64_t>());
    RaiseAt(fileName, pointer, "number out of range");
  }
  if (value.is_number_integer()) {
    const auto v = value.get<int64_t>();
    if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max())
      return static_cast<int32_t>(v);
    RaiseAt(fileName, pointer, "number out of range");
  }
  // Coordinates written by other tools may carry a fraction; they are pixel indices here.
  if (value.is_number_float()) {
    const double v = value.get<double>();
    if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max())
      return static_cast<int32_t>(std::nearbyint(v));
    RaiseAt(fileName, pointer, "number out of range");
  }
  RaiseAt(fileName, pointer, "number expected");
}

TPoint ToPoint(const json& value, const std::string& fileName, const std::string& pointer) {
  if (!value.is_array() || value.size() != 2) RaiseAt(fileName, pointer, "point [x, y] expected");
  return {ToInt32(value[0], fileName, pointer + "/0"), ToInt32(value[1], fileName, pointer + "/1")};
}

// Finds where the parser stopped, for errors the library reports without a
// place (a number too large for a double).
class TErrorLocator final : public nlohmann::json_sax<json> {
public:
  size_t position = 0;
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return true; }
  bool key(string_t&) override { return true; }
  bool end_object() override { return true; }
  bool start_array(std::size_t) override { return true; }
  bool end_array() override { return true; }
  bool parse_error(std::size_t at, const std::string&, const nlohmann::detail::exception&) override {
    position = at;
    return false;
  }
};

std::string LineAndColumn(const std::string& text, size_t position) {
  position = std::min(position, text.size());
  size_t line = 1, column = 1;
  for (size_t i = 0; i < position; ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

}  // namespace

TCellsFile ParseCellsFile(const std::string& text, const std::string& fileName) {
  json root;
  try {
    root = json::parse(text);
  } catch (const json::parse_error& error) {
    // The library's message ("[json.exception...] parse error at line 2, column 20: ...") has the place.
    const std::string what = error.what();
    const auto tag = what.find("] ");
    RaiseErrorFmt<EConvertError>("%s: malformed JSON: %s", fileName.c_str(),
                                 tag == std::string::npos ? what.c_str() : what.c_str() + tag + 2);
  } catch (const json::exception&) {
    TErrorLocator locator;
    json::sax_parse(text, &locator);
    RaiseErrorFmt<EConvertError>("%s: number out of range at %s", fileName.c_str(),
                                 LineAndColumn(text, locator.position).c_str());
  }
  if (!root.is_object()) RaiseAt(fileName, "/", "object expected");
  TCellsFile result;
  if (const auto image = root.find("image"); image != root.end()) {
    if (!image->is_string()) RaiseAt(fileName, "/image", "text expected");
    result.Image = image->get<std::string>();
  }
  const auto cells = root.find("cells");
  if (cells == root.end()) RaiseAt(fileName, "/", "\"cells\" missing");
  if (!cells->is_array()) RaiseAt(fileName, "/cells", "array expected");
  for (size_t i = 0; i < cells->size(); ++i) {
    const json& cell = (*cells)[i];
    const std::string at = "/cells/" + std::to_string(i);
    if (!cell.is_object()) RaiseAt(fileName, at, "object expected");
    TCellsFileCell item;
    if (const auto frame = cell.find("frame"); frame != cell.end()) {
      item.Frame = ToInt32(*frame, fileName, at + "/frame");
      if (item.Frame < 0) RaiseAt(fileName, at + "/frame", "frame below 0");
    }
    const auto outline = cell.find("outline");
    if (outline == cell.end()) RaiseAt(fileName, at, "\"outline\" missing");
    if (!outline->is_array()) RaiseAt(fileName, at + "/outline", "array expected");
    for (size_t k = 0; k < outline->size(); ++k)
      item.Outline.push_back(ToPoint((*outline)[k], fileName, at + "/outline/" + std::to_string(k)));
    // A cell is an outline of three points or more, as in the drawing tool.
    item.Outline = FinishedOutline(std::move(item.Outline));
    if (item.Outline.size() < kMinCellVertices) RaiseAt(fileName, at + "/outline", "at least 3 points expected");
    if (const auto mtoc = cell.find("mtoc"); mtoc != cell.end() && !mtoc->is_null())
      item.Mtoc = ToPoint(*mtoc, fileName, at + "/mtoc");
    result.Cells.push_back(std::move(item));
  }
  return result;
}

void CheckCellsFitImage(const TCellsFile& cells, const std::string& fileName, int32_t width, int32_t height,
                        int32_t frameCount) {
  const TRect image{0, 0, width, height};
  auto inside = [&image](const TPoint& p) {
    return p.x >= image.left && p.x < image.right && p.y >= image.top && p.y < image.bottom;
  };
  for (size_t i = 0; i < cells.Cells.size(); ++i) {
    const TCellsFileCell& cell = cells.Cells[i];
    if (cell.Frame >= frameCount)
      RaiseErrorFmt<EConvertError>("%s: frame %d at /cells/%zu/frame, the image has %d frames", fileName.c_str(),
                                   cell.Frame, i, frameCount);
    const TRect bounds = PolygonBounds(cell.Outline);
    if (bounds.right <= image.left || bounds.left >= image.right || bounds.bottom <= image.top ||
        bounds.top >= image.bottom)
      RaiseErrorFmt<EConvertError>("%s: cell %zu lies outside the %d x %d image at /cells/%zu/outline",
                                   fileName.c_str(), i, width, height, i);
    if (cell.Mtoc && !inside(*cell.Mtoc))
      RaiseErrorFmt<EConvertError>(
          "%s: the MTOC marker (%d, %d) of cell %zu lies outside the %d x %d image at /cells/%zu/mtoc",
          fileName.c_str(), cell.Mtoc->x, cell.Mtoc->y, i, width, height, i);
  }
}

TCellsFile ReadCellsFile(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) RaiseErrorFmt<EInOutError>("%s: cannot open the cells file", fileName.c_str());
  std::stringstream text;
  text << in.rdbuf();
  if (in.bad()) RaiseErrorFmt<EInOutError>("%s: cannot read the cells file", fileName.c_str());
  return ParseCellsFile(text.str(), fileName);
}

std::string CellsFileText(const TCellsFile& cells) {
  // One cell per line keeps the file readable and easy to edit by hand.
  std::string text = "{\n \"image\": " + json(cells.Image).dump() + ",\n \"cells\": [";
  for (size_t i = 0; i < cells.Cells.size(); ++i) {
    const TCellsFileCell& cell = cells.Cells[i];
    text += i == 0 ? "\n  " : ",\n  ";
    text += "{\"frame\": " + std::to_string(cell.Frame) + ", \"outline\": [";
    for (size_t k = 0; k < cell.Outline.size(); ++k) {
      if (k > 0) text += ", ";
      text += "[" + std::to_string(cell.Outline[k].x) + ", " + std::to_string(cell.Outline[k].y) + "]";
    }
    text += "]";
    if (cell.Mtoc) text += ", \"mtoc\": [" + std::to_string(cell.Mtoc->x) + ", " + std::to_string(cell.Mtoc->y) + "]";
    text += "}";
  }
  text += cells.Cells.empty() ? "]\n}\n" : "\n ]\n}\n";
  return text;
}

void WriteCellsFile(const std::string& fileName, const TCellsFile& cells) {
  const std::string text = CellsFileText(cells);
  std::ofstream out(fileName, std::ios::binary);
  if (!out) RaiseErrorFmt<EInOutError>("Cannot create file \"%s\".", fileName.c_str());
  out << text;
  out.close();
  if (!out) RaiseErrorFmt<EInOutError>("Cannot write file \"%s\".", fileName.c_str());
}

}  // namespace orbelin
