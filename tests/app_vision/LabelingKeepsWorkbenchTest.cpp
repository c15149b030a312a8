// A hand labelling is replaced only by a save the person asks for, in the real program under a
// display: two datasets name their scene alike ("synthetic0"), and a picture saved again at
// another JPEG quality under its name has other superpixels. The first picture is labelled by hand
// and saved; the other is fed, shown as mapped, clicked, and left by every road that saves a
// changed sample without being asked: "next" (which stops and says the choice), quitting by
// Ctrl-C or SIGTERM, closing the view, and a new data path that holds the hand labelling. The
// hand's file stays as it was; the click goes to the first free rescue folder, which the log names.
#include <gtest/gtest.h>

#include <signal.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "imagekit/IMKFImageFormat.h"
#include "imagekit/IMKFImageLoad.h"
#include "imagekit/VSKCImageSample.h"
#include "modules/vision/module/QAVFEncodeJPEG.h"
#include "tests/app_vision/LabelingWorkbenchKit.h"

namespace {

// The window's "Commands" menu, its "Reset data path" item and the data folder dialog's "..",
// and "Select".
constexpr At kCommands = {77, 13}, kResetDataPath = {99, 177}, kUp = {112, 58}, kSelect = {432, 451};

class LabelingKeepsTest;

// One road away from the other picture once it is clicked.
struct Road {
  const char* name;
  bool reencoded;  // the other picture is the first one saved again at JPEG quality 40
  bool moved;      // fed into another data folder, then "Reset data path" back to the hand's
  std::function<void(LabelingKeepsTest&, WorkbenchProcess&)> leave;
};

void PrintTo(const Road& road, std::ostream* out) { *out << road.name; }

class LabelingKeepsTest : public LabelingWorkbenchTest, public ::testing::WithParamInterface<Road> {
public:
  std::string defaultData() const { return data.path() + "/vesko"; }
  std::string hand(const std::string& name) const { return samples() + "/" + name + ".bin"; }
  std::string rescued(const std::string& name) const { return defaultData() + "/rescued/qav/fovl/" + name + ".bin"; }

  // "next": the save is refused, the message says why and what to do, and the picture stays.
  void next(WorkbenchProcess& program) {
    ASSERT_TRUE(WorkbenchClick(kNext.x, kNext.y));
    EXPECT_TRUE(program.waitForOutput("sample not saved: synthetic0.bin holds a labelling of other superpixels: another picture, or this one "
                                   "segmented otherwise"))
        << program.output();
    const auto message = [&](const std::vector<uint8_t>& rgb) { return messageRow(rgb, 0); };
    EXPECT_TRUE(message(shot((std::string("keeps-") + GetParam().name + "-stopped").c_str(), message)));
    EXPECT_GE(lit(shot("keeps-still-shown", nullptr), window.w), 40000u) << "the picture stays on screen";
    quit(program);
  }
  void ctrlC(WorkbenchProcess& program) { quit(program); }
  void close(WorkbenchProcess& program) {
    ASSERT_TRUE(WorkbenchClick(kClose.x, kClose.y));
    EXPECT_TRUE(program.waitForOutput("it was saved as " + rescued("synthetic0") + " instead")) << program.output();
    quit(program);
  }
  void terminate(WorkbenchProcess& program) {
    ASSERT_TRUE(program.signal(SIGTERM));
    EXPECT_EQ(program.waitForExit(), 0) << program.output();
  }
  // The pixels around a point of the window, where a row or a button a click opens is drawn.
  ScreenRect aroundRect(const At& at) const { return {window.x + at.x - 20, window.y + at.y - 5, 60, 10}; }
  std::vector<uint8_t> around(const At& at) const { return WorkbenchGrab(aroundRect(at)); }
  // Waits until the window shows something new around the point, as a hand on a slow machine waits
  // for the menu or dialog its click opened before it clicks there.
  bool drawnAnew(const At& at, const std::vector<uint8_t>& before) const {
    return WorkbenchGrabUntil(aroundRect(at), [&](const std::vector<uint8_t>& rgb) { return rgb != before; }) != before;
  }

  // Commands › Reset data path, ".." from the data folder in use (the other one, inside the
  // default data folder) and "Select": the default data folder, where the hand labelling is.
  void resetDataPath(WorkbenchProcess& program) {
    std::vector<uint8_t> before = around(kResetDataPath);
    ASSERT_TRUE(WorkbenchClick(kCommands.x, kCommands.y));
    ASSERT_TRUE(drawnAnew(kResetDataPath, before)) << "the Commands menu";
    before = around(kUp);
    ASSERT_TRUE(WorkbenchClick(kResetDataPath.x, kResetDataPath.y));
    ASSERT_TRUE(drawnAnew(kUp, before)) << "the data folder dialog";
    ASSERT_TRUE(WorkbenchDoubleClick(kUp.x, kUp.y));
    (void)shot("keeps-reset-dialog-up", {});
    ASSERT_TRUE(WorkbenchClick(kSelect.x, kSelect.y));
    ASSERT_TRUE(program.waitForOutput("Data folder: " + defaultData() + "\n")) << program.output();
    next(program);
  }
};

TEST_P(LabelingKeepsTest, AnotherPictureOfTheNameNeverReplacesTheHandLabelling) {
  const Road& road = GetParam();
  const std::vector<dataset::Scene> first = dataset::synthetic(1, kSceneW, kSceneH, 7);
  std::vector<dataset::Scene> other = dataset::synthetic(1, kSceneW, kSceneH, 99);
  if (road.reencoded) {
    // The picture as a JPEG of quality 40 shows it: the feed's file is then that one, saved again.
    const cv::Mat& bgr = first[0].bgr;
    Ref<LLKCData> jpeg, pixels;
    uint32_t width = 0, height = 0;
    ASSERT_EQ(QAVFEncodeJPEG(IMKPixelFormatBGR, bgr.data, uint32_t(bgr.cols), uint32_t(bgr.rows), 40, &jpeg), 0);
    ASSERT_EQ(
        IMKFImageLoadFromMemory(jpeg->bytes(), int32_t(jpeg->length()), IMKPixelFormatBGR, &pixels, &width, &height),
        0);
    other = first;
    other[0].bgr = cv::Mat(int(height), int(width), CV_8UC3, pixels->bytes()).clone();
  }
  const std::string name = first[0].name;
  ASSERT_EQ(name, other[0].name);

  std::unique_ptr<WorkbenchProcess> program = start(first);
  ASSERT_TRUE(WorkbenchClick(kNext.x, kNext.y));
  (void)newImage("keeps-first", {});
  const size_t handSlot = labelByHand(first[0], 100, 100);
  ASSERT_TRUE(WorkbenchClick(kSave.x, kSave.y));
  ASSERT_TRUE(eventually([&] {
    Ref<VSKCImageSample> saved = VSKCImageSample::sampleFromPath(hand(name));
    return saved && saved->objects()[handSlot] == kScissorsLabel;
  })) << program->output();
  quit(*program);
  const std::string handBytes = bytesOf(hand(name));

  const std::string elsewhere = defaultData() + "/elsewhere";
  fs::create_directories(elsewhere);
  program = start(other, false, road.moved ? elsewhere : "");
  ASSERT_TRUE(WorkbenchClick(kNext.x, kNext.y));
  if (!road.moved) {
    ASSERT_TRUE(program->waitForOutput(", as mapped: " + name + ".bin is kept, its superpixels are not this frame's"))
        << program->output();
  }
  (void)newImage((std::string("keeps-") + road.name + "-other").c_str(), {});
  const size_t slot = labelByHand(other[0], 200, 160);
  road.leave(*this, *program);

  EXPECT_TRUE(bytesOf(hand(name)) == handBytes) << "the hand labelling is kept\n" << program->output();
  EXPECT_NE(program->output().find("it was saved as " + rescued(name) + " instead"), std::string::npos)
      << program->output();
  Ref<VSKCImageSample> click = VSKCImageSample::sampleFromPath(rescued(name));
  ASSERT_TRUE(click) << program->output();
  EXPECT_EQ(click->objects()[slot], kScissorsLabel) << "the click on the other picture is kept too";
}

INSTANTIATE_TEST_SUITE_P(Roads, LabelingKeepsTest,
                         ::testing::Values(Road{"next", false, false, &LabelingKeepsTest::next},
                                           Road{"quit", false, false, &LabelingKeepsTest::ctrlC},
                                           Road{"sigterm", false, false, &LabelingKeepsTest::terminate},
                                           Road{"close", false, false, &LabelingKeepsTest::close},
                                           Road{"data_path", false, true, &LabelingKeepsTest::resetDataPath},
                                           Road{"reencoded_next", true, false, &LabelingKeepsTest::next}),
                         [](const ::testing::TestParamInfo<Road>& road) { return std::string(road.param.name); });

}  // namespace
