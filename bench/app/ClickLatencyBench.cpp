// How long a person waits for a click in the real program, and what a hovering pointer costs: the
// foveal labelling view shows a generated scene (fed by the COCO feed, asked by the view's
// "next"), and input comes through XTest.
//
//   BM_ClickLatency/0  the labelling view alone (and the COCO feed beside it)
//   BM_ClickLatency/1  every vision view open in a 2400 x 1400 window: the images feed, both
//                      segmented, labelled and labelling views and the COCO feed
//   BM_Hover           the labelling view alone, the pointer moving one pixel every 20 ms over
//                      its picture for 10 s
//
// The clicks: the pointer rests on a superpixel, and plain left clicks come at random moments of
// the frame period (150 to 450 ms apart, so that the window is awake for some and at rest for
// others), each toggling the superpixel in or out of the first object. Around the click the
// screen is read back about every 2 ms: the first change (the fill) and the last one (the fill and
// the outline, once nothing changed for 300 ms) are timed from the moment the click was sent.
// Counters: min, median and 90th percentile of the first change and of the final state, in ms.
//
// The hover: the program's processor time (all its threads, software GL's included) over the
// time the pointer moved, as a share of one core ("cpu_percent").
//
// Not a CI test: run it by hand under a display big enough for the window, e.g.
//   xvfb-run -a -s "-screen 0 2400x1400x24" build/bench/app/app_click_latency_bench
// (BM_ClickLatency/1 is skipped on a smaller screen). VESKO_LATENCY_PROGRAM names another build
// of the program to measure (an earlier one, to compare).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "framework/core/JSKCFrame.h"
#include "tests/app/WorkbenchProcess.h"
#include "tests/app_vision/VisionWorkbenchKit.h"
#include "tests/core/TemporaryFolder.h"
#include "tests/gl/OGLTestXServer.h"
#include "tests/support/dataset/Dataset.h"
#include "ui/gl/OGLFValueCoding.h"

// Last: Xlib's macros would clash with the names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace {

using Clock = std::chrono::steady_clock;

// The labelling view at kLabeling, as in the labelling workbench test: its "next" button and the
// image's top-left corner in window coordinates; the COCO feed beside it.
constexpr OGLTPoint kLabeling = {0, 30};
constexpr OGLTPoint kFeed = {520, 60};
constexpr int kNextX = 12, kNextY = 396, kImageX = 92, kImageY = 94;
// The other vision views, with every one open: where each opens in the 2400 x 1400 window.
constexpr struct {
  const char* key;
  OGLTPoint at;
} kOtherViews[] = {
    {"ui.uvc.feed", {1060, 30}},   {"ui.qav.seg.fovl", {1740, 30}}, {"ui.qav.lab.fovl", {1740, 420}},
    {"ui.qav.seg.peri", {0, 715}}, {"ui.qav.lab.peri", {700, 715}}, {"ui.qav.labeling.peri", {1400, 715}},
};
constexpr int kEveryViewW = 2400, kEveryViewH = 1400;
// The region read back around the click, and how long the screen must stay still to be final.
constexpr int kRegion = 120;
constexpr auto kStill = std::chrono::milliseconds(300);
constexpr int kClicks = 60;

double at(std::vector<double> values, double fraction) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[std::min(values.size() - 1, static_cast<size_t>(fraction * values.size()))];
}

// The program started on the vision solution with the labelling view showing its first image,
// and a connection of our own to the display for XTest and read-back; `why` says what failed.
class Session {
public:
  explicit Session(bool everyView) {
    if (!OGLTestEnsureDisplay()) {
      why = "no display";
      return;
    }
    display_ = XOpenDisplay(nullptr);
    if (!display_) {
      why = "the display cannot be opened";
      return;
    }
    if (everyView && (DisplayWidth(display_, DefaultScreen(display_)) < kEveryViewW ||
                      DisplayHeight(display_, DefaultScreen(display_)) < kEveryViewH)) {
      why = "every vision view needs a screen of 2400 x 1400";
      return;
    }
    const std::string coco = work_.path() + "/coco";
    std::filesystem::create_directories(coco);
    if (!dataset::write(dataset::synthetic(1, 640, 480, 5), coco, &why)) return;
    Ref<JSKCFrame> config = JSKCFrame::frame();
    (void)VisionWorkbenchOpenView(*config, "ui.cocofeed", kFeed)->storeString(coco, "src.path");
    (void)VisionWorkbenchOpenView(*config, "ui.qav.labeling.fovl", kLabeling)->storeBool(true, "auto.next");
    if (everyView) {
      for (const auto& view : kOtherViews) (void)VisionWorkbenchOpenView(*config, view.key, view.at);
      Ref<JSKCFrame> window = JSKCFrame::frame();
      (void)OGL::storePoint(*window, {0, 0}, "position");
      (void)OGL::storeSize(*window, {kEveryViewW, kEveryViewH}, "size");
      (void)config->store(window, "ui.window");
    }
    const std::string solution = VisionWorkbenchSolution(VESKO_SOURCE_DIR, work_.path(), data_.path() + "/samples");
    if (!VisionWorkbenchWriteSettings(settings_.path(), *config) || solution.empty()) {
      why = "the settings or the solution cannot be written";
      return;
    }
    const char* other = std::getenv("VESKO_LATENCY_PROGRAM");
    program_ = std::make_unique<WorkbenchProcess>(
        other && *other ? other : VESKO_PROGRAM, std::vector<std::string>{solution},
        std::vector<std::string>{"VESKO_CONFIG_DIR=" + settings_.path(), "XDG_DATA_HOME=" + data_.path()});
    ScreenRect window;
    if (!program_->waitForOutput("loaded " + solution) || !WorkbenchFindWindow("vesko", &window)) {
      why = "the program did not start";
      return;
    }
    // "next" asks the feed for its image; the view shows it once the picture is lit.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    (void)WorkbenchClick(kNextX, kNextY);
    picture_ = {window.x + kImageX, window.y + kImageY, 320, 240};
    (void)WorkbenchGrabUntil(picture_, [](const std::vector<uint8_t>& rgb) {
      return std::count_if(rgb.begin(), rgb.end(), [](uint8_t v) { return v > 120; }) > 60000;
    });
    ready = true;
  }
  ~Session() {
    if (display_) XCloseDisplay(display_);
  }

  // The image's top-left corner on the screen.
  const ScreenRect& picture() const { return picture_; }
  void moveTo(int x, int y) {
    XTestFakeMotionEvent(display_, -1, x, y, 0);
    XFlush(display_);
  }
  void click() {
    XTestFakeButtonEvent(display_, 1, True, 0);
    XTestFakeButtonEvent(display_, 1, False, 0);
    XFlush(display_);
  }
  std::vector<uint8_t> grab(const ScreenRect& region) {
    std::vector<uint8_t> bytes;
    XImage* image =
        XGetImage(display_, DefaultRootWindow(display_), region.x, region.y, region.w, region.h, AllPlanes, ZPixmap);
    if (!image) return bytes;
    bytes.assign(image->data, image->data + static_cast<size_t>(image->bytes_per_line) * image->height);
    XDestroyImage(image);
    return bytes;
  }
  // The program's processor time so far (user and system, every thread), in seconds.
  double processorSeconds() const {
    std::ifstream in("/proc/" + std::to_string(program_->pid()) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The fields after the command's closing parenthesis; utime and stime are the 12th and 13th.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int i = 1; i <= 13 && fields >> field; ++i)
      if (i >= 12) ticks += std::stod(field);
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
  }

  bool ready = false;
  std::string why;

private:
  TemporaryFolder work_, settings_, data_;
  Display* display_ = nullptr;
  std::unique_ptr<WorkbenchProcess> program_;
  ScreenRect picture_;
};

void BM_ClickLatency(benchmark::State& state) {
  Session session(state.range(0) != 0);
  if (!session.ready) {
    state.SkipWithError(session.why.c_str());
    return;
  }
  const int x = session.picture().x + 60, y = session.picture().y + 60;
  const ScreenRect region = {x - kRegion / 2, y - kRegion / 2, kRegion, kRegion};
  session.moveTo(x, y);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  std::mt19937 random(7);
  std::uniform_int_distribution<int> pause(150, 450);
  std::vector<double> first, final;
  for (auto _ : state) {
    for (int click = 0; click < kClicks; ++click) {
      std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
      const std::vector<uint8_t> before = session.grab(region);
      session.click();
      const Clock::time_point sent = Clock::now();
      Clock::time_point firstChange{}, lastChange{}, now = sent;
      std::vector<uint8_t> last = before;
      while (now - (lastChange == Clock::time_point{} ? sent : lastChange) < kStill &&
             now - sent < std::chrono::seconds(3)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        std::vector<uint8_t> seen = session.grab(region);
        now = Clock::now();
        if (seen == last) continue;
        if (firstChange == Clock::time_point{}) firstChange = now;
        lastChange = now;
        last = std::move(seen);
      }
      if (firstChange == Clock::time_point{}) continue;  // the click changed nothing visible
      first.push_back(std::chrono::duration<double, std::milli>(firstChange - sent).count());
      final.push_back(std::chrono::duration<double, std::milli>(lastChange - sent).count());
    }
  }
  state.counters["clicks_seen"] = static_cast<double>(first.size());
  state.counters["first_min_ms"] = at(first, 0);
  state.counters["first_median_ms"] = at(first, 0.5);
  state.counters["first_p90_ms"] = at(first, 0.9);
  state.counters["final_min_ms"] = at(final, 0);
  state.counters["final_median_ms"] = at(final, 0.5);
  state.counters["final_p90_ms"] = at(final, 0.9);
}

void BM_Hover(benchmark::State& state) {
  Session session(false);
  if (!session.ready) {
    state.SkipWithError(session.why.c_str());
    return;
  }
  const ScreenRect& picture = session.picture();
  session.moveTo(picture.x + 10, picture.y + 120);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  constexpr auto kMoving = std::chrono::seconds(10);
  constexpr auto kStep = std::chrono::milliseconds(20);
  double share = 0;
  for (auto _ : state) {
    const double before = session.processorSeconds();
    const Clock::time_point start = Clock::now();
    Clock::time_point next = start;
    // Back and forth along a row of the picture, a pixel a step.
    for (int step = 0; Clock::now() - start < kMoving; ++step) {
      const int along = step % 600 < 300 ? step % 300 : 300 - step % 300;
      session.moveTo(picture.x + 10 + along, picture.y + 120);
      next += kStep;
      std::this_thread::sleep_until(next);
    }
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    share = 100 * (session.processorSeconds() - before) / wall;
  }
  state.counters["cpu_percent"] = share;
}

}  // namespace

BENCHMARK(BM_ClickLatency)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Hover)->Iterations(1)->Unit(benchmark::kMillisecond);
