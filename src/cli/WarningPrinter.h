#pragma once
// Prints the document's reader warnings on standard error while it lives.
#include <cstdio>
#include <string>

#include "document/Document.h"

namespace orbelin::cli {

class TWarningPrinter final : public TDocumentObserver {
public:
  explicit TWarningPrinter(TDocument& document) : document_(document) { document_.AddObserver(this); }
  ~TWarningPrinter() override { document_.RemoveObserver(this); }
  TWarningPrinter(const TWarningPrinter&) = delete;
  TWarningPrinter& operator=(const TWarningPrinter&) = delete;

  // The text starts with the file's name.
  void Warning(const std::string& text) override { std::fprintf(stderr, "warning: %s\n", text.c_str()); }

private:
  TDocument& document_;
};

}  // namespace orbelin::cli
