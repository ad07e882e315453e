/*
 * Runs the two result commands, each holding the document busy while the measurement table is
 * built and frames are analysed on demand through a callback. Then the text goes to the clipboard
 * or the lines go to the results window. Every message passes through one process-wide hook, which
 * replaces the message boxes when set.
 */
#include "app/ResultCommands.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMessageBox>

#include "analysis/MeasurementTable.h"
#include "app/ResultForm.h"
#include "document/Document.h"

namespace orbelin {

namespace {

TToolMessageHook& MessageHook() {
  // A function-local static, so the hook exists on first use; while it is empty, message boxes are
  // shown.
  static TToolMessageHook hook;
  return hook;
}

TAnalyseFrameFunction AnalyseWith(TDocument& document) {
  // Captures the document by reference, so the function must not outlive the call it is handed to.
  return [&document](int32_t frame) { document.AnalyseFrame(frame, false); };
}

}  // namespace

void SetToolMessageHook(TToolMessageHook hook) { MessageHook() = std::move(hook); }

void ShowToolMessage(QWidget* parent, const QString& text, TToolMessageKind kind) {
  if (MessageHook()) return MessageHook()(parent, text, kind);
  const QString title = QGuiApplication::applicationDisplayName();
  if (kind == tmError)
    QMessageBox::critical(parent, title, text);
  else
    QMessageBox::information(parent, title, text);
}

int CopyResultsToClipboard(TDocument& document, QWidget* parent, bool byCell) {
  TCopiedMeasurements copied;
  {
    // The inner scope ends the busy state before the clipboard is touched and the message is
    // shown.
    TDocument::TBusy busy(document);
    copied = CopyMeasurements(document.Frames(), document.Channels(), AnalyseWith(document), !byCell);
  }
  // A count of 0 or -1 leaves both the clipboard and the export flag alone, but the message is
  // still shown.
  if (copied.CellCount > 0) {
    QGuiApplication::clipboard()->setText(QString::fromStdString(copied.Text));
    document.SetResultsNotExported(false);
  }
  ShowToolMessage(parent, QString::fromStdString(copied.Message));
  return copied.CellCount;
}

int CopyResultsToClipboard(TDocument& document, QWidget* parent) {
  const bool control = QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
  return CopyResultsToClipboard(document, parent, control);
}

int ShowResultsCommand(TDocument& document, TResultForm& form) {
  TArrayOfStrings lines;
  int cells = 0;
  {
    TDocument::TBusy busy(document);
    cells = BuildMeasurementTable(document.Frames(), document.Channels(), AnalyseWith(document), lines, true);
  }
  if (cells <= 0) {
    ShowToolMessage(form.parentWidget(), QString::fromUtf8(cells == 0 ? kNoCellsMessage : kNoKindMessage));
    return cells;
  }
  form.ShowResults(lines, cells);
  form.ShowModal();
  return cells;
}

}  // namespace orbelin
