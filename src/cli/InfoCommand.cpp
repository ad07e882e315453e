/*
 * Describes each named file as text as it goes or, with --json, collects the descriptions into one
 * JSON array printed at the end. A file that fails prints its error on standard error and makes
 * the exit status 1, without stopping the other files.
 */
#include <cstdio>
#include <exception>

#include <nlohmann/json.hpp>

#include "cli/Commands.h"
#include "cli/ImageFile.h"
#include "cli/StackDescription.h"

namespace orbelin::cli {

int RunInfo(const TArguments& arguments) {
  bool asJson = false;
  TArguments files;
  for (const auto& argument : arguments) {
    if (argument == "--json")
      asJson = true;
    else
      files.push_back(argument);
  }
  if (files.empty()) {
    std::fprintf(stderr, "usage: orbelin-cli info [--json] FILE...\n");
    return 2;
  }
  int status = 0;
  nlohmann::ordered_json all = nlohmann::ordered_json::array();
  for (const auto& file : files) {
    try {
      const TImageFile image = OpenImageFile(file, [&file](const std::string& text) { PrintWarning(file, text); });
      const nlohmann::ordered_json description = DescribeImageFile(file, image);
      if (asJson)
        all.push_back(description);
      else
        std::fputs(DescriptionText(description).c_str(), stdout);
    } catch (const std::exception& error) {
      // Text already written to standard output appears before the error when both streams go to
      // one terminal.
      std::fflush(stdout);
      std::fprintf(stderr, "%s: %s\n", file.c_str(), error.what());
      status = 1;
    }
  }
  if (asJson) std::printf("%s\n", all.dump(2).c_str());
  return status;
}

}  // namespace orbelin::cli
