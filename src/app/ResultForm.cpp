/*
 * Builds the results window from the main window's actions, fills its grid and saves its table.
 * ShowResults stores the lines, the cell count and the first channel's file name, which
 * SaveResults uses later for the proposed name and the file. A double click maps a grid column to
 * a frame and cell in the document. The form observes the document for its whole life, and empties
 * itself and closes when the images change. Commands run through RunToolCommand, so their
 * exceptions become error messages.
 */
#include "app/ResultForm.h"

#include <QFile>
#include <QFileDialog>
#include <QVBoxLayout>

#include "analysis/MeasurementTable.h"
#include "analysis/ResultTableText.h"
#include "app/MainActions.h"
#include "app/ResultCommands.h"
#include "controls/ResultsGrid.h"
#include "controls/ToolBarBuilder.h"
#include "document/Document.h"

namespace orbelin {

namespace {

constexpr int kFontPixels = 11;
constexpr int kToolBarIcon = 32;

const QString kTabFilter = QStringLiteral("Tab-separated text (*.tsv *.txt)");
const QString kCsvFilter = QStringLiteral("Comma-separated values (*.csv)");

QString AskWithDialog(QWidget* parent, const QString& proposedPath) {
  // The tab filter is preselected, and the dialog writes the user's choice back into chosenFilter,
  // which decides the appended extension.
  QString chosenFilter = kTabFilter;
  const QString path = QFileDialog::getSaveFileName(parent, QStringLiteral("Save results"), proposedPath,
                                                    kTabFilter + QStringLiteral(";;") + kCsvFilter, &chosenFilter);
  // An empty path means the dialog was cancelled and is passed on unchanged.
  return path.isEmpty() ? path : ResultPathWithExtension(path, chosenFilter);
}

}  // namespace

QString ResultPathWithExtension(const QString& path, const QString& chosenFilter) {
  // The match ignores case, so "table.CSV" stays as it is, while "table" with the CSV filter
  // becomes "table.csv".
  for (const char* extension : {".tsv", ".txt", ".csv"})
    if (path.endsWith(QLatin1String(extension), Qt::CaseInsensitive)) return path;
  // Any filter that does not name *.csv falls back to .tsv.
  return path + (chosenFilter.contains(QLatin1String("*.csv")) ? QStringLiteral(".csv") : QStringLiteral(".tsv"));
}

TResultForm::TResultForm(TDocument& document, const TMainActions& actions, QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Window),
      document_(document),
      toolBar_(new QToolBar(this)),
      grid_(new TqzDataGrid(this)),
      saveAction_(new QAction(QStringLiteral("Save results..."), this)),
      exitAction_(new QAction(QStringLiteral("Close"), this)) {
  setWindowTitle(QStringLiteral("Results"));
  QFont tahoma(QStringLiteral("Tahoma"));
  tahoma.setPixelSize(kFontPixels);
  setFont(tahoma);
  // Window-modal with a parent: input to the main window is blocked only while this form is
  // visible.
  setWindowModality(Qt::WindowModal);
  resize(kClientWidth, kClientHeight);

  saveAction_->setObjectName(QStringLiteral("acSaveResults"));
  saveAction_->setIcon(actions[acSaveImage]->icon());
  saveAction_->setShortcut(QKeySequence::Save);
  saveAction_->setStatusTip(QStringLiteral("Save the results to a tab- or comma-separated file."));
  saveAction_->setToolTip(saveAction_->statusTip());
  connect(saveAction_, &QAction::triggered, this, [this] { SaveResults(); });
  exitAction_->setObjectName(QStringLiteral("acExit"));
  exitAction_->setIcon(actions[acExit]->icon());
  exitAction_->setShortcut(Qt::Key_Escape);
  exitAction_->setStatusTip(QStringLiteral("Close the results."));
  exitAction_->setToolTip(exitAction_->statusTip());
  connect(exitAction_, &QAction::triggered, this, &QWidget::close);

  toolBar_->setIconSize({kToolBarIcon, kToolBarIcon});
  toolBar_->setMovable(false);
  BuildToolBar(toolBar_, {actions[acShowGreen], actions[acShowRed], actions[acShowBlue], actions[acShowMagenta],
                          actions[acShowCyan], actions[acShowYellow], actions[acShowGray], "-", actions[acShowMask],
                          actions[acCopyToClipboard], "-", saveAction_, "-", exitAction_});
  // The window's shortcuts work wherever its focus is.
  addActions({saveAction_, exitAction_});

  SetUpResultsGrid(*grid_);
  grid_->OnCellDblClick = [this](TqzStringGrid&, int col, int row) { SelectCellOfColumn(col, row); };

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(toolBar_);
  layout->addWidget(grid_, 1);
  // Paired with RemoveObserver in the destructor.
  document_.AddObserver(this);
}

TResultForm::~TResultForm() { document_.RemoveObserver(this); }

void TResultForm::ShowResults(const TArrayOfStrings& lines, int cellCount) {
  lines_ = lines;
  // A negative count, such as the -1 for no channel kind, is shown as no cells, which also
  // disables saving.
  cellCount_ = std::max(cellCount, 0);
  // Taken now, so a later save names and heads the file after the image these lines came from.
  imageFileName_ = document_.ChannelCount() > 0 ? document_.Channels()[0].FileName : std::string();
  ShowResultRows(*grid_, SplitResultLines(lines_), cellCount_);
  saveAction_->setEnabled(cellCount_ > 0);
}

void TResultForm::ShowModal() {
  show();
  raise();
  activateWindow();
}

void TResultForm::SelectCellOfColumn(int col, int row) {
  // Column 0 is the title column, so it is ignored, and so are negative indices.
  if (col <= 0 || row < 0) return;
  RunToolCommand(this, [&] {
    const TResultCellRef ref = ResultCellOfColumn(*grid_, col);
    document_.SelectCell(ref.Frame, ref.Cell);
  });
}

void TResultForm::SaveResults() {
  RunToolCommand(this, [this] {
    const QString proposed = QString::fromStdString(ProposedResultFileName(imageFileName_, rfTabSeparated));
    const QString path = AskSavePath ? AskSavePath(this, proposed) : AskWithDialog(this, proposed);
    if (path.isEmpty()) return;
    // The path is converted with the file system's encoding. The flag is cleared only when
    // SaveResultTable returns without throwing.
    SaveResultTable(QFile::encodeName(path).toStdString(), imageFileName_, lines_, SystemDecimalSeparator());
    document_.SetResultsNotExported(false);
  });
}

void TResultForm::ImagesChanged() {
  // The table belonged to the images that were just closed or replaced.
  ShowResults({}, 0);
  close();
}

}  // namespace orbelin
