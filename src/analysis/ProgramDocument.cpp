#include "analysis/ProgramDocument.h"

#include "analysis/CellAnalyser.h"

namespace orbelin {

TFrameAnalyserFactory CellAnalyserFactory() {
  return [](const TFrameAnalysisInput& input) { return std::make_unique<TCellAnalyser>(input); };
}

std::unique_ptr<TDocument> CreateProgramDocument(TImageFormats formats) {
  return std::make_unique<TDocument>(std::move(formats), CellAnalyserFactory());
}

}  // namespace orbelin
