// A power cut at one step of a program, for the tests that start the real program: preloaded
// (LD_PRELOAD), this kills the process outright (SIGKILL, as `kill -9` does) the moment it is about
// to remove a file whose path ends with $VESKO_KILL_AT_REMOVAL; every other removal goes on as it
// would. Nothing of the program is changed or linked for it.
#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

extern "C" int unlink(const char* path) {
  const char* end = std::getenv("VESKO_KILL_AT_REMOVAL");
  const size_t tail = end ? std::strlen(end) : 0;
  if (tail > 0) {
    const size_t length = std::strlen(path);
    if (length >= tail && std::strcmp(path + length - tail, end) == 0) kill(getpid(), SIGKILL);
  }
  using Unlink = int (*)(const char*);
  static const Unlink next = reinterpret_cast<Unlink>(dlsym(RTLD_NEXT, "unlink"));
  return next(path);
}
