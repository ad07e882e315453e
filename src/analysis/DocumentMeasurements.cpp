/*
 * Runs CopyMeasurements over the document's frames, bringing each frame's analysis up to date
 * through the document first.
 */
#include "analysis/DocumentMeasurements.h"

namespace orbelin {

TCopiedMeasurements CopyDocumentMeasurements(TDocument& document, bool byMeasurement, char decimalSeparator) {
  TCopiedMeasurements table = CopyMeasurements(
      document.Frames(), document.Channels(), [&document](int32_t frame) { document.AnalyseFrame(frame, false); },
      byMeasurement, decimalSeparator);
  // A result of -1 (cells but no kind) does not mark the results exported.
  if (table.CellCount > 0) document.ResultsExported();
  return table;
}

}  // namespace orbelin
