#pragma once
// Runs the headless host (zrnhost) as a program, the way CI and users do, and keeps what it said.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

struct HostRun {
  int status = -1;     // the exit status; -1 when it could not run or did not exit
  std::string output;  // standard output: the lines of what it follows
  std::string errors;  // standard error: what it says about itself (refusals, the log, its ending)
};

// host: the path of the zrnhost program; arguments: its command line, as a shell would split it.
// The two streams are kept apart: a note on standard error (one the host writes when a busy
// machine keeps it past its ending's grace, say) never lands among the lines it follows.
inline HostRun runHost(const std::string& host, const std::string& arguments) {
  HostRun run;
  char errorsPath[] = "/tmp/zrnhost-errors-XXXXXX";
  const int errorsFile = mkstemp(errorsPath);
  if (errorsFile < 0) return run;
  close(errorsFile);
  if (FILE* pipe = popen((host + " " + arguments + " 2>" + errorsPath).c_str(), "r")) {
    char buffer[4096];
    while (size_t read = std::fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, read);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::ifstream errors(errorsPath, std::ios::binary);
  run.errors.assign(std::istreambuf_iterator<char>(errors), std::istreambuf_iterator<char>());
  std::remove(errorsPath);
  return run;
}
