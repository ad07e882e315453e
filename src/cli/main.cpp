// orbelin-cli: the program's core without its windows, for scripts and checks.
#include <cstdio>
#include <cstring>
#include <exception>

#include "cli/Commands.h"
#include "cli/PictureReaderLoading.h"
#include "readers/common/PictureReaderModule.h"

namespace {

// One dispatch entry: name must equal the first argument exactly, synopsis is a line of the usage
// text, and run gets the arguments after the command name and returns the exit code.
struct TCommand {
  const char* name;
  const char* synopsis;
  int (*run)(const orbelin::cli::TArguments&);
};

// Usage lists the commands in this order, and the first entry whose name matches is run.
const TCommand kCommands[] = {
    {"info", "info [--json] FILE...   describe image files", orbelin::cli::RunInfo},
    {"plane", "plane FILE --position P --channel C [--time T] [--plane Z] --out plane.pgm  write one 16-bit plane",
     orbelin::cli::RunPlane},
    {"render",
     "render FILE... [--frame N] [--contrast FRACTION] [--gray] [--half] --out out.png  draw a frame's composite",
     orbelin::cli::RunRender},
    {"analyse",
     "analyse FILE... [--cells cells.json] [--kind NAME_OR_INDEX=KIND ...] [--by-cell] [--out table.tsv]  measure "
     "the cells (saved with the image unless --cells)",
     orbelin::cli::RunAnalyse},
    {"batch", "batch PATH... [--out table.tsv] [--by-cell]  one table of every image with saved cells",
     orbelin::cli::RunBatch},
    {"demo", "demo OUTDIR [--seed N] [--size 1024] [--cells 12]  write a synthetic image with its cells and truth",
     orbelin::cli::RunDemo},
};

void PrintUsage(std::FILE* out) {
  std::fprintf(out, "usage: orbelin-cli COMMAND [ARGS]\n\ncommands:\n");
  for (const auto& command : kCommands) std::fprintf(out, "  %s\n", command.synopsis);
}

}  // namespace

int main(int argc, char* argv[]) {
  // As in the application: every reader registered, the frames of an animated picture are positions.
  orbelin::cli::RegisterReadersLoadingPicturesLater(orbelin::fdPositions);

  // With no command, usage goes to standard error with exit code 2; an explicit --help or -h
  // prints it to standard output and exits 0.
  if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    PrintUsage(argc < 2 ? stderr : stdout);
    return argc < 2 ? 2 : 0;
  }
  for (const auto& command : kCommands) {
    if (std::strcmp(argv[1], command.name) != 0) continue;
    try {
      // An exception thrown by a command is reported together with the command's name and becomes
      // exit code 1.
      return command.run(orbelin::cli::TArguments(argv + 2, argv + argc));
    } catch (const std::exception& error) {
      std::fprintf(stderr, "orbelin-cli %s: %s\n", command.name, error.what());
      return 1;
    }
  }
  // An unknown command exits with 2, the same as a missing one.
  std::fprintf(stderr, "orbelin-cli: unknown command \"%s\"\n", argv[1]);
  PrintUsage(stderr);
  return 2;
}
