#pragma once
// The two result commands of the main window, as plain functions its actions
// call, and the way the tool windows show a message.
//
//   connect(actions[acCopyToClipboard], &QAction::triggered, this,
//           [this] { CopyResultsToClipboard(*document_, this); });
//   connect(actions[acShowResultForm], &QAction::triggered, this,
//           [this] { ShowResultsCommand(*document_, *resultForm_); });
//
// Both bring the analysis of every frame up to date first (busy meanwhile);
// an analysis error is raised to the caller as the commands do everywhere.
#include <QString>
#include <exception>
#include <functional>

class QWidget;

namespace orbelin {

class TDocument;
class TResultForm;

// --- Messages ------------------------------------------------------------

enum TToolMessageKind : uint8_t { tmInformation, tmError };

// Shows a message box over parent, or hands the text to the hook when one is
// set (tests record the texts; the main window may route them its own way).
using TToolMessageHook = std::function<void(QWidget* parent, const QString& text, TToolMessageKind kind)>;
void SetToolMessageHook(TToolMessageHook hook);
void ShowToolMessage(QWidget* parent, const QString& text, TToolMessageKind kind = tmInformation);

// Runs a command from a widget's signal: Qt must not see an exception, so an
// error it raises is shown as a message instead.
template <class Command>
void RunToolCommand(QWidget* parent, Command&& command) {
  try {
    command();
  } catch (const std::exception& error) {
    ShowToolMessage(parent, QString::fromStdString(error.what()), tmError);
  }
}

// --- The commands --------------------------------------------------------

// "Copy result to clipbaord": the measurement table on the clipboard as text
// for a spreadsheet, the image's file name first, lines joined by CR LF; one
// line per measurement, or with byCell one line per cell. Then the message
// "Measurements of %d cells have been copied to the clipboard." and
// ResultsNotExported cleared. Without cells, or without a channel given a
// kind, its message instead and the clipboard is left alone. Returns the
// cell count (0 and -1 for those two cases).
int CopyResultsToClipboard(TDocument& document, QWidget* parent, bool byCell);
// The same with byCell from the Ctrl key held down at this moment.
int CopyResultsToClipboard(TDocument& document, QWidget* parent);

// "Results...": the table, one line per measurement, goes to the results
// window, which is then shown window-modal over the main window (the call
// returns at once; see ShowModal). Without cells, or without a channel given
// a kind, the message instead. Returns the cell count.
int ShowResultsCommand(TDocument& document, TResultForm& form);

}  // namespace orbelin
