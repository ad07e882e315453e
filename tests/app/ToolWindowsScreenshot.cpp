// Sets the program up for the documentation's screenshot of the tool windows
// (not a test): the assembled windows on an image, the first cells of a
// cells file drawn with the mouse as a user draws them, the histogram and
// results windows opened by their actions, every window beside the main one.
// It then waits to be photographed and ended.
//
//   app_tools_screenshot IMAGE CELLS.json [CELL COUNT]
#include <QAction>
#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <cstdio>

#include "FormTestSupport.h"
#include "analysis/CellsFile.h"
#include "app/ChannelSelector.h"
#include "app/HistogramForm.h"
#include "app/ImageView.h"
#include "app/ProgramWindows.h"
#include "app/QuantifySignalForm.h"
#include "app/ResultForm.h"
#include "document/Document.h"
#include "readers/common/CommonFormatReader.h"
#include "readers/common/CommonFormatRegistration.h"

using namespace orbelin;

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s IMAGE CELLS.json [CELL COUNT]\n", argv[0]);
    return 2;
  }
  SetCommonFormatFrameDimension(fdPositions);
  RegisterCommonFormatReader();
  const QString image = QString::fromLocal8Bit(argv[1]);
  const TCellsFile cells = ReadCellsFile(argv[2]);
  const size_t count = argc > 3 ? static_cast<size_t>(std::max(std::atoi(argv[3]), 0)) : 4;

  TProgramWindows program;
  TQuantifySignalForm& main = program.MainWindow();
  main.SetCommandLine({QString(), image});
  main.move(20, 20);
  program.Show();
  QTimer::singleShot(1500, &main, [&] {
    // The kinds the cells file gives the channels (else the demo field's),
    // chosen in the channel selector as a user chooses them.
    std::vector<TCellsFileChannel> kinds = cells.Channels;
    if (kinds.empty()) kinds = {{"B", daNucleus}, {"G", daGolgi}, {"R", daCentrosome}};
    const TDocument& document = main.Document();
    for (const TCellsFileChannel& kind : kinds)
      for (int32_t c = 0; c < document.ChannelCount() && c < program.Selector().ChannelRowCount(); ++c)
        if (document.Channels()[c].Name == kind.Name) {
          QComboBox& combo = program.Selector().KindCombo(c);
          combo.setCurrentIndex(kind.Kind);
          emit combo.activated(kind.Kind);
        }
    for (size_t i = 0; i < cells.Cells.size() && i < count; ++i)
      test::DrawOutline(main.View()->Canvas(), test::ViewPoints(main, cells.Cells[i].Outline));
    main.Actions()[acShowHistograms]->trigger();
    main.Actions()[acShowResultForm]->trigger();
  });
  // The results window opens centred over the main window; it goes below it.
  QTimer::singleShot(2500, &main, [&] {
    const QRect screen = main.screen()->availableGeometry();
    const int top = main.frameGeometry().bottom() + 12;
    TResultForm& results = program.Results();
    results.move(main.frameGeometry().left(), top);
    results.resize(results.width(), std::min(results.height(), screen.bottom() - top - 10));
  });
  return application.exec();
}
