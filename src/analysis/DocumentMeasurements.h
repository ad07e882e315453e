#pragma once
// The copy command on a document: the window puts the text on the clipboard,
// orbelin-cli analyse prints it. One function for both keeps the command
// line's table byte for byte the table the window copies.
#include "analysis/MeasurementTable.h"
#include "document/Document.h"

namespace orbelin {

// CopyMeasurements over the document's frames, each analysed when needed.
// When there is a table its results count as exported (ResultsExported).
TCopiedMeasurements CopyDocumentMeasurements(TDocument& document, bool byMeasurement,
                                             char decimalSeparator = SystemDecimalSeparator());

}  // namespace orbelin
