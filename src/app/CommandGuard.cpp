/*
 * Implements the catch-all around commands and the modal message boxes. RunCommand turns
 * std::bad_alloc, any other std::exception and any other thrown value into an error box and
 * returns false. Every box has the program caption as its title and blocks over parent until it is
 * closed.
 */
#include "app/CommandGuard.h"

#include <QApplication>
#include <QMessageBox>
#include <exception>

#include "app/ProgramInfo.h"

namespace orbelin {

namespace {

// The program's caption, not the application name (that one is the lower-case base name keying the settings).
QString BoxTitle() { return QString::fromLatin1(kBaseCaption); }

}  // namespace

bool RunCommand(QWidget* parent, const std::function<void()>& command) {
  try {
    command();
    return true;
  } catch (const std::bad_alloc&) {
    ShowErrorMessage(parent, QStringLiteral("Out of memory."));
  } catch (const std::exception& error) {
    ShowErrorMessage(parent, QString::fromUtf8(error.what()));
  } catch (...) {
    ShowErrorMessage(parent, QStringLiteral("Unknown error."));
  }
  return false;
}

void ShowErrorMessage(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::Critical, BoxTitle(), text, QMessageBox::Ok, parent);
  box.exec();
}

void ShowMessage(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::Information, BoxTitle(), text, QMessageBox::Ok, parent);
  box.exec();
}

void ShowWarningMessage(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::Warning, BoxTitle(), text, QMessageBox::Ok, parent);
  box.exec();
}

bool AskWarningYesNo(QWidget* parent, const QString& text, const QString& details) {
  QMessageBox box(QMessageBox::Warning, BoxTitle(), text, QMessageBox::Yes | QMessageBox::No, parent);
  // No is the default, so pressing Enter does not confirm the warning.
  box.setDefaultButton(QMessageBox::No);
  // An empty details text adds no "Show Details" button.
  if (!details.isEmpty()) box.setDetailedText(details);
  return box.exec() == QMessageBox::Yes;
}

}  // namespace orbelin
