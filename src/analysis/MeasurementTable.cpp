/*
 * Turns every cell of every frame into lines of tab-separated text for the copy command.
 * BuildMeasurementTable walks the frames in order, lets analyseFrame refresh each one, then calls
 * StartCell and AddCell for each cell. TCellColumns decides which columns a cell gets and in what
 * order, and TTableAssembler places each value into either layout. CopyMeasurements turns the
 * count that comes back into clipboard text and a message. FormatMeasurement formats every real
 * value with the asked decimal separator.
 */
#include "analysis/MeasurementTable.h"

#include <clocale>
#include <cstdio>
#include <string_view>
#include <vector>

#include "document/CellData.h"
#include "foundation/Exceptions.h"
#include "numeric/Geometry.h"

namespace orbelin {

namespace {

// Fills the lines column by column in either layout; cols counts the columns
// of the first cell, which fixes the table's shape.
class TTableAssembler {
public:
  // Clearing here means a table always starts empty, even when lines already holds an earlier
  // table.
  TTableAssembler(TArrayOfStrings& lines, bool byMeasurement) : lines_(lines), byMeasurement_(byMeasurement) {
    lines_.Clear();
  }

  void StartCell() {
    ++cells_;
    if (byMeasurement_)
      line_ = 0;
    else
      lines_.SetCount(cells_ + 1);
  }

  // The first cell fixes the shape, creating one line per column or one header entry per column.
  // Later cells only append values. For example, two cells in the per-measurement layout give the
  // line "Image\t1\t1", while the per-cell layout gives the header "Image\tCell#\t..." and the
  // rows "1\t1\t...".
  void AddColumn(const char* name, const std::string& text) {
    if (byMeasurement_) {
      if (cells_ == 1) {
        ++columns_;
        lines_.SetCount(columns_);
        lines_[columns_ - 1] = name;
      }
      // A later cell never has more columns than the first: the groups depend only on the channels.
      if (line_ < lines_.Count()) lines_[line_] += "\t" + text;
      ++line_;
    } else {
      if (cells_ == 1) {
        ++columns_;
        std::string& header = lines_[0];
        header += header.empty() ? std::string(name) : "\t" + std::string(name);
      }
      std::string& row = lines_[cells_];
      row += row.empty() ? text : "\t" + text;
    }
  }

  int Cells() const { return cells_; }
  int Columns() const { return columns_; }

private:
  TArrayOfStrings& lines_;
  bool byMeasurement_;
  // cells_ counts the cells started so far, and columns_ counts only the first cell's columns.
  // line_ is the next measurement line of the current cell and is used only in the per-measurement
  // layout.
  int cells_ = 0;
  int columns_ = 0;
  int line_ = 0;
};

// Per-channel values; a channel beyond the arrays (never analysed) reads as 0.
template <class T>
T At(const std::vector<T>& values, int32_t channel) {
  // A negative channel also reads as the default value, so kinds without a channel never index the
  // arrays.
  return channel >= 0 && static_cast<size_t>(channel) < values.size() ? values[static_cast<size_t>(channel)] : T{};
}

// Writes one cell's values in a fixed column order: the five cell columns always come first, then
// one group per kind that has a channel. The per-measurement layout matches values to lines by
// position, so every cell must follow the same order.
class TCellColumns {
public:
  TCellColumns(TTableAssembler& table, char decimalSeparator) : table_(table), separator_(decimalSeparator) {}

  void Integer(const char* name, uint64_t value) { table_.AddColumn(name, std::to_string(value)); }
  void Integer(const char* name, int64_t value) { table_.AddColumn(name, std::to_string(value)); }
  void Real0(const char* name, double value) { table_.AddColumn(name, FormatMeasurement(value, 0, separator_)); }
  void Real2(const char* name, double value) { table_.AddColumn(name, FormatMeasurement(value, 2, separator_)); }

  // kinds holds the channel index of each analysis kind, or a negative value when no channel has
  // that kind.
  void AddCell(int32_t frame, int32_t index, const TCellData& cell, const TAlgorithmChannels& kinds) {
    const int32_t n = kinds[daNucleus];
    const int32_t m = kinds[daCentrosome];
    const int32_t g = kinds[daGolgi];
    const int32_t c = kinds[daCilium];
    const int32_t v = kinds[daVesicles];
    const bool withNucleus = n >= 0;

    const TPointD centre = PolygonCentroid(cell.OutlinePoints());
    // Image and Cell# are shown 1-based, while frame and index are 0-based.
    Integer("Image", static_cast<int64_t>(frame) + 1);
    Integer("Cell#", static_cast<int64_t>(index) + 1);
    Real0("Cell center-X", centre.x);
    Real0("Cell center-Y", centre.y);
    Real0("Cell size", PolygonArea(cell.OutlinePoints()));

    if (withNucleus) {
      Real0("Nucleus center-X", At(cell.SignalCentroid, n).x);
      Real0("Nucleus center-Y", At(cell.SignalCentroid, n).y);
      Integer("Nuclear size", uint64_t{At(cell.ObjectSize, n)});
      Integer("Nuclear total signal", At(cell.TotalSignal, n));
      Real2("Nucleus to boundary", At(cell.SignalBoundaryDistance, n));
      Real2("Nucleus to cell center", At(cell.SignalCenterDistance, n));
    }

    if (m >= 0) {
      Integer("MTOC center-X", int64_t{cell.MtocPosition.x});
      Integer("MTOC center-Y", int64_t{cell.MtocPosition.y});
      // The value is 1 when the stored MTOC position differs from the detected one, i.e. the
      // marker no longer sits where detection put it.
      Integer("Manual correction", uint64_t{cell.MtocPosition == cell.MtocDetected ? 0u : 1u});
      Integer("MTOC size", uint64_t{At(cell.ObjectSize, m)});
      Integer("MTOC total signal", At(cell.TotalSignal, m));
      Real2("MTOC to boundary", At(cell.SignalBoundaryDistance, m));
      Real2("MTOC to cell center", At(cell.SignalCenterDistance, m));
      // The four nucleus relations appear only when a nucleus channel exists, so the column count
      // depends on the channels and not on the cell.
      if (withNucleus)
        NucleusRelations(cell, m, "MTOC size on nucleus", "MTOC signal on nucleus", "MTOC to nucleus",
                         "MTOC to nuclear center");
    }

    if (c >= 0) {
      Real0("Cilium center-X", At(cell.SignalCentroid, c).x);
      Real0("Cilium center-Y", At(cell.SignalCentroid, c).y);
      Integer("Cilium size", uint64_t{At(cell.ObjectSize, c)});
      Real2("Cilium length", At(cell.CiliumLength, c));
      Integer("Cilium total signal", At(cell.TotalSignal, c));
      Real2("Cilium to boundary", At(cell.SignalBoundaryDistance, c));
      Real2("Cilium to cell center", At(cell.SignalCenterDistance, c));
      if (withNucleus)
        NucleusRelations(cell, c, "Cilium size on nucleus", "Cilium signal on nucleus", "Cilium to nucleus",
                         "Cilium to nuclear center");
    }

    if (g >= 0) {
      Real0("Golgi center-X", At(cell.SignalCentroid, g).x);
      Real0("Golgi center-Y", At(cell.SignalCentroid, g).y);
      Integer("Golgi count", uint64_t{At(cell.ObjectCount, g)});
      Integer("Golgi size", uint64_t{At(cell.ObjectSize, g)});
      Integer("Golgi total signal", At(cell.TotalSignal, g));
      Real2("Golgi to boundary", At(cell.SignalBoundaryDistance, g));
      Real2("Golgi to cell center", At(cell.SignalCenterDistance, g));
      if (withNucleus) {
        NucleusRelations(cell, g, "Golgi size on nucleus", "Golgi signal on nucleus", "Golgi to nucleus",
                         "Golgi to nuclear center");
        // The coverage angle needs the nuclear rim, so like the relations it is written only with
        // a nucleus channel.
        Real2("Golgi-nuclear coverage angle", At(cell.CoverageAngle, g));
      }
    }

    // In the vesicle group, count, size and signal come before the centre, unlike the order of the
    // other groups.
    if (v >= 0) {
      Integer("Vesicle count", uint64_t{At(cell.ObjectCount, v)});
      Integer("Vesicle size", uint64_t{At(cell.ObjectSize, v)});
      Integer("Vesicle total signal", At(cell.TotalSignal, v));
      Real0("Vesicle center-X", At(cell.SignalCentroid, v).x);
      Real0("Vesicle center-Y", At(cell.SignalCentroid, v).y);
      Real2("Vesicle to boundary", At(cell.SignalBoundaryDistance, v));
      Real2("Vesicle to cell center", At(cell.SignalCenterDistance, v));
      if (withNucleus) {
        NucleusRelations(cell, v, "Vesicle size on nucleus", "Vesicle signal on nucleus", "Vesicle to nucleus",
                         "Vesicle to nuclear center");
        Real2("Vesicle-nuclear coverage angle", At(cell.CoverageAngle, v));
      }
    }
  }

private:
  // Adds the four columns that relate channel's objects to the nucleus: size and signal on the
  // nucleus, and the signal-weighted distances to the nucleus and to its centre.
  void NucleusRelations(const TCellData& cell, int32_t channel, const char* sizeName, const char* signalName,
                        const char* distanceName, const char* centreName) {
    Integer(sizeName, uint64_t{At(cell.SizeOnNucleus, channel)});
    Integer(signalName, At(cell.SignalOnNucleus, channel));
    Real2(distanceName, At(cell.SignalNucleusDistance, channel));
    Real2(centreName, At(cell.SignalNuclearCenterDistance, channel));
  }

  TTableAssembler& table_;
  char separator_;
};

}  // namespace

// Falls back to '.' when localeconv gives no separator or an empty one.
char SystemDecimalSeparator() {
  const std::lconv* conventions = std::localeconv();
  return conventions && conventions->decimal_point && conventions->decimal_point[0] ? conventions->decimal_point[0]
                                                                                    : '.';
}

// The width of decimals + 2 only pads short values; wider values are never cut, so 12.5 with 2
// decimals is "12.50".
std::string FormatMeasurement(double value, int decimals, char decimalSeparator) {
  char text[400];  // room for the widest double in fixed notation
  const int length = std::snprintf(text, sizeof text, "%*.*f", decimals + 2, decimals, value);
  if (length < 0) return std::string();
  // snprintf returns the length it would have written, so the length is clamped to what the buffer
  // actually holds.
  std::string result(text, static_cast<size_t>(length) < sizeof text ? static_cast<size_t>(length) : sizeof text - 1);
  // snprintf writes the C locale's separator; put the asked one in its place.
  const char written = SystemDecimalSeparator();
  // Only the first separator is replaced, and fixed notation has at most one. With 0 decimals
  // there is none, and the text stays as it is.
  if (written != decimalSeparator)
    if (const size_t at = result.find(written); at != std::string::npos) result[at] = decimalSeparator;
  return result;
}

// The channel kinds are worked out once, before any frame is analysed. An empty analyseFrame skips
// the analysis step, and the frames are then listed as they are.
int BuildMeasurementTable(const TFrames& frames, const TChannelInfos& channels,
                          const TAnalyseFrameFunction& analyseFrame, TArrayOfStrings& lines, bool byMeasurement,
                          char decimalSeparator) {
  const TAlgorithmChannels kinds = channels.AlgorithmChannels();
  TTableAssembler table(lines, byMeasurement);
  TCellColumns columns(table, decimalSeparator);
  for (size_t f = 0; f < frames.size(); ++f) {
    const auto frame = static_cast<int32_t>(f);
    if (analyseFrame) analyseFrame(frame);
    const TCellDatas& cells = frames[f].Cells;
    for (size_t i = 0; i < cells.size(); ++i) {
      table.StartCell();
      columns.AddCell(frame, static_cast<int32_t>(i), *cells[i], kinds);
    }
  }
  // Columns() counts only the first cell's columns. Five or fewer means only the cell columns were
  // written, which means no channel has a kind.
  if (table.Cells() == 0) return 0;
  if (table.Columns() <= 5) return -1;
  return table.Cells();
}

std::string MeasurementClipboardText(const std::string& fileName, const TArrayOfStrings& lines) {
  return fileName + "\r\n" + lines.JoinAll("\r\n");
}

// The clipboard text starts with the first channel's file name, or an empty line when there are no
// channels.
TCopiedMeasurements CopyMeasurements(const TFrames& frames, const TChannelInfos& channels,
                                     const TAnalyseFrameFunction& analyseFrame, bool byMeasurement,
                                     char decimalSeparator) {
  TCopiedMeasurements result;
  TArrayOfStrings lines;
  result.CellCount = BuildMeasurementTable(frames, channels, analyseFrame, lines, byMeasurement, decimalSeparator);
  if (result.CellCount == 0) {
    result.Message = kNoCellsMessage;
  } else if (result.CellCount < 0) {
    result.Message = kNoKindMessage;
  } else {
    // Text is filled only here; on 0 or -1 it stays empty and only the message is set.
    result.Text = MeasurementClipboardText(channels.Count() > 0 ? channels[0].FileName : std::string(), lines);
    result.Message = FormatText("Measurements of %d cells have been copied to the clipboard.", result.CellCount);
  }
  return result;
}

}  // namespace orbelin
