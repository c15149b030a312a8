/*
 * Lets the window thread sleep until the X connection has input or another thread writes to an
 * eventfd. Where either the eventfd or the X display is missing, it falls back to GLFW's own timed
 * wait and its empty-event wake-up.
 */
#include "ui/gl/OGLCDisplayWait.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>

#include "framework/core/LLKFLog.h"
#include "ui/gl/OGLFGLFWNative.h"

// The counter starts at zero; non-blocking, so the drain in wait() returns at once when no wake-up
// is pending.
OGLCDisplayWait::OGLCDisplayWait() : descriptor_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
  if (descriptor_ < 0) LLKFLog("OGLCDisplayWait : no wake-up descriptor (errno %d); other threads wake the window through X", errno);
}

OGLCDisplayWait::~OGLCDisplayWait() {
  if (descriptor_ >= 0) close(descriptor_);
}

void OGLCDisplayWait::wake() {
  if (descriptor_ < 0) {
    glfwPostEmptyEvent();
    return;
  }
  const uint64_t one = 1;
  // A full counter (never reached) still reads as a wake-up.
  [[maybe_unused]] ssize_t written = write(descriptor_, &one, sizeof one);
}

void OGLCDisplayWait::wait(double seconds) {
  Display* display = glfwGetX11Display();
  if (!display || descriptor_ < 0) {
    glfwWaitEventsTimeout(seconds);
    return;
  }
  // Events another call already read from the socket are in Xlib's queue: no wait for them.
  if (XPending(display) > 0) return;
  pollfd watched[2] = {{ConnectionNumber(display), POLLIN, 0}, {descriptor_, POLLIN, 0}};
  // Rounds up so a short wait, e.g. 0.0004 s, polls for 1 ms instead of 0, which would return at
  // once.
  const int milliseconds = static_cast<int>(std::ceil(seconds * 1000));
  // A signal restarts the poll with the whole timeout again.
  while (poll(watched, 2, milliseconds) < 0 && errno == EINTR) {
  }
  uint64_t count = 0;
  // Reading resets the counter to zero, so the next wait blocks again; with nothing written the
  // read fails with EAGAIN and is ignored.
  [[maybe_unused]] ssize_t read = ::read(descriptor_, &count, sizeof count);
}
