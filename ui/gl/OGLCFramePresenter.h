#pragma once
// Puts a window's drawn frame on the screen. Where the GL driver can copy part of the back
// buffer to the window (GLX_MESA_copy_sub_buffer, as Mesa's software GL offers under Xvfb), only
// the rows the frame drew are copied, and the back buffer keeps the whole picture from frame to
// frame: the next frame needs to draw only the rows that change. Elsewhere the buffers are
// swapped, and every frame is drawn whole; so is a frame of a new size (the driver's copy keeps
// the old one until a swap) and the frame after it. Window thread, with the window's context
// current.
#include "ui/gl/OGLC2DContext.h"

struct GLFWwindow;

class OGLCFramePresenter {
public:
  explicit OGLCFramePresenter(GLFWwindow* window);

  // Whether the back buffer keeps the last frame, so that a frame may draw only some rows.
  bool keepsBackBuffer() const { return copies_ && !swapped_; }
  // The rows drawn (counted from the top of a framebuffer height rows high) onto the window.
  void present(OGLTRowSpan rows, int width, int height);

private:
  GLFWwindow* window_;
  bool copies_ = false;
  bool swapped_ = true;         // the last frame was swapped: the back buffer is undefined
  int width_ = 0, height_ = 0;  // of the last frame shown
};
