#pragma once
// Where the paths given to the main window's OpenFiles come from: the open
// dialog and the command line.
#include <QString>
#include <QStringList>

class QWidget;

namespace orbelin {

// The open dialog's filter: every supported file first, then each family,
// then all files (Qt's ";;" form).
QString OpenFilesFilter();

// The single-selection open dialog (the file must exist; "tif" is added to a
// name typed without extension). Starts in folder when it is not empty.
// Empty when cancelled.
QString ChooseImageFile(QWidget* parent, const QString& folder);

// The first of command-line parameters 1 to 3 (arguments[0] is the program)
// that names an existing file; empty when none does.
QString CommandLineFile(const QStringList& arguments);

}  // namespace orbelin
