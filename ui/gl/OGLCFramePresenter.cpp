/*
 * Shows a frame either by swapping buffers or, when GLX_MESA_copy_sub_buffer exists, by copying
 * only the frame's changed rows from the back buffer.
 */
#include "ui/gl/OGLCFramePresenter.h"

#include <epoxy/gl.h>
#include <epoxy/glx.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "ui/gl/OGLFGLFWNative.h"

OGLCFramePresenter::OGLCFramePresenter(GLFWwindow* window) : window_(window) {
  Display* display = glfwGetX11Display();
  copies_ = display && glfwGetGLXWindow(window) &&
            epoxy_has_glx_extension(display, DefaultScreen(display), "GLX_MESA_copy_sub_buffer");
}

void OGLCFramePresenter::present(OGLTRowSpan rows, int width, int height) {
  // A new size, e.g. 800x600 after 640x480, forces a swap, so the next frame draws whole.
  swapped_ = !copies_ || width != width_ || height != height_;
  width_ = width;
  height_ = height;
  if (swapped_) {
    glfwSwapBuffers(window_);
    return;
  }
  if (rows.empty()) return;
  // GLX counts rows from the bottom.
  glXCopySubBufferMESA(glfwGetX11Display(), glfwGetGLXWindow(window_), 0, height - rows.bottom, width,
                       rows.bottom - rows.top);
}
