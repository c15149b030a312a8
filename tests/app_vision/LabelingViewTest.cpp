// The labelling view on a headless window with the UI application's scheduler: the labels listed
// once however often they load, settings clamped to their ranges, and a changed sample that is
// never dropped unsaved: a failed save is told and keeps it, "next", a load or a clone moves on
// once it is saved, leaving the window saves it, and revert always lets the user move on; a frame
// of the feed saved again replaces its image's labelling. A loaded sample is drawn where a fed one
// is, an outline follows what its object holds, and the boxes and status describe the sample on
// screen.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <array>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <cstring>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <utility>

#include "app/base/VSKFPaths.h"
#include "app/vision/VSKCCocoFeedView.h"
#include "app/vision/VSKCLabelingView.h"
#include "app/vision/VSKFVisionView.h"
#include "framework/core/JSKCReader.h"
#include "framework/core/LLKCFSFile.h"
#include "framework/core/LLKCFSFolder.h"
#include "framework/core/LLKFFiles.h"
#include "framework/core/LLKCObjectTuple.h"
#include "framework/core/LLKCString.h"
#include "tests/core/TemporaryFolder.h"
#include "tests/samples/SampleTestKit.h"
#include "tests/vision/VisionTestKit.h"
#include "tests/widgets/QELSamePixels.h"
#include "tests/widgets/QELTestHeadlessWindow.h"
#include "tests/widgets/QELTestWidgets.h"
#include "ui/widgets/QELBApplication.h"
#include "ui/widgets/QELBCheckbox.h"
#include "ui/widgets/QELBLabel.h"
#include "ui/widgets/QELBMenuItem.h"
#include "ui/widgets/QELBSlider.h"

namespace {

namespace fs = std::filesystem;

Ref<JSKCFrame> json(const char* text) { return JSKCReader::reader()->readFromString(text); }

// The outline's pure red, not the test squares' (200, 20, 10).
bool outlineRed(const std::array<uint8_t, 4>& p) { return p[0] > 215 && p[1] < 40 && p[2] < 40; }

// What a failed save of a changed sample says: why first, then where it was to go (a long path
// shortened), that the sample is kept, and how to move on.
std::string notSaved(const std::string& why, const std::string& path) {
  return "sample not saved: " + why + " (" + path + "); it stays changed, save it again or revert it to move on";
}
// The file of a sample in a data folder that cannot be written (short enough to be named whole).
constexpr const char* kNowhere = "/proc/vesko-labeling-nowhere";
std::string unwritable(const std::string& name) {
  return notSaved("the file cannot be written: No such file or directory",
                  std::string(kNowhere) + "/qav/fovl/" + name + ".bin");
}

// A grid of 8-pixel red squares (2 x 2 unless told) on a "bgr" image of the view's feed.
Ref<MRKCStatement> segmentedFrame(const char* name, int16_t cols = 2, int16_t rows = 2) {
  std::vector<Ref<MRKBTerm>> entries;
  for (int16_t i = 0; i < rows * cols; ++i)
    entries.push_back(
        squareSuperpixelFrame(i, int16_t((i % cols) * 8), int16_t((i / cols) * 8), 8, 10, 20, 200, {0.5f}));
  Ref<MRKCStatement> grid = segmentedStatement(uint64_t(rows), uint64_t(cols), 8, std::move(entries));
  const auto width = uint32_t(cols * 8), height = uint32_t(rows * 8);
  Ref<MRKCStatement> image = makeImage("qav.stream.fovl.seg", "bgr", width, height, patternPixels(width, height, 3));
  MRKCFrame* from = asFrame(grid->terms()->fetchAtIndex(3));
  MRKCFrame* to = asFrame(image->terms()->fetchAtIndex(3));
  for (const char* key : {"superpixels", "rows", "cols", "size"})
    EXPECT_EQ(to->store(from->fetchForString(key), key), 0);
  EXPECT_TRUE(MRKFFrameStoreTerm(metaOf(image.get()), "sample", MRKCString::stringWithValue(name).get()));
  return image;
}

class LabelingViewTest : public ::testing::Test {
protected:
  void SetUp() override {
    folder = fs::temp_directory_path() / ("vsk-labeling-" + std::to_string(getpid()));
    fs::create_directories(folder);
    // A changed sample that cannot be saved in its place as the view leaves goes to the default
    // data folder: this test's own.
    setenv("XDG_DATA_HOME", (folder / "default").c_str(), 1);
    ASSERT_TRUE(application && window);
  }
  void TearDown() override {
    // The picture's texture belongs to the window's context: it goes while the context lives
    // (the fixture lets go of the view only after the window).
    if (view) view->state().picture->setBitmap(nullptr);
    if (view) (void)window->detach(view);
    fs::remove_all(folder);
  }

  void open(const char* settings) {
    view = VSKCLabelingView::viewWithSize({0, 0}, {0, 0}, "ui.qav.labeling.fovl", "qav.stream.fovl.seg", 320,
                                          json(settings));
    ASSERT_TRUE(view);
    view->setVisible(true);
    ASSERT_TRUE(window->attach(view));
    // The resource files beside the test are read when the view is attached.
    ASSERT_TRUE(window->pumpUntil([&] { return view->state().labelNames->count() > 0; }));
  }
  void send(Ref<LLKCMessage> message) {
    ASSERT_TRUE(view->poke(message));
    window->pump();
  }
  void send(LLKTMessageCode code, Ref<LLKBObject> payload = nullptr) {
    send(LLKCMessage::messageWithCode(code, std::move(payload)));
  }
  void setting(uint32_t tag, double value) {
    Ref<LLKCMessage> message = LLKCMessage::messageWithCode({0xD000, tag, 0});
    (void)message->details().storeReal(value, "value");
    send(message);
  }
  // A frame taken and shown.
  void showSample(Ref<MRKCStatement> frame) {
    send(kVSKLabelingSquib, MRKCSquib::squibWithLabel("qav.stream.fovl.seg", frame.get(), 1.0f));
    ASSERT_TRUE(window->pumpUntil([&] { return view->state().shown; }));
  }
  // The object (1 to 32) chosen in the objects box.
  void chooseObject(uint64_t object) {
    Ref<LLKCMessage> choose = LLKCMessage::messageWithCode({0xE000, 2, 3});
    (void)choose->details().storeUint(object - 1, "selected");
    send(choose);
  }
  // The label chosen in the label box for the selected object.
  void chooseLabel(uint64_t label) {
    Ref<LLKCMessage> message = LLKCMessage::messageWithCode({0xE000, 2, 1});
    (void)message->details().storeUint(label, "selected");
    send(message);
  }
  // A frame taken and shown, then changed by a label chosen in the label box.
  void showChangedSample(const char* name, uint64_t label = 3) {
    showSample(segmentedFrame(name));
    chooseLabel(label);
    ASSERT_TRUE(view->state().sample->touched()) << "a label change marks the sample changed";
  }
  // The sample of that name chosen in the samples box (selected there when it is listed).
  void pickSample(const char* name) {
    for (uint32_t i = 0; i < view->state().sampleNames->count(); ++i)
      if (view->state().sampleNames->fetchAtIndexAs<LLKCString>(i)->string() == name)
        view->state().samples->setSelected(i);
    Ref<LLKCMessage> pick = LLKCMessage::messageWithCode({0xE000, 2, 2});
    (void)pick->details().storeObject(LLKCString::stringWithString(name), "value");
    send(pick);
  }
  // The first object slot's label in the sample file of that name, -1 when there is none.
  int savedLabel(const std::string& name) {
    Ref<VSKCImageSample> read = VSKCImageSample::sampleFromPath((folder / "qav" / "fovl" / (name + ".bin")).string());
    return read ? int(read->objects()[0]) : -1;
  }
  // The name the samples box shows.
  std::string listedSample() {
    Ref<LLKCString> name = view->state().sampleNames->fetchAtIndexAs<LLKCString>(view->state().samples->selected());
    return name ? name->string() : "";
  }
  void toggle(uint32_t tag, bool on) {
    Ref<LLKCMessage> message = LLKCMessage::messageWithCode({0xD000, tag, 0});
    (void)message->details().storeBool(on, "value");
    send(message);
  }
  // The window point of the picture's pixel (x, y) of the image shown.
  OGLTPoint at(float x, float y) {
    window->frame();  // laid out
    window->frame();
    const OGLTPoint origin = VSKFVisionViewPictureOrigin(*view->state().picture);
    return view->state().picture->localToWorld({origin.x + x, origin.y + y});
  }
  // The bytes of the sample file of that name ("" when there is none).
  std::string savedBytes(const std::string& name) {
    std::string bytes;
    (void)LLKFReadFile((folder / "qav" / "fovl" / (name + ".bin")).c_str(), bytes);
    return bytes;
  }
  void dataFolder(const std::string& path) {
    send(LLKCMessage::messageWithCode({0xA000, 1, 0}, LLKCString::stringWithString(path)));
  }

  fs::path folder;
  Ref<QELCApplication> application = QELCApplication::applicationWithName("labeling-test", 0, nullptr);
  Ref<QELTestHeadlessWindow> window = QELTestHeadlessWindow::make({800, 600});
  Ref<VSKCLabelingView> view;
};

TEST_F(LabelingViewTest, LabelsAreListedOnceHoweverOftenTheyLoad) {
  open("{}");
  Ref<LLKCObjectTuple> files = LLKCObjectTuple::tupleWithObjects(
      {json(R"({"qav.stream.fovl.seg": ["A", "B"]})"),
       json(R"({"labels": [{"id": 1, "qav.fovl": "A"}, {"id": 90, "qav.fovl": "B"}]})")});
  send(kVSKLabelingLabelsLoaded, files);
  send(kVSKLabelingLabelsLoaded, files);
  ASSERT_EQ(view->state().labelNames->count(), 3u);
  ASSERT_TRUE(view->state().labelsTable);
  ASSERT_EQ(view->state().labelsTable->length(), 91 * sizeof(uint32_t));
  uint32_t ninety = 0;
  std::memcpy(&ninety, view->state().labelsTable->bytes() + 90 * sizeof(uint32_t), sizeof ninety);
  EXPECT_EQ(ninety, 2u) << "category 90 of two categories is labelled";
}

// A sample file holds a label in one byte: names past the 255th are left out of the label list
// (and so of the COCO table), said in the status bar and the log, so that no object is ever
// saved under another name's number.
TEST_F(LabelingViewTest, LabelNamesASampleFileCannotHoldAreLeftOutAndSaid) {
  open("{}");
  const struct {
    int fillers;
    const char* said;
    uint32_t person;  // its number: 0 when it is left out
  } cases[] = {
      {259,
       " holds 261 label names for qav.stream.fovl.seg: the last 6 are left out, as a sample file holds label "
       "numbers up to 255",
       0},
      {254,
       " holds 256 label names for qav.stream.fovl.seg: the last 1 is left out, as a sample file holds label "
       "numbers up to 255",
       255},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.fillers);
    std::string names;
    for (int i = 0; i < test.fillers; ++i) names += "\"filler" + std::to_string(i) + "\", ";
    names += R"("person", "bicycle")";
    Ref<LLKCObjectTuple> files = LLKCObjectTuple::tupleWithObjects(
        {json(("{\"qav.stream.fovl.seg\": [" + names + "]}").c_str()),
         json(R"({"labels": [{"id": 1, "qav.fovl": "person"}, {"id": 2, "qav.fovl": "filler3"}]})")});
    OutputCapture log;
    send(kVSKLabelingLabelsLoaded, files);
    ASSERT_EQ(view->state().labelNames->count(), 256u) << "null and the first 255 names";
    const std::string said = VSKFResourcePath("labels.json") + test.said;
    EXPECT_EQ(view->status(), said);
    EXPECT_TRUE(log.saw("ui.qav.labeling.fovl : " + said)) << log.text();
    EXPECT_EQ(view->state().labelNames->fetchAtIndexAs<LLKCString>(255)->string(),
              test.person ? "person" : "filler254");
    ASSERT_TRUE(view->state().labelsTable);
    uint32_t table[3] = {};
    ASSERT_GE(view->state().labelsTable->length(), sizeof table);
    std::memcpy(table, view->state().labelsTable->bytes(), sizeof table);
    EXPECT_EQ(table[1], test.person) << "person left out has no number of its own: it is not mapped to another name's";
    EXPECT_EQ(table[2], 4u) << "filler3";
  }
}

TEST_F(LabelingViewTest, TheSettingsPanelOpensOnTheViewsValues) {
  open(R"({"auto.next": true})");
  QELBPanel& panel = *view->state().panel;
  // The title bar's menu: its "Settings" item clicked.
  static_cast<QELBView&>(*view).onToggleMenu();
  window->frame();
  auto* menu = dynamic_cast<QELBParent*>(window->locate("term.menu"));
  ASSERT_TRUE(menu && !menu->childs().empty());
  auto* list = dynamic_cast<QELBParent*>(menu->childs().front().get());
  ASSERT_TRUE(list);
  QELBMenuItem* settings = nullptr;
  for (const Ref<QELBWidget>& child : list->childs())
    if (auto* item = dynamic_cast<QELBMenuItem*>(child.get()); item && item->label() == "Settings") settings = item;
  ASSERT_TRUE(settings);
  const OGLTRect box = settings->bounds();
  window->click(settings->localToWorld({box.right / 2, box.bottom / 2}));
  // The item sends its message once its click highlight has run out.
  for (int i = 0; i < 10 && panel.state() != kQELPanelRequested; ++i) window->frame();
  EXPECT_EQ(panel.state(), kQELPanelRequested);
  EXPECT_NEAR(dynamic_cast<QELBSlider*>(panel.locate("proximity.slider"))->value(), 4.0 / 24, 1e-6);
  EXPECT_NEAR(dynamic_cast<QELBSlider*>(panel.locate("threshold.slider"))->value(), 9.0 / 99, 1e-6);
  ASSERT_TRUE(dynamic_cast<QELBLabel*>(panel.locate("proximity.label")));
  ASSERT_TRUE(dynamic_cast<QELBLabel*>(panel.locate("threshold.label")));
  EXPECT_EQ(dynamic_cast<QELBLabel*>(panel.locate("proximity.label"))->text(), "5");
  EXPECT_EQ(dynamic_cast<QELBLabel*>(panel.locate("threshold.label"))->text(), "10");
  setting(2, 1.0);
  EXPECT_EQ(dynamic_cast<QELBLabel*>(panel.locate("proximity.label"))->text(), "25");
  EXPECT_TRUE(dynamic_cast<QELBCheckbox*>(panel.locate("autonext"))->value());
  EXPECT_FALSE(dynamic_cast<QELBCheckbox*>(panel.locate("autosave"))->value());
}

TEST_F(LabelingViewTest, SettingsAreTakenWithinTheirRanges) {
  open(R"({"proximity": 1000, "threshold": -5})");
  EXPECT_EQ(view->state().cursor.proximity, 25u);
  EXPECT_EQ(view->state().cursor.threshold, 1.0);
  const struct {
    uint32_t tag;
    double position;
    uint32_t proximity;
    double threshold;
  } cases[] = {{2, 0.0, 1, 1}, {2, 1.0, 25, 1}, {3, 0.5, 25, 51}, {3, 7.0, 25, 100}, {2, -3.0, 1, 100}};
  for (const auto& c : cases) {
    setting(c.tag, c.position);
    EXPECT_EQ(view->state().cursor.proximity, c.proximity) << c.tag << " " << c.position;
    EXPECT_EQ(view->state().cursor.threshold, c.threshold) << c.tag << " " << c.position;
  }
}

TEST_F(LabelingViewTest, AChangedSampleIsNeverDroppedUnsaved) {
  open("{}");
  showChangedSample("first");
  Ref<VSKCImageSample> changed = view->state().sample;
  // A data folder where nothing can be made: the save fails and "next" keeps the sample.
  dataFolder(kNowhere);
  send(kVSKLabelingNext);
  ASSERT_TRUE(window->pumpUntil([&] { return view->status().find("not saved") != std::string::npos; }))
      << view->status();
  EXPECT_EQ(view->state().sample.get(), changed.get());
  EXPECT_TRUE(changed->touched());
  EXPECT_FALSE(view->state().waiting);
  send(kVSKLabelingSave);
  ASSERT_TRUE(window->pumpUntil([&] { return view->status() == unwritable("first"); })) << view->status();
  EXPECT_TRUE(changed->touched());
  // Once it can be saved, "next" saves it and then waits for the next frame.
  dataFolder(folder.string());
  send(kVSKLabelingNext);
  ASSERT_TRUE(window->pumpUntil([&] { return view->state().waiting; })) << view->status();
  EXPECT_FALSE(view->state().sample);
  Ref<VSKCImageSample> saved = VSKCImageSample::sampleFromPath((folder / "qav" / "fovl" / "first.bin").string());
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->objects()[0], 3u);
}

TEST_F(LabelingViewTest, ALoadedOrClonedSampleTakesTheChangedOnesPlaceOnlyOnceItIsSaved) {
  open("{}");
  showChangedSample("first");
  Ref<VSKCImageSample> changed = view->state().sample;
  Ref<VSKCImageSample> other = VSKCImageSample::sampleFromStatement(segmentedFrame("other").get(), "other", 0);
  ASSERT_TRUE(other);
  dataFolder(kNowhere);
  for (LLKTMessageCode code : {kVSKLabelingLoaded, kVSKLabelingClone}) {
    send(LLKCMessage::messageWithCode(code, code == kVSKLabelingLoaded ? other : nullptr));
    ASSERT_TRUE(window->pumpUntil([&] { return !view->state().incoming; })) << code.value();
    EXPECT_EQ(view->status(), unwritable("first")) << code.value();
    EXPECT_EQ(view->state().sample.get(), changed.get()) << code.value();
    EXPECT_TRUE(changed->touched()) << code.value();
  }
  dataFolder(folder.string());
  send(kVSKLabelingLoaded, other);
  ASSERT_TRUE(window->pumpUntil([&] { return view->state().sample == other && view->state().shown; }))
      << view->status();
  Ref<VSKCImageSample> saved = VSKCImageSample::sampleFromPath((folder / "qav" / "fovl" / "first.bin").string());
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->objects()[0], 3u);
}

TEST_F(LabelingViewTest, SamplesAreLoadedClonedAndRevertedAndTheTenLatestListed) {
  open("{}");
  send(kVSKLabelingLoad);
  EXPECT_TRUE(view->locate("dlg.error")) << "no sample folder yet: the dialog says so";
  dataFolder(folder.string());
  showChangedSample("first");
  send(kVSKLabelingSave);
  ASSERT_TRUE(window->pumpUntil([&] { return view->status() == "sample saved"; })) << view->status();
  send(kVSKLabelingNext);
  ASSERT_TRUE(window->pumpUntil([&] { return view->state().waiting; }));
  // Chosen again in the samples box: loaded from its file and shown.
  Ref<LLKCMessage> pick = LLKCMessage::messageWithCode({0xE000, 2, 2});
  (void)pick->details().storeObject(LLKCString::stringWithString("first"), "value");
  send(pick);
  ASSERT_TRUE(window->pumpUntil([&] { return view->state().sample && view->state().shown; }));
  EXPECT_EQ(view->state().sample->name(), "first");
  EXPECT_EQ(view->state().sample->objects()[0], 3u);
  EXPECT_EQ(view->state().sampleNames->count(), 1u) << "a name already listed is chosen, not added";
  for (int i = 0; i < 10; ++i) send(kVSKLabelingClone);
  ASSERT_EQ(view->state().sampleNames->count(), 10u);
  EXPECT_NE(view->state().sampleNames->fetchAtIndexAs<LLKCString>(0)->string(), "first")
      << "the eleventh pushes the oldest out";
  EXPECT_EQ(view->state().samples->selected(), 9u);
  view->state().sample->objects()[0] = 4;
  view->state().sample->setTouched(true);
  send(kVSKLabelingRevert);
  EXPECT_EQ(view->state().sample->labeled(), 0u) << "a clone starts with free slots";
  EXPECT_FALSE(view->state().sample->touched());
  EXPECT_EQ(view->status(), "sample reset");
}

TEST_F(LabelingViewTest, ClicksAddToTheObjectAndTheOverlayShowsLabelledObjects) {
  open("{}");
  showChangedSample("drawn");
  window->frame();  // laid out
  window->frame();
  const OGLTPoint origin = VSKFVisionViewPictureOrigin(*view->state().picture);
  auto at = [&](float x, float y) { return view->state().picture->localToWorld({origin.x + x, origin.y + y}); };
  auto green = [&](OGLTPoint p) {
    window->frame();
    const std::array<uint8_t, 4> pixel = window->pixel(static_cast<int>(p.x), static_cast<int>(p.y));
    return pixel[1] > 100;  // the squares are red (200, 20, 10) under a half-green fill
  };
  // A click on the first square puts it into object 1 (label 3): filled green.
  const OGLTPoint first = at(4, 4), second = at(12, 12);
  window->click(first);
  EXPECT_EQ(view->state().sample->superpixels()[0].mask, 1u);
  EXPECT_EQ(view->status(), "1 object");
  window->moveTo({5, 5});
  EXPECT_TRUE(green(first));
  EXPECT_FALSE(green(second));
  // Object 2 has no label to draw it with: a click on it changes nothing and asks for one; object
  // 1 is not filled while object 2 is chosen.
  chooseObject(2);
  EXPECT_EQ(view->state().cursor.selectedObject, 2u);
  window->click(second);
  EXPECT_EQ(view->state().sample->superpixels()[3].mask, 0u);
  EXPECT_FALSE(view->state().sample->touched() && view->state().sample->objects()[1] != 0);
  EXPECT_EQ(view->status(), "pick a label first: object 2 has none to draw it with");
  window->moveTo({5, 5});
  EXPECT_FALSE(green(first));
  EXPECT_FALSE(green(second));
  // The compare gesture: its first click shows the objects labelled again, its second the
  // distances.
  window->cursorEvent(first, kOGLButtonLeft, kOGLActionPress, kOGLModControl);
  window->cursorEvent(first, kOGLButtonLeft, kOGLActionRelease, kOGLModControl);
  window->frame();
  EXPECT_EQ(view->status(), "1 object");
  window->cursorEvent(second, kOGLButtonLeft, kOGLActionPress, kOGLModControl);
  window->cursorEvent(second, kOGLButtonLeft, kOGLActionRelease, kOGLModControl);
  window->frame();
  EXPECT_EQ(view->status().substr(0, 2), "p:");
  window->cursorEvent(first, kOGLButtonLeft, kOGLActionPress, kOGLModControl);
  window->cursorEvent(first, kOGLButtonLeft, kOGLActionRelease, kOGLModControl);
  window->frame();
  EXPECT_EQ(view->status(), "1 object") << "a third starts a new pair";
  EXPECT_EQ(view->state().sample->superpixels()[0].mask, 1u) << "the gesture changes no mask";
  // Alt held shows every superpixel of any object.
  window->key(kOGLKeyLeftAlt, kOGLActionPress);
  EXPECT_TRUE(green(first));
  EXPECT_FALSE(green(second)) << "in no object";
  window->key(kOGLKeyLeftAlt, kOGLActionRelease);
  EXPECT_FALSE(green(first));
}

// A sample file whose one labelled superpixel's outline is a star of 2 001 points crossing itself
// everywhere: loaded, shown and outlined as the disc its points lie on, the window drawing on.
TEST_F(LabelingViewTest, AStarOutlineFromAFileIsOutlinedAsItsHull) {
  open("{}");
  dataFolder(folder.string());
  const std::vector<uint8_t> bytes = oneOutlineSampleFile("star", 200, starOutline(2001, 100, 90));
  {
    std::ofstream out(view->state().sampleFolder + "/star.bin", std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  Ref<LLKCMessage> pick = LLKCMessage::messageWithCode({0xE000, 2, 2});
  (void)pick->details().storeObject(LLKCString::stringWithString("star"), "value");
  send(pick);
  ASSERT_TRUE(window->pumpUntil([&] { return view->state().contours != nullptr; })) << view->status();
  EXPECT_EQ(view->state().sample->name(), "star");
  const LLKCObjectDeque& contours = *view->state().contours;
  ASSERT_EQ(contours.count(), 1u);
  Ref<NRKCPolygon> outline = contours.fetchAtIndexAs<NRKCPolygon>(0);
  ASSERT_TRUE(outline);
  ASSERT_EQ(outline->length(), 64u);
  for (uint32_t i = 0; i < outline->length(); ++i) {
    const NRKTPoint p = outline->points()[i];
    EXPECT_NEAR(std::hypot(p.x - 100, p.y - 100), 90, 2) << "point " << i << " lies on the disc's rim";
  }
  window->frame();
}

// Counts the window's "next image" broadcasts.
class NextListener : public QELBWidget {
public:
  NextListener() : QELBWidget({1, 1}, {0, 0}) {}
  void onBroadcast(const Ref<LLKBObject>& object) override {
    auto* message = dynamic_cast<LLKCMessage*>(object.get());
    if (message && message->is(kVSKCocoFeedNextImage)) ++heard;
  }
  int heard = 0;
};

// Whatever stops the save before "next" (no sample folder, a folder that cannot be written, a name
// no file takes), revert gives back the sample as it came and "next" then moves on.
TEST_F(LabelingViewTest, RevertThenNextMovesOnAfterAFailedSave) {
  Ref<NextListener> listener = makeRef<NextListener>();
  ASSERT_TRUE(window->attach(listener));
  open(R"({"auto.next": true})");
  const std::string longName(252, 'n');
  const struct {
    const char* name;
    std::string sample;
    std::string dataFolder;
    std::string status;
  } cases[] = {
      {"no sample folder", "first", "",
       "sample not saved: there is no sample folder yet; it stays changed, revert it to move on"},
      {"a folder that cannot be written", "second", kNowhere, unwritable("second")},
      {"a name no file takes", longName, folder.string(),
       notSaved("its name is longer than the 251 bytes a file name leaves it beside \".bin\"",
                folder.string().substr(0, 16) + "…" + std::string(27, 'n') + ".bin")},
  };
  int heard = 0;
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    if (!test.dataFolder.empty()) dataFolder(test.dataFolder);
    showChangedSample(test.sample.c_str());
    Ref<VSKCImageSample> changed = view->state().sample;
    send(kVSKLabelingNext);
    ASSERT_TRUE(window->pumpUntil([&] { return view->status() == test.status; })) << view->status();
    EXPECT_FALSE(view->state().waiting);
    send(kVSKLabelingRevert);
    EXPECT_FALSE(changed->touched());
    EXPECT_EQ(changed->objects()[0], 0u) << "the label chosen is given back";
    EXPECT_EQ(view->state().labels->selected(), 0u);
    send(kVSKLabelingNext);
    EXPECT_TRUE(view->state().waiting);
    EXPECT_FALSE(view->state().sample);
    EXPECT_EQ(listener->heard, ++heard) << "auto next asks for the next image again";
  }
  EXPECT_TRUE(fs::is_empty(folder / "qav" / "fovl")) << "nothing was saved";
  (void)window->detach(listener);
}

// A sample goes back to the file it came from; a frame of the feed is the labelling of the image
// it names, and saving it again replaces that labelling: no second file is made.
TEST_F(LabelingViewTest, ASampleIsSavedToItsFileAndAFrameAsItsImagesLabelling) {
  open("{}");
  dataFolder(folder.string());
  const fs::path samples = folder / "qav" / "fovl";
  // "victim" labelled 3 and saved; then "cp victim.bin copy.bin".
  showChangedSample("victim");
  send(kVSKLabelingNext);
  ASSERT_TRUE(window->pumpUntil([&] { return view->state().waiting; })) << view->status();
  ASSERT_EQ(savedLabel("victim"), 3);
  fs::copy_file(samples / "victim.bin", samples / "copy.bin");
  // copy.bin loaded, relabelled and saved: back into copy.bin, listed as "copy".
  pickSample("copy");
  ASSERT_TRUE(window->pumpUntil([&] { return view->state().sample && view->state().shown; })) << view->status();
  EXPECT_EQ(view->state().sample->name(), "copy");
  chooseLabel(1);
  send(kVSKLabelingSave);
  ASSERT_TRUE(window->pumpUntil([&] { return view->status() == "sample saved"; })) << view->status();
  EXPECT_EQ(savedLabel("copy"), 1);
  EXPECT_EQ(savedLabel("victim"), 3);
  EXPECT_EQ(listedSample(), "copy");
  // The image "victim" fed again, labelled and saved twice: victim.bin holds the newest labels.
  send(kVSKLabelingNext);
  for (uint64_t label : {2, 4}) {
    SCOPED_TRACE(label);
    if (view->state().waiting) showSample(segmentedFrame("victim"));
    chooseLabel(label);
    send(kVSKLabelingSave);
    ASSERT_TRUE(window->pumpUntil([&] { return !view->state().sample->touched(); })) << view->status();
    EXPECT_EQ(view->status(), "sample saved");
    EXPECT_EQ(savedLabel("victim"), int(label));
    EXPECT_EQ(listedSample(), "victim");
  }
  const std::vector<fs::path> files(fs::directory_iterator(samples), fs::directory_iterator{});
  EXPECT_EQ(files.size(), 2u) << "victim.bin and copy.bin, and no other";
}

// A changed sample leaving the window (its view closed, or the program ending) is saved as "next"
// saves it; one that cannot be saved is named in the log.
TEST_F(LabelingViewTest, AChangedSampleIsSavedAsTheViewLeavesTheWindow) {
  open("{}");
  dataFolder(folder.string());
  showChangedSample("closed");
  ASSERT_TRUE(window->detach(view));
  EXPECT_EQ(savedLabel("closed"), 3);
  EXPECT_FALSE(view->state().sample->touched());

  // Attached again, with a sample folder that cannot be written.
  ASSERT_TRUE(window->attach(view));
  dataFolder(kNowhere);
  send(kVSKLabelingNext);
  showChangedSample("stuck");
  OutputCapture log;
  ASSERT_TRUE(window->detach(view));
  const std::string rescued = (folder / "default" / "vesko" / "qav" / "fovl" / "stuck.bin").string();
  EXPECT_TRUE(log.sawText("ui.qav.labeling.fovl : the changed sample stuck could not be saved as " +
                          std::string(kNowhere) + "/qav/fovl/stuck.bin"))
      << log.text();
  EXPECT_TRUE(log.sawText("it was saved as " + rescued + " instead")) << log.text();
  Ref<VSKCImageSample> kept = VSKCImageSample::sampleFromPath(rescued);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->objects()[0], 3u);
}

// Images of one name (every generated dataset names its scenes alike) labelled while the data
// folder cannot be written, one view closing after another: each labelling is kept in a file the
// log names, and none takes the place of one kept before.
TEST_F(LabelingViewTest, EveryLabellingKeptAtCloseHasAFileOfItsOwn) {
  open("{}");
  std::map<std::string, uint64_t> kept;
  for (uint64_t label : {3, 4, 5, 6}) {
    SCOPED_TRACE(label);
    if (label != 3) {
      ASSERT_TRUE(window->attach(view));
      send(kVSKLabelingNext);
    }
    dataFolder(kNowhere);
    showChangedSample("stuck", label);
    OutputCapture log;
    ASSERT_TRUE(window->detach(view));
    const std::string said = log.text(), before = "it was saved as ", after = " instead";
    const size_t from = said.find(before), to = said.find(after, from);
    ASSERT_NE(to, std::string::npos) << said;
    const std::string path = said.substr(from + before.size(), to - from - before.size());
    EXPECT_EQ(fs::path(path).filename(), "stuck.bin") << "a kept file is named after its image";
    EXPECT_TRUE(kept.emplace(path, label).second) << path << " held an earlier labelling";
  }
  for (const auto& [path, label] : kept) {
    Ref<VSKCImageSample> read = VSKCImageSample::sampleFromPath(path);
    ASSERT_TRUE(read) << path;
    EXPECT_EQ(read->objects()[0], label) << path;
  }
}

// The data folder removed while the program runs: a save into it makes its sample folder again,
// and so does the view leaving with a changed sample; a save that still fails says why whole,
// wrapped below the controls, until the sample is saved.
TEST_F(LabelingViewTest, ADataFolderRemovedWhileLabellingComesBackWithTheSave) {
  open("{}");
  const fs::path data = folder / "data";
  dataFolder(data.string());
  showChangedSample("removed");
  fs::remove_all(data);
  send(kVSKLabelingSave);
  ASSERT_TRUE(window->pumpUntil([&] { return !view->state().sample->touched(); })) << view->status();
  Ref<VSKCImageSample> saved = VSKCImageSample::sampleFromPath((data / "qav/fovl/removed.bin").string());
  ASSERT_TRUE(saved) << view->status();
  EXPECT_EQ(saved->objects()[0], 3u);

  // The sample folder's place taken by a file: the save fails, and its whole reason shows.
  fs::remove_all(data / "qav");
  std::fclose(std::fopen((data / "qav").c_str(), "w"));
  const float height = view->size().h;
  chooseLabel(4);
  send(kVSKLabelingSave);
  ASSERT_TRUE(window->pumpUntil([&] { return view->status().rfind("sample not saved", 0) == 0; })) << view->status();
  const QELCLabel& message = *view->state().message;
  EXPECT_EQ(message.text(), view->status());
  const OGLTRect box = view->state().messageBox->frame(), surface = view->state().surface->frame();
  EXPECT_TRUE(view->state().messageBox->visible());
  EXPECT_GE(box.top, surface.top) << "over the picture";
  EXPECT_LE(box.bottom, surface.bottom) << "above the controls' foot";
  EXPECT_LE(box.right, view->size().w) << "wrapped within the view";
  EXPECT_GT(message.frame().bottom - message.frame().top, 20) << "more than one line";
  EXPECT_EQ(view->size().h, height) << "the view keeps its size";

  // Leaving: the folder is made again in the file's place once the file is gone.
  fs::remove(data / "qav");
  ASSERT_TRUE(window->detach(view));
  saved = VSKCImageSample::sampleFromPath((data / "qav/fovl/removed.bin").string());
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->objects()[0], 4u);
  ASSERT_TRUE(window->attach(view));
  showChangedSample("again");
  send(kVSKLabelingSave);
  ASSERT_TRUE(window->pumpUntil([&] { return view->status() == "sample saved"; })) << view->status();
  EXPECT_EQ(view->state().message->text(), "");
  EXPECT_FALSE(view->state().messageBox->visible()) << "the message is gone";
  EXPECT_EQ(view->size().h, height);
}

// A sample loaded from its file is drawn where the frame it was made of was drawn.
TEST_F(LabelingViewTest, ALoadedSampleIsDrawnWhereAFedFrameIs) {
  open("{}");
  dataFolder(folder.string());
  // A 32 x 16 frame, wider than high: centred in the 320 x 320 picture box.
  showSample(segmentedFrame("wide", 4, 2));
  chooseLabel(3);
  window->frame();
  window->frame();
  const OGLTPoint origin = VSKFVisionViewPictureOrigin(*view->state().picture);
  const OGLTPoint corner = view->state().picture->localToWorld({origin.x + 2, origin.y + 2});
  const OGLTPoint bottom = view->state().picture->localToWorld({origin.x + 30, origin.y + 14});
  auto red = [&](OGLTPoint p) {
    window->moveTo({5, 5});
    window->frame();
    const std::array<uint8_t, 4> pixel = window->pixel(static_cast<int>(p.x), static_cast<int>(p.y));
    return pixel[0] > 150 && pixel[1] < 60 && pixel[2] < 60;
  };
  ASSERT_TRUE(red(corner) && red(bottom)) << "the fed frame's squares";
  send(kVSKLabelingNext);
  ASSERT_TRUE(window->pumpUntil([&] { return view->state().waiting; })) << view->status();
  pickSample("wide");
  ASSERT_TRUE(window->pumpUntil([&] { return view->state().sample && view->state().shown; })) << view->status();
  window->frame();
  window->frame();
  EXPECT_TRUE(red(corner)) << "the loaded sample's first square where the frame's was";
  EXPECT_TRUE(red(bottom)) << "and its last";
  // Clicks land on the superpixel drawn under them.
  window->click(bottom);
  EXPECT_EQ(view->state().sample->superpixels()[7].mask, 1u);
}

// The outline shows what the object holds: with nothing, none, whether its last superpixel was
// clicked away or the object cleared with a Shift-click.
TEST_F(LabelingViewTest, AnOutlineGoesWithTheObjectsLastSuperpixel) {
  open("{}");
  showChangedSample("outlined");
  window->frame();
  window->frame();
  const OGLTPoint origin = VSKFVisionViewPictureOrigin(*view->state().picture);
  const OGLTPoint first = view->state().picture->localToWorld({origin.x + 4, origin.y + 4});
  // Outline red around the image.
  auto outlined = [&] {
    window->moveTo({5, 5});
    int found = 0;
    for (int y = -3; y < 20; ++y)
      for (int x = -3; x < 20; ++x) {
        const std::array<uint8_t, 4> p = window->pixel(int(first.x) - 4 + x, int(first.y) - 4 + y);
        found += outlineRed(p);
      }
    return found > 0;
  };
  const struct {
    const char* how;
    int32_t mods;
  } cases[] = {{"clicked again", 0}, {"cleared with a Shift-click", kOGLModShift}};
  for (const auto& test : cases) {
    SCOPED_TRACE(test.how);
    window->click(first);
    ASSERT_TRUE(window->pumpUntil([&] { return view->state().contours != nullptr; })) << view->status();
    EXPECT_TRUE(outlined());
    window->cursorEvent(first, kOGLButtonLeft, kOGLActionPress, test.mods);
    window->cursorEvent(first, kOGLButtonLeft, kOGLActionRelease, test.mods);
    window->frame();
    EXPECT_EQ(view->state().sample->superpixels()[0].mask, 0u);
    window->pump();
    EXPECT_FALSE(view->state().contours);
    EXPECT_FALSE(outlined());
  }
}

// A click that changes a small object is drawn with the object's new outline in the frame that
// answers it, with no work from elsewhere pumped between the click and its frame: the outline is
// the one the object's superpixels make now, and the frame shows what later frames show.
TEST_F(LabelingViewTest, AClickIsDrawnWithItsObjectsOutlineInItsOwnFrame) {
  open("{}");
  showSample(segmentedFrame("quick", 6, 4));
  chooseLabel(3);
  // Laid out once: reading pixels steps no frame.
  const OGLTPoint corner = at(0, 0);
  auto picture = [&] {
    std::vector<std::array<uint8_t, 4>> pixels;
    for (int y = -4; y < 36; ++y)
      for (int x = -4; x < 52; ++x) pixels.push_back(window->pixel(int(corner.x) + x, int(corner.y) + y));
    return pixels;
  };
  auto outlined = [](const std::vector<std::array<uint8_t, 4>>& pixels) {
    return std::any_of(pixels.begin(), pixels.end(), outlineRed);
  };
  auto points = [](const LLKCObjectDeque* outline) {
    std::vector<std::pair<float, float>> all;
    for (size_t i = 0; outline && i < outline->count(); ++i)
      if (Ref<NRKCPolygon> polygon = outline->fetchAtIndexAs<NRKCPolygon>(i))
        for (uint32_t k = 0; k < polygon->length(); ++k)
          all.emplace_back(polygon->points()[k].x, polygon->points()[k].y);
    return all;
  };
  const struct {
    const char* what;
    float x, y;
    int32_t mods;
  } clicks[] = {
      {"a square added", 4, 4, 0},
      {"its neighbour added", 12, 4, 0},
      {"one below added", 12, 12, 0},
      {"the neighbour taken away", 12, 4, 0},
      {"a flood from a square apart", 36, 20, kOGLModShift},
  };
  for (const auto& click : clicks) {
    SCOPED_TRACE(click.what);
    const OGLTPoint point = {corner.x + click.x, corner.y + click.y};
    window->cursorEvent(point, kOGLButtonLeft, kOGLActionPress, click.mods);
    window->cursorEvent(point, kOGLButtonLeft, kOGLActionRelease, click.mods);
    window->frame();
    const std::vector<std::array<uint8_t, 4>> drawn = picture();
    Ref<LLKCObjectDeque> now = VSKFLabelingContours(*view->state().sample, 1, 3);
    ASSERT_TRUE(now);
    EXPECT_EQ(points(view->state().contours.get()), points(now.get())) << "the outline of the object as it is now";
    EXPECT_TRUE(outlined(drawn));
    window->pump();
    window->frame();
    EXPECT_TRUE(picture() == drawn) << "a later frame draws something else";
  }
}

// After a clone the label box and the status describe the clone; after a failed load the samples
// box names the sample still on screen.
TEST_F(LabelingViewTest, TheBoxesAndStatusDescribeTheSampleOnScreen) {
  open("{}");
  dataFolder(folder.string());
  showChangedSample("gone");
  send(kVSKLabelingNext);
  ASSERT_TRUE(window->pumpUntil([&] { return view->state().waiting; })) << view->status();
  showChangedSample("original");
  send(kVSKLabelingSave);
  ASSERT_TRUE(window->pumpUntil([&] { return view->status() == "sample saved"; })) << view->status();
  send(kVSKLabelingClone);
  EXPECT_EQ(view->state().labels->selected(), 0u) << "the clone's object 1 has no label";
  EXPECT_EQ(view->status(), "0 objects");
  const std::string clone = view->state().sample->name();
  EXPECT_EQ(listedSample(), clone);
  // "gone" chosen in the samples box after its file went: the clone stays, and is named.
  fs::remove(folder / "qav" / "fovl" / "gone.bin");
  pickSample("gone");
  const std::string missing =
      "the sample could not be loaded: its file gone.bin is missing from " + (folder / "qav" / "fovl").string();
  ASSERT_TRUE(window->pumpUntil([&] { return view->status() == missing; })) << view->status();
  EXPECT_EQ(view->state().sample->name(), clone);
  EXPECT_EQ(listedSample(), clone);
}

// A file picked with "load image" that holds no sample says why: not a regular file, cut short
// at byte N, not a sample file. The sample on screen stays.
TEST_F(LabelingViewTest, ASampleThatCannotBeLoadedSaysWhy) {
  open("{}");
  dataFolder(folder.string());
  showSample(segmentedFrame("kept"));
  const fs::path samples = folder / "qav" / "fovl";
  send(kVSKLabelingSave);
  ASSERT_TRUE(window->pumpUntil([&] { return view->status() == "sample saved"; })) << view->status();
  const std::string whole = savedBytes("kept");
  std::ofstream(samples / "cut.bin", std::ios::binary).write(whole.data(), std::streamsize(whole.size() - 10));
  std::ofstream(samples / "text.bin") << "not a sample at all";
  ASSERT_EQ(mkfifo((samples / "fifo.bin").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", samples / "zero.bin");
  const struct {
    const char* file;
    std::string why;
  } cases[] = {
      {"cut.bin", "cut.bin is cut short at byte " + std::to_string(whole.size() - 10) + ", in superpixel 4 of 4"},
      {"text.bin", "text.bin is not a sample file: it does not start with the sample file's mark"},
      {"fifo.bin", "fifo.bin is a FIFO, not a regular file"},
      {"zero.bin", "zero.bin is a character device, not a regular file"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.file);
    Ref<LLKCMessage> picked = LLKCMessage::messageWithCode(kVSKLabelingFilePicked);
    Ref<LLKCFSFolder> in = LLKCFSFolder::folderWithFullPath(samples.c_str());
    ASSERT_TRUE(in);
    (void)picked->details().storeObject(in, "folder");
    (void)picked->details().storeObject(LLKCFSFile::fileWithParent(*in, test.file), "file");
    OutputCapture log;
    send(picked);
    const std::string said = "the sample could not be loaded: " + test.why;
    ASSERT_TRUE(window->pumpUntil([&] { return view->status() == said; })) << view->status();
    EXPECT_TRUE(log.sawText((samples / test.file).string())) << log.text();
    EXPECT_EQ(view->state().sample->name(), "kept");
  }
}

// Each frame is saved as its image's labelling: the feed rewound saves the same files again.
TEST_F(LabelingViewTest, AutoSaveSavesEachFrameAndAutoNextAsksForTheNext) {
  Ref<NextListener> listener = makeRef<NextListener>();
  ASSERT_TRUE(window->attach(listener));
  open(R"({"auto.save": true, "auto.next": true})");
  dataFolder(folder.string());
  for (int round = 1; round <= 2; ++round) {
    send(kVSKLabelingSquib, MRKCSquib::squibWithLabel("qav.stream.fovl.seg", segmentedFrame("auto").get(), 1.0f));
    ASSERT_TRUE(window->pumpUntil([&] { return listener->heard == round; }));
    EXPECT_TRUE(view->state().waiting);
  }
  const std::vector<fs::path> files(fs::directory_iterator(folder / "qav" / "fovl"), fs::directory_iterator{});
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].filename(), "auto.bin");
  (void)window->detach(listener);
}

// An automatic save says that it saved and where, after the objects, as a save by hand does.
TEST_F(LabelingViewTest, AnAutomaticSaveSaysWhereItSaved) {
  open(R"({"auto.save": true})");
  dataFolder(folder.string());
  const std::string file = (folder / "qav" / "fovl" / "said.bin").string();
  ASSERT_LE(file.size(), 48u) << "a temporary folder short enough to be named whole";
  showSample(segmentedFrame("said"));
  ASSERT_TRUE(window->pumpUntil([&] { return fs::exists(file); }));
  ASSERT_TRUE(window->pumpUntil([&] { return view->status() != "0 objects"; })) << view->status();
  EXPECT_EQ(view->status(), "0 objects, sample saved as " + file);
}

// The status counts the objects that hold superpixels, with or without a label, in plain English.
TEST_F(LabelingViewTest, TheStatusCountsTheObjectsOnScreen) {
  open("{}");
  showSample(segmentedFrame("counted"));
  EXPECT_EQ(view->status(), "0 objects");
  const OGLTPoint first = at(4, 4), last = at(12, 12);
  chooseLabel(3);
  window->click(first);
  EXPECT_EQ(view->status(), "1 object");
  chooseObject(2);
  chooseLabel(5);
  window->click(last);
  EXPECT_EQ(view->status(), "2 objects");
  window->click(last);
  EXPECT_EQ(view->status(), "1 object") << "object 2 emptied";
  chooseObject(1);
  chooseLabel(0);
  EXPECT_EQ(view->status(), "1 object, 1 without a label");
}

// A labelling saved is shown when its image comes again, and automatic save leaves its file
// alone (automatic next moves on all the same); a frame of another grid shows the mapping and
// says why.
TEST_F(LabelingViewTest, ASavedLabellingIsShownAndAutoSaveNeverReplacesIt) {
  Ref<NextListener> listener = makeRef<NextListener>();
  ASSERT_TRUE(window->attach(listener));
  open("{}");
  dataFolder(folder.string());
  showChangedSample("hand", 3);
  window->click(at(4, 4));
  send(kVSKLabelingSave);
  ASSERT_TRUE(window->pumpUntil([&] { return view->status() == "sample saved"; })) << view->status();
  const std::string hand = savedBytes("hand");
  ASSERT_FALSE(hand.empty());
  toggle(kVSKLabelingSettingsAutoSave, true);
  toggle(kVSKLabelingSettingsAutoNext, true);
  send(kVSKLabelingNext);
  ASSERT_EQ(listener->heard, 1);

  OutputCapture log;
  send(kVSKLabelingSquib, MRKCSquib::squibWithLabel("qav.stream.fovl.seg", segmentedFrame("hand").get(), 1.0f));
  ASSERT_TRUE(window->pumpUntil([&] { return view->state().shown; }));
  EXPECT_EQ(view->state().sample->objects()[0], 3u);
  EXPECT_EQ(view->state().sample->superpixels()[0].mask, 1u);
  EXPECT_EQ(view->status(), "1 object, as saved in hand.bin");
  EXPECT_TRUE(log.sawText("ui.qav.labeling.fovl : hand has a saved labelling in ")) << log.text();
  ASSERT_TRUE(window->pumpUntil([&] { return listener->heard == 2; })) << "auto next moves on";
  EXPECT_EQ(savedBytes("hand"), hand);

  send(kVSKLabelingSquib, MRKCSquib::squibWithLabel("qav.stream.fovl.seg", segmentedFrame("hand", 3, 2).get(), 1.0f));
  ASSERT_TRUE(window->pumpUntil([&] { return view->state().shown; }));
  EXPECT_EQ(view->state().sample->objects()[0], 0u);
  EXPECT_EQ(view->status(), "0 objects, as mapped: hand.bin is kept, its superpixels are not this frame's");
  ASSERT_TRUE(window->pumpUntil([&] { return listener->heard == 3; }));
  EXPECT_EQ(savedBytes("hand"), hand);
  (void)window->detach(listener);
}

// One "next" asks the feed for one image: asking again while it is on its way asks nothing more,
// until it comes or the feed says it sends none; a double click on the button is one "next".
TEST_F(LabelingViewTest, OneNextAsksForOneImage) {
  Ref<NextListener> listener = makeRef<NextListener>();
  ASSERT_TRUE(window->attach(listener));
  open(R"({"auto.next": true})");
  send(kVSKLabelingNext);
  send(kVSKLabelingNext);
  EXPECT_EQ(listener->heard, 1);
  ASSERT_TRUE(window->broadcast(
      LLKCMessage::messageWithCode(kVSKCocoFeedNoImage, LLKCString::stringWithString("no more images"))));
  window->pump();
  EXPECT_EQ(view->status(), "no image came from the COCO feed: no more images");
  send(kVSKLabelingNext);
  EXPECT_EQ(listener->heard, 2) << "asked again";
  showSample(segmentedFrame("came"));
  send(kVSKLabelingNext);
  send(kVSKLabelingNext);
  EXPECT_EQ(listener->heard, 3);

  // A double click on the button: the image its first click asked for comes at once, and the
  // second click does not accept it.
  showSample(segmentedFrame("clicked"));
  window->frame();  // laid out
  QELBWidget* button = nullptr;
  for (const Ref<QELBWidget>& child : view->state().controls->_childs()->members())
    if (child->tag() == kVSKLabelingNextTag) button = child.get();
  ASSERT_TRUE(button);
  const OGLTPoint centre = button->localToWorld({button->size().w / 2, button->size().h / 2});
  window->click(centre);
  EXPECT_EQ(listener->heard, 4);
  send(kVSKLabelingSquib, MRKCSquib::squibWithLabel("qav.stream.fovl.seg", segmentedFrame("arrived").get(), 1.0f));
  window->click(centre);
  EXPECT_EQ(listener->heard, 4);
  ASSERT_TRUE(view->state().sample);
  EXPECT_EQ(view->state().sample->name(), "arrived");
  (void)window->detach(listener);
}

// A frame is saved in the data folder chosen now; a sample loaded from a file stays with its file.
TEST_F(LabelingViewTest, AFrameIsSavedInTheDataFolderChosenNow) {
  open("{}");
  TemporaryFolder before, after;
  dataFolder(before.path());
  showChangedSample("été photo", 3);
  send(kVSKLabelingSave);
  ASSERT_TRUE(window->pumpUntil([&] { return view->status() == "sample saved"; })) << view->status();
  dataFolder(after.path());
  chooseLabel(4);
  send(kVSKLabelingSave);
  ASSERT_TRUE(window->pumpUntil([&] { return !view->state().sample->touched(); })) << view->status();
  auto label = [](const std::string& file) {
    Ref<VSKCImageSample> read = VSKCImageSample::sampleFromPath(file);
    return read ? int(read->objects()[0]) : -1;
  };
  EXPECT_EQ(label(after.path() + "/qav/fovl/été photo.bin"), 4);
  EXPECT_EQ(label(before.path() + "/qav/fovl/été photo.bin"), 3);

  // Loaded from the first folder's file, it is saved back there.
  send(kVSKLabelingNext);
  dataFolder(before.path());
  pickSample("été photo");
  ASSERT_TRUE(window->pumpUntil([&] { return view->state().shown && view->state().sample->objects()[0] == 3; }));
  dataFolder(after.path());
  chooseLabel(5);
  send(kVSKLabelingSave);
  ASSERT_TRUE(window->pumpUntil([&] { return !view->state().sample->touched(); })) << view->status();
  EXPECT_EQ(label(before.path() + "/qav/fovl/été photo.bin"), 5);
  EXPECT_EQ(label(after.path() + "/qav/fovl/été photo.bin"), 4);
}

// Samples named as long image names (132 bytes, and 251: the longest beside ".bin") are saved; a
// save that truly cannot be done names the limit, and never calls an unchanged sample changed.
TEST_F(LabelingViewTest, ALongNameIsSavedAndAnUnchangedSampleIsNeverCalledChanged) {
  open("{}");
  dataFolder(folder.string());
  for (const size_t length : {132, 251}) {
    SCOPED_TRACE(length);
    const std::string longName = std::string(length - 4, 'n') + ".jpg";
    showSample(segmentedFrame(longName.c_str()));
    send(kVSKLabelingSave);
    ASSERT_TRUE(window->pumpUntil([&] { return !view->status().empty() && view->status() != "0 objects"; }));
    EXPECT_EQ(view->status(), "sample saved");
    EXPECT_TRUE(fs::exists(folder / "qav" / "fovl" / (longName + ".bin")));
    send(kVSKLabelingNext);
  }

  const std::string tooLong(252, 'n');
  showSample(segmentedFrame(tooLong.c_str()));
  send(kVSKLabelingSave);
  ASSERT_TRUE(window->pumpUntil([&] { return view->status().rfind("sample not saved", 0) == 0; }));
  EXPECT_EQ(view->status(),
            "sample not saved: its name is longer than the 251 bytes a file name leaves it beside \".bin\" (" +
                folder.string().substr(0, 16) + "…" + std::string(27, 'n') + ".bin)");
}

// A writer of sample files that holds each save in the middle of its write until the test lets
// that many through; one held 10 s lets itself through and says so (forced). Each copy of the
// writer (the view's, and one in each save operation) holds the token.
struct HeldWriter {
  std::mutex mutex;
  std::condition_variable changed;
  int writing = 0, allowed = 0;
  bool forced = false;
  std::shared_ptr<int> token = std::make_shared<int>(0);

  VSKSampleFileWriter writer() {
    return [this, token = token](const std::string& path, const std::vector<uint8_t>& bytes,
                                 VSKSampleFilePlacement placement) {
      std::unique_lock lock(mutex);
      const int mine = ++writing;
      changed.notify_all();
      if (!changed.wait_for(lock, std::chrono::seconds(10), [&] { return allowed >= mine; })) forced = true;
      lock.unlock();
      return VSKFSampleFileWriteAtomically(path, bytes, placement);
    };
  }
  bool waitWriting(int count) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(10), [&] { return writing >= count; });
  }
  void allow(int count) {
    std::lock_guard lock(mutex);
    allowed = count;
    changed.notify_all();
  }
  bool wasForced() {
    std::lock_guard lock(mutex);
    return forced;
  }
};

// A save holds no lock on its sample while the file is written: a click on the picture is
// answered at once meanwhile, and what it changed stays to be saved.
TEST_F(LabelingViewTest, AClickIsAnsweredWhileASaveWritesItsFile) {
  open("{}");
  dataFolder(folder.string());
  HeldWriter held;
  view->setSampleWriter(held.writer());
  showChangedSample("held", 3);
  const OGLTPoint first = at(4, 4);
  send(kVSKLabelingSave);
  ASSERT_TRUE(held.waitWriting(1));
  window->click(first);
  held.allow(1);
  EXPECT_EQ(view->state().sample->superpixels()[0].mask, 1u);
  EXPECT_EQ(view->status(), "1 object") << "the click answered";
  window->moveTo({5, 5});
  window->frame();
  const std::array<uint8_t, 4> pixel = window->pixel(static_cast<int>(first.x), static_cast<int>(first.y));
  EXPECT_GT(pixel[1], 100) << "and drawn";
  ASSERT_TRUE(window->pumpUntil([&] { return view->status() == "sample saved"; })) << view->status();
  EXPECT_FALSE(held.wasForced()) << "the click waited for the file";
  EXPECT_TRUE(view->state().sample->touched()) << "the click came after the encoding: still to be saved";
  Ref<VSKCImageSample> written = VSKCImageSample::sampleFromPath((folder / "qav" / "fovl" / "held.bin").string());
  ASSERT_TRUE(written);
  EXPECT_EQ(written->superpixels()[0].mask, 0u);
  view->setSampleWriter({});
}

// A save's report can come after a later save's (an automatic save's report waits a little on the
// window): the later save fails (the disk full) and says so, and the automatic save's success,
// reported after it, leaves that failure said.
TEST_F(LabelingViewTest, AnEarlierSaveReportedLastLeavesALaterFailureSaid) {
  open(R"({"auto.save": true})");
  dataFolder(folder.string());
  struct Disk {
    std::mutex mutex;
    std::condition_variable changed;
    int written = 0;  // the first write lands, the disk is full for the rest
  };
  auto disk = std::make_shared<Disk>();
  view->setSampleWriter(
      [disk](const std::string& path, const std::vector<uint8_t>& bytes, VSKSampleFilePlacement placement) {
        std::lock_guard lock(disk->mutex);
        if (disk->written > 0) {
          errno = ENOSPC;
          return false;
        }
        const bool landed = VSKFSampleFileWriteAtomically(path, bytes, placement);
        ++disk->written;
        disk->changed.notify_all();
        return landed;
      });
  showSample(segmentedFrame("late"));
  {
    std::unique_lock lock(disk->mutex);
    ASSERT_TRUE(disk->changed.wait_for(lock, std::chrono::seconds(10), [&] { return disk->written == 1; }));
  }
  chooseLabel(4);
  send(kVSKLabelingSave);
  ASSERT_TRUE(window->pumpUntil([&] { return view->status().rfind("sample not saved", 0) == 0; })) << view->status();
  const std::string failure = view->status();
  EXPECT_FALSE(window->pumpUntil([&] { return view->status() != failure; }, std::chrono::milliseconds(500)))
      << "the automatic save's report replaced the failure: " << view->status();
  EXPECT_TRUE(view->state().messageBox->visible()) << "the failure's message is gone";
  EXPECT_TRUE(view->state().sample->touched()) << "the label chosen is still to be saved";
  view->setSampleWriter({});
}

// "next" saves a changed sample before it moves on: a click answered while that save writes the
// file is saved as well before the view moves on, never dropped with the sample.
TEST_F(LabelingViewTest, AClickWhileNextSavesIsSavedBeforeTheViewMovesOn) {
  open("{}");
  dataFolder(folder.string());
  HeldWriter held;
  view->setSampleWriter(held.writer());
  showChangedSample("moving", 3);
  send(kVSKLabelingNext);
  ASSERT_TRUE(held.waitWriting(1));
  window->click(at(4, 4));
  held.allow(1);
  auto writing = [&] {
    std::lock_guard lock(held.mutex);
    return held.writing;
  };
  ASSERT_TRUE(window->pumpUntil([&] { return writing() == 2 || !view->state().sample; }));
  EXPECT_EQ(writing(), 2) << "the view moved on without saving the click";
  held.allow(2);
  ASSERT_TRUE(window->pumpUntil([&] { return view->state().waiting && !view->state().sample; })) << view->status();
  Ref<VSKCImageSample> written = VSKCImageSample::sampleFromPath((folder / "qav" / "fovl" / "moving.bin").string());
  ASSERT_TRUE(written);
  EXPECT_EQ(written->superpixels()[0].mask, 1u) << "the click is in the file";
  view->setSampleWriter({});
}

// "next" while a save writes the file saves the sample for next; a second "next" once that save
// is done moves on and asks for one image, and the first one's save asks for none more.
TEST_F(LabelingViewTest, ANextWhileASaveWritesAsksForOneImage) {
  Ref<NextListener> listener = makeRef<NextListener>();
  ASSERT_TRUE(window->attach(listener));
  open(R"({"auto.next": true})");
  dataFolder(folder.string());
  HeldWriter held;
  view->setSampleWriter(held.writer());
  showChangedSample("twice", 3);
  send(kVSKLabelingSave);
  ASSERT_TRUE(held.waitWriting(1));
  send(kVSKLabelingNext);
  held.allow(1);
  ASSERT_TRUE(window->pumpUntil([&] { return view->status() == "sample saved"; })) << view->status();
  send(kVSKLabelingNext);
  EXPECT_EQ(listener->heard, 1);
  ASSERT_TRUE(held.waitWriting(2));
  held.allow(2);
  // The save for next is over once its operation let go of its writer (the test's and the view's
  // copies remain); its report then waits on the window.
  ASSERT_TRUE(window->pumpUntil([&] { return held.token.use_count() == 2; }));
  window->pump();
  EXPECT_EQ(listener->heard, 1) << "one image asked for";
  EXPECT_TRUE(view->state().waiting);
  view->setSampleWriter({});
  (void)window->detach(listener);
}

// Hovers, clicks and an outline's arrival in a window that draws again only what changed show
// the pixels of a window that draws everything, and cost what they change: a widget beside the
// labelling view is not drawn again for them.
TEST_F(LabelingViewTest, PartiallyRedrawnFramesShowThePixelsOfWholeOnesAndSpareTheRest) {
  Ref<QELTestHeadlessWindow> partialWindow = QELTestHeadlessWindow::make({800, 600});
  ASSERT_TRUE(partialWindow);
  partialWindow->setRedrawsOnRequest(true);
  Ref<VSKCLabelingView> partialView;
  // The same step on the window that draws everything (the fixture's), then on the other.
  auto onBoth = [&](const std::function<void()>& step) {
    step();
    std::swap(window, partialWindow);
    std::swap(view, partialView);
    step();
    std::swap(window, partialWindow);
    std::swap(view, partialView);
  };
  Ref<Probe> beside = Probe::make({40, 40}, {740, 540});
  ASSERT_TRUE(partialWindow->attach(beside));
  onBoth([&] {
    open("{}");
    showSample(segmentedFrame("redrawn", 6, 4));
    chooseLabel(3);
    for (int i = 0; i < 3; ++i) window->frame();
  });
  const size_t besideDrawn = beside->renders.size();
  auto at = [&](float x, float y) {
    const OGLTPoint origin = VSKFVisionViewPictureOrigin(*view->state().picture);
    return view->state().picture->localToWorld({origin.x + x, origin.y + y});
  };
  // The outline comes from a worker, whenever it is done: each window waits for its own.
  auto clickAndOutline = [&](OGLTPoint point) {
    const LLKCObjectDeque* before = view->state().contours.get();
    window->click(point);
    ASSERT_TRUE(window->pumpUntil([&] {
      const LLKCObjectDeque* now = view->state().contours.get();
      return now && now != before;
    })) << view->status();
  };
  const struct {
    const char* name;
    std::function<void()> apply;
  } steps[] = {
      {"the pointer over a square", [&] { window->moveTo(at(4, 4)); }},
      {"the pointer over the next", [&] { window->moveTo(at(12, 4)); }},
      {"a click labels it, and its outline arrives", [&] { clickAndOutline(at(12, 4)); }},
      {"a click on another, and the object's outline arrives", [&] { clickAndOutline(at(20, 12)); }},
      {"the pointer over a labelled square", [&] { window->moveTo(at(12, 5)); }},
      {"the pointer leaves the picture",
       [&] {
         window->moveTo({790, 5});
       }},
  };
  for (const auto& step : steps) {
    onBoth([&] {
      step.apply();
      window->pump();
      window->frame();
      window->frame();
    });
    expectSamePixels(*partialWindow, *window, 800, 600, step.name);
  }
  EXPECT_EQ(beside->renders.size(), besideDrawn) << "the widget beside the labelling view was drawn again";
  partialView->state().picture->setBitmap(nullptr);
  (void)partialWindow->detach(partialView);
}

}  // namespace
