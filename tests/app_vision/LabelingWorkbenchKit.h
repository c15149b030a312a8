#pragma once
// The labelling view in the real program under a display: the places of its parts in the window,
// and a fixture that writes a COCO folder of generated scenes and the settings (the COCO feed and
// the labelling view open, automatic next on), starts the program on the vision solution whose
// fake classifier reads the samples folder, grabs the window as PNG files, waits for a new image and
// labels a superpixel by hand.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <opencv2/core.hpp>

#include "framework/core/JSKCFrame.h"
#include "framework/core/LLKFFiles.h"
#include "tests/app/WorkbenchProcess.h"
#include "tests/app_vision/VisionWorkbenchKit.h"
#include "tests/core/TemporaryFolder.h"
#include "tests/gl/OGLTestXServer.h"
#include "tests/support/dataset/Dataset.h"

namespace fs = std::filesystem;

constexpr OGLTPoint kLabeling = {0, 30};
constexpr OGLTPoint kFeed = {520, 60};
// The scene is 640 x 480; the foveal stream is its 320 x 240 centre.
constexpr int kSceneW = 640, kSceneH = 480;
const cv::Rect kFoveal = {160, 120, 320, 240};

// Window coordinates of the labelling view's parts (the view at kLabeling): the "next" and save
// buttons, the objects selector's ">", the label box and its "scissors" item once open, and the
// image's top-left corner in the picture box.
struct At {
  int x, y;
};
constexpr At kNext = {12, 396}, kSave = {26, 396}, kObjectNext = {312, 395}, kLabelBox = {440, 396},
             kScissors = {398, 270}, kImage = {92, 94}, kClose = {496, 40}, kRepeat = {578, 174};
// "scissors" in the foveal list of rsc/labels.json, "null" being 0.
constexpr uint8_t kScissorsLabel = 77;

// Pixels of the image's place in the picture box brighter than the view's grey.
inline size_t lit(const std::vector<uint8_t>& rgb, int width) {
  size_t count = 0;
  for (int y = kImage.y; y < kImage.y + kFoveal.height; ++y)
    for (int x = kImage.x; x < kImage.x + kFoveal.width; ++x) {
      const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
      count += p[0] + p[1] + p[2] > 240;
    }
  return count;
}

// Pixels of the labelled feed's object outlines (under the labelling view, left of the feed).
inline size_t fuchsia(const std::vector<uint8_t>& rgb, int width) {
  size_t count = 0;
  for (int y = kImage.y - 40; y < kImage.y + 300; ++y)
    for (int x = 0; x < 500; ++x) {
      const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
      count += p[0] > 200 && p[1] < 80 && p[2] > 200;
    }
  return count;
}

// Waits (20 s at most) until the check holds.
inline bool eventually(const std::function<bool()>& check) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!check()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

inline std::string bytesOf(const std::string& path) {
  std::string bytes;
  (void)LLKFReadFile(path.c_str(), bytes);
  return bytes;
}

class LabelingWorkbenchTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(OGLTestEnsureDisplay());
    fs::create_directories(VESKO_SCREENSHOT_DIR);
    fs::create_directories(coco());
  }

  std::string coco() const { return work.path() + "/coco"; }

  // Automatic next on; automatic save when asked; the data folder when one is given.
  void writeConfig(bool autoSave = false, const std::string& dataPath = "") const {
    Ref<JSKCFrame> config = JSKCFrame::frame();
    if (!dataPath.empty()) (void)config->storeString(dataPath, "data.path");
    (void)VisionWorkbenchOpenView(*config, "ui.cocofeed", kFeed)->storeString(coco(), "src.path");
    (void)VisionWorkbenchOpenView(*config, "ui.qav.lab.fovl", kLabeling);
    Ref<JSKCFrame> labeling = VisionWorkbenchOpenView(*config, "ui.qav.labeling.fovl", kLabeling);
    (void)labeling->storeBool(true, "auto.next");
    (void)labeling->storeBool(autoSave, "auto.save");
    ASSERT_TRUE(VisionWorkbenchWriteSettings(settings.path(), *config));
  }

  // The label box opened by a click: its list opens above it, below the menu bar, on the label
  // chosen now; End over the list brings its last labels in, and a click takes "scissors".
  bool chooseScissors() {
    if (!WorkbenchClick(kLabelBox.x, kLabelBox.y) || !WorkbenchKey(kScissors.x, kScissors.y, "End")) return false;
    (void)shot("labeling-label-list", nullptr);
    return WorkbenchClick(kScissors.x, kScissors.y);
  }

  // Grabs the window until the pixels pass the test (20 s at most) and saves them as a PNG.
  std::vector<uint8_t> shot(const char* name, const std::function<bool(const std::vector<uint8_t>&)>& shows) {
    EXPECT_TRUE(WorkbenchFindWindow("vesko", &window));
    std::vector<uint8_t> rgb = WorkbenchGrabUntil(window, shows);
    EXPECT_TRUE(WorkbenchSavePNG(rgb, window, std::string(VESKO_SCREENSHOT_DIR) + "/" + name + ".png"));
    return rgb;
  }

  // Grabs until the labelling view shows an image that is not the one before (empty: any image).
  std::vector<uint8_t> newImage(const char* name, const std::vector<uint8_t>& before) {
    return shot(name, [&](const std::vector<uint8_t>& rgb) { return anotherImage(rgb, before); });
  }
  // Whether the labelling view shows an image, and one that is not the one before (empty: any).
  bool anotherImage(const std::vector<uint8_t>& rgb, const std::vector<uint8_t>& before) const {
    if (lit(rgb, window.w) < 40000) return false;
    if (before.empty()) return true;
    size_t differ = 0;
    for (int y = kImage.y; y < kImage.y + kFoveal.height; y += 4)
      for (int x = kImage.x; x < kImage.x + kFoveal.width; x += 4) {
        const size_t at = (static_cast<size_t>(y) * window.w + x) * 3;
        differ += std::abs(rgb[at] - before[at]) + std::abs(rgb[at + 1] - before[at + 1]) > 60;
      }
    return differ > 200;
  }
  // Text of the view's message (its grey, up to about 160, on about 107) on its row (0 the
  // first), left of the image: the message box lies over the top of the picture, below the title
  // bar, its rows 11 pixels apart.
  bool messageRow(const std::vector<uint8_t>& rgb, int row) const {
    constexpr int kRowHeight = 11, kFirstRow = kImage.y - 38;
    size_t text = 0;
    for (int y = kFirstRow + row * kRowHeight; y < kFirstRow + row * kRowHeight + 9; ++y)
      for (int x = 0; x < kImage.x - 4; ++x)
        if (const uint8_t* p = &rgb[(static_cast<size_t>(y) * window.w + x) * 3]; p[0] > 130 && p[1] > 130) ++text;
    return text > 5;
  }
  // A free object (after the scene's mapped ones) labelled "scissors" and the superpixel at the
  // image's point clicked into it; its slot.
  size_t labelByHand(const dataset::Scene& scene, int x, int y) {
    for (size_t k = 0; k < scene.objects.size(); ++k) EXPECT_TRUE(WorkbenchClick(kObjectNext.x, kObjectNext.y));
    EXPECT_TRUE(chooseScissors());
    EXPECT_TRUE(WorkbenchClick(kImage.x + x, kImage.y + y));
    return scene.objects.size();
  }

  // The program on the solution whose fake classifier reads the samples folder, its scenes written
  // to the COCO folder, started and loaded: automatic save when asked, the data folder when given.
  std::unique_ptr<WorkbenchProcess> start(const std::vector<dataset::Scene>& scenes, bool autoSave = false,
                                          const std::string& dataPath = "") {
    std::string why;
    EXPECT_TRUE(dataset::write(scenes, coco(), &why)) << why;
    writeConfig(autoSave, dataPath);
    const std::string solution = VisionWorkbenchSolution(VESKO_SOURCE_DIR, work.path(), samples());
    std::vector<std::string> environment{"VESKO_CONFIG_DIR=" + settings.path(), "XDG_DATA_HOME=" + data.path(),
                                         "ASAN_OPTIONS=detect_leaks=0"};
    auto program = std::make_unique<WorkbenchProcess>(VESKO_PROGRAM, std::vector<std::string>{solution}, environment);
    EXPECT_TRUE(program->started());
    EXPECT_TRUE(program->waitForOutput("loaded " + solution)) << program->output();
    return program;
  }
  std::string samples() const { return data.path() + "/vesko/qav/fovl"; }
  // The scenes fed with automatic save on, each saved as "next" leaves it, and the program ended.
  void saveAutomatically(const std::vector<dataset::Scene>& scenes) {
    std::unique_ptr<WorkbenchProcess> program = start(scenes, true);
    ASSERT_TRUE(WorkbenchClick(kNext.x, kNext.y));
    ASSERT_TRUE(program->waitForOutput("cocofeed : no more images")) << program->output();
    quit(*program);
  }
  // Ended as Ctrl-C ends it, cleanly.
  void quit(WorkbenchProcess& program) {
    ASSERT_TRUE(program.signal(SIGINT));
    EXPECT_EQ(program.waitForExit(), 0) << program.output();
  }

  ScreenRect window;

  TemporaryFolder work, settings, data;
};
