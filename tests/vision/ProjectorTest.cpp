// The projector: "inject" and "repeat" queries, background loads, and what it publishes.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "framework/core/LLKFTime.h"
#include "framework/substrate/MRKCPredicate.h"
#include "modules/vision/processors/QAVCProjector.h"
#include "tests/core/TemporaryFolder.h"
#include "tests/support/CraftedImages.h"
#include "tests/support/PNGFile.h"
#include "tests/vision/ProcessorTestKit.h"

namespace {

// A PNG of the RGB pattern.
std::string writePicture(const TemporaryFolder& folder, const std::string& name, uint32_t width, uint32_t height) {
  // The pattern is written as a 3-channel PNG of the given size; a failed write is a test failure,
  // and the path is returned regardless.
  std::string path = folder.file(name);
  EXPECT_TRUE(writePNGFile(path, patternPixels(width, height, 3), width, height)) << path;
  return path;
}

// Tests that use this fixture share one stage whose tap listens on qav.stream.raw and qav.proj, so
// a projector publishing on either channel is seen; tests that need their own log or format build
// another VisionStage.
class ProjectorTest : public ::testing::Test {
protected:
  // The projector is returned so that tests can read lastPath and frameCount from it.
  Ref<QAVCProjector> attachProjector(const std::string& properties) {
    return stage.attach(QAVCProjector::projectorWithGuid({}, "qav.proj", {}, frameOf(properties)));
  }
  // The check is only that the substrate took the query; whether the projector could act on it
  // shows in frames, replies or logs.
  void ask(std::initializer_list<MRKBTerm*> terms) {
    Ref<MRKCPredicate> predicate = MRKCPredicate::predicateWithLabel("qav.proj", MRKCList::listWithTerms(terms).get());
    EXPECT_TRUE(
        stage.substrate->inquire(MRKCQuery::queryWithPredicate(predicate.get(), nullptr, 5.0f).get(), "vision.test"));
  }
  void inject(const std::string& path) {
    ask({MRKCSymbol::symbolWithValue("inject").get(), MRKCString::stringWithValue(path).get()});
  }

  // Declared before stage, so it is destroyed after it: the files stay in place while the stage
  // and its projector are torn down.
  TemporaryFolder folder;
  VisionStage stage{{"qav.stream.raw", "qav.proj"}};
};

TEST_F(ProjectorTest, PublishesInjectedFilesAsNumberedFrames) {
  attachProjector(R"({"output": qav.stream.raw})");
  std::string path = writePicture(folder, "picture.png", 5, 4);
  // Read before the first inject, so each frame's stamp can be bounded on both sides.
  double before = LLKFNowInS();
  inject(path);
  inject(path);
  std::vector<Ref<MRKCStatement>> frames = stage.tap->waitFor("qav.stream.raw", 2);
  ASSERT_EQ(frames.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    MRKCStatement* frame = frames[i].get();
    // Frames are numbered from 1, in the order the injects were made.
    EXPECT_EQ(metaUint(frame, "frameid"), i + 1);
    EXPECT_EQ(frame->value(), 1.0);
    EXPECT_EQ(frame->terms()->fetchAtIndex(0)->text(), "image");
    EXPECT_EQ(metaSymbol(frame, "format"), "bgr");
    EXPECT_EQ(metaUint(frame, "width"), 5u);
    EXPECT_EQ(metaUint(frame, "height"), 4u);
    // 5 x 4 pixels x 3 bytes = 60.
    EXPECT_EQ(metaUint(frame, "length"), 60u);
    EXPECT_EQ(metaSymbol(frame, "source"), "qav.proj");
    // sample holds only the file name, quoted as a string term, not the full path.
    EXPECT_EQ(MRKFFrameFetchTerm(metaOf(frame), "sample")->text(), "\"picture.png\"");
    double stamp = MRKFFrameFetchReal(metaOf(frame), "stamp", 0);
    // A second of slack on either side keeps the stamp check stable on a slow machine.
    EXPECT_GE(stamp, before - 1);
    EXPECT_LE(stamp, LLKFNowInS() + 1);
    // For a plain injected file, the ancillary frame (term 3) is empty.
    EXPECT_EQ(asFrame(frame->terms()->fetchAtIndex(3))->count(), 0u);
    std::vector<uint8_t> rgb = patternPixels(5, 4, 3);
    const std::vector<uint8_t>& bgr = pixelsOf(frame);
    ASSERT_EQ(bgr.size(), rgb.size());
    // No format property was given, yet frames are BGR: each pixel's first byte is the third byte
    // of the RGB pattern.
    for (size_t p = 0; p < rgb.size(); p += 3) EXPECT_EQ(bgr[p], rgb[p + 2]);
  }
}

TEST_F(ProjectorTest, RepeatReloadsTheLastInjectedFileOnly) {
  Ref<QAVCProjector> projector = attachProjector("{}");  // publishes on its own label
  // A repeat before any file has loaded has nothing to reload.
  ask({MRKCSymbol::symbolWithValue("repeat").get()});
  std::string missing = folder.file("missing.png");
  inject(missing);
  inject(writePicture(folder, "first.png", 2, 2));
  ask({MRKCSymbol::symbolWithValue("repeat").get()});
  std::vector<Ref<MRKCStatement>> frames = stage.tap->waitFor("qav.proj", 2);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(metaUint(frames[0].get(), "frameid"), 1u) << "neither the early repeat nor the missing file made a frame";
  EXPECT_EQ(metaUint(frames[1].get(), "frameid"), 2u);
  EXPECT_EQ(MRKFFrameFetchTerm(metaOf(frames[1].get()), "sample")->text(), "\"first.png\"");
  // lastPath holds the full path of the file, whereas sample only holds its name.
  EXPECT_EQ(projector->lastPath(), folder.file("first.png"));
  EXPECT_EQ(projector->frameCount(), 2u);
}

TEST_F(ProjectorTest, SaysWhatItCannotDoWhenVerbose) {
  // The same queries are sent quiet and verbose; only verbose may log, and a quiet projector must
  // log nothing.
  for (bool verbose : {false, true}) {
    OutputCapture log;
    VisionStage quiet({"qav.proj"});
    quiet.attach(QAVCProjector::projectorWithGuid(
        {}, "qav.proj", {}, frameOf(std::string("{\"verbose\": ") + (verbose ? "true}" : "false}"))));
    // A number in place of a path, no path, an unknown command and the command as a string instead
    // of a symbol; only the first three produce a verbose line, and the fourth produces none.
    for (auto& terms : std::vector<std::vector<Ref<MRKBTerm>>>{
             {MRKCSymbol::symbolWithValue("inject"), MRKCNumber::numberWithUint(3)},
             {MRKCSymbol::symbolWithValue("inject")},
             {MRKCSymbol::symbolWithValue("project"), MRKCString::stringWithValue("x.png")},
             {MRKCString::stringWithValue("inject"), MRKCString::stringWithValue("x.png")},
         }) {
      Ref<MRKCPredicate> predicate =
          MRKCPredicate::predicateWithLabel("qav.proj", MRKCList::listWithVector(terms).get());
      quiet.substrate->inquire(MRKCQuery::queryWithPredicate(predicate.get(), nullptr, 5.0f).get(), "vision.test");
    }
    // A frame after the bad queries shows that they have been handled.
    Ref<MRKCPredicate> good = MRKCPredicate::predicateWithLabel(
        "qav.proj", MRKCList::listWithTerms({MRKCSymbol::symbolWithValue("inject").get(),
                                             MRKCString::stringWithValue(writePicture(folder, "p.png", 1, 1)).get()})
                        .get());
    quiet.substrate->inquire(MRKCQuery::queryWithPredicate(good.get(), nullptr, 5.0f).get(), "vision.test");
    // The good inject comes last, so once its frame arrives the bad queries before it have been
    // dealt with.
    ASSERT_EQ(quiet.tap->waitFor("qav.proj", 1).size(), 1u);
    std::vector<std::string> expected;
    if (verbose)
      expected = {"qav.proj : to 'inject' the second term must be a string",
                  "qav.proj : to 'inject' the second term must be a string", "qav.proj : unknown command"};
    EXPECT_EQ(log.lines(), expected);
  }
}

// A load that fails is logged with the file and the reason, and its query answered as failed:
// among them a Softimage PIC cut after its packet header and named bad.jpg (it once crashed the
// loader), a PNG announcing 10 000 x 8 000 pixels and a JPEG of more scans than a picture needs. A
// good file loads in every format.
TEST_F(ProjectorTest, FailedLoadsAreToldAndAnsweredAsFailed) {
  const std::string junk = folder.file("junk.png"), bad = folder.file("bad.jpg"), huge = folder.file("huge.png");
  const std::string good = writePicture(folder, "good.png", 2, 1);
  std::ofstream(junk) << "no image at all";
  std::ofstream(bad, std::ios::binary) << std::string("\x53\x80\xF6\x34", 4) << std::string(84, '\0') << "PICT"
                                       << std::string("\0\x04\0\x04\x3F\x80\0\0\0\x03\0\0\0\x08\0\xE0", 16)
                                       << std::string(4, '\0');
  // 4 + 84 + 4 + 16 + 4 bytes: the file is written to exactly the intended size.
  ASSERT_EQ(std::filesystem::file_size(bad), 112u);
  // The header of a 10 000 x 8 000 RGB PNG, then junk image data: refused on its header alone.
  std::ofstream(huge, std::ios::binary) << std::string("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR\0\0\x27\x10\0\0\x1F\x40\x08\x02\0\0\0", 29)
                                        << std::string("\xA2\x2E\x16\xB2", 4) << std::string("\0\0\0\x08IDAT", 8) << "junkjunk";
  // Names that lead to no file to read: each is said by its true cause, not as a missing file.
  const std::string loop = folder.file("loop.png"), dangling = folder.file("dangling.png"),
                    fifo = folder.file("fifo.png");
  // The link names itself, relative to its own folder, so following it never ends.
  std::filesystem::create_symlink("loop.png", loop);
  std::filesystem::create_symlink(folder.file("gone.png"), dangling);
  // The FIFO has no writer; the expected reason names its kind, so it is refused by what it is
  // rather than read.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string tooLarge = "it has more than 25000000 pixels, the most an image may have";
  // A progressive JPEG whose refinement scan is repeated: 101 scans in 1 KB.
  const std::string manyScans = folder.file("scans.jpg");
  ASSERT_TRUE(writeCraftedImage("jpeg-101-scans.bin", manyScans));
  const std::string undecodable = "it is no JPEG or PNG image that can be decoded";
  // One inject with the reason it should fail, or an empty reason when it should load.
  struct Case {
    std::string path;
    std::string reason;  // empty: loads
  } cases[] = {
      {folder.file("missing.png"), "the file does not exist"},
      {"", "the file does not exist"},
      {loop, "the file is a symbolic link that leads round in a loop"},
      {dangling, "the file is a symbolic link whose target is missing"},
      {fifo, "the file is a FIFO, not a regular file"},
      {junk, undecodable},
      {bad, undecodable},
      {huge, tooLarge},
      {manyScans, "it has more than 100 scans, the most a JPEG image may have"},
      {folder.path(), "the file is a folder, not a regular file"},
      {good, ""},
  };
  // Every case runs in each of the four pixel formats, each with its own stage and log capture, so
  // lines from one format never mix with those of another.
  for (const char* format : {"rgb", "rgba", "bgr", "bgra"}) {
    OutputCapture log;
    VisionStage own({"qav.proj"});
    own.attach(
        QAVCProjector::projectorWithGuid({}, "qav.proj", {}, frameOf(std::string("{\"format\": ") + format + "}")));
    std::vector<std::string> answers, told;
    for (const Case& c : cases) {
      Ref<MRKCPredicate> predicate = MRKCPredicate::predicateWithLabel(
          "qav.proj", MRKCList::listWithTerms(
                          {MRKCSymbol::symbolWithValue("inject").get(), MRKCString::stringWithValue(c.path).get()})
                          .get());
      // The tap's guid is the asker, so the replies to failed loads come back to the tap.
      own.substrate->inquire(MRKCQuery::queryWithPredicate(predicate.get(), nullptr, 5.0f).get(), own.tap->guid());
      // A good file gets no failure reply and no log line, only a frame.
      if (c.reason.empty()) continue;
      // A failed load is answered with an error term naming inject and the reason, with value 0.0.
      answers.push_back("<qav.proj [error(inject, \"" + c.reason + "\")] 0.0>");
      told.push_back("qav.proj : cannot load \"" + c.path + "\": " + c.reason);
    }
    // The replies are sorted before comparing, so their order need not match the order of the
    // queries.
    std::vector<std::string> replies = own.tap->waitForReplies(answers.size());
    std::sort(replies.begin(), replies.end());
    std::sort(answers.begin(), answers.end());
    EXPECT_EQ(replies, answers) << format;
    for (const std::string& line : told) EXPECT_TRUE(log.saw(line)) << format << ": " << line;
    // Only the good file yields a frame, and it is the only statement on the projector's channel.
    std::vector<Ref<MRKCStatement>> frames = own.tap->waitFor("qav.proj", 1);
    ASSERT_EQ(frames.size(), 1u) << format;
    // The length of the format's name equals its bytes per pixel, so the two pixels take 6 bytes
    // in rgb and bgr and 8 in rgba and bgra.
    EXPECT_EQ(pixelsOf(frames[0].get()).size(), std::string(format).size() * 2u) << format;
    // Byte 1 is green in all four orders, so it equals byte 1 of the RGB pattern whatever the
    // format.
    EXPECT_EQ(pixelsOf(frames[0].get())[1], patternPixels(2, 1, 3)[1]) << format;
  }
}

TEST_F(ProjectorTest, PublishesTheConfiguredFormat) {
  attachProjector(R"({"format": rgba, "output": qav.stream.raw})");
  inject(writePicture(folder, "rgba.png", 3, 2));
  std::vector<Ref<MRKCStatement>> frames = stage.tap->waitFor("qav.stream.raw", 1);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(metaSymbol(frames[0].get(), "format"), "rgba");
  EXPECT_EQ(pixelsOf(frames[0].get()).size(), 3u * 2 * 4);
  EXPECT_EQ(metaUint(frames[0].get(), "length"), 24u);
  // The PNG has no alpha channel, so the added alpha byte of the first pixel is 255.
  EXPECT_EQ(pixelsOf(frames[0].get())[3], 255);
}

// An unknown format is reported when the projector is made, and no load of it ever produces a
// frame.
TEST_F(ProjectorTest, AnUnknownFormatIsToldAndLoadsNothing) {
  OutputCapture log;
  Ref<QAVCProjector> projector = attachProjector(R"({"format": mjpeg})");
  EXPECT_TRUE(log.saw("qav.proj - property 'format' names an unknown pixel format: mjpeg"));
  inject(writePicture(folder, "any.png", 2, 2));
  // The load runs on the offloader, one job after another, and its outcome is handed to the
  // projector before any later query: once a later job ran and a later peek is answered, the
  // load has been dealt with.
  std::promise<void> drained;
  stage.substrate->runtime()->offloader()->submit([&] { drained.set_value(); });
  drained.get_future().wait();
  // The peek is sent after the offloader has drained, so its reply comes after the failed load was
  // handed back.
  Ref<MRKCPredicate> peek = MRKCPredicate::predicateWithLabel(
      "qav.proj", MRKCList::listWithTerms({MRKCReader::reader()->readTermFromString("peek(format, X)").get()}).get());
  stage.substrate->inquire(MRKCQuery::queryWithPredicate(peek.get(), nullptr, 5.0f).get(), stage.tap->guid());
  EXPECT_TRUE(stage.tap->waitForReply());
  // The inject was accepted, yet it counted no frame.
  EXPECT_EQ(projector->frameCount(), 0u);
  EXPECT_TRUE(stage.tap->statements("qav.proj").empty());
}

// lastPath and frameCount are read from another thread while injects run, and each read must give
// a value that some moment of the run could have had.
TEST_F(ProjectorTest, LastPathAndFrameCountAreSafeToReadWhileInjecting) {
  Ref<QAVCProjector> projector = attachProjector(R"({"output": qav.stream.raw})");
  constexpr int kInjects = 40;
  std::vector<std::string> paths;
  for (int i = 0; i < 4; ++i) paths.push_back(writePicture(folder, "f" + std::to_string(i) + ".png", 2, 2));
  std::atomic<bool> done{false};
  std::thread reader([&] {
    while (!done.load()) {
      std::string path = projector->lastPath();
      // Empty before the first load finishes, and otherwise one of the four written files.
      EXPECT_TRUE(path.empty() || std::find(paths.begin(), paths.end(), path) != paths.end()) << path;
      EXPECT_LE(projector->frameCount(), uint64_t{kInjects});
    }
  });
  // The injects cycle through the four files, so the last is paths[39 % 4] = paths[3].
  for (int i = 0; i < kInjects; ++i) inject(paths[i % paths.size()]);
  std::vector<Ref<MRKCStatement>> frames = stage.tap->waitFor("qav.stream.raw", kInjects);
  // done is set only after all frames have arrived, so the reader runs for the whole time the
  // loads are in flight.
  done = true;
  reader.join();
  ASSERT_EQ(frames.size(), size_t{kInjects});
  EXPECT_EQ(projector->frameCount(), uint64_t{kInjects});
  EXPECT_EQ(projector->lastPath(), paths[(kInjects - 1) % paths.size()]);
}

}  // namespace
