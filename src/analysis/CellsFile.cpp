/*
 * Reads and writes the JSON text of a cells file. ParseCellsFile parses the text with
 * nlohmann::json and walks the tree key by key, turning values into int32 coordinates, counts,
 * channel kinds and cell outlines. On a bad value it raises EConvertError with the file name and
 * either a line and column or a JSON pointer to that value. CellsFileText goes the other way,
 * building the text by hand so that each channel and each cell sits on one line. ReadCellsFile and
 * WriteCellsFile wrap the two with file input and output, and ProgramCellsFileFormat packs them
 * into a TCellsFileFormat.
 */
#include "analysis/CellsFile.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "document/CellOutline.h"
#include "foundation/Exceptions.h"
#include "foundation/ReplacingFile.h"

namespace orbelin {

namespace {

using nlohmann::json;

// Every value error goes through here, so messages read "name: problem at /cells/2/outline/0",
// with the pointer built up by the callers.
[[noreturn]] void RaiseAt(const std::string& fileName, const std::string& pointer, const std::string& problem) {
  RaiseErrorFmt<EConvertError>("%s: %s at %s", fileName.c_str(), problem.c_str(), pointer.c_str());
}

// Accepts any JSON number that fits int32 and raises otherwise. Each branch ends in RaiseAt, which
// never returns, so control never leaves without a value. Example: 3000000000 is read as unsigned
// and refused, -5 is returned as it is, and 12.7 becomes 13.
int32_t ToInt32(const json& value, const std::string& fileName, const std::string& pointer) {
  // Unsigned first: read as a signed number, 18446744073709551615 would be -1.
  if (value.is_number_unsigned()) {
    if (value.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
      return static_cast<int32_t>(value.get<uint64_t>());
    RaiseAt(fileName, pointer, "number out of range");
  }
  // Integers read from text are stored unsigned unless they carry a minus sign, so here the sign
  // decides the branch.
  if (value.is_number_integer()) {
    const auto v = value.get<int64_t>();
    if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max())
      return static_cast<int32_t>(v);
    RaiseAt(fileName, pointer, "number out of range");
  }
  // Coordinates written by other tools may carry a fraction; they are pixel indices here.
  if (value.is_number_float()) {
    // The range is checked before rounding, so 2147483647.6 is refused rather than rounded down.
    // nearbyint follows the current rounding mode, which rounds halves to even by default, so 2.5
    // becomes 2.
    const double v = value.get<double>();
    if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max())
      return static_cast<int32_t>(std::nearbyint(v));
    RaiseAt(fileName, pointer, "number out of range");
  }
  // Strings, booleans, null, arrays and objects all end here.
  RaiseAt(fileName, pointer, "number expected");
}

// Each coordinate's pointer gets /0 or /1 appended, so an error names the exact element, e.g.
// /cells/3/outline/7/1 for a bad y.
TPoint ToPoint(const json& value, const std::string& fileName, const std::string& pointer) {
  if (!value.is_array() || value.size() != 2) RaiseAt(fileName, pointer, "point [x, y] expected");
  return {ToInt32(value[0], fileName, pointer + "/0"), ToInt32(value[1], fileName, pointer + "/1")};
}

// Finds where the parser stopped, for errors the library reports without a
// place (a number too large for a double).
class TErrorLocator final : public nlohmann::json_sax<json> {
public:
  // The offset the parser reports at its first error; it stays 0 when none is reported.
  size_t position = 0;
  // Every event is accepted, since only the error's position matters.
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
  // Returning false stops sax_parse at the first error, so position keeps that one.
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

// A positive size or count; 0 when the key is absent.
int32_t OptionalCount(const json& root, const char* key, const std::string& fileName) {
  // A present value of 0 or below is an error, even though 0 is what an absent key yields;
  // CellsFileText leaves such keys out instead of writing 0.
  const auto value = root.find(key);
  if (value == root.end()) return 0;
  const std::string at = std::string("/") + key;
  const int32_t count = ToInt32(*value, fileName, at);
  if (count < 1) RaiseAt(fileName, at, "number above 0 expected");
  return count;
}

// A linear search of kDetectionAlgorithmKeys; the matching index is taken as the enum value. When
// no key matches, kind is left unchanged and false is returned.
bool KindOfKey(const std::string& key, TDetectionAlgorithm& kind) {
  for (int k = 0; k < kDetectionAlgorithmCount; ++k)
    if (key == kDetectionAlgorithmKeys[static_cast<size_t>(k)]) {
      kind = static_cast<TDetectionAlgorithm>(k);
      return true;
    }
  return false;
}

// Writes [x, y] with the same spacing as the rest of CellsFileText's output.
void AppendPoint(std::string& text, const TPoint& p) {
  text += '[';
  text += std::to_string(p.x);
  text += ", ";
  text += std::to_string(p.y);
  text += ']';
}

}  // namespace

TCellsFile ParseCellsFile(const std::string& text, const std::string& fileName) {
  json root;
  try {
    // Syntax faults throw parse_error, and other faults such as a number no double holds throw
    // another json::exception; the two are reported differently below.
    root = json::parse(text);
  } catch (const json::parse_error& error) {
    // The library's message ("[json.exception...] parse error at line 2, column 20: ...") has the place.
    const std::string what = error.what();
    // Everything up to and including "] " is the library's tag. A message without it is passed on
    // whole.
    const auto tag = what.find("] ");
    RaiseErrorFmt<EConvertError>("%s: malformed JSON: %s", fileName.c_str(),
                                 tag == std::string::npos ? what.c_str() : what.c_str() + tag + 2);
  } catch (const json::exception&) {
    // A second pass over the text only finds the place, since this exception carries none.
    TErrorLocator locator;
    json::sax_parse(text, &locator);
    RaiseErrorFmt<EConvertError>("%s: number out of range at %s", fileName.c_str(),
                                 LineAndColumn(text, locator.position).c_str());
  }
  if (!root.is_object()) RaiseAt(fileName, "/", "object expected");
  TCellsFile result;
  // A missing version means format 1.
  result.Version = 1;
  if (const auto version = root.find("version"); version != root.end()) {
    result.Version = ToInt32(*version, fileName, "/version");
    if (result.Version < 1) RaiseAt(fileName, "/version", "version below 1");
    // Newer formats are refused outright rather than read in part.
    if (result.Version > kCellsFileVersion)
      RaiseAt(fileName, "/version",
              "format " + std::to_string(result.Version) + " of a newer program (this one reads up to " +
                  std::to_string(kCellsFileVersion) + ")");
  }
  if (const auto image = root.find("image"); image != root.end()) {
    if (!image->is_string()) RaiseAt(fileName, "/image", "text expected");
    result.Image = image->get<std::string>();
  }
  // Missing sizes, frame count or channels leave 0 and an empty list, which CellsFileText in turn
  // leaves out.
  result.Width = OptionalCount(root, "width", fileName);
  result.Height = OptionalCount(root, "height", fileName);
  result.FrameCount = OptionalCount(root, "frames", fileName);
  if (const auto channels = root.find("channels"); channels != root.end()) {
    if (!channels->is_array()) RaiseAt(fileName, "/channels", "array expected");
    for (size_t c = 0; c < channels->size(); ++c) {
      const json& channel = (*channels)[c];
      const std::string at = "/channels/" + std::to_string(c);
      if (!channel.is_object()) RaiseAt(fileName, at, "object expected");
      TCellsFileChannel item;
      const auto name = channel.find("name");
      if (name == channel.end() || !name->is_string()) RaiseAt(fileName, at + "/name", "text expected");
      item.Name = name->get<std::string>();
      // The kind is optional; without it the item keeps TCellsFileChannel's default.
      if (const auto kind = channel.find("kind"); kind != channel.end()) {
        if (!kind->is_string() || !KindOfKey(kind->get<std::string>(), item.Kind))
          RaiseAt(fileName, at + "/kind", "kind expected (none, nucleus, centrosome, golgi, cilium or vesicles)");
      }
      result.Channels.push_back(std::move(item));
    }
  }
  const auto cells = root.find("cells");
  if (cells == root.end()) RaiseAt(fileName, "/", "\"cells\" missing");
  if (!cells->is_array()) RaiseAt(fileName, "/cells", "array expected");
  for (size_t i = 0; i < cells->size(); ++i) {
    const json& cell = (*cells)[i];
    const std::string at = "/cells/" + std::to_string(i);
    if (!cell.is_object()) RaiseAt(fileName, at, "object expected");
    TCellsFileCell item;
    // The frame is only checked for being non-negative; nothing here compares it with the frame
    // count.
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
    // The count is taken from the outline FinishedOutline returns, not from the raw points, so
    // points it drops do not count towards the minimum.
    if (item.Outline.size() < kMinCellVertices) RaiseAt(fileName, at + "/outline", "at least 3 points expected");
    // An absent or null mtoc means no marker.
    if (const auto mtoc = cell.find("mtoc"); mtoc != cell.end() && !mtoc->is_null())
      item.Mtoc = ToPoint(*mtoc, fileName, at + "/mtoc");
    // Read after mtoc so that "manual": false clears a marker given in the same cell; true or an
    // absent key keeps whatever mtoc gave.
    if (const auto manual = cell.find("manual"); manual != cell.end()) {
      if (!manual->is_boolean()) RaiseAt(fileName, at + "/manual", "true or false expected");
      if (!manual->get<bool>()) item.Mtoc.reset();
    }
    result.Cells.push_back(std::move(item));
  }
  return result;
}

TCellsFile ReadCellsFile(const std::string& fileName) {
  // Binary mode passes the bytes unchanged, so the line and column in errors match the file. An
  // empty file still reaches ParseCellsFile and is reported as malformed JSON.
  std::ifstream in(fileName, std::ios::binary);
  if (!in) RaiseErrorFmt<EInOutError>("%s: cannot open the cells file", fileName.c_str());
  std::stringstream text;
  text << in.rdbuf();
  // Only a hard read error counts as failure here.
  if (in.bad()) RaiseErrorFmt<EInOutError>("%s: cannot read the cells file", fileName.c_str());
  return ParseCellsFile(text.str(), fileName);
}

std::string CellsFileText(const TCellsFile& cells) {
  // One cell per line keeps the file readable and easy to edit by hand.
  std::string text;
  // The reserve is only an estimate from the counts; longer text just grows the string.
  text.reserve(256 + cells.Cells.size() * 64 + cells.Channels.size() * 48);
  // The image name goes through json::dump, so quotes, backslashes and control characters are
  // escaped.
  text += "{\n \"version\": " + std::to_string(kCellsFileVersion) + ",\n \"image\": " + json(cells.Image).dump();
  // Width and height are written together or not at all, so a file with only one of them known
  // loses it.
  if (cells.Width > 0 && cells.Height > 0)
    text += ",\n \"width\": " + std::to_string(cells.Width) + ", \"height\": " + std::to_string(cells.Height);
  if (cells.FrameCount > 0) text += ",\n \"frames\": " + std::to_string(cells.FrameCount);
  if (!cells.Channels.empty()) {
    text += ",\n \"channels\": [";
    for (size_t c = 0; c < cells.Channels.size(); ++c) {
      text += c == 0 ? "\n  " : ",\n  ";
      text += "{\"name\": " + json(cells.Channels[c].Name).dump() + ", \"kind\": \"";
      // The modulo keeps the index inside the key table for any Kind value; e.g. a value equal to
      // the table's size writes the first key.
      text += kDetectionAlgorithmKeys[static_cast<size_t>(cells.Channels[c].Kind) % kDetectionAlgorithmKeys.size()];
      text += "\"}";
    }
    text += "\n ]";
  }
  text += ",\n \"cells\": [";
  for (size_t i = 0; i < cells.Cells.size(); ++i) {
    const TCellsFileCell& cell = cells.Cells[i];
    text += i == 0 ? "\n  " : ",\n  ";
    text += "{\"frame\": ";
    text += std::to_string(cell.Frame);
    text += ", \"outline\": [";
    for (size_t k = 0; k < cell.Outline.size(); ++k) {
      if (k > 0) text += ", ";
      AppendPoint(text, cell.Outline[k]);
    }
    text += ']';
    // "manual": true always goes with a marker, so ParseCellsFile reads the marker back instead of
    // clearing it.
    if (cell.Mtoc) {
      text += ", \"mtoc\": ";
      AppendPoint(text, *cell.Mtoc);
      text += ", \"manual\": true";
    }
    text += '}';
  }
  // With no cells the array closes on the same line, giving "cells": [].
  text += cells.Cells.empty() ? "]\n}\n" : "\n ]\n}\n";
  return text;
}

void WriteCellsFile(const std::string& fileName, const TCellsFile& cells) {
  const std::string text = CellsFileText(cells);
  // Commit is reached only after the whole text has been written; a short write raises first.
  TReplacingFile file(fileName);
  if (std::fwrite(text.data(), 1, text.size(), file.File()) != text.size())
    RaiseErrorFmt<EInOutError>("Cannot write file \"%s\".", fileName.c_str());
  file.Commit();
}

// Pairs the parser and the text builder for the document's sidecar.
TCellsFileFormat ProgramCellsFileFormat() { return {ParseCellsFile, CellsFileText}; }

}  // namespace orbelin
