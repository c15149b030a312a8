// The labelling view's samples box names the sample on screen, in the real program under a
// display, driven by real clicks. A changed picture whose name another picture's labelling holds
// cannot be left for a sample picked in the box (that switch stops and says why): the box goes
// back to the picture still shown, and once the change is reverted the same pick loads. After
// "next" nothing is on screen and the box names nothing: picking the sample just left loads it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/app_vision/LabelingWorkbenchKit.h"

namespace {

// The labelling view's "revert image" button, the samples box, and its menu's first row ("baboon":
// the menu opens above the box, a row for each of the two samples the run has shown).
constexpr At kRevert = {40, 396}, kSamplesBox = {120, 396}, kFirstRow = {110, 329};

class LabelingSamplesBoxTest : public LabelingWorkbenchTest {
protected:
  // The samples box as drawn now.
  ScreenRect boxRect() const { return {window.x + kSamplesBox.x - 34, window.y + kSamplesBox.y - 7, 90, 14}; }
  // The text of the box (grey, over 100, on its near black), within its border and left of its
  // arrow.
  size_t boxText(const std::vector<uint8_t>& rgb) const {
    size_t text = 0;
    for (size_t at = 0; at + 2 < rgb.size(); at += 3) text += rgb[at] > 90 && rgb[at + 1] > 90 && rgb[at + 2] > 90;
    return text;
  }
  // The box clicked open and, once its menu is drawn, the row clicked, as a hand on a slow machine
  // waits for the menu it opened.
  void pick(const At& row) {
    const ScreenRect rowRect{window.x + row.x - 30, window.y + row.y - 4, 60, 8};
    const std::vector<uint8_t> before = WorkbenchGrab(rowRect);
    ASSERT_TRUE(WorkbenchClick(kSamplesBox.x, kSamplesBox.y));
    ASSERT_NE(WorkbenchGrabUntil(rowRect, [&](const std::vector<uint8_t>& rgb) { return rgb != before; }), before)
        << "the samples box's menu";
    (void)shot("samples-box-menu", nullptr);
    ASSERT_TRUE(WorkbenchClick(row.x, row.y));
  }
};

TEST_F(LabelingSamplesBoxTest, TheSamplesBoxNamesTheSampleOnScreen) {
  // "baboon" and "synthetic0" saved as mapped by a first run; then another picture named
  // "synthetic0" is fed after the same "baboon".
  std::vector<dataset::Scene> first = dataset::synthetic(2, kSceneW, kSceneH, 7);
  first[0].name = "baboon";
  first[1].name = "synthetic0";
  saveAutomatically(first);
  ASSERT_TRUE(fs::exists(samples() + "/baboon.bin"));
  const std::string taken = bytesOf(samples() + "/synthetic0.bin");
  ASSERT_FALSE(taken.empty());
  const std::vector<dataset::Scene> second = {first[0], dataset::synthetic(1, kSceneW, kSceneH, 99)[0]};
  ASSERT_EQ(second[1].name, "synthetic0");

  std::unique_ptr<WorkbenchProcess> program = start(second);
  ASSERT_TRUE(WorkbenchClick(kNext.x, kNext.y));
  const std::vector<uint8_t> baboon = newImage("samples-box-baboon", {});
  ASSERT_TRUE(WorkbenchClick(kNext.x, kNext.y));
  ASSERT_TRUE(program->waitForOutput(", as mapped: synthetic0.bin is kept, its superpixels are not this frame's"))
      << program->output();
  (void)newImage("samples-box-other", baboon);
  (void)labelByHand(second[1], 200, 160);
  const std::vector<uint8_t> clicked = shot("samples-box-clicked", nullptr), named = WorkbenchGrab(boxRect());
  ASSERT_GT(boxText(named), 20u) << "the box names the picture on screen";

  // "baboon" picked: the switch stops, the picture stays, and the box names it again.
  pick(kFirstRow);
  ASSERT_TRUE(program->waitForOutput("sample not saved: synthetic0.bin holds a labelling of other superpixels"))
      << program->output();
  const std::vector<uint8_t> stopped =
      WorkbenchGrabUntil(boxRect(), [&](const std::vector<uint8_t>& rgb) { return rgb == named; });
  EXPECT_TRUE(stopped == named) << "the box names the picture still on screen";
  EXPECT_FALSE(anotherImage(shot("samples-box-stopped", nullptr), clicked)) << "the picture stays on screen";

  // Reverted, "baboon" picked again: it is loaded and shown.
  ASSERT_TRUE(WorkbenchClick(kRevert.x, kRevert.y));
  pick(kFirstRow);
  EXPECT_TRUE(anotherImage(newImage("samples-box-loaded", clicked), clicked)) << "baboon is shown";

  // "next" at the end of the folder: nothing on screen, the box names nothing; "baboon" picked
  // again is shown again.
  ASSERT_TRUE(WorkbenchClick(kNext.x, kNext.y));
  ASSERT_TRUE(program->waitForOutput("cocofeed : no more images")) << program->output();
  const std::vector<uint8_t> empty =
      WorkbenchGrabUntil(boxRect(), [&](const std::vector<uint8_t>& rgb) { return boxText(rgb) == 0; });
  EXPECT_EQ(boxText(empty), 0u) << "nothing is on screen: the box names nothing";
  pick(kFirstRow);
  EXPECT_TRUE(anotherImage(newImage("samples-box-again", {}), {})) << "baboon is shown again";
  quit(*program);
  EXPECT_TRUE(bytesOf(samples() + "/synthetic0.bin") == taken) << "the other picture's labelling is kept";
}

}  // namespace
