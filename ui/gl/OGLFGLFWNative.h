#pragma once
// GLFW's native access to the X display and the window's GLX drawable, declared here as GLFW
// exports them: glfw3native.h would also need the XRandR headers, which nothing else uses.
#include <X11/Xlib.h>

struct GLFWwindow;

extern "C" {
Display* glfwGetX11Display(void);
// The window's GLXWindow (an XID), or None.
XID glfwGetGLXWindow(GLFWwindow* window);
}
