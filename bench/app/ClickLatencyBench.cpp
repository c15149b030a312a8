// How long a person waits for a click in the real program: the foveal labelling view shows a
// generated scene (fed by the COCO feed, asked by the view's "next"), the pointer rests on a
// superpixel, and plain left clicks come through XTest at random moments of the frame period
// (150 to 450 ms apart, so that the window is awake for some and at rest for others), each
// toggling the superpixel in or out of the first object. Around the click the screen is read
// back about every 2 ms: the first change (the fill) and the last one (the fill and the outline,
// once nothing changed for 300 ms) are timed from the moment the click was sent.
//
// Not a CI test: run it by hand under a display big enough for the window, e.g.
//   xvfb-run -a -s "-screen 0 1600x1000x24" build/bench/app/app_click_latency_bench
// VESKO_LATENCY_PROGRAM names another build of the program to measure (an earlier one, to
// compare).
// Counters: min, median and 90th percentile of the first change and of the final state, in ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "framework/core/JSKCFrame.h"
#include "tests/app/WorkbenchProcess.h"
#include "tests/app_vision/VisionWorkbenchKit.h"
#include "tests/core/TemporaryFolder.h"
#include "tests/gl/OGLTestXServer.h"
#include "tests/support/dataset/Dataset.h"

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
// The region read back around the click, and how long the screen must stay still to be final.
constexpr int kRegion = 120;
constexpr auto kStill = std::chrono::milliseconds(300);
constexpr int kClicks = 60;

double at(std::vector<double> values, double fraction) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[std::min(values.size() - 1, static_cast<size_t>(fraction * values.size()))];
}

void BM_ClickLatency(benchmark::State& state) {
  if (!OGLTestEnsureDisplay()) {
    state.SkipWithError("no display");
    return;
  }
  TemporaryFolder work, settings, data;
  const std::string coco = work.path() + "/coco";
  std::filesystem::create_directories(coco);
  std::string why;
  if (!dataset::write(dataset::synthetic(1, 640, 480, 5), coco, &why)) {
    state.SkipWithError(why.c_str());
    return;
  }
  Ref<JSKCFrame> config = JSKCFrame::frame();
  (void)VisionWorkbenchOpenView(*config, "ui.cocofeed", kFeed)->storeString(coco, "src.path");
  (void)VisionWorkbenchOpenView(*config, "ui.qav.labeling.fovl", kLabeling)->storeBool(true, "auto.next");
  const std::string solution = VisionWorkbenchSolution(VESKO_SOURCE_DIR, work.path(), data.path() + "/samples");
  if (!VisionWorkbenchWriteSettings(settings.path(), *config) || solution.empty()) {
    state.SkipWithError("the settings or the solution cannot be written");
    return;
  }
  const char* other = std::getenv("VESKO_LATENCY_PROGRAM");
  WorkbenchProcess program(other && *other ? other : VESKO_PROGRAM, {solution},
                           {"VESKO_CONFIG_DIR=" + settings.path(), "XDG_DATA_HOME=" + data.path()});
  ScreenRect window;
  if (!program.waitForOutput("loaded " + solution) || !WorkbenchFindWindow("vesko", &window)) {
    state.SkipWithError("the program did not start");
    return;
  }
  // "next" asks the feed for its image; the view shows it once the picture is lit.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  (void)WorkbenchClick(kNextX, kNextY);
  const ScreenRect picture = {window.x + kImageX, window.y + kImageY, 320, 240};
  (void)WorkbenchGrabUntil(picture, [](const std::vector<uint8_t>& rgb) {
    return std::count_if(rgb.begin(), rgb.end(), [](uint8_t v) { return v > 120; }) > 60000;
  });

  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    state.SkipWithError("the display cannot be opened");
    return;
  }
  const int x = picture.x + 60, y = picture.y + 60;
  const ScreenRect region = {x - kRegion / 2, y - kRegion / 2, kRegion, kRegion};
  XTestFakeMotionEvent(display, -1, x, y, 0);
  XFlush(display);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  auto grab = [&] {
    std::vector<uint8_t> bytes;
    XImage* image = XGetImage(display, DefaultRootWindow(display), region.x, region.y, region.w, region.h, AllPlanes,
                              ZPixmap);
    if (!image) return bytes;
    bytes.assign(image->data, image->data + static_cast<size_t>(image->bytes_per_line) * image->height);
    XDestroyImage(image);
    return bytes;
  };
  std::mt19937 random(7);
  std::uniform_int_distribution<int> pause(150, 450);
  std::vector<double> first, final;
  for (auto _ : state) {
    for (int click = 0; click < kClicks; ++click) {
      std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
      const std::vector<uint8_t> before = grab();
      XTestFakeButtonEvent(display, 1, True, 0);
      XTestFakeButtonEvent(display, 1, False, 0);
      XFlush(display);
      const Clock::time_point sent = Clock::now();
      Clock::time_point firstChange{}, lastChange{}, now = sent;
      std::vector<uint8_t> last = before;
      while (now - (lastChange == Clock::time_point{} ? sent : lastChange) < kStill &&
             now - sent < std::chrono::seconds(3)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        std::vector<uint8_t> seen = grab();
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
  XCloseDisplay(display);
  state.counters["clicks_seen"] = static_cast<double>(first.size());
  state.counters["first_min_ms"] = at(first, 0);
  state.counters["first_median_ms"] = at(first, 0.5);
  state.counters["first_p90_ms"] = at(first, 0.9);
  state.counters["final_min_ms"] = at(final, 0);
  state.counters["final_median_ms"] = at(final, 0.5);
  state.counters["final_p90_ms"] = at(final, 0.9);
}

}  // namespace

BENCHMARK(BM_ClickLatency)->Iterations(1)->Unit(benchmark::kMillisecond);
