// The fake classifier in the real program under a display: it replays a saved labelling only onto
// the picture it was made of, not onto another picture that has the same name.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "framework/core/LLKFFiles.h"
#include "tests/app_vision/LabelingWorkbenchKit.h"

namespace {

// The COCO feed's "Rewind", below its "Repeat".
constexpr At kRewind = {kRepeat.x, kRepeat.y + 37};

// How many times the program's output holds the text.
size_t timesSaid(const std::string& output, const std::string& text) {
  size_t times = 0;
  for (size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + text.size())) ++times;
  return times;
}

// Waits (30 s at most) until the program has said the text that many times.
bool waitForTimes(WorkbenchProcess& program, const std::string& text, size_t times) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (timesSaid(program.output(), text) < times) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    // Reads on for a tenth of a second: no line holds a NUL.
    (void)program.waitForOutput(std::string(1, '\0'), std::chrono::milliseconds(100));
  }
  return true;
}

// Two datasets made with other seeds both hold a "synthetic0". The first one's is saved by
// automatic save into the folder the foveal classifier reads; then the second one's is fed and
// fed again with the feed's "Rewind" and "Repeat": the labelling view shows it as mapped, and the labelled
// feed beneath it draws no object of the other picture's file, which the log says once.
TEST_F(LabelingWorkbenchTest, TheClassifierReplaysNoLabellingOfAnotherPictureOfTheSameName) {
  const std::vector<dataset::Scene> first = dataset::synthetic(1, kSceneW, kSceneH, 7);
  const std::vector<dataset::Scene> second = dataset::synthetic(1, kSceneW, kSceneH, 99);
  ASSERT_EQ(first[0].name, second[0].name);
  const std::string name = first[0].name, file = samples() + "/" + name + ".bin";

  ASSERT_NO_FATAL_FAILURE(saveAutomatically(first));
  std::string saved;
  ASSERT_TRUE(LLKFReadFile(file.c_str(), saved)) << "the first picture saved automatically";

  std::unique_ptr<WorkbenchProcess> program = start(second, true);
  ASSERT_TRUE(WorkbenchClick(kNext.x, kNext.y));
  const std::string mapped = ", as mapped: " + name + ".bin is kept, its superpixels are not this frame's";
  ASSERT_TRUE(program->waitForOutput(mapped)) << program->output();
  ASSERT_TRUE(program->waitForOutput("cocofeed : no more images")) << program->output();
  // "Rewind" and "Repeat" feed the picture again; the labelling view, waiting for an image since
  // automatic next asked for one, takes it too.
  ASSERT_TRUE(WorkbenchClick(kRewind.x, kRewind.y));
  ASSERT_TRUE(WorkbenchClick(kRepeat.x, kRepeat.y));
  ASSERT_TRUE(waitForTimes(*program, mapped, 2)) << program->output();

  // The labelling view closed: the labelled feed beneath it shows no outline.
  const std::vector<uint8_t> before = shot("classifier-other-picture-mapped", nullptr);
  ASSERT_TRUE(WorkbenchClick(kClose.x, kClose.y));
  const std::vector<uint8_t> beneath = shot("classifier-other-picture-labelled", [&](const std::vector<uint8_t>& rgb) {
    size_t differ = 0;
    for (int y = kImage.y; y < kImage.y + kFoveal.height; y += 4)
      for (int x = kImage.x; x < kImage.x + kFoveal.width; x += 4) {
        const size_t at = (static_cast<size_t>(y) * window.w + x) * 3;
        differ += rgb[at] != before[at] || rgb[at + 1] != before[at + 1] || rgb[at + 2] != before[at + 2];
      }
    return differ > 200;
  });
  EXPECT_EQ(fuchsia(beneath, window.w), 0u) << "the other picture's objects are drawn over this one";
  quit(*program);
  const std::string line = "qav.fake.fovl : nothing detected: " + file +
                           " holds a labelling of other superpixels: another picture, or this one segmented otherwise";
  EXPECT_EQ(timesSaid(program->output(), line), 1u) << program->output();
  std::string kept;
  EXPECT_TRUE(LLKFReadFile(file.c_str(), kept) && kept == saved) << "the first picture's file is kept";
}

}  // namespace
