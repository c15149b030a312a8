#pragma once
// A command-line program run to its end for a test, in a folder of its own, with its settings,
// data and home inside another one, its standard output and error kept.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

struct ProgramRun {
  int status = -1;  // 124 when it had not ended after 30 s (it opened a window, or waited, say)
  std::string out, err;
};

inline std::string ProgramRunContents(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The arguments are shell words, as typed; limits, when given, are set in the program's shell
// first ("ulimit -v 400000").
inline ProgramRun ProgramRunIn(const std::string& folder, const std::string& home, const std::string& program,
                               const std::string& arguments, const std::string& limits = "") {
  const std::string out = home + "/.out", err = home + "/.err";
  const std::string command = "cd '" + folder + "' && " + (limits.empty() ? "" : limits + " && ") +
                              "VESKO_CONFIG_DIR='" + home + "' XDG_DATA_HOME='" + home + "' HOME='" + home +
                              "' timeout 30 '" + program + "' " + arguments + " >'" + out + "' 2>'" + err + "'";
  const int status = std::system(command.c_str());
  ProgramRun run;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = ProgramRunContents(out);
  run.err = ProgramRunContents(err);
  std::filesystem::remove(out);
  std::filesystem::remove(err);
  return run;
}
