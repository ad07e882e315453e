#pragma once
// The main window's part in keeping hand-drawn cells beside the image: it
// turns the document's cells sidecar on, drives its autosave from a timer,
// and shows what goes wrong with it. The document itself writes at once on a
// frame change, on closing and before opening other files, and restores the
// cells of every image it opens; its status texts (cells restored, cells kept
// in the user's folder) reach the status bar through the window's observer.
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include "document/CellsSidecar.h"
#include "document/DocumentObserver.h"

class QWidget;

namespace orbelin {

class TDocument;

// The per-user folder for the cells of images in folders that cannot be
// written: QStandardPaths' AppDataLocation of the running application.
QString CellsUserDataFolder();

class TCellsSidecarKeeper : public QObject, private TDocumentObserver {
public:
  // Enables the document's sidecar in the program's cells format (an empty
  // options.UserDataFolder becomes CellsUserDataFolder()) and starts the
  // autosave timer. Problems are shown in message boxes over window.
  TCellsSidecarKeeper(TDocument& document, QWidget* window, TCellsSidecarOptions options = {});
  ~TCellsSidecarKeeper() override;
  TCellsSidecarKeeper(const TCellsSidecarKeeper&) = delete;
  TCellsSidecarKeeper& operator=(const TCellsSidecarKeeper&) = delete;

  // One tick of the autosave timer (tests call it to skip the wait).
  void SaveIfDue();
  const QTimer& Timer() const { return timer_; }

private:
  // TDocumentObserver. The document may be in the middle of an operation, so
  // the message box comes after it ended.
  void SidecarProblem(const std::string& text) override;
  void ShowProblems();

  TDocument& document_;
  QWidget* window_;
  QTimer timer_;
  QStringList problems_;
  bool showing_ = false;
};

// --- For tests only ----------------------------------------------------------
// Tests that start the real program as a separate process cannot move its
// mouse. When this environment variable names a cells file (the format
// orbelin-cli analyse --cells reads), the window draws each of its outlines
// as a user would (press, drag through the vertices, finish) right after
// opening the command line's file. Users have no reason to set it.
inline constexpr const char* kTestOutlinesVariable = "ORBELIN_TEST_FINISH_OUTLINES";
// Draws and finishes the outlines of the cells file named by
// kTestOutlinesVariable on their frames; nothing when it is unset or no
// image is open. A file that cannot be read is reported on standard error.
void FinishTestOutlines(TDocument& document);

}  // namespace orbelin
