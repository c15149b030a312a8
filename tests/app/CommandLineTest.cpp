// The command lines of the workbench and of the dataset generator: "--help" prints the usage
// and exits 0, a slip prints it on standard error and exits 2, and neither opens a window nor
// makes a file or folder. The programs run for real, in a folder of their own, on the display.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/shell/VSKFCommandLine.h"
#include "tests/app/ProgramRun.h"
#include "tests/core/TemporaryFolder.h"
#include "tests/gl/OGLTestXServer.h"

namespace {

// Each case gives the arguments after the program name, the expected action, and the exact problem
// text. "--help" or "-h" anywhere wins over every slip, even an unknown option before it or a
// "--layout" that would take it as its file.
TEST(CommandLine, HelpAnywhereAsksForTheUsageAndAnyOtherDashIsASlip) {
  struct Case {
    std::vector<const char*> arguments;
    VSKCommandLineAction action;
    const char* problem;
  };
  // "-" alone and "./-odd.json" are runs, because only arguments that start with a dash and are
  // not a lone dash are options. "--helpme" is not "--help".
  const Case cases[] = {
      {{}, VSKCommandLineAction::run, ""},
      {{"demo.json"}, VSKCommandLineAction::run, ""},
      {{"-"}, VSKCommandLineAction::run, ""},
      {{"./-odd.json"}, VSKCommandLineAction::run, ""},
      {{"--help"}, VSKCommandLineAction::usage, ""},
      {{"-h"}, VSKCommandLineAction::usage, ""},
      {{"demo.json", "--help"}, VSKCommandLineAction::usage, ""},
      {{"--bogus", "--help"}, VSKCommandLineAction::usage, ""},
      {{"--bogus"}, VSKCommandLineAction::slip, "unknown option --bogus"},
      {{"-x", "demo.json"}, VSKCommandLineAction::slip, "unknown option -x"},
      {{"demo.json", "--helpme"}, VSKCommandLineAction::slip, "unknown option --helpme"},
      {{"a.json", "b.json"}, VSKCommandLineAction::slip, "one solution at most, not also b.json"},
      {{"--layout", "first.json", "demo.json"}, VSKCommandLineAction::run, ""},
      {{"demo.json", "--layout", "first.json"}, VSKCommandLineAction::run, ""},
      {{"--layout", "--help"}, VSKCommandLineAction::usage, ""},
      {{"demo.json", "--layout"}, VSKCommandLineAction::slip, "--layout names no file"},
      {{"--layout", "a.json", "--layout", "b.json"}, VSKCommandLineAction::slip, "one layout at most, not also b.json"},
      // An empty path names no file: a slip of the shell (an unset variable), not a file to look for.
      {{""}, VSKCommandLineAction::slip, "the solution file named is an empty path"},
      {{"demo.json", ""}, VSKCommandLineAction::slip, "the solution file named is an empty path"},
      {{"--layout", ""}, VSKCommandLineAction::slip, "--layout names an empty path"},
  };
  for (const Case& c : cases) {
    // The program name is put first, so argc counts it and the cases list only the arguments.
    std::vector<const char*> argv{"vesko"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    VSKTCommandLine line = VSKFReadCommandLine(static_cast<int>(argv.size()), argv.data());
    // The trace names the first argument, or "(none)" for the empty case.
    SCOPED_TRACE(c.arguments.empty() ? "(none)" : c.arguments.front());
    EXPECT_EQ(line.action, c.action);
    // Runs and usage requests expect an empty problem.
    EXPECT_EQ(line.problem, c.problem);
  }
  // What a run is given: the solution and the layout, wherever each stands.
  const char* const argv[] = {"vesko", "demo.json", "--layout", "first.json"};
  // The table shows that the order of arguments does not change the action; this checks that each
  // value lands in its own field.
  VSKTCommandLine line = VSKFReadCommandLine(4, argv);
  EXPECT_EQ(line.solution, "demo.json");
  EXPECT_EQ(line.layout, "first.json");
}

// std::filesystem::is_empty throws if the folder cannot be read.
bool isEmpty(const std::string& folder) { return std::filesystem::is_empty(folder); }

// The programs run for real and may need a display before they reach their command line, so one is
// ensured first.
TEST(CommandLine, TheProgramsPrintTheirUsageOrRefuseASlipWithoutMakingAnything) {
  ASSERT_TRUE(OGLTestEnsureDisplay());
  struct Case {
    const char* program;
    const char* arguments;
    int status;
    bool usageOnOutput;  // else on standard error, after the problem
    const char* problem;
  };
  // Arguments are written as a shell reads them, so '' is one empty argument. Problems are matched
  // as substrings, which lets some cases give only the start of the message. The 46341x46341 case
  // has both sides within 8 to 65500, so only the 25000000-pixel limit refuses it. 4294967296 is
  // one past the 4294967295 the message states.
  const Case cases[] = {
      {VESKO_PROGRAM, "--help", 0, true, ""},
      {VESKO_PROGRAM, "-h", 0, true, ""},
      {VESKO_PROGRAM, "--bogus", 2, false, "unknown option --bogus"},
      {VESKO_PROGRAM, "one.json two.json", 2, false, "one solution at most"},
      {VESKO_PROGRAM, "''", 2, false, "the solution file named is an empty path"},
      {VESKO_PROGRAM, "--layout ''", 2, false, "--layout names an empty path"},
#ifdef VSK_DATASET_PROGRAM
      {VSK_DATASET_PROGRAM, "--help", 0, true, ""},
      {VSK_DATASET_PROGRAM, "out --help", 0, true, ""},
      {VSK_DATASET_PROGRAM, "--bogus", 2, false, "unknown option --bogus"},
      {VSK_DATASET_PROGRAM, "--count 3", 2, false, "the folder comes before the option --count"},
      {VSK_DATASET_PROGRAM, "'' --count 3", 2, false, "no folder named"},
      {VSK_DATASET_PROGRAM, "out --bogus", 2, false, "unknown or incomplete option --bogus"},
      {VSK_DATASET_PROGRAM, "out --count", 2, false, "unknown or incomplete option --count"},
      {VSK_DATASET_PROGRAM, "out extra", 2, false, "one folder at most: out, then extra"},
      {VSK_DATASET_PROGRAM, "out --count 3 extra", 2, false, "one folder at most: out, then extra"},
      // Every value out of its stated range, or with anything around it, is refused before a
      // scene is made or a folder written.
      {VSK_DATASET_PROGRAM, "out --count -1", 2, false, "--count takes a whole number from 0 to 100000, not \"-1\""},
      {VSK_DATASET_PROGRAM, "out --count abc", 2, false, "--count takes a whole number from 0 to 100000, not \"abc\""},
      {VSK_DATASET_PROGRAM, "out --count 3junk", 2, false, "--count takes a whole number"},
      {VSK_DATASET_PROGRAM, "out --count 100001", 2, false, "--count takes a whole number"},
      {VSK_DATASET_PROGRAM, "out --count ' 3'", 2, false, "--count takes a whole number"},
      {VSK_DATASET_PROGRAM, "out --seed 4294967296", 2, false, "--seed takes a whole number from 0 to 4294967295"},
      {VSK_DATASET_PROGRAM, "out --seed +1", 2, false, "--seed takes a whole number"},
      {VSK_DATASET_PROGRAM, "out --size 46341x46341", 2, false,
       "--size takes WIDTHxHEIGHT, sides of 8 to 65500 pixels and at most 25000000 pixels, not \"46341x46341\""},
      {VSK_DATASET_PROGRAM, "out --size 640x480junk", 2, false, "--size takes WIDTHxHEIGHT"},
      {VSK_DATASET_PROGRAM, "out --size 65501x8", 2, false, "--size takes WIDTHxHEIGHT"},
      {VSK_DATASET_PROGRAM, "out --size 7x480", 2, false, "--size takes WIDTHxHEIGHT"},
      {VSK_DATASET_PROGRAM, "out --size x480", 2, false, "--size takes WIDTHxHEIGHT"},
      {VSK_DATASET_PROGRAM, "out --size 640x", 2, false, "--size takes WIDTHxHEIGHT"},
      {VSK_DATASET_PROGRAM, "out --size 640", 2, false, "--size takes WIDTHxHEIGHT"},
      // An option given twice is a slip, whichever value was meant.
      {VSK_DATASET_PROGRAM, "out --count 5 --count 6", 2, false, "--count is given twice"},
      {VSK_DATASET_PROGRAM, "out --seed 1 --count 2 --seed 1", 2, false, "--seed is given twice"},
      {VSK_DATASET_PROGRAM, "out --size 8x8 --size 9x9", 2, false, "--size is given twice"},
      {VSK_DATASET_PROGRAM, "out --photos --photos", 2, false, "--photos is given twice"},
#endif
  };
  // The dataset cases are in the table only when VSK_DATASET_PROGRAM is defined.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.arguments);
    // A fresh working folder and home for each case, so anything a program writes shows up in the
    // checks below.
    TemporaryFolder folder, home;
    ProgramRun run = ProgramRunIn(folder.path(), home.path(), c.program, c.arguments);
    EXPECT_EQ(run.status, c.status) << run.err;
    const std::string& usage = c.usageOnOutput ? run.out : run.err;
    // On standard output the usage must start at offset 0. On standard error it must start on the
    // line after the one-line problem.
    EXPECT_EQ(usage.find("usage: "), c.usageOnOutput ? 0u : usage.find('\n') + 1) << usage;
    // An empty problem is found at offset 0, so for usage cases this check always passes.
    EXPECT_NE(run.err.find(c.problem), std::string::npos) << run.err;
    // Whichever stream does not carry the usage must stay empty.
    if (c.usageOnOutput) EXPECT_EQ(run.err, "");
    else EXPECT_EQ(run.out, "");
    EXPECT_TRUE(isEmpty(folder.path())) << "nothing is made in the working folder";
    EXPECT_TRUE(isEmpty(home.path())) << "no settings nor data are made";
  }
}

}  // namespace
