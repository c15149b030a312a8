#pragma once
// The real workbench program in a test: started with its own settings and data folders, its
// settings read and seeded, real clicks at points of its window (xdotool) and captures of what it
// shows saved as PNG files under the build folder. The including test defines VESKO_PROGRAM and
// VESKO_SCREENSHOT_DIR.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>

#include "framework/core/JSKCArray.h"
#include "framework/core/JSKCString.h"
#include "framework/core/LLKFFiles.h"
#include "tests/app/WorkbenchProcess.h"
#include "tests/core/TemporaryFolder.h"
#include "tests/gl/OGLTestXServer.h"
#include "ui/gl/OGLFValueCoding.h"
#include "ui/widgets/QELBApplication.h"

inline std::string sourcePath(const std::string& relative) {
  const char* root = std::getenv("VESKO_SOURCE_DIR");
  return std::filesystem::weakly_canonical(std::filesystem::path(root ? root : ".") / relative).string();
}

// In sanitizer builds the program's exit status must say how it ended, not what the software GL
// driver, unloaded at exit, left unfreed (its blocks cannot even be named then). Our own code is
// leak-checked in process by the other application tests.
inline const std::string kNoLeakCheck = "ASAN_OPTIONS=detect_leaks=0";

// Some pixel of the rect differs between the two captures of the window.
inline bool changedIn(const std::vector<uint8_t>& now, const std::vector<uint8_t>& before, const ScreenRect& window,
                      ScreenRect area) {
  for (int y = area.y; y < area.y + area.h && y < window.h; ++y)
    for (int x = area.x; x < area.x + area.w && x < window.w; ++x) {
      size_t i = (static_cast<size_t>(y) * window.w + x) * 3;
      if (now[i] != before[i] || now[i + 1] != before[i + 1] || now[i + 2] != before[i + 2]) return true;
    }
  return false;
}

// Whether something is drawn in the rect of the window's pixels besides the colour at the
// reference point (the feed's empty background).
inline bool drawnIn(const std::vector<uint8_t>& rgb, const ScreenRect& window, int left, int top, int right, int bottom,
                    int refX, int refY) {
  auto at = [&](int x, int y) { return &rgb[(static_cast<size_t>(y) * window.w + x) * 3]; };
  const uint8_t* background = at(refX, refY);
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x)
      if (std::memcmp(at(x, y), background, 3) != 0) return true;
  return false;
}

// Where WorkbenchFixture::writeConversationOpenConfig puts the conversation (10, 40; 644 × 600):
// its input box, and a point of the feed's empty background.
inline constexpr int kConversationInputX = 300, kConversationInputY = 570;
inline constexpr int kConversationBackgroundX = 320, kConversationBackgroundY = 360;

// A capture's condition: something besides the conversation's empty feed is drawn in the area of
// the window (read when the condition runs, so the window may be found after this is made).
inline std::function<bool(const std::vector<uint8_t>&)> conversationShows(const ScreenRect& window,
                                                                          const ScreenRect& area) {
  return [&window, area](const std::vector<uint8_t>& rgb) {
    return drawnIn(rgb, window, area.x, area.y, area.x + area.w, area.y + area.h, kConversationBackgroundX,
                   kConversationBackgroundY);
  };
}

class WorkbenchFixture : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(OGLTestEnsureDisplay());
    std::filesystem::create_directories(VESKO_SCREENSHOT_DIR);
  }

  // More environment ("NAME=value") after the fixture's own folders.
  std::unique_ptr<WorkbenchProcess> start(const std::vector<std::string>& arguments,
                                          const std::vector<std::string>& environment = {}) {
    std::vector<std::string> all{"VESKO_CONFIG_DIR=" + settings.path(), "XDG_DATA_HOME=" + data.path(), kNoLeakCheck};
    all.insert(all.end(), environment.begin(), environment.end());
    return std::make_unique<WorkbenchProcess>(VESKO_PROGRAM, arguments, all);
  }
  // Starts the demonstration and waits for it to be loaded and for the window.
  std::unique_ptr<WorkbenchProcess> startDemo(ScreenRect* window) {
    auto program = start({demo});
    EXPECT_TRUE(program->started());
    EXPECT_TRUE(program->waitForOutput("loaded " + demo)) << program->output();
    EXPECT_TRUE(WorkbenchFindWindow("vesko", window));
    return program;
  }
  std::string configPath() const { return settings.path() + "/vesko/config.json"; }
  // The whole file; "" when it cannot be read.
  static std::string fileText(const std::string& path) {
    std::string text;
    (void)LLKFReadFile(path.c_str(), text);
    return text;
  }
  Ref<JSKCFrame> config() const { return QELFApplicationReadConfig(configPath().c_str()); }
  void writeConfig(const JSKCFrame& frame) const {
    std::filesystem::create_directories(settings.path() + "/vesko");
    ASSERT_TRUE(QELFApplicationWriteJSON(configPath().c_str(), &frame));
  }
  // Settings under which the statistics view opens at start, clear of the menu bar.
  void writeStatisticsOpenConfig() const {
    Ref<JSKCFrame> seeded = JSKCFrame::frame();
    Ref<JSKCFrame> stats = JSKCFrame::frame();
    (void)stats->storeBool(true, "visible");
    (void)OGL::storePoint(*stats, {30, 140}, "position");
    (void)seeded->store(stats, "ui.stats.ctm");
    writeConfig(*seeded);
  }
  // Settings under which the conversation view opens at start at its smallest, 644 × 600, in a
  // window that shows it whole: its input box at y 545 to 605, its symbols below (y 619).
  void writeConversationOpenConfig() const {
    Ref<JSKCFrame> seeded = JSKCFrame::frame();
    Ref<JSKCFrame> window = JSKCFrame::frame();
    (void)OGL::storeSize(*window, {680, 680}, "size");
    (void)seeded->store(window, "ui.window");
    Ref<JSKCFrame> conversation = JSKCFrame::frame();
    (void)conversation->storeBool(true, "visible");
    (void)OGL::storePoint(*conversation, {10, 40}, "position");
    (void)OGL::storeSize(*conversation, {644, 600}, "size");
    (void)seeded->store(conversation, "ui.conversation");
    writeConfig(*seeded);
  }
  std::vector<std::string> recents() const {
    std::vector<std::string> paths;
    Ref<JSKCFrame> frame = config()->frameForLabel("load.recents");
    Ref<JSKCArray> items = frame ? frame->arrayForLabel("items") : nullptr;
    for (size_t i = 0; items && i < items->count(); ++i)
      if (Ref<JSKCString> item = refCast<JSKCString>(items->atIndex(i))) paths.push_back(item->string());
    return paths;
  }
  std::string writeSolution(const char* name, const char* text) const {
    std::string path = data.path() + "/" + name;
    EXPECT_TRUE(LLKFWriteFileAtomically(path.c_str(), text, std::strlen(text)));
    return path;
  }
  // Waits for the window to show what the check wants (or the timeout), and saves what it shows
  // as name.png; the pixels for further checks.
  std::vector<uint8_t> capture(const char* name, ScreenRect* rect,
                               const std::function<bool(const std::vector<uint8_t>&)>& shows = nullptr) {
    EXPECT_TRUE(WorkbenchFindWindow("vesko", rect));
    std::vector<uint8_t> rgb = WorkbenchGrabUntil(*rect, shows);
    EXPECT_TRUE(WorkbenchSavePNG(rgb, *rect, std::string(VESKO_SCREENSHOT_DIR) + "/" + name + ".png"));
    return rgb;
  }

  // How many lines of the program's standard error hold the text.
  static size_t linesWith(const std::string& output, const std::string& text) {
    size_t lines = 0;
    for (size_t start = 0; start < output.size();) {
      size_t end = output.find('\n', start);
      if (end == std::string::npos) end = output.size();
      lines += output.substr(start, end - start).find(text) != std::string::npos;
      start = end + 1;
    }
    return lines;
  }
  // The names in a folder, sorted.
  static std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  // A check for capture: the point shows something else than the window's far corner.
  static std::function<bool(const std::vector<uint8_t>&)> drawnAt(const ScreenRect& window, int x, int y) {
    return [&window, x, y](const std::vector<uint8_t>& rgb) {
      auto at = [&](int px, int py) {
        const uint8_t* p = &rgb[(static_cast<size_t>(py) * window.w + px) * 3];
        return std::array<uint8_t, 3>{p[0], p[1], p[2]};
      };
      return at(x, y) != at(window.w - 5, 5);
    };
  }
  // A real click at a point of the window (xdotool): the pointer rests there first, as a hand
  // would; false when xdotool failed.
  static bool click(const ScreenRect&, int x, int y) { return pointer(x, y, " click 1 sleep 0.15"); }
  // Clicks the points in turn (a menu bar's entry, a row of its list, a row of a sub-list), each
  // after the first once the window shows something new around it since the click before: a hand
  // on a slow machine waits for the list that click opened. What the window shows before a click
  // is taken once the pointer rests on its point, so that a view or dialog the pointer left,
  // drawn unhovered, is not taken for the list.
  static bool clickThrough(const ScreenRect& window, std::initializer_list<std::array<int, 2>> points) {
    std::vector<uint8_t> before;
    for (const auto& [x, y] : points) {
      const ScreenRect around{x - 20, y - 5, 60, 10};
      auto shown = [&](const std::vector<uint8_t>& rgb) { return changedIn(rgb, before, window, around); };
      if (!before.empty() && !shown(WorkbenchGrabUntil(window, shown))) return false;
      if (!hover(x, y)) return false;
      before = WorkbenchGrab(window);
      if (before.empty() || !input("click 1 sleep 0.15")) return false;
    }
    return true;
  }
  // A still click at the point, the pointer resting there first as a hand's does; true once the
  // window shows a change in the area since the pointer came to rest (saved as name.png). What
  // the pointer left, drawn unhovered, is in what the change is counted from.
  bool clickUntilChanged(ScreenRect* window, int x, int y, const ScreenRect& area, const char* name) {
    EXPECT_TRUE(hover(x, y));
    const std::vector<uint8_t> before = WorkbenchGrab(*window);
    auto changed = [&](const std::vector<uint8_t>& rgb) { return changedIn(rgb, before, *window, area); };
    EXPECT_TRUE(input("click 1"));
    return changed(capture(name, window, changed));
  }
  static bool hover(int x, int y) { return pointer(x, y, ""); }
  static bool pointer(int x, int y, const std::string& then) {
    return input(moveTo(x, y) + " sleep 0.15" + then);
  }
  // The record that moves the pointer to a point of the window.
  static std::string moveTo(int x, int y) {
    return "mousemove --window %1 " + std::to_string(x) + " " + std::to_string(y);
  }
  // Real input records (xdotool commands, %1 naming the window) sent to the focused window.
  static bool input(const std::string& records) {
    std::string command = "xdotool search --sync --name '^vesko$' windowfocus --sync " + records;
    return std::system(command.c_str()) == 0;
  }

  TemporaryFolder settings, data;
  std::string demo = sourcePath("etc/vesko/demo.json");
};
