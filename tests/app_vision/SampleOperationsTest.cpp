// The sample and file operations on a real scheduler, delivering to a widget of a headless window.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>

#include <filesystem>
#include <functional>
#include <fstream>

#include "app/vision/VSKCFileOperations.h"
#include "app/vision/VSKCSampleOperations.h"
#include "framework/core/LLKCObjectTuple.h"
#include "framework/core/LLKCString.h"
#include "framework/core/LLKFFiles.h"
#include "framework/substrate/MRKCReader.h"
#include "tests/samples/SampleTestKit.h"
#include "tests/vision/VisionTestKit.h"
#include "tests/widgets/QELTestHeadlessWindow.h"
#include "tests/widgets/QELTestWidgets.h"
#include "ui/widgets/QELBApplication.h"

namespace {

namespace fs = std::filesystem;

// Completion code given to every operation these tests run; each delivered message is checked
// against it.
constexpr uint64_t kDone = 0x20000A000;

// A 2 x 1 grid (or wider) of 4-pixel squares, the left one red, annotated by one group over the
// left square.
Ref<VSKCImageSample> twoSquares(const std::string& name, int16_t squares = 2) {
  // One superpixel frame per square, so the sample's grid is `squares` wide and one square high.
  std::vector<Ref<MRKBTerm>> entries;
  for (int16_t i = 0; i < squares; ++i) {
    // Square i spans x from 4i to 4i+3: for i = 1, left is 4 and right is 7. Every square spans y
    // from 0 to 3.
    const int16_t left = int16_t(4 * i), right = int16_t(left + 3);
    // The sixth value is 255 only for square 0, the red one of the header comment. The point list
    // walks the square's corners and repeats the first one to close it.
    entries.push_back(superpixelFrame({i,
                                       int16_t(left + 2),
                                       2,
                                       0,
                                       0,
                                       int16_t(i ? 0 : 255),
                                       left,
                                       0,
                                       right,
                                       3,
                                       {left, 0, right, 0, right, 3, left, 3, left, 0},
                                       {1.0f}}));
  }
  // One annotation group with ctid 2, whose polygon covers x and y 0..3, the left square only.
  Ref<MRKBTerm> coco = MRKCReader::reader()->readTermFromString(
      R"({"g": [{"ctid": 2, "poly": [[0, 0, 3, 0, 3, 3, 0, 3]], "area": 100}]})");
  // The annotation frame goes into the statement with the superpixels, so a mapping can later
  // assign the group's label to the left square.
  return VSKCImageSample::sampleFromStatement(
      segmentedStatement(1, uint64_t(squares), 4, std::move(entries), 0, 0, coco->asFrame()).get(), name, 0);
}

// Label table indexed by ctid. Index 2 holds 6, so the group with ctid 2 maps to 6; the mapping
// tests expect the left square's object slot to read 6.
Ref<LLKCData> labels() {
  // Unused indices 0 and 1 are 0, so nothing else is labelled.
  const uint32_t table[3] = {0, 0, 6};
  return LLKCData::dataWithBytes(table, sizeof table);
}

// Fixture: a temporary folder, a headless window with a probe widget that records every message it
// gets, and a scheduler that runs the submitted operations.
class SampleOperations : public ::testing::Test {
protected:
  void SetUp() override {
    // The process id in the folder name keeps concurrent test processes from sharing or deleting
    // each other's files.
    folder = fs::temp_directory_path() / ("vsk-operations-" + std::to_string(getpid()));
    fs::create_directories(folder);
    // An assertion in SetUp ends the test here if the headless window could not be made, before
    // `target` is attached to it.
    ASSERT_TRUE(window);
    // Every message delivered to the probe is appended to `delivered`; `run` and the concurrency
    // test wait on its size.
    target->onMessage = [this](const Ref<LLKCMessage>& message) { delivered.push_back(message); };
    window->attach(target);
  }
  void TearDown() override {
    // The scheduler is stopped and joined before the folder is removed, so no queued operation
    // still writes into it.
    scheduler->stopAndJoin();
    fs::remove_all(folder);
  }

  // Submits the operation with the completion message and answers what reached the target.
  Ref<LLKCMessage> run(Ref<QELBOperation> operation, Ref<LLKCMessage> complete = LLKCMessage::messageWithCode(kDone)) {
    // A factory that refused its arguments yields a null operation; the failure is recorded and
    // nothing is submitted.
    EXPECT_TRUE(operation);
    if (!operation) return nullptr;
    // Only messages that arrive after this count are new, since `delivered` accumulates across
    // calls in one test.
    const size_t before = delivered.size();
    operation->setTarget(target);
    operation->setOnComplete(complete);
    EXPECT_TRUE(scheduler->submit(operation));
    // Drives the window's event loop until the probe has received a message for this operation.
    EXPECT_TRUE(window->pumpUntil([&] { return delivered.size() > before; }));
    // Answers the newest message, or null when `pumpUntil` gave up without a delivery.
    return delivered.size() > before ? delivered.back() : nullptr;
  }

  // The sample's file in the folder: "<name>.bin".
  std::string fileOf(const VSKCImageSample& sample) const {
    // The path is derived by `VSKFImageSamplePath` from the folder and the sample's name; the
    // operations tests expect `<folder>/<name>.bin`.
    return VSKFImageSamplePath(folder.string(), sample.name());
  }

  fs::path folder;
  // Member initialisers run before SetUp, so the window, probe and scheduler already exist when
  // SetUp attaches and wires them.
  Ref<QELTestHeadlessWindow> window = QELTestHeadlessWindow::make({64, 64});
  Ref<Probe> target = Probe::make();
  // The scheduler is built with the application setup, so operations run as they would in the
  // application.
  Ref<LLKCScheduler> scheduler = LLKCScheduler::schedulerWithSetup(QELKApplicationSetup);
  std::vector<Ref<LLKCMessage>> delivered;
};

// b.json is never written. The load still yields one frame per path: an empty frame stands in its
// slot, and a.json and c.json keep their order and key counts.
TEST_F(SampleOperations, JSONLoadGivesOneFramePerPathInOrder) {
  std::ofstream(folder / "a.json") << R"({"x": 1})";
  std::ofstream(folder / "c.json") << R"({"y": 2, "z": 3})";
  Ref<LLKCMessage> message = run(VSKCOperationJSONLoad::operationWithFilePaths(
      {(folder / "a.json").string(), (folder / "b.json").string(), (folder / "c.json").string()}));
  ASSERT_TRUE(message);
  EXPECT_EQ(message->codeValue(), kDone);
  Ref<LLKCObjectTuple> frames = message->payloadAs<LLKCObjectTuple>();
  ASSERT_TRUE(frames);
  ASSERT_EQ(frames->count(), 3u);
  EXPECT_EQ(frames->fetchAtIndexAs<JSKCFrame>(0)->count(), 1u);
  EXPECT_EQ(frames->fetchAtIndexAs<JSKCFrame>(1)->count(), 0u);
  EXPECT_EQ(frames->fetchAtIndexAs<JSKCFrame>(2)->count(), 2u);
  // An empty path list gives no operation at all.
  EXPECT_FALSE(VSKCOperationJSONLoad::operationWithFilePaths({}));
}

TEST_F(SampleOperations, SavesReportTheirOutcome) {
  Ref<JSKCFrame> content = JSKCFrame::frame();
  (void)content->storeUint(7, "n");
  // The completion message carries `content` as its payload, so the delivered message can be
  // compared with it.
  Ref<LLKCMessage> complete = LLKCMessage::messageWithCode(kDone, content);
  Ref<LLKCMessage> saved =
      run(VSKCOperationJSONSave::operationWithFilePath((folder / "s.json").string(), content), complete);
  ASSERT_TRUE(saved);
  EXPECT_TRUE(saved->details().boolForKey("outcome"));
  // The report is a different message from `complete` but carries the same payload object.
  EXPECT_EQ(saved->payload(), complete->payload());  // a copy keeps the payload
  Ref<LLKCMessage> failed =
      run(VSKCOperationJSONSave::operationWithFilePath((folder / "no" / "s.json").string(), content));
  ASSERT_TRUE(failed);
  // The default of true makes a missing "outcome" key fail the check as well as a true one.
  EXPECT_FALSE(failed->details().boolForKey("outcome", true));

  Ref<QELCBitmap> bitmap = QELCBitmap::bitmapWithSize({3, 2});
  // The bitmap save is given a name without an extension; the file appears as dump.ppm, and a
  // status of 0 (default −1) reports success.
  Ref<LLKCMessage> dumped = run(VSKCOperationBitmapSave::operationWithName((folder / "dump").string(), bitmap));
  ASSERT_TRUE(dumped);
  EXPECT_EQ(dumped->details().sintForKey("status", -1), 0);
  EXPECT_TRUE(fs::exists(folder / "dump.ppm"));
}

// A save is given the folder: it writes <folder>/<name>.bin, which is then the sample's file. A
// folder that cannot be written leaves the sample changed.
TEST_F(SampleOperations, SampleSaveWritesTheSampleIntoTheFolderItIsGiven) {
  // A nested folder, created beforehand, so the save only has to write the file.
  const fs::path fovl = folder / "data" / "qav" / "fovl";
  fs::create_directories(fovl);
  Ref<VSKCImageSample> sample = twoSquares("s1");
  ASSERT_TRUE(sample);
  sample->objects()[0] = 7;
  // Marks the sample as changed; a successful save must clear this and record the file.
  sample->setTouched(true);
  Ref<LLKCMessage> saved = run(VSKCOperationImageSampleSave::operationWithImageSample(sample, fovl.string()));
  ASSERT_TRUE(saved);
  EXPECT_TRUE(saved->details().boolForKey("outcome"));
  EXPECT_FALSE(sample->touched());
  EXPECT_EQ(sample->file(), (fovl / "s1.bin").string());
  Ref<VSKCImageSample> read = VSKCImageSample::sampleFromPath((fovl / "s1.bin").string());
  ASSERT_TRUE(read);
  EXPECT_EQ(read->objects()[0], 7);
  // Exactly one entry remains in the folder, so the save leaves no temporary or extra file beside
  // s1.bin.
  EXPECT_EQ(std::distance(fs::directory_iterator(fovl), fs::directory_iterator{}), 1) << "s1.bin alone";

  std::ofstream(folder / "plain") << "a file, not a folder";
  // Three folders that cannot take the file: one that does not exist, a regular file, and a path
  // under /proc.
  for (const fs::path& unwritable : {folder / "none", folder / "plain", fs::path("/proc/vesko-nowhere")}) {
    SCOPED_TRACE(unwritable.string());
    OutputCapture log;
    Ref<VSKCImageSample> stray = twoSquares("s2");
    // Each unwritable case uses a fresh, touched sample, so a failed save can be seen to leave it
    // touched and with no file.
    stray->setTouched(true);
    Ref<LLKCMessage> failed = run(VSKCOperationImageSampleSave::operationWithImageSample(stray, unwritable.string()));
    ASSERT_TRUE(failed);
    EXPECT_FALSE(failed->details().boolForKey("outcome", true));
    Ref<LLKCString> why = failed->details().objectForKeyAs<LLKCString>("why");
    ASSERT_TRUE(why);
    // The view names the file; the operation says what the system said of it.
    EXPECT_TRUE(why->string().starts_with("the file cannot be written: ")) << why->string();
    EXPECT_TRUE(stray->touched());
    EXPECT_TRUE(stray->file().empty());
  }
  // An empty folder yields no operation.
  EXPECT_FALSE(VSKCOperationImageSampleSave::operationWithImageSample(sample, ""));
}

// A sample is saved under its name in the folder it is given, whatever file it was saved in
// before; a sample whose name is longer than the file's name field takes is saved whole under its
// file name.
TEST_F(SampleOperations, ASampleIsSavedUnderItsNameInTheFolderItIsGiven) {
  // Answers −1 when the file cannot be read, so a missing file fails the comparison instead of
  // reading a stale slot.
  auto objectOf = [&](const fs::path& file) {
    Ref<VSKCImageSample> read = VSKCImageSample::sampleFromPath(file.string());
    return read ? int(read->objects()[0]) : -1;
  };
  Ref<VSKCImageSample> sample = twoSquares("victim");
  sample->objects()[0] = 7;
  // The first save puts object 7 in folder/victim.bin.
  ASSERT_TRUE(run(VSKCOperationImageSampleSave::operationWithImageSample(sample, folder.string()))
                  ->details()
                  .boolForKey("outcome"));
  // Changing to 9 and saving into another folder must write only there: the sample's earlier file
  // keeps 7.
  sample->objects()[0] = 9;
  fs::create_directories(folder / "elsewhere");
  ASSERT_TRUE(run(VSKCOperationImageSampleSave::operationWithImageSample(sample, (folder / "elsewhere").string()))
                  ->details()
                  .boolForKey("outcome"));
  EXPECT_EQ(sample->file(), (folder / "elsewhere" / "victim.bin").string());
  EXPECT_EQ(objectOf(folder / "victim.bin"), 7);
  EXPECT_EQ(objectOf(folder / "elsewhere" / "victim.bin"), 9);

  // 132 bytes, as a COCO image may be named: the file's name field holds its first 127 bytes
  // (never half a character), the file's own name the whole, and the load names it after its file.
  const std::string longName = std::string(126, 'n') + "\xC3\xA9t\xC3\xA9_";
  ASSERT_EQ(longName.size(), 132u);
  Ref<VSKCImageSample> named = twoSquares(longName);
  Ref<LLKCMessage> saved = run(VSKCOperationImageSampleSave::operationWithImageSample(named, folder.string()));
  ASSERT_TRUE(saved && saved->details().boolForKey("outcome"));
  std::string bytes;
  ASSERT_TRUE(LLKFReadFile(fileOf(*named).c_str(), bytes));
  // Offset 34 holds the name length and the name bytes start at 38. 126 rather than 127 is stored
  // because byte 127 would fall inside a multibyte character.
  EXPECT_EQ(uint8_t(bytes[34]), 126u) << "the name field stops before the character byte 127 would cut";
  EXPECT_EQ(bytes.substr(38, 126), std::string(126, 'n'));
  // The load is asked for the full name and finds the file by it; the sample it returns carries
  // the whole name, taken from its file name.
  Ref<LLKCMessage> loaded = run(VSKCOperationImageSampleLoad::operationWithPath(folder.string(), longName));
  Ref<VSKCImageSample> back = loaded ? loaded->payloadAs<VSKCImageSample>() : nullptr;
  ASSERT_TRUE(back);
  EXPECT_EQ(back->name(), longName);

  // Where the file system's limit truly applies, the report names it.
  Ref<VSKCImageSample> tooLong = twoSquares(std::string(252, 'n'));
  tooLong->setTouched(true);
  Ref<LLKCMessage> refused = run(VSKCOperationImageSampleSave::operationWithImageSample(tooLong, folder.string()));
  ASSERT_TRUE(refused);
  EXPECT_FALSE(refused->details().boolForKey("outcome", true));
  Ref<LLKCString> why = refused->details().objectForKeyAs<LLKCString>("why");
  ASSERT_TRUE(why);
  // The expected report mentions 251 bytes.
  EXPECT_NE(why->string().find("251 bytes"), std::string::npos) << why->string();
  EXPECT_TRUE(tooLong->touched());
  std::error_code tooLongForAFileName;
  // The `error_code` overload keeps the over-long path from throwing; the file must not exist.
  EXPECT_FALSE(fs::exists(fileOf(*tooLong), tooLongForAFileName));
}

// A mapping finds the labelling saved for its image: taken when the file's superpixels are the
// frame's, kept (the mapping shown) when they are another picture's or it cannot be read. Another
// picture of the same size has the same grid and ids: its outlines or its colours tell it apart.
TEST_F(SampleOperations, AMappingTakesTheSavedLabellingOfItsImage) {
  Ref<VSKCImageSample> hand = twoSquares("hand");
  // Clears all object slots so only slot 2 (44) and mask 4 on superpixel 1 mark this saved
  // labelling.
  hand->objects() = {};
  hand->objects()[2] = 44;
  hand->superpixels()[1].mask = 4;
  ASSERT_TRUE(hand->encode(fileOf(*hand)));
  // A file that is no sample, at a path a mapping may be pointed to.
  std::ofstream(folder / "broken.bin") << "B\tno";
  Ref<VSKCImageSample> moved = hand->clone();
  moved->objects() = hand->objects();
  // Shifting one point of superpixel 1 gives the same grid and ids with different outlines.
  moved->superpixels()[1].points[2].x += 1;
  ASSERT_TRUE(moved->encode((folder / "moved.bin").string()));
  Ref<VSKCImageSample> recoloured = hand->clone();
  recoloured->objects() = hand->objects();
  // Same outlines, but superpixel 0 has a different colour.
  recoloured->superpixels()[0].colour[1] = 0.5f;
  ASSERT_TRUE(recoloured->encode((folder / "recoloured.bin").string()));
  const struct {
    const char* name;
    std::string saved;
    VSKSavedLabelling found;
    uint8_t slot0, slot2;
    uint32_t mask1;
  } cases[] = {
      {"no file", (folder / "none.bin").string(), VSKSavedLabelling::none, 6, 0, 0},
      {"its file", fileOf(*hand), VSKSavedLabelling::taken, 0, 44, 4},
      {"a file that cannot be read", (folder / "broken.bin").string(), VSKSavedLabelling::unreadable, 6, 0, 0},
      {"another picture's outlines", (folder / "moved.bin").string(), VSKSavedLabelling::otherSuperpixels, 6, 0, 0},
      {"another picture's colours", (folder / "recoloured.bin").string(), VSKSavedLabelling::otherSuperpixels, 6, 0, 0},
      {"no file asked for", "", VSKSavedLabelling::none, 6, 0, 0},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    // A fresh frame per case, so one case's mapping cannot leak into the next.
    Ref<VSKCImageSample> frame = twoSquares("hand");
    Ref<QELCBitmap> bitmap = QELCBitmap::bitmapWithSize({8, 4});
    Ref<VSKCOperationImageSampleRender> render =
        VSKCOperationImageSampleRender::operationWithImageSample(frame, bitmap, labels());
    // Names the file whose labelling the render should consider taking.
    render->setSavedLabelling(test.saved);
    Ref<LLKCMessage> shown = run(render);
    ASSERT_TRUE(shown);
    // The default of 99 is not a valid `VSKSavedLabelling` value, so a missing "saved" key fails
    // the check.
    EXPECT_EQ(shown->details().uintForKey("saved", 99), static_cast<uint64_t>(test.found));
    EXPECT_EQ(frame->objects()[0], test.slot0);
    EXPECT_EQ(frame->objects()[2], test.slot2);
    EXPECT_EQ(frame->superpixels()[1].mask, test.mask1);
    // Neither taking the file nor mapping counts as a change by the person.
    EXPECT_FALSE(frame->touched());
    // Revert returns to what the render produced, taken or mapped, so slot 2 keeps the same value.
    frame->revert();
    EXPECT_EQ(frame->objects()[2], test.slot2) << "revert gives back what was shown";
  }
  // A saved sample of another grid is kept, and the mapping shown.
  Ref<VSKCImageSample> wider = twoSquares("hand", 3);
  Ref<QELCBitmap> bitmap = QELCBitmap::bitmapWithSize({12, 4});
  Ref<VSKCOperationImageSampleRender> render =
      VSKCOperationImageSampleRender::operationWithImageSample(wider, bitmap, labels());
  render->setSavedLabelling(fileOf(*hand));
  Ref<LLKCMessage> shown = run(render);
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->details().uintForKey("saved", 99), static_cast<uint64_t>(VSKSavedLabelling::otherSuperpixels));
  EXPECT_EQ(wider->objects()[0], 6);
  EXPECT_EQ(wider->objects()[2], 0);
}

// Who asks for a save and what stands in its place decide where it goes: the person's save writes
// its place; any other writes only where nothing is or over the sample's own file unchanged, and
// else stops (moving on) or goes to a rescue folder (leaving).
TEST(LabelingSavePlace, OnlyTheSamplesOwnFileOrNothingIsWrittenUnasked) {
  using enum VSKSavedLabelling;
  // Every `VSKSavedLabelling` value is checked, so each case is covered.
  const VSKSavedLabelling everything[] = {none, taken, otherSuperpixels, unreadable, itsOwn, link};
  for (const VSKSavedLabelling holds : everything) {
    SCOPED_TRACE(static_cast<int>(holds));
    // Only an empty place or the sample's own file may be written without being asked.
    const bool mayWrite = holds == none || holds == itsOwn;
    // A save the person asked for always targets its file, whatever is there.
    EXPECT_EQ(VSKFLabelingSavePlace(VSKLabelingSaveCause::asked, holds), VSKLabelingSavePlace::itsFile);
    EXPECT_EQ(VSKFLabelingSavePlace(VSKLabelingSaveCause::moving, holds),
              mayWrite ? VSKLabelingSavePlace::itsFile : VSKLabelingSavePlace::stopped);
    EXPECT_EQ(VSKFLabelingSavePlace(VSKLabelingSaveCause::leaving, holds),
              mayWrite ? VSKLabelingSavePlace::itsFile : VSKLabelingSavePlace::rescued);
    // A reason for keeping the file is given exactly when an unasked save may not write: empty for
    // `none` and `itsOwn`, text otherwise.
    EXPECT_EQ(VSKFLabelingKeptFileReason(holds, "a.bin", "is a FIFO, not a regular file").empty(), mayWrite);
  }
}

// A save nobody asked for writes only where nothing is, or over the very file the sample's
// labelling was read from or last written to, unchanged since; anything else is kept as it was
// (a link stays a link) and the report says why. The person's "save" writes over a file, and
// through a link to the file it leads to, the link kept.
TEST_F(SampleOperations, ASaveNobodyAskedForWritesOnlyWhereNothingIsOrItsOwnFile) {
  Ref<VSKCImageSample> hand = twoSquares("hand");
  hand->objects()[2] = 44;
  Ref<VSKCImageSample> moved = hand->clone();
  moved->superpixels()[1].points[2].x += 1;
  // `linked` is a second file that the link cases point to.
  const std::string path = fileOf(*hand), linked = (folder / "target.bin").string();
  // The frame read from the file at the place, or saved there, and what is done to that file since.
  enum class Frame { fresh, readThere, savedThere };
  // Makes hand.bin and loop.bin relative links to each other, so resolving either never ends.
  const auto loop = [&](const std::string& at) {
    fs::create_symlink("loop.bin", at);
    fs::create_symlink(fs::path(at).filename(), folder / "loop.bin");
  };
  // Each case sets up the place, saves with a cause, and gives the expected outcome and, for a
  // refusal, the exact reason.
  const struct {
    const char* name;
    Frame frame;
    std::function<void(const std::string& path)> make;  // after the frame read or saved its file
    VSKLabelingSaveCause cause;
    bool written;
    std::string why;
  } cases[] = {
      {"nothing there, before next", Frame::fresh, [](const std::string&) {}, VSKLabelingSaveCause::moving, true, ""},
      {"the file it was read from, unchanged", Frame::readThere, [](const std::string&) {},
       VSKLabelingSaveCause::moving, true, ""},
      {"the file it was saved in, unchanged, as the view leaves", Frame::savedThere, [](const std::string&) {},
       VSKLabelingSaveCause::leaving, true, ""},
      {"this picture's labelling it never read (another data folder's)", Frame::fresh,
       [&](const std::string& at) { ASSERT_TRUE(hand->encode(at)); }, VSKLabelingSaveCause::moving, false,
       "hand.bin holds another labelling of this picture, not the one on screen"},
      {"the file it was read from, written again since", Frame::readThere,
       [&](const std::string& at) { ASSERT_TRUE(hand->encode(at)); }, VSKLabelingSaveCause::moving, false,
       "hand.bin holds another labelling of this picture, not the one on screen"},
      {"other superpixels", Frame::fresh, [&](const std::string& at) { ASSERT_TRUE(moved->encode(at)); },
       VSKLabelingSaveCause::moving, false, std::string("hand.bin holds ") + kVSKOtherSuperpixelsText},
      {"other superpixels, as the view leaves", Frame::fresh,
       [&](const std::string& at) { ASSERT_TRUE(moved->encode(at)); }, VSKLabelingSaveCause::leaving, false,
       std::string("hand.bin holds ") + kVSKOtherSuperpixelsText},
      {"a file that is no sample", Frame::fresh, [](const std::string& at) { std::ofstream(at) << "B\tno"; },
       VSKLabelingSaveCause::moving, false,
       "hand.bin is not a sample file: it does not start with the sample file's mark"},
      {"a FIFO", Frame::fresh, [](const std::string& at) { ASSERT_EQ(mkfifo(at.c_str(), 0600), 0); },
       VSKLabelingSaveCause::moving, false, "hand.bin is a FIFO, not a regular file"},
      {"a folder", Frame::fresh, [](const std::string& at) { fs::create_directory(at); }, VSKLabelingSaveCause::leaving,
       false, "hand.bin is a folder, not a regular file"},
      {"a link to nothing", Frame::fresh, [](const std::string& at) { fs::create_symlink("/nowhere/hand.bin", at); },
       VSKLabelingSaveCause::moving, false, "hand.bin is a symbolic link whose target is missing"},
      {"a link loop, as the view leaves", Frame::fresh, loop, VSKLabelingSaveCause::leaving, false,
       "hand.bin is a symbolic link that leads round in a loop"},
      {"a link to the file it was saved in", Frame::savedThere,
       [&](const std::string& at) {
         // The sample's own file moves to target.bin, and a link at the old place leads to it. The
         // place is now a link, so an unasked save keeps it.
         fs::rename(at, linked);
         fs::create_symlink("target.bin", at);
       },
       VSKLabelingSaveCause::moving, false, "hand.bin is a symbolic link to target.bin"},
      {"other superpixels, saved by hand", Frame::fresh, [&](const std::string& at) { ASSERT_TRUE(moved->encode(at)); },
       VSKLabelingSaveCause::asked, true, ""},
      {"a link to a file, saved by hand", Frame::fresh,
       [&](const std::string& at) {
         // A save the person asked for writes through the link into target.bin, and the link
         // stays.
         ASSERT_TRUE(moved->encode(linked));
         fs::create_symlink("target.bin", at);
       },
       VSKLabelingSaveCause::asked, true, ""},
      {"a link to nothing, saved by hand", Frame::fresh,
       [](const std::string& at) { fs::create_symlink("/nowhere/hand.bin", at); }, VSKLabelingSaveCause::asked, false,
       "hand.bin is a symbolic link whose target is missing"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    // Clears what the previous case left. Removing a missing file is not an error.
    for (const char* file : {"hand.bin", "target.bin", "loop.bin"}) fs::remove(folder / file);
    Ref<VSKCImageSample> frame = twoSquares("hand");
    if (test.frame == Frame::readThere) {
      // The file is written and then read, so the frame remembers it as the file its labelling
      // came from.
      ASSERT_TRUE(hand->encode(path));
      frame = VSKCImageSample::sampleFromPath(path);
      ASSERT_TRUE(frame);
    } else if (test.frame == Frame::savedThere) {
      // Saving through the operation makes the folder's file the frame's own and records it in
      // `frame->file()`.
      ASSERT_TRUE(run(VSKCOperationImageSampleSave::operationWithImageSample(frame, folder.string())));
      ASSERT_EQ(frame->file(), path);
    }
    test.make(path);
    // `lstat` does not follow links, so `before` describes the link itself when one stands at the
    // place.
    struct stat before {};
    const bool there = lstat(path.c_str(), &before) == 0;
    std::string bytesBefore, linkBefore;
    (void)LLKFReadFile(path.c_str(), bytesBefore);
    if (there && S_ISLNK(before.st_mode)) linkBefore = fs::read_symlink(path).string();
    // A change that only a write could carry to the file, checked below as slot 5 = 9.
    frame->objects()[5] = 9;
    frame->setTouched(true);
    Ref<VSKCOperationImageSampleSave> save =
        VSKCOperationImageSampleSave::operationWithImageSample(frame, folder.string());
    save->setCause(test.cause);
    Ref<LLKCMessage> report = run(save);
    ASSERT_TRUE(report);
    // The default is the opposite of the expectation, so a missing "outcome" key fails either way.
    EXPECT_EQ(report->details().boolForKey("outcome", !test.written), test.written);
    // "kept" is reported only when an unasked save refused to write; a refused asked save reports
    // no "kept".
    EXPECT_EQ(report->details().boolForKey("kept", false), !test.written && test.cause != VSKLabelingSaveCause::asked);
    Ref<LLKCString> why = report->details().objectForKeyAs<LLKCString>("why");
    // A successful save reports no reason, and its expected reason is the empty string.
    EXPECT_EQ(why ? why->string() : std::string(), test.why);
    struct stat after {};
    // Nothing a save does may remove what stands at the place; even the case with nothing there
    // must end with the written file.
    ASSERT_EQ(lstat(path.c_str(), &after), 0) << "something stands at the place";
    // A link that stood at the place must still be a link with the same target after the save.
    if (!linkBefore.empty()) {
      EXPECT_TRUE(S_ISLNK(after.st_mode)) << "a link stays a link";
      EXPECT_EQ(fs::read_symlink(path).string(), linkBefore);
    }
    Ref<VSKCImageSample> saved = VSKCImageSample::sampleFromPath(path);
    // A written file reads back with the change, and the frame is no longer touched.
    if (test.written) {
      ASSERT_TRUE(saved);
      EXPECT_EQ(saved->objects()[5], 9);
      EXPECT_FALSE(frame->touched());
    } else {
      // A regular file that was kept must be the same inode with the same bytes, so it was neither
      // replaced nor rewritten.
      if (there && !S_ISLNK(before.st_mode)) {
        EXPECT_EQ(after.st_ino, before.st_ino) << "the file is kept";
        std::string bytesAfter;
        (void)LLKFReadFile(path.c_str(), bytesAfter);
        EXPECT_TRUE(bytesAfter == bytesBefore) << "the file is kept as it was";
      }
      EXPECT_TRUE(frame->touched()) << "the labelling stays changed";
    }
    std::error_code error;
    // `remove_all` also clears a folder left at the place; the `error_code` keeps a failure from
    // throwing.
    fs::remove_all(path, error);
  }
}

// A large file that is no sample in a sample's place is judged by its first bytes: deciding a
// save as the program ends, and reading it, read a few hundred bytes of its 250 MB.
TEST_F(SampleOperations, ALargeFileThatIsNoSampleCostsOnlyItsFirstBytes) {
  Ref<VSKCImageSample> frame = twoSquares("large");
  const std::string path = fileOf(*frame);
  { std::ofstream(path, std::ios::binary) << "PK\x03\x04 an archive, no sample"; }
  // 250 << 20 is 262,144,000 bytes. Extending the file leaves a hole, so the rest takes no disk
  // space.
  fs::resize_file(path, size_t{250} << 20);  // the rest a hole: it costs no disk
  // The bytes this process has read so far, as the kernel counts them.
  const auto bytesRead = [] {
    std::ifstream io("/proc/self/io");
    std::string key;
    uint64_t value = 0;
    while (io >> key >> value)
      if (key == "rchar:") return value;
    // Answers 0 when the counter is not found.
    return uint64_t{0};
  };
  frame->setTouched(true);
  const uint64_t before = bytesRead();
  std::string why;
  // Set to a value the call must change, so the check below shows the call chose `rescued`.
  VSKLabelingSavePlace place = VSKLabelingSavePlace::itsFile;
  EXPECT_FALSE(
      VSKFImageSampleSave(*frame, path, VSKFSampleFileWriteAtomically, &why, VSKLabelingSaveCause::leaving, &place));
  EXPECT_EQ(place, VSKLabelingSavePlace::rescued);
  EXPECT_EQ(why, "large.bin is not a sample file: it does not start with the sample file's mark");
  std::string reason;
  // The reason from a direct read has no file name; the operations add it when they report.
  EXPECT_FALSE(VSKCImageSample::sampleFromPath(path, &reason));
  EXPECT_EQ(reason, "is not a sample file: it does not start with the sample file's mark");
  // Both calls together must read under 64 << 10 = 65,536 bytes, far below the file's size.
  EXPECT_LT(bytesRead() - before, uint64_t{64} << 10);
}

// Revert gives back the sample as it was read, mapped or last saved.
TEST_F(SampleOperations, RevertGivesBackTheSampleAsLastMappedOrSaved) {
  Ref<VSKCImageSample> sample = twoSquares("rv");
  Ref<QELCBitmap> bitmap = QELCBitmap::bitmapWithSize({8, 4});
  // The render maps the annotation: slot 0 becomes 6 and superpixel 0 gets mask 1. This is the
  // state revert returns to.
  ASSERT_TRUE(run(VSKCOperationImageSampleRender::operationWithImageSample(sample, bitmap, labels())));
  sample->superpixels()[1].mask = 1;
  sample->objects()[0] = 2;
  sample->setTouched(true);
  // Revert undoes both edits and the touched flag, returning to the mapped state.
  sample->revert();
  EXPECT_FALSE(sample->touched());
  EXPECT_EQ(sample->objects()[0], 6) << "as mapped";
  EXPECT_EQ(sample->superpixels()[0].mask, 1u);
  EXPECT_EQ(sample->superpixels()[1].mask, 0u);
  sample->objects()[1] = 5;
  sample->setTouched(true);
  // A save makes the saved state, with slot 1 = 5, the new point that revert returns to.
  ASSERT_TRUE(run(VSKCOperationImageSampleSave::operationWithImageSample(sample, folder.string())));
  sample->objects()[1] = 8;
  sample->revert();
  EXPECT_EQ(sample->objects()[1], 5) << "as saved";
  // A sample read from the file reverts to the file's contents, not to the state before the save.
  Ref<VSKCImageSample> read = VSKCImageSample::sampleFromPath((folder / "rv.bin").string());
  ASSERT_TRUE(read);
  read->objects()[1] = 1;
  read->superpixels()[1].mask = 2;
  read->revert();
  EXPECT_EQ(read->objects()[1], 5) << "as read";
  EXPECT_EQ(read->superpixels()[1].mask, 0u);
}

TEST_F(SampleOperations, RenderMapsAndPaintsProcessOnlyMaps) {
  Ref<VSKCImageSample> sample = twoSquares("r");
  Ref<QELCBitmap> bitmap = QELCBitmap::bitmapWithSize({8, 4});
  // Process is given the bitmap, maps the sample, and answers the bitmap as its payload without
  // painting it.
  Ref<LLKCMessage> processed = run(VSKCOperationImageSampleProcess::operationWithImageSample(sample, bitmap, labels()));
  ASSERT_TRUE(processed);
  EXPECT_EQ(processed->payload(), Ref<LLKBObject>(bitmap));
  EXPECT_EQ(sample->objects()[0], 6);
  // A new bitmap's first byte is expected to still be 0 after process.
  EXPECT_EQ(bitmap->bytes()[0], 0);  // not painted

  // The sample is reset before the render, so the mapping checked below is the render's.
  sample->reset();
  Ref<LLKCMessage> rendered = run(VSKCOperationImageSampleRender::operationWithImageSample(sample, bitmap, labels()));
  ASSERT_TRUE(rendered);
  EXPECT_EQ(sample->objects()[0], 6);
  EXPECT_EQ(sample->superpixels()[0].mask, 1u);
  // Pixel (1, 1) of an 8-wide bitmap with 4 bytes per pixel starts at (1·8 + 1)·4 = 36. It lies in
  // the left square, which paints as 255, 0, 0, 255.
  const uint8_t* left = bitmap->bytes() + (1 * 8 + 1) * 4;
  EXPECT_EQ(std::vector<int>(left, left + 4), (std::vector<int>{255, 0, 0, 255}));
}

TEST_F(SampleOperations, SampleLoadAnswersTheSampleOrSaysWhyNot) {
  Ref<VSKCImageSample> sample = twoSquares("l1");
  ASSERT_TRUE(sample->encode((folder / "l1.bin").string()));
  Ref<LLKCMessage> loaded = run(VSKCOperationImageSampleLoad::operationWithPath(folder.string(), "l1"));
  ASSERT_TRUE(loaded);
  Ref<VSKCImageSample> back = loaded->payloadAs<VSKCImageSample>();
  ASSERT_TRUE(back);
  EXPECT_EQ(back->superpixels(), sample->superpixels());

  Ref<LLKCMessage> complete = LLKCMessage::messageWithCode(kDone);
  // A missing file is no error: the completion message itself is delivered, the same object.
  EXPECT_EQ(run(VSKCOperationImageSampleLoad::operationWithPath(folder.string(), "none"), complete), complete);

  // What cannot be loaded says why, naming the file.
  OutputCapture log;
  std::ofstream(folder / "bad.bin") << "B\tno";
  ASSERT_EQ(mkfifo((folder / "fifo.bin").c_str(), 0600), 0);
  // /dev/zero is a character device reached through a link; loading it must be refused as not a
  // regular file.
  fs::create_symlink("/dev/zero", folder / "zero.bin");
  std::vector<uint8_t> whole;
  ASSERT_TRUE(sample->encodeToBytes(&whole));
  // 10 bytes short of the full encoding ends the file inside the second and last superpixel.
  const size_t cut = whole.size() - 10;  // inside the last superpixel
  std::ofstream(folder / "cut.bin", std::ios::binary)
      .write(reinterpret_cast<const char*>(whole.data()), std::streamsize(cut));
  const struct {
    std::string folder, name, why;
  } refused[] = {
      {folder.string(), "bad", "bad.bin is not a sample file: it does not start with the sample file's mark"},
      {folder.string(), "fifo", "fifo.bin is a FIFO, not a regular file"},
      {folder.string(), "zero", "zero.bin is a character device, not a regular file"},
      {folder.string(), "cut", "cut.bin is cut short at byte " + std::to_string(cut) + ", in superpixel 2 of 2"},
      {(folder / "sub").string(), "../l1", "the name \"../l1\" is not a plain file name"},
  };
  for (const auto& test : refused) {
    Ref<LLKCMessage> unreadable = run(VSKCOperationImageSampleLoad::operationWithPath(test.folder, test.name));
    ASSERT_TRUE(unreadable) << test.name;
    // Unlike the missing file, a refused load delivers a different message from the completion
    // one, with no payload and a reason.
    EXPECT_NE(unreadable, complete);
    EXPECT_FALSE(unreadable->payload()) << test.name;
    Ref<LLKCString> why = unreadable->details().objectForKeyAs<LLKCString>("why");
    ASSERT_TRUE(why) << test.name;
    EXPECT_EQ(why->string(), test.why);
  }
}

// Operations on one sample take turns: the thread sanitizer sees no race between them.
TEST_F(SampleOperations, OperationsOnOneSampleTakeTurns) {
  Ref<VSKCImageSample> sample = twoSquares("t");
  Ref<QELCBitmap> bitmap = QELCBitmap::bitmapWithSize({8, 4});
  Ref<QELCBitmap> other = QELCBitmap::bitmapWithSize({8, 4});
  // Counts from here, since the probe's messages accumulate.
  const size_t before = delivered.size();
  for (int i = 0; i < 10; ++i) {
    // Each round queues a render, a process into a second bitmap, and a save, all on the same
    // sample: 10 rounds, 30 operations.
    std::vector<Ref<QELBOperation>> operations = {
        VSKCOperationImageSampleRender::operationWithImageSample(sample, bitmap, labels()),
        VSKCOperationImageSampleProcess::operationWithImageSample(sample, other, labels()),
        VSKCOperationImageSampleSave::operationWithImageSample(sample, folder.string())};
    for (Ref<QELBOperation>& operation : operations) {
      operation->setTarget(target);
      operation->setOnComplete(LLKCMessage::messageWithCode(kDone));
      ASSERT_TRUE(scheduler->submit(operation));
    }
  }
  // All 30 completions must reach the probe. The save writes t.bin into the folder.
  EXPECT_TRUE(window->pumpUntil([&] { return delivered.size() == before + 30; }));
  EXPECT_TRUE(fs::exists(folder / "t.bin"));
}

}  // namespace
