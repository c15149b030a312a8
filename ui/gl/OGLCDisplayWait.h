#pragma once
// How a resting window waits: for an event on the X connection or for a wake-up of its own.
//
// Other threads wake the window through a descriptor of its own (an eventfd), never through the
// X connection: a wake-up sent as an X event makes the waking thread flush the shared
// connection, and that flush can read a pending click into Xlib's queue while the window
// waits on the socket, so the click would wait for the end of the wait. Only the window's
// thread reads the connection, and it waits only while Xlib's queue is empty.
class OGLCDisplayWait {
public:
  OGLCDisplayWait();
  ~OGLCDisplayWait();
  OGLCDisplayWait(const OGLCDisplayWait&) = delete;
  OGLCDisplayWait& operator=(const OGLCDisplayWait&) = delete;

  // Ends the current or next wait; any thread.
  void wake();
  // Waits at most seconds until an X event is queued or readable, or wake() was called (since
  // the last wait); window thread, with GLFW open. The events themselves are left to GLFW's poll.
  void wait(double seconds);

private:
  int descriptor_ = -1;
};
