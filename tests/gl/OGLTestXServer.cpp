#include "tests/gl/OGLTestXServer.h"

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

// The server of our own, if any. It is not stopped by a destructor: the program's last steps
// (the leak checker's, a driver's threads) may still speak to the display after destructors ran.
// It ends with the thread that started it, the program's main thread (PR_SET_PDEATHSIG).
pid_t server = 0;

}  // namespace

bool OGLTestOwnsServer() { return server > 0; }

bool OGLTestEnsureDisplay() {
  const char* display = std::getenv("DISPLAY");
  if (display && *display) return true;
  int channel[2];
  if (pipe(channel) != 0) return false;
  const pid_t test = getpid();
  pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    close(channel[0]);
    // The test's end, however it comes (its last exit handler, a crash, a sanitizer's abort,
    // CTest's timeout), takes its server along: one left behind would hold the test's output
    // open and keep CTest waiting.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != test) _exit(127);
    std::string fd = std::to_string(channel[1]);
    // -noreset: a server that resets as its last client leaves refuses whoever connects meanwhile.
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1600x1200x24", "-nolisten", "tcp", "-noreset",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  close(channel[1]);
  server = pid;
  // The server writes its display number once it accepts clients.
  std::string number;
  char c;
  while (read(channel[0], &c, 1) == 1 && c != '\n') number += c;
  close(channel[0]);
  if (number.empty()) return false;
  setenv("DISPLAY", (":" + number).c_str(), 1);
  return true;
}

std::string OGLTestClipboardOfOtherClient() {
  std::string text;
  if (FILE* pipe = popen("xclip -o -selection clipboard 2>/dev/null", "r")) {
    char buffer[256];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
    pclose(pipe);
  }
  return text;
}

std::string OGLTestClipboardOfOtherClientOnceItIs(const std::string& wanted, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::string text = OGLTestClipboardOfOtherClient();
  // Paced, so that the reading leaves the window the processor time it needs to copy.
  while (text != wanted && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    text = OGLTestClipboardOfOtherClient();
  }
  return text;
}
