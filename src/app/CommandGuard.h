#pragma once
// The application's one error handler. Every command of the main window (an
// action, a key, a mouse gesture on the image, a timer tick) runs through
// RunCommand: an exception that leaves the command is shown with its message
// in a message box, and nothing else happens. The document has by then
// released its brackets and left a consistent state (the images stay as they
// were when the error arose), so the user simply carries on.
#include <QString>
#include <functional>

class QWidget;

namespace orbelin {

// Runs command; shows the message of an exception escaping it. True when the
// command ended normally.
bool RunCommand(QWidget* parent, const std::function<void()>& command);

// The message boxes the main window shows: an error (the handler's), a plain
// message ("No analysis method is specified."), a warning, and a warning
// question with Yes and No (true on Yes) whose box may carry details text.
void ShowErrorMessage(QWidget* parent, const QString& text);
void ShowMessage(QWidget* parent, const QString& text);
void ShowWarningMessage(QWidget* parent, const QString& text);
bool AskWarningYesNo(QWidget* parent, const QString& text, const QString& details = QString());

}  // namespace orbelin
