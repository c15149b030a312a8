/*
 * Runs the program under test as a child process whose standard error is read through a
 * non-blocking pipe, and reads the X screen back for the checks. The constructor forks and execs
 * with a merged environment. waitForOutput and waitForExit poll that pipe into output_, and the
 * destructor kills and reaps a child that was not reaped before. WorkbenchFindWindow gives a
 * viewable named window's place in root coordinates, which WorkbenchGrab reads as packed RGB rows,
 * WorkbenchGrabUntil regrabs until a check passes, and WorkbenchSavePNG writes out through cairo.
 * The input helpers build xdotool commands that find and focus the window titled exactly vesko and
 * place the pointer relative to it.
 */
#include "tests/app/WorkbenchProcess.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <thread>

// The inherited environment, copied into the child's own apart from the names the caller gives.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Windows of other programs may go between listing them and asking about them: the request then
// fails, and Xlib's default answer to a failed request would end the test.
int ignoreXErrors(Display*, XErrorEvent*) { return 0; }

Display* openDisplay() {
  // The static runs the handler installation once per process, before the first display is opened,
  // and every later connection shares it.
  static const bool installed = (XSetErrorHandler(ignoreXErrors), true);
  (void)installed;
  return XOpenDisplay(nullptr);
}

// The first window below the given one (depth first) whose name is the title.
Window findNamed(Display* display, Window window, const char* title) {
  char* name = nullptr;
  // A window without a name can succeed with a null name, so both are checked before comparing.
  if (XFetchName(display, window, &name) && name) {
    bool found = std::strcmp(name, title) == 0;
    XFree(name);
    if (found) return window;
  }
  Window root = 0, parent = 0, *children = nullptr;
  unsigned int count = 0;
  // A window that went away between listing and asking counts as having no match below it.
  if (!XQueryTree(display, window, &root, &parent, &children, &count)) return 0;
  Window found = 0;
  // Stops at the first match, so an earlier sibling's subtree wins over later ones.
  for (unsigned int i = 0; i < count && !found; ++i) found = findNamed(display, children[i], title);
  if (children) XFree(children);
  return found;
}

}  // namespace

WorkbenchProcess::WorkbenchProcess(const std::string& program, const std::vector<std::string>& arguments,
                                   const std::vector<std::string>& environment) {
  int channel[2];
  // Without a pipe no child is started.
  if (pipe(channel) != 0) return;
  std::vector<std::string> env;
  // The given variables replace the inherited ones of the same name.
  auto named = [&](const char* entry) {
    for (const std::string& given : environment)
      if (given.compare(0, given.find('=') + 1, entry, 0, given.find('=') + 1) == 0) return true;
    return false;
  };
  for (char** e = environ; *e; ++e)
    if (!named(*e)) env.emplace_back(*e);
  // The given entries go after the kept inherited ones, so they are the values the child sees.
  env.insert(env.end(), environment.begin(), environment.end());
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  // The pointers point into env's strings, which stay alive in this scope until execve.
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_ = fork();
  if (pid_ == 0) {
    // In the child, standard error becomes the pipe's write end. If execve fails, the exit code
    // 127 is what waitForExit reports.
    dup2(channel[1], STDERR_FILENO);
    close(channel[0]);
    close(channel[1]);
    execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  // The parent closes its write end, so reads see end of file once the child's copies are closed.
  close(channel[1]);
  errorPipe_ = channel[0];
  // Non-blocking, so a read after poll never stalls the test.
  fcntl(errorPipe_, F_SETFL, O_NONBLOCK);
}

WorkbenchProcess::~WorkbenchProcess() {
  if (pid_ > 0) {
    // pid_ is -1 once waitForExit has reaped the child, so only a child still running is killed
    // and waited for.
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (errorPipe_ >= 0) close(errorPipe_);
}

bool WorkbenchProcess::readSome(std::chrono::milliseconds timeout) {
  pollfd entry{errorPipe_, POLLIN, 0};
  // Zero or an error from poll means nothing came within the timeout. A timeout of zero checks
  // without waiting.
  if (poll(&entry, 1, static_cast<int>(timeout.count())) <= 0) return false;
  char buffer[4096];
  ssize_t n = read(errorPipe_, buffer, sizeof buffer);
  // Zero is end of file, after the child closed its standard error, and is treated like no data.
  if (n <= 0) return false;
  output_.append(buffer, static_cast<size_t>(n));
  return true;
}

bool WorkbenchProcess::waitForOutput(const std::string& text, std::chrono::milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  // Searches all output gathered so far, which is never trimmed, so text printed before this call
  // also counts.
  while (output_.find(text) == std::string::npos) {
    if (Clock::now() >= deadline) return false;
    (void)readSome(std::chrono::milliseconds(100));
  }
  return true;
}

int WorkbenchProcess::waitForExit(std::chrono::milliseconds timeout) {
  if (pid_ <= 0) return -1;
  auto deadline = Clock::now() + timeout;
  while (Clock::now() < deadline) {
    int status = 0;
    pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      pid_ = -1;
      // Drains what is left in the pipe with zero timeouts, so output() is complete after the
      // exit.
      while (readSome(std::chrono::milliseconds(0))) {}
      // A child ended by a signal gives -1, the same as a timeout.
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    (void)readSome(std::chrono::milliseconds(50));
  }
  return -1;
}

bool WorkbenchProcess::signal(int number) { return pid_ > 0 && kill(pid_, number) == 0; }

bool WorkbenchFindWindow(const char* title, ScreenRect* rect, std::chrono::milliseconds timeout) {
  Display* display = openDisplay();
  if (!display) return false;
  auto deadline = Clock::now() + timeout;
  bool found = false;
  // The first pass always runs, even with a zero timeout.
  for (bool first = true; !found && (first || Clock::now() < deadline); first = false) {
    Window window = findNamed(display, DefaultRootWindow(display), title);
    XWindowAttributes attributes{};
    // A window that is not mapped yet is retried after 50 ms.
    if (window && XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable) {
      Window child = 0;
      // Translates the window's origin to root coordinates, because the grab reads from the root
      // window.
      XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &rect->x, &rect->y, &child);
      rect->w = attributes.width;
      rect->h = attributes.height;
      found = true;
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  XCloseDisplay(display);
  return found;
}

std::vector<uint8_t> WorkbenchGrab(const ScreenRect& rect) {
  std::vector<uint8_t> rgb;
  Display* display = openDisplay();
  if (!display) return rgb;
  XImage* image = XGetImage(display, DefaultRootWindow(display), rect.x, rect.y, static_cast<unsigned>(rect.w),
                            static_cast<unsigned>(rect.h), AllPlanes, ZPixmap);
  if (image) {
    rgb.resize(static_cast<size_t>(rect.w) * rect.h * 3);
    uint8_t* out = rgb.data();
    // The usual 24-bit screen holds a pixel in 32 bits, red above green above blue: read in place.
    // XGetPixel, a call for each pixel, made a grab of a window cost a second of processor time
    // in a sanitizer build, taken from the program under test while a test waits.
    const bool direct = image->bits_per_pixel == 32 && image->byte_order == LSBFirst &&
                        image->red_mask == 0xFF0000 && image->green_mask == 0xFF00 && image->blue_mask == 0xFF;
    for (int y = 0; y < rect.h; ++y) {
      // Rows are stepped by bytes_per_line, which may include padding beyond w times 4.
      const auto* row = reinterpret_cast<const uint8_t*>(image->data) + static_cast<size_t>(y) * image->bytes_per_line;
      for (int x = 0; x < rect.w; ++x, out += 3) {
        if (direct) {
          // A little-endian 32-bit pixel with these masks is stored as blue, green, red, unused,
          // so byte 2 is red.
          out[0] = row[x * 4 + 2];
          out[1] = row[x * 4 + 1];
          out[2] = row[x * 4];
          continue;
        }
        const unsigned long pixel = XGetPixel(image, x, y);
        out[0] = static_cast<uint8_t>((pixel >> 16) & 0xFF);
        out[1] = static_cast<uint8_t>((pixel >> 8) & 0xFF);
        out[2] = static_cast<uint8_t>(pixel & 0xFF);
      }
    }
    XDestroyImage(image);
  }
  XCloseDisplay(display);
  return rgb;
}

std::vector<uint8_t> WorkbenchGrabUntil(const ScreenRect& rect,
                                        const std::function<bool(const std::vector<uint8_t>&)>& shows,
                                        std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::vector<uint8_t> rgb = WorkbenchGrab(rect);
  while (shows && !rgb.empty() && !shows(rgb) && std::chrono::steady_clock::now() < deadline) rgb = WorkbenchGrab(rect);
  return rgb;
}

bool WorkbenchSavePNG(const std::vector<uint8_t>& rgb, const ScreenRect& rect, const std::string& path) {
  // Rejects an empty grab or one taken of a rectangle of another size.
  if (rgb.size() != static_cast<size_t>(rect.w) * rect.h * 3) return false;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, rect.w, rect.h);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return false;
  // cairo needs a flush before its data is written directly and mark_dirty afterwards.
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < rect.h; ++y)
    for (int x = 0; x < rect.w; ++x) {
      const uint8_t* p = &rgb[(static_cast<size_t>(y) * rect.w + x) * 3];
      // RGB24 keeps each pixel as a native-order 32-bit value with red in bits 16 to 23. Copying
      // the value writes it in host byte order.
      uint32_t value = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
      std::memcpy(data + y * stride + x * 4, &value, 4);
    }
  cairo_surface_mark_dirty(surface);
  bool written = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return written;
}

bool WorkbenchClick(int x, int y, const std::string& modifier) {
  // The modifier key is held down only around the click.
  const std::string click = modifier.empty() ? " click 1" : " keydown " + modifier + " click 1 keyup " + modifier;
  // %1 is the window found by search, so the coordinates are relative to it. The pauses of 0.15 s
  // give the program time to see the pointer before and after the click. The result is true only
  // when the command exits with 0.
  const std::string command = "xdotool search --sync --name '^vesko$' windowfocus --sync mousemove --window %1 " +
                              std::to_string(x) + " " + std::to_string(y) + " sleep 0.15" + click + " sleep 0.15";
  return std::system(command.c_str()) == 0;
}

bool WorkbenchDoubleClick(int x, int y) {
  const std::string command = "xdotool search --sync --name '^vesko$' windowfocus --sync mousemove --window %1 " +
                              std::to_string(x) + " " + std::to_string(y) +
                              " sleep 0.15 click --repeat 2 --delay 90 1 sleep 0.15";
  return std::system(command.c_str()) == 0;
}

bool WorkbenchKey(int x, int y, const std::string& key) {
  const std::string command = "xdotool search --sync --name '^vesko$' windowfocus --sync mousemove --window %1 " +
                              std::to_string(x) + " " + std::to_string(y) + " sleep 0.15 key " + key + " sleep 0.15";
  return std::system(command.c_str()) == 0;
}

bool WorkbenchDrag(int fromX, int fromY, int toX, int toY) {
  std::string command = "xdotool search --sync --name '^vesko$' windowfocus --sync mousemove --window %1 " +
                        std::to_string(fromX) + " " + std::to_string(fromY) + " sleep 0.15 mousedown 1 sleep 0.1";
  // Four even steps in integer arithmetic, ending exactly on the target: from x 100 to 300 the
  // pointer goes to 150, 200, 250, 300.
  for (int step = 1; step <= 4; ++step)
    command += " mousemove --window %1 " + std::to_string(fromX + (toX - fromX) * step / 4) + " " +
               std::to_string(fromY + (toY - fromY) * step / 4) + " sleep 0.05";
  command += " mouseup 1 sleep 0.15";
  return std::system(command.c_str()) == 0;
}
