// What the labelling view saves in the real program under a display, driven by real clicks: a
// labelling saved by hand survives a restart under automatic save, a sample goes to the data
// folder chosen with "Reset data path", images with long names are saved and the automatic chain
// goes on past them, another picture of a saved image's name is shown as mapped and its file kept
// until a save by hand, and a double click on "next" skips no image.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

#include "framework/core/LLKFFiles.h"
#include "imagekit/VSKCImageSample.h"
#include "tests/app_vision/LabelingWorkbenchKit.h"
#include "ui/gl/OGLFValueCoding.h"
#include "ui/widgets/QELBApplication.h"

namespace {

// The window's "Commands" menu, its "Reset data path" item and the data folder dialog's "Select".
constexpr At kCommands = {77, 13}, kResetDataPath = {99, 177}, kUp = {112, 58}, kSelect = {432, 451};
// The labelling view's "revert image" button.
constexpr At kRevert = {40, 396};

// The ".bin" files of the folder, by name.
std::set<std::string> binFiles(const std::string& folder) {
  std::set<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error))
    if (entry.path().extension() == ".bin") names.insert(entry.path().filename().string());
  return names;
}

// Two real clicks 20 ms apart, the pointer resting there first.
bool doubleClick(int x, int y) {
  const std::string command = "xdotool search --sync --name '^vesko$' windowfocus --sync mousemove --window %1 " +
                              std::to_string(x) + " " + std::to_string(y) +
                              " sleep 0.15 click --repeat 2 --delay 20 1 >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

class LabelingSavesTest : public LabelingWorkbenchTest {
protected:
  // The labelling view's size as the program saved it when it ended.
  OGLTSize savedViewSize() const {
    Ref<JSKCFrame> config = QELFApplicationReadJSON((settings.path() + "/vesko/config.json").c_str());
    Ref<JSKCFrame> view = config ? config->frameForLabel("ui.qav.labeling.fovl") : nullptr;
    return view ? OGL::sizeForLabel(*view, "size", {0, 0}) : OGLTSize{0, 0};
  }
};

// Labelled by hand and saved; the program started again with automatic save, and the feed brings
// the image again: the file keeps the hand's labelling, and the view shows it.
TEST_F(LabelingSavesTest, AHandLabellingSurvivesARestartUnderAutoSave) {
  const std::vector<dataset::Scene> scenes = dataset::synthetic(1, kSceneW, kSceneH, 7);
  const std::string file = samples() + "/" + scenes[0].name + ".bin";
  std::unique_ptr<WorkbenchProcess> program = start(scenes);
  ASSERT_TRUE(WorkbenchClick(kNext.x, kNext.y));
  (void)newImage("saves-hand-sample", {});
  const size_t slot = labelByHand(scenes[0], 100, 100);
  ASSERT_TRUE(WorkbenchClick(kSave.x, kSave.y));
  ASSERT_TRUE(eventually([&] {
    Ref<VSKCImageSample> saved = VSKCImageSample::sampleFromPath(file);
    return saved && saved->objects()[slot] == kScissorsLabel;
  })) << program->output();
  const std::string hand = bytesOf(file);
  quit(*program);

  program = start(scenes, true);
  ASSERT_TRUE(WorkbenchClick(kNext.x, kNext.y));
  EXPECT_TRUE(program->waitForOutput("ui.qav.labeling.fovl : " + scenes[0].name + " has a saved labelling in " +
                                     samples() + "/" + scenes[0].name + ".bin"))
      << program->output();
  // Automatic next has asked for the image after it (there is none) once the view was done with it:
  // the image shows only until then, so the picture is taken as it is now.
  EXPECT_TRUE(program->waitForOutput("cocofeed : no more images")) << program->output();
  (void)shot("saves-hand-again", {});
  quit(*program);
  EXPECT_TRUE(bytesOf(file) == hand) << "the hand's labelling is never replaced by a save nobody asked for";
  Ref<VSKCImageSample> kept = VSKCImageSample::sampleFromPath(file);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->objects()[slot], kScissorsLabel);
}

// "été photo" labelled and saved; Commands › Reset data path, a new folder selected in the
// dialog; the sample changed and saved again: into the new folder, the old file left as it was.
TEST_F(LabelingSavesTest, AfterResetDataPathTheSampleIsSavedInTheNewFolder) {
  std::vector<dataset::Scene> scenes = dataset::synthetic(1, kSceneW, kSceneH, 17);
  scenes[0].name = "été photo";
  // The data folder dialog opens at the data folder in use; its ".." picks the folder above.
  const std::string before = samples() + "/été photo.bin", after = data.path() + "/qav/fovl/été photo.bin";
  std::unique_ptr<WorkbenchProcess> program = start(scenes, false);
  ASSERT_TRUE(WorkbenchClick(kNext.x, kNext.y));
  (void)newImage("saves-reset-sample", {});
  const size_t slot = labelByHand(scenes[0], 60, 60);
  ASSERT_TRUE(WorkbenchClick(kSave.x, kSave.y));
  ASSERT_TRUE(eventually([&] { return fs::exists(before); })) << program->output();

  ASSERT_TRUE(WorkbenchClick(kCommands.x, kCommands.y));
  (void)shot("saves-reset-menu", {});
  ASSERT_TRUE(WorkbenchClick(kResetDataPath.x, kResetDataPath.y));
  (void)shot("saves-reset-dialog", {});
  ASSERT_TRUE(WorkbenchDoubleClick(kUp.x, kUp.y));
  (void)shot("saves-reset-dialog-up", {});
  ASSERT_TRUE(WorkbenchClick(kSelect.x, kSelect.y));
  ASSERT_TRUE(program->waitForOutput("Data folder: " + data.path() + "\n")) << program->output();
  ASSERT_TRUE(WorkbenchClick(kImage.x + 200, kImage.y + 160));
  ASSERT_TRUE(WorkbenchClick(kSave.x, kSave.y));
  ASSERT_TRUE(eventually([&] { return fs::exists(after); })) << program->output();
  (void)shot("saves-reset-saved", {});
  quit(*program);
  auto members = [&](const std::string& file) {
    Ref<VSKCImageSample> sample = VSKCImageSample::sampleFromPath(file);
    size_t count = 0;
    if (sample)
      for (const VSKTSuperpixel& record : sample->superpixels()) count += (record.mask >> slot) & 1;
    return count;
  };
  EXPECT_EQ(members(before), 1u) << "the old folder's file as first saved";
  EXPECT_EQ(members(after), 2u) << "the change saved in the new folder";
}

// Images whose names are 132, 245 and 250 bytes (the longest a COCO folder holds: its ".json"
// beside it takes 255), fed between others with automatic save and next: each is saved as
// "<name>.bin" and the chain goes on to the end of the folder.
TEST_F(LabelingSavesTest, ImagesWithLongNamesAreSavedAndTheChainGoesOn) {
  std::vector<dataset::Scene> scenes = dataset::synthetic(4, kSceneW, kSceneH, 11);
  scenes[1].name = std::string(121, 'l') + "_long_été";
  scenes[2].name = std::string(245, 'm');
  scenes[3].name = std::string(238, 'n') + "_été_été";
  ASSERT_EQ(scenes[1].name.size(), 132u);
  ASSERT_EQ(scenes[3].name.size(), 250u);
  std::unique_ptr<WorkbenchProcess> program = start(scenes, true);
  ASSERT_TRUE(WorkbenchClick(kNext.x, kNext.y));
  EXPECT_TRUE(program->waitForOutput("cocofeed : no more images")) << program->output();
  (void)shot("saves-long-name", {});
  quit(*program);
  std::set<std::string> expected;
  for (const dataset::Scene& scene : scenes) expected.insert(scene.name + ".bin");
  EXPECT_EQ(binFiles(samples()), expected) << program->output();
  for (size_t k = 1; k < scenes.size(); ++k)
    EXPECT_TRUE(VSKCImageSample::sampleFromPath(samples() + "/" + scenes[k].name + ".bin")) << scenes[k].name.size();
}

// Two datasets made with other seeds name their scenes alike: the second one's "synthetic0" is
// another picture. Fed after the first one's was saved automatically, it is shown as mapped and
// the file kept; a save by hand then writes its own labelling, which the next feed shows as saved.
TEST_F(LabelingSavesTest, AnotherPictureOfTheSameNameIsShownAsMappedAndSavedOnlyByHand) {
  const std::vector<dataset::Scene> first = dataset::synthetic(1, kSceneW, kSceneH, 21);
  const std::vector<dataset::Scene> second = dataset::synthetic(1, kSceneW, kSceneH, 22);
  ASSERT_EQ(first[0].name, second[0].name);
  const std::string name = first[0].name, file = samples() + "/" + name + ".bin";

  ASSERT_NO_FATAL_FAILURE(saveAutomatically(first));
  const std::string firstBytes = bytesOf(file);
  ASSERT_FALSE(firstBytes.empty()) << "the first picture saved automatically";

  std::unique_ptr<WorkbenchProcess> program = start(second, true);
  ASSERT_TRUE(WorkbenchClick(kNext.x, kNext.y));
  EXPECT_TRUE(program->waitForOutput(", as mapped: " + name + ".bin is kept, its superpixels are not this frame's"))
      << program->output();
  EXPECT_TRUE(program->waitForOutput("cocofeed : no more images")) << program->output();
  quit(*program);
  EXPECT_TRUE(bytesOf(file) == firstBytes) << "automatic save keeps the other picture's file";

  // Without automatic save the picture stays on screen: a save by hand writes it.
  program = start(second, false);
  ASSERT_TRUE(WorkbenchClick(kNext.x, kNext.y));
  ASSERT_TRUE(program->waitForOutput(name + ".bin is kept, its superpixels are not this frame's")) << program->output();
  (void)newImage("saves-same-name-mapped", {});
  ASSERT_TRUE(WorkbenchClick(kSave.x, kSave.y));
  ASSERT_TRUE(eventually([&] { return bytesOf(file) != firstBytes; })) << program->output();
  quit(*program);

  program = start(second, true);
  ASSERT_TRUE(WorkbenchClick(kNext.x, kNext.y));
  EXPECT_TRUE(program->waitForOutput(", as saved in " + name + ".bin")) << program->output();
  quit(*program);
  EXPECT_EQ(program->output().find("is kept, its superpixels"), std::string::npos) << program->output();
}

// The data folder picked with "Reset data path" and removed while labelling: the save makes it again.
// Its sample folder's place then taken by a file: the save says why, whole below the controls, and
// quitting saves the labelling in the default data folder, which the log names. The folder gone at
// the next start: "The data folder is gone" comes up, and its Cancel names the folder in use.
TEST_F(LabelingSavesTest, ADataFolderRemovedInTheMiddleOfASessionLosesNoLabelling) {
  const std::vector<dataset::Scene> scenes = dataset::synthetic(1, kSceneW, kSceneH, 23);
  const std::string picked = data.path(), file = picked + "/qav/fovl/" + scenes[0].name + ".bin";
  std::unique_ptr<WorkbenchProcess> program = start(scenes);
  ASSERT_TRUE(WorkbenchClick(kNext.x, kNext.y));
  (void)newImage("saves-removed-sample", {});
  ASSERT_TRUE(WorkbenchClick(kCommands.x, kCommands.y));
  ASSERT_TRUE(WorkbenchClick(kResetDataPath.x, kResetDataPath.y));
  ASSERT_TRUE(WorkbenchDoubleClick(kUp.x, kUp.y));
  (void)shot("saves-removed-dialog-up", {});
  ASSERT_TRUE(WorkbenchClick(kSelect.x, kSelect.y));
  ASSERT_TRUE(program->waitForOutput("Data folder: " + picked + "\n")) << program->output();
  fs::remove_all(picked);

  const size_t slot = labelByHand(scenes[0], 100, 100);
  ASSERT_TRUE(WorkbenchClick(kSave.x, kSave.y));
  EXPECT_TRUE(program->waitForOutput("the sample folder " + picked + "/qav/fovl was gone: it is made again"))
      << program->output();
  ASSERT_TRUE(eventually([&] {
    Ref<VSKCImageSample> saved = VSKCImageSample::sampleFromPath(file);
    return saved && saved->objects()[slot] == kScissorsLabel;
  })) << program->output();

  // The sample folder's place taken by a file: the whole reason shows below the controls.
  fs::remove_all(picked + "/qav");
  std::fclose(std::fopen((picked + "/qav").c_str(), "w"));
  ASSERT_TRUE(WorkbenchClick(kImage.x + 200, kImage.y + 160));
  ASSERT_TRUE(WorkbenchClick(kSave.x, kSave.y));
  EXPECT_TRUE(program->waitForOutput(file + " could not be written")) << program->output();
  // The message's last words ("move on") lie on a third row of their own inside the view.
  const auto lastRow = [&](const std::vector<uint8_t>& rgb) { return messageRow(rgb, 2); };
  EXPECT_TRUE(lastRow(shot("saves-removed-not-saved", lastRow))) << program->output();
  quit(*program);
  const std::string rescued = samples() + "/" + scenes[0].name + ".bin";
  EXPECT_NE(
      program->output().find("could not be saved as " + file + " (" + picked + "/qav is a regular file, not a folder)"),
      std::string::npos)
      << "what stands in the sample folder's way is said\n"
      << program->output();
  EXPECT_NE(program->output().find("it was saved as " + rescued + " instead"), std::string::npos) << program->output();
  Ref<VSKCImageSample> kept = VSKCImageSample::sampleFromPath(rescued);
  ASSERT_TRUE(kept);
  size_t members = 0;
  for (const VSKTSuperpixel& record : kept->superpixels()) members += (record.mask >> slot) & 1;
  EXPECT_EQ(members, 2u) << "both clicks kept";

  // The data folder gone at the next start: its dialog's Cancel says which folder is used.
  fs::remove_all(picked);
  program = start(scenes, false, picked);
  EXPECT_TRUE(program->waitForOutput("The data folder " + picked + " no longer exists")) << program->output();
  (void)shot("saves-removed-gone-dialog", {});
  const int left = window.w / 2 - 220, top = window.h / 2 - 247;
  ASSERT_TRUE(WorkbenchClick(left + 396, top + 466));
  EXPECT_TRUE(program->waitForOutput("Data folder in use: " + data.path() + "/vesko")) << program->output();
  (void)shot("saves-removed-cancelled", {});
  quit(*program);
}

// Automatic save into a data folder whose sample folder cannot be made: why is said whole inside
// the view, wrapped over the top of the picture below the title bar, and the view keeps its
// size (as saved when the program ends) while the message shows and after revert takes it away.
TEST_F(LabelingSavesTest, AFailedSaveIsSaidInsideTheViewWhichKeepsItsSize) {
  const std::vector<dataset::Scene> scenes = dataset::synthetic(1, kSceneW, kSceneH, 31);
  std::unique_ptr<WorkbenchProcess> program = start(scenes);
  ASSERT_TRUE(WorkbenchClick(kNext.x, kNext.y));
  (void)newImage("saves-size-normal", {});
  quit(*program);
  const OGLTSize normal = savedViewSize();
  ASSERT_GT(normal.h, 0) << program->output();

  const std::string picked = data.path() + "/picked";
  fs::create_directories(picked);
  std::fclose(std::fopen((picked + "/qav").c_str(), "w"));
  program = start(scenes, true, picked);
  ASSERT_TRUE(WorkbenchClick(kNext.x, kNext.y));
  EXPECT_TRUE(program->waitForOutput("sample not saved: the file cannot be written")) << program->output();
  const auto said = [&](const std::vector<uint8_t>& rgb) { return messageRow(rgb, 0); };
  EXPECT_TRUE(said(shot("saves-size-not-saved", said))) << program->output();
  quit(*program);
  const OGLTSize shown = savedViewSize();
  EXPECT_EQ(shown.w, normal.w);
  EXPECT_EQ(shown.h, normal.h) << "the view keeps its size while the message shows";

  // Taken away by revert: the strip shows the picture's box again, and the view is as it was.
  program = start(scenes, true, picked);
  ASSERT_TRUE(WorkbenchClick(kNext.x, kNext.y));
  EXPECT_TRUE(program->waitForOutput("sample not saved: the file cannot be written")) << program->output();
  (void)shot("saves-size-not-saved-again", said);
  ASSERT_TRUE(WorkbenchClick(kRevert.x, kRevert.y));
  EXPECT_FALSE(said(shot("saves-size-reverted", [&](const std::vector<uint8_t>& rgb) { return !said(rgb); })));
  quit(*program);
  const OGLTSize reverted = savedViewSize();
  EXPECT_EQ(reverted.w, normal.w);
  EXPECT_EQ(reverted.h, normal.h) << "the view keeps its size after the message goes";
}

// "next", a double click on "next", then "next": three images, each saved by hand, none skipped.
TEST_F(LabelingSavesTest, ADoubleClickOnNextSkipsNoImage) {
  const std::vector<dataset::Scene> scenes = dataset::synthetic(3, kSceneW, kSceneH, 13);
  std::unique_ptr<WorkbenchProcess> program = start(scenes);
  std::vector<uint8_t> shown;
  const struct {
    const char* shot;
    bool twice;
  } steps[] = {{"saves-next-1", false}, {"saves-next-2-double", true}, {"saves-next-3", false}};
  size_t saved = 0;
  for (const auto& step : steps) {
    SCOPED_TRACE(step.shot);
    ASSERT_TRUE(step.twice ? doubleClick(kNext.x, kNext.y) : WorkbenchClick(kNext.x, kNext.y));
    shown = newImage(step.shot, shown);
    ASSERT_GE(lit(shown, window.w), 40000u) << program->output();
    ASSERT_TRUE(WorkbenchClick(kSave.x, kSave.y));
    ASSERT_TRUE(eventually([&] { return binFiles(samples()).size() == saved + 1; })) << program->output();
    ++saved;
  }
  quit(*program);
  EXPECT_EQ(binFiles(samples()),
            (std::set<std::string>{scenes[0].name + ".bin", scenes[1].name + ".bin", scenes[2].name + ".bin"}));
}

}  // namespace
