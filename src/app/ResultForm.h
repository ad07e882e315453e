#pragma once
// The results window ("Results"): the measurement table in a grid, one
// column per analysed cell with its frame and cell numbers in the two title
// rows. A double click on a cell's column shows that cell in the main window.
// Its tool bar repeats the main window's channel, mask and copy actions, so
// the display behind it can be changed while it is open, and saves the table.
//
// It opens window-modal over the main window: the table stays the analysis
// of the moment it was opened, as no cell can be drawn or edited meanwhile,
// while double clicks still move the main window to the chosen cell and the
// main window repaints behind it. Destroy it before the document.
#include <QAction>
#include <QString>
#include <QToolBar>
#include <QWidget>
#include <functional>

#include "document/DocumentObserver.h"
#include "foundation/ArrayOfStrings.h"

namespace orbelin {

class TDocument;
class TMainActions;
class TqzDataGrid;

class TResultForm : public QWidget, private TDocumentObserver {
public:
  static constexpr int kClientWidth = 656;
  static constexpr int kClientHeight = 436;

  // mainWindow: the window it is modal to (and centred over).
  TResultForm(TDocument& document, const TMainActions& actions, QWidget* mainWindow);
  ~TResultForm() override;

  // Fills the grid: line i is row i, split at tabs outside quotes, with
  // cellCount + 1 columns; every column as wide as its widest text + 8.
  void ShowResults(const TArrayOfStrings& lines, int cellCount);
  // Shows the window modal to the main window and returns at once.
  void ShowModal();

  TqzDataGrid& Grid() const { return *grid_; }
  QToolBar& ToolBar() const { return *toolBar_; }
  const TArrayOfStrings& Lines() const { return lines_; }
  int CellCount() const { return cellCount_; }
  // "Save results..." and the window's own exit button.
  QAction* SaveAction() const { return saveAction_; }
  QAction* ExitAction() const { return exitAction_; }

  // Asks where to save (a file dialog); returns the chosen path with the
  // chosen type's extension, or empty when cancelled. Tests replace it.
  std::function<QString(QWidget* parent, const QString& proposedPath)> AskSavePath;
  // "Save results...": the table as the image's name proposes, tab-separated
  // (.tsv, .txt) or comma-separated (.csv); an existing file is replaced only
  // when the new one is written whole. Clears ResultsNotExported.
  void SaveResults();
  // The double-click command for a grid cell (the title column does nothing).
  void SelectCellOfColumn(int col, int row);

private:
  void ImagesChanged() override;

  TDocument& document_;
  QToolBar* toolBar_;
  TqzDataGrid* grid_;
  QAction* saveAction_;
  QAction* exitAction_;
  TArrayOfStrings lines_;
  int cellCount_ = 0;
  std::string imageFileName_;
};

// The save dialog's answer made usable: the extension of the chosen type is
// appended when the name has none of the table's extensions.
QString ResultPathWithExtension(const QString& path, const QString& chosenFilter);

}  // namespace orbelin
