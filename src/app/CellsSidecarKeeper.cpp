#include "app/CellsSidecarKeeper.h"

#include <QStandardPaths>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <utility>

#include "analysis/CellsFile.h"
#include "app/CommandGuard.h"
#include "document/CellsAutosave.h"
#include "document/Document.h"

namespace orbelin {

QString CellsUserDataFolder() { return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation); }

TCellsSidecarKeeper::TCellsSidecarKeeper(TDocument& document, QWidget* window, TCellsSidecarOptions options)
    : document_(document), window_(window) {
  if (options.UserDataFolder.empty()) options.UserDataFolder = CellsUserDataFolder().toStdString();
  document_.AddObserver(this);
  document_.EnableCellsSidecar(ProgramCellsFileFormat(), std::move(options));
  timer_.setInterval(std::chrono::milliseconds(kCellsSavePollInterval));
  connect(&timer_, &QTimer::timeout, this, [this] { SaveIfDue(); });
  timer_.start();
}

TCellsSidecarKeeper::~TCellsSidecarKeeper() {
  timer_.stop();
  document_.RemoveObserver(this);
}

void TCellsSidecarKeeper::SaveIfDue() {
  // A tick from an event loop run inside one of the document's operations
  // must not read cells that are half changed; the next tick writes them.
  if (document_.IsBusy()) return;
  try {
    document_.SaveCellsIfDue(std::chrono::steady_clock::now());
  } catch (const std::exception& error) {
    // A timer has nobody to raise to; the user hears of it once, like any other sidecar problem.
    SidecarProblem(error.what());
  }
}

void TCellsSidecarKeeper::SidecarProblem(const std::string& text) {
  problems_ << QString::fromStdString(text);
  if (problems_.size() == 1 && !showing_)
    QMetaObject::invokeMethod(this, [this] { ShowProblems(); }, Qt::QueuedConnection);
}

void TCellsSidecarKeeper::ShowProblems() {
  if (showing_ || problems_.isEmpty()) return;
  // Everything reported until now in one box; what comes while it is up follows in the next.
  showing_ = true;
  const QString text = problems_.join(QStringLiteral("\n\n"));
  problems_.clear();
  ShowWarningMessage(window_, text);
  showing_ = false;
  if (!problems_.isEmpty()) QMetaObject::invokeMethod(this, [this] { ShowProblems(); }, Qt::QueuedConnection);
}

void FinishTestOutlines(TDocument& document) {
  const char* file = std::getenv(kTestOutlinesVariable);
  if (file == nullptr || *file == '\0' || !document.IsOpen()) return;
  try {
    for (const TCellsFileCell& cell : ReadCellsFile(file).Cells) {
      if (cell.Outline.empty()) continue;
      document.GoToFrame(cell.Frame);
      if (!document.StartOutline(cell.Outline.front())) continue;
      for (size_t i = 1; i < cell.Outline.size(); ++i) document.DrawOutlineTo(cell.Outline[i]);
      document.FinishOutline();
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s: %s\n", kTestOutlinesVariable, error.what());
  }
}

}  // namespace orbelin
