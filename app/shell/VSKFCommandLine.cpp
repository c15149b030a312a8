/*
 * Turns argv into one action in two passes. The first pass looks for a help flag anywhere, so help
 * wins even when it follows a bad argument. The second pass fills the solution and the layout. It
 * stops at the first slip, because its loop runs only while the action is still run, and so the
 * slip that is reported is the earliest one.
 */
#include "app/shell/VSKFCommandLine.h"

#include <string_view>

namespace {

bool asksForHelp(std::string_view argument) { return argument == "-h" || argument == "--help"; }

}  // namespace

VSKTCommandLine VSKFReadCommandLine(int argc, const char* const* argv) {
  for (int i = 1; i < argc && argv[i]; ++i)
    if (asksForHelp(argv[i])) return {VSKCommandLineAction::usage, {}, {}, {}};
  VSKTCommandLine line;
  // The first slip is the one told.
  auto slip = [](std::string problem) {
    return VSKTCommandLine{VSKCommandLineAction::slip, std::move(problem), {}, {}};
  };
  for (int i = 1; i < argc && argv[i] && line.action == VSKCommandLineAction::run; ++i) {
    std::string_view argument = argv[i];
    if (argument == "--layout") {
      // The ++i consumes the next argument as the file, so it is never also read as a solution or
      // an option. At the end of argv, file stays null.
      const char* file = i + 1 < argc ? argv[++i] : nullptr;
      if (!file) line = slip("--layout names no file");
      else if (!*file) line = slip("--layout names an empty path");
      else if (!line.layout.empty()) line = slip("one layout at most, not also " + std::string(file));
      else line.layout = file;
    } else if (argument.size() > 1 && argument.front() == '-') {
      line = slip("unknown option " + std::string(argument));
    } else if (argument.empty()) {
      line = slip("the solution file named is an empty path");
    } else if (!line.solution.empty()) {
      line = slip("one solution at most, not also " + std::string(argument));
    } else {
      line.solution = argument;
    }
  }
  return line;
}
