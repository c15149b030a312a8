// A hand labelling is replaced only by a save the person asks for, in the real program under a
// display: two datasets name their scene alike ("synthetic0"), and a picture saved again at
// another JPEG quality under its name has other superpixels. The first picture is labelled by hand
// and saved; the other is fed, shown as mapped, clicked, and left by every road that saves a
// changed sample without being asked: "next" (which stops and says the choice), quitting by
// Ctrl-C or SIGTERM, closing the view, and a new data path that holds the hand labelling. The
// hand's file stays as it was; the click goes to the first free rescue folder, which the log names.
// So it goes too for the same picture's hand labelling in another data folder, picked while the
// picture is on screen, and for a symbolic link at the picture's place, which stays a link.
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

// What the labelling view keeps, and where it rescues what it cannot save.
class LabelingKeepsFixture : public LabelingWorkbenchTest {
public:
  std::string defaultData() const { return data.path() + "/vesko"; }
  std::string hand(const std::string& name) const { return samples() + "/" + name + ".bin"; }
  std::string rescued(const std::string& name) const { return defaultData() + "/rescued/qav/fovl/" + name + ".bin"; }

  // "next": the save is refused, the message says why and what to do, and the picture stays.
  void stoppedByNext(WorkbenchProcess& program, const std::string& why, const std::string& shotName) {
    ASSERT_TRUE(WorkbenchClick(kNext.x, kNext.y));
    EXPECT_TRUE(program.waitForOutput("sample not saved: " + why)) << program.output();
    const auto message = [&](const std::vector<uint8_t>& rgb) { return messageRow(rgb, 0); };
    EXPECT_TRUE(message(shot(shotName.c_str(), message)));
    EXPECT_GE(lit(shot("keeps-still-shown", nullptr), window.w), 40000u) << "the picture stays on screen";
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
  // default data folder) and "Select": the default data folder.
  void pickDefaultDataFolder(WorkbenchProcess& program) {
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
  }
  // The scene labelled by hand at the point (a superpixel of a new "scissors" object) and saved in
  // the data folder (the default when none is given); its slot.
  size_t saveByHand(const std::vector<dataset::Scene>& scenes, const std::string& dataPath, int x, int y,
                    const std::string& file) {
    std::unique_ptr<WorkbenchProcess> program = start(scenes, false, dataPath);
    EXPECT_TRUE(WorkbenchClick(kNext.x, kNext.y));
    (void)newImage("keeps-hand", {});
    const size_t slot = labelByHand(scenes[0], x, y);
    EXPECT_TRUE(WorkbenchClick(kSave.x, kSave.y));
    EXPECT_TRUE(eventually([&] {
      Ref<VSKCImageSample> saved = VSKCImageSample::sampleFromPath(file);
      return saved && saved->objects()[slot] == kScissorsLabel;
    })) << program->output();
    quit(*program);
    return slot;
  }
  // The superpixels of the object in slot of the sample file; 0 when it cannot be read.
  static size_t members(const std::string& file, size_t slot) {
    Ref<VSKCImageSample> sample = VSKCImageSample::sampleFromPath(file);
    size_t count = 0;
    if (sample)
      for (const VSKTSuperpixel& record : sample->superpixels()) count += (record.mask >> slot) & 1;
    return count;
  }
};

class LabelingKeepsTest;

// One road away from the other picture once it is clicked.
struct Road {
  const char* name;
  bool reencoded;  // the other picture is the first one saved again at JPEG quality 40
  bool moved;      // fed into another data folder, then "Reset data path" back to the hand's
  std::function<void(LabelingKeepsTest&, WorkbenchProcess&)> leave;
};

void PrintTo(const Road& road, std::ostream* out) { *out << road.name; }

class LabelingKeepsTest : public LabelingKeepsFixture, public ::testing::WithParamInterface<Road> {
public:
  void next(WorkbenchProcess& program) {
    stoppedByNext(program,
                  "synthetic0.bin holds a labelling of other superpixels: another picture, or this one segmented "
                  "otherwise",
                  std::string("keeps-") + GetParam().name + "-stopped");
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
  void resetDataPath(WorkbenchProcess& program) {
    pickDefaultDataFolder(program);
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

// Two data folders each hold a hand labelling of the same picture, each of another superpixel.
// Shown from the first, the picture's labelling is said, once "Reset data path" picks the second,
// to come from the first folder's file, by its path. A click and "next" then stop before the second
// folder's labelling, which stays byte for byte, and quitting rescues the click; started again on
// the second folder, the picture shows that folder's hand labelling.
TEST_F(LabelingKeepsFixture, ANewDataPathNeverGetsItsHandLabellingOfThePictureReplaced) {
  const std::vector<dataset::Scene> scenes = dataset::synthetic(1, kSceneW, kSceneH, 7);
  const std::string name = scenes[0].name;
  // The data folder in use first; the folder above it, the default, is picked with "Reset data path".
  const std::string first = defaultData() + "/elsewhere";
  const std::string firstFile = first + "/qav/fovl/" + name + ".bin", secondFile = hand(name);
  fs::create_directories(first);
  const size_t slot = saveByHand(scenes, "", 200, 160, secondFile);
  ASSERT_EQ(saveByHand(scenes, first, 100, 100, firstFile), slot);
  const std::string secondBytes = bytesOf(secondFile), firstBytes = bytesOf(firstFile);
  ASSERT_FALSE(secondBytes.empty());
  ASSERT_TRUE(firstBytes != secondBytes) << "two hand labellings";

  std::unique_ptr<WorkbenchProcess> program = start(scenes, false, first);
  ASSERT_TRUE(WorkbenchClick(kNext.x, kNext.y));
  ASSERT_TRUE(program->waitForOutput(", as saved in " + name + ".bin\n")) << program->output();
  (void)newImage("keeps-folders-first", {});
  ASSERT_NO_FATAL_FAILURE(pickDefaultDataFolder(*program));
  // Named by its path: "as saved in synthetic0.bin" would be the new folder's file.
  EXPECT_TRUE(program->waitForOutput(", as saved in " + firstFile.substr(0, 16))) << program->output();
  (void)shot("keeps-folders-reset", {});
  (void)labelByHand(scenes[0], 150, 120);
  ASSERT_NO_FATAL_FAILURE(stoppedByNext(
      *program, name + ".bin holds another labelling of this picture, not the one on screen", "keeps-folders-stopped"));
  quit(*program);

  EXPECT_TRUE(bytesOf(secondFile) == secondBytes) << "the new folder's hand labelling is kept\n" << program->output();
  EXPECT_TRUE(bytesOf(firstFile) == firstBytes) << "the first folder's file is as saved";
  EXPECT_NE(program->output().find("it was saved as " + rescued(name) + " instead"), std::string::npos)
      << program->output();
  EXPECT_EQ(members(rescued(name), slot), 2u) << "the click is rescued with the labelling it was made on";

  // Started again on the new folder and fed the picture again: its own hand labelling is shown.
  program = start(scenes, false, defaultData());
  ASSERT_TRUE(WorkbenchClick(kNext.x, kNext.y));
  EXPECT_TRUE(program->waitForOutput("has a saved labelling in " + secondFile + ": ")) << program->output();
  EXPECT_TRUE(program->waitForOutput(", as saved in " + name + ".bin\n")) << program->output();
  (void)newImage("keeps-folders-again", {});
  quit(*program);
  EXPECT_TRUE(bytesOf(secondFile) == secondBytes) << program->output();
}

// How the view leaves a picture whose place holds a symbolic link.
enum class LinkRoad { next, autoSave, sigterm };
struct LinkCase {
  const char* name;
  bool loop;  // round in a loop, else to a samples store whose disk is not mounted
  LinkRoad road;
};
void PrintTo(const LinkCase& link, std::ostream* out) { *out << link.name; }

class LabelingLinkTest : public LabelingKeepsFixture, public ::testing::WithParamInterface<LinkCase> {};

// A symbolic link that leads nowhere, or round in a loop, at the picture's place: the picture is
// shown as mapped and the status says why the link is kept; automatic save leaves it, "next" after
// a click stops and says it, and SIGTERM or quitting rescues the click. The link stays a link.
TEST_P(LabelingLinkTest, ALinkAtThePicturesPlaceStaysALink) {
  const LinkCase& test = GetParam();
  const std::vector<dataset::Scene> scenes = dataset::synthetic(1, kSceneW, kSceneH, 7);
  const std::string name = scenes[0].name, place = hand(name);
  fs::create_directories(samples());
  if (test.loop) {
    fs::create_symlink("loop.bin", place);
    fs::create_symlink(name + ".bin", samples() + "/loop.bin");
  } else {
    fs::create_symlink(work.path() + "/unmounted/qav/fovl/" + name + ".bin", place);
  }
  const std::string target = fs::read_symlink(place).string();
  const std::string link =
      test.loop ? "is a symbolic link that leads round in a loop" : "is a symbolic link whose target is missing";
  const std::string cause = name + ".bin " + link;

  std::unique_ptr<WorkbenchProcess> program = start(scenes, test.road == LinkRoad::autoSave);
  ASSERT_TRUE(WorkbenchClick(kNext.x, kNext.y));
  EXPECT_TRUE(program->waitForOutput(", as mapped: " + name + ".bin is kept, it " + link)) << program->output();
  if (test.road == LinkRoad::autoSave) {
    EXPECT_TRUE(program->waitForOutput("cocofeed : no more images")) << program->output();
    quit(*program);
  } else {
    (void)newImage((std::string("keeps-link-") + test.name).c_str(), {});
    const size_t slot = labelByHand(scenes[0], 100, 100);
    if (test.road == LinkRoad::next) {
      ASSERT_NO_FATAL_FAILURE(stoppedByNext(*program, cause, std::string("keeps-link-") + test.name + "-stopped"));
      quit(*program);
    } else {
      ASSERT_TRUE(program->signal(SIGTERM));
      EXPECT_EQ(program->waitForExit(), 0) << program->output();
    }
    EXPECT_NE(program->output().find("could not be saved as " + place + " (" + cause + "): it was saved as " +
                                     rescued(name) + " instead"),
              std::string::npos)
        << program->output();
    EXPECT_EQ(members(rescued(name), slot), 1u) << "the click is rescued";
  }
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(place))) << "the link stays a link\n" << program->output();
  std::error_code error;
  EXPECT_EQ(fs::read_symlink(place, error).string(), target);
}

INSTANTIATE_TEST_SUITE_P(Links, LabelingLinkTest,
                         ::testing::Values(LinkCase{"nowhere_next", false, LinkRoad::next},
                                           LinkCase{"loop_next", true, LinkRoad::next},
                                           LinkCase{"nowhere_auto_save", false, LinkRoad::autoSave},
                                           LinkCase{"loop_auto_save", true, LinkRoad::autoSave},
                                           LinkCase{"nowhere_sigterm", false, LinkRoad::sigterm},
                                           LinkCase{"loop_sigterm", true, LinkRoad::sigterm}),
                         [](const ::testing::TestParamInfo<LinkCase>& link) { return std::string(link.param.name); });

}  // namespace
