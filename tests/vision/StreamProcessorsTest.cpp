// Converter, resizer and region-of-interest extractor, on a substrate and one statement at a time.
#include <gtest/gtest.h>

#include <thread>

#include "imagekit/IMKFImageConvert.h"
#include "modules/vision/module/QAVFEncodeJPEG.h"
#include "modules/vision/processors/QAVCConverter.h"
#include "modules/vision/processors/QAVCROIExtractor.h"
#include "modules/vision/processors/QAVCResizer.h"
#include "tests/vision/ProcessorTestKit.h"

namespace {

// Reads the statement into an image record through QAVFImageStatementRead and records a non-fatal
// failure when the answer is not kQAVImageValid. The record is still returned, so the caller's
// process() call runs either way.
QAVTImageStatement checked(MRKCStatement* statement) {
  QAVTImageStatement image;
  EXPECT_EQ(QAVFImageStatementRead(statement, &image), kQAVImageValid);
  return image;
}

// Converter -----------------------------------------------------------------------------------

TEST(Converter, SameFormatGoesOutAsItCame) {
  // The label given to the stage is the one the tap is later asked to wait for, here the
  // converter's "output" property rather than its own label.
  VisionStage stage({"qav.stream"});
  stage.attach(QAVCConverter::converterWithGuid({}, "conv", {},
                                                frameOf(R"({"inputs": raw, "output": qav.stream, "format": bgr})")));
  // The image is already bgr, the converter's target, so the test expects the statement to pass
  // through with its terms unchanged and its value of 0.25 kept.
  Ref<MRKCStatement> sent = makeImage("raw", "bgr", 3, 2, patternPixels(3, 2, 3), 0.25);
  stage.send("raw", {sent});
  std::vector<Ref<MRKCStatement>> out = stage.tap->waitFor("qav.stream", 1);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0]->terms(), sent->terms()) << "the very same terms";
  EXPECT_EQ(out[0]->value(), 0.25);
}

TEST(Converter, ConvertsIntoACopyOfTheMeta) {
  VisionStage stage({"conv"});
  // With no "format" and no "output" given, the result is bgr and is published under the
  // converter's label "conv", which is what the stage waits for.
  stage.attach(
      QAVCConverter::converterWithGuid({}, "conv", {}, frameOf(R"({"inputs": raw})")));  // default: bgr, own label
  std::vector<uint8_t> rgb = patternPixels(3, 2, 3);
  Ref<MRKCStatement> sent = makeImage("raw", "rgb", 3, 2, rgb, 0.5);
  std::string metaBefore = metaOf(sent.get())->text();
  stage.send("raw", {sent});
  std::vector<Ref<MRKCStatement>> out = stage.tap->waitFor("conv", 1);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(metaSymbol(out[0].get(), "format"), "bgr");
  EXPECT_EQ(metaUint(out[0].get(), "width"), 3u);
  // A 3 x 2 image at 3 bytes per pixel carries 18 bytes, so "length" must be 18, the size of the
  // pixels now carried.
  EXPECT_EQ(metaUint(out[0].get(), "length"), rgb.size()) << "the length of the pixels it carries";
  EXPECT_EQ(metaOf(sent.get())->text(), metaBefore) << "the received meta frame is untouched";
  EXPECT_EQ(out[0]->terms()->fetchAtIndex(3), sent->terms()->fetchAtIndex(3)) << "the same ancillary frame";
  EXPECT_EQ(out[0]->value(), 0.5);
  const std::vector<uint8_t>& bgr = pixelsOf(out[0].get());
  ASSERT_EQ(bgr.size(), rgb.size());
  // Each output triple is the input triple reversed: an rgb pixel (r, g, b) at byte i must come
  // out as (b, g, r).
  for (size_t i = 0; i < rgb.size(); i += 3)
    EXPECT_EQ((std::vector<uint8_t>{bgr[i], bgr[i + 1], bgr[i + 2]}),
              (std::vector<uint8_t>{rgb[i + 2], rgb[i + 1], rgb[i]}));
}

TEST(Converter, DecodesMotionJPEGAndRefusesOtherSources) {
  OutputCapture log;
  VisionStage stage({"conv"});
  stage.attach(
      QAVCConverter::converterWithGuid({}, "conv", {}, frameOf(R"({"inputs": raw, "format": rgb, "verbose": true})")));
  // A 16 x 8 bgr image is 384 bytes, all set to 120, so that any decoded byte can be checked
  // against one value.
  std::vector<uint8_t> grey(16 * 8 * 3, 120);
  Ref<LLKCData> jpeg;
  ASSERT_EQ(QAVFEncodeJPEG(IMKPixelFormatBGR, grey.data(), 16, 8, 95, &jpeg), 0);
  // Two statements in one squib come out as two squibs.
  stage.send("raw",
             {makeImage("raw", "rgba", 2, 2, patternPixels(2, 2, 4)),
              makeImage("raw", "mjpeg", 16, 8, std::vector<uint8_t>(jpeg->bytes(), jpeg->bytes() + jpeg->length())),
              makeImage("raw", "bgr", 2, 2, patternPixels(2, 2, 3))});
  // Three statements go in, but the rgba one is refused, so only two come out: the decoded mjpeg
  // image first, then the bgr image converted to rgb.
  std::vector<Ref<MRKCStatement>> out = stage.tap->waitFor("conv", 2);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(stage.tap->squibCount("conv"), 2u);
  EXPECT_EQ(metaUint(out[0].get(), "width"), 16u);
  ASSERT_EQ(pixelsOf(out[0].get()).size(), 16u * 8 * 3);
  // JPEG at quality 95 is lossy, so byte 100 of the 384 decoded bytes is allowed to differ from
  // 120 by up to 3.
  EXPECT_NEAR(pixelsOf(out[0].get())[100], 120, 3);
  EXPECT_EQ(metaSymbol(out[1].get(), "format"), "rgb");
  // This message appears because the converter was made with "verbose": true. It is logged for the
  // rgba statement.
  EXPECT_TRUE(log.saw("conv : received image of un-supported pixel format"));
}

TEST(Converter, AnUnknownTargetIsToldAndConvertsNothing) {
  OutputCapture log;
  VisionStage stage({"conv"});
  Ref<QAVCConverter> converter =
      stage.attach(QAVCConverter::converterWithGuid({}, "conv", {}, frameOf(R"({"inputs": raw, "format": hsv})")));
  EXPECT_TRUE(log.saw("conv - property 'format' names an unknown pixel format: hsv"));
  Ref<MRKCStatement> image = makeImage("raw", "rgb", 2, 2, patternPixels(2, 2, 3));
  EXPECT_FALSE(converter->process(checked(image.get())));
}

// A motion-JPEG frame's meta sets the size of the pixels the converter makes before it decodes:
// one announcing more pixels than an image may have is refused, said with its size and the limit,
// before anything is allocated (16384 x 16384 asked for 805 MB here on a 1 MB frame).
TEST(Converter, AFrameAnnouncingMorePixelsThanAnImageMayHaveIsRefused) {
  OutputCapture log;
  VisionStage stage({"conv"});
  Ref<QAVCConverter> converter =
      stage.attach(QAVCConverter::converterWithGuid({}, "conv", {}, frameOf(R"({"inputs": raw, "format": bgr})")));
  std::vector<uint8_t> grey(16 * 8 * 3, 120);
  Ref<LLKCData> jpeg;
  ASSERT_EQ(QAVFEncodeJPEG(IMKPixelFormatBGR, grey.data(), 16, 8, 95, &jpeg), 0);
  std::vector<uint8_t> frame(jpeg->bytes(), jpeg->bytes() + jpeg->length());
  // Resizing fills the new bytes with zeros, so the 16 x 8 JPEG is followed by zeros up to 1 << 20
  // = 1048576 bytes, the 1 MB frame that the announced sizes are compared with.
  frame.resize(1 << 20);
  struct Case {
    uint32_t width, height;
    bool told;
  } cases[] = {{16384, 16384, true}, {25000001, 1, true}, {5000, 5000, false}};
  for (const Case& c : cases) {
    const std::string told = "conv : received image of " + std::to_string(c.width) + " x " + std::to_string(c.height) +
                             " pixels, more than the 25000000 an image may have";
    // The statement announces c.width x c.height in its meta while carrying the same 16 x 8 JPEG
    // bytes, so only the meta makes the size large.
    EXPECT_FALSE(converter->process(checked(makeImage("raw", "mjpeg", c.width, c.height, frame).get())));
    EXPECT_EQ(log.saw(told), c.told) << ::testing::PrintToString(log.lines());
  }
}

// Resizer -------------------------------------------------------------------------------------

// Every canvas pixel is the received pixel that the offsets map onto it, or the fill colour.
void expectPlacedOnCanvas(MRKCStatement* received, MRKCStatement* resized, const uint8_t fill[3]) {
  const uint64_t sourceWidth = metaUint(received, "width"), sourceHeight = metaUint(received, "height");
  const uint64_t width = metaUint(resized, "width"), height = metaUint(resized, "height");
  const int64_t dx = metaSint(resized, "offset.x"), dy = metaSint(resized, "offset.y");
  const std::vector<uint8_t>& source = pixelsOf(received);
  const std::vector<uint8_t>& canvas = pixelsOf(resized);
  ASSERT_EQ(canvas.size(), width * height * 3);
  int wrong = 0;
  for (uint64_t y = 0; y < height; ++y)
    for (uint64_t x = 0; x < width; ++x) {
      // A canvas pixel maps back to a source pixel by subtracting the offset. For example, with dx
      // = -160, canvas column 0 shows source column 160, and canvas columns whose source column
      // falls outside the image must hold the fill colour.
      const int64_t sx = int64_t(x) - dx, sy = int64_t(y) - dy;
      const bool inside = sx >= 0 && sy >= 0 && sx < int64_t(sourceWidth) && sy < int64_t(sourceHeight);
      for (int c = 0; c < 3; ++c) {
        uint8_t expected = inside ? source[(uint64_t(sy) * sourceWidth + uint64_t(sx)) * 3 + c] : fill[c];
        // Mismatching bytes are counted rather than asserted one by one, so a wrong canvas gives a
        // single failure that reports both sizes.
        wrong += canvas[(y * width + x) * 3 + c] != expected;
      }
    }
  EXPECT_EQ(wrong, 0) << sourceWidth << "x" << sourceHeight << " -> " << width << "x" << height;
}

TEST(Resizer, CentresOnTheCanvasAndSaysWhereTheImageLies) {
  VisionStage stage({});
  Ref<QAVCResizer> resizer;
  struct Case {
    uint32_t sourceWidth, sourceHeight, width, height;
    int64_t dx, dy;
  } cases[] = {
      {640, 480, 320, 320, -160, -80},  // cropped: the received image starts left of and above the canvas
      {320, 240, 640, 480, 160, 120},   // padded
      {5, 3, 3, 6, -1, 2},              // odd sizes, cropped across and padded down
      {7, 7, 8, 2, 1, -2},
      {1, 1, 9, 9, 4, 4},
  };
  for (const auto& c : cases) {
    std::string properties =
        "{\"size\": [" + std::to_string(c.width) + ", " + std::to_string(c.height) + "], \"color\": [10, 20, 30]}";
    // A new resizer is attached for each case's size, and it is detached again at the end of the
    // loop so that only one is on the substrate at a time.
    resizer = stage.attach(QAVCResizer::resizerWithGuid({}, "size", {}, frameOf(properties)));
    Ref<MRKCStatement> received =
        makeImage("in", "bgr", c.sourceWidth, c.sourceHeight, patternPixels(c.sourceWidth, c.sourceHeight, 3), 0.5);
    Ref<MRKCStatement> resized = resizer->process(checked(received.get()));
    ASSERT_TRUE(resized);
    EXPECT_EQ(resized->label(), "size");
    EXPECT_EQ(resized->value(), 0.5);
    EXPECT_EQ(metaSymbol(resized.get(), "format"), "bgr");
    EXPECT_EQ(metaUint(resized.get(), "width"), c.width);
    EXPECT_EQ(metaUint(resized.get(), "height"), c.height);
    EXPECT_EQ(metaSint(resized.get(), "offset.x"), c.dx) << c.sourceWidth << " -> " << c.width;
    EXPECT_EQ(metaSint(resized.get(), "offset.y"), c.dy) << c.sourceHeight << " -> " << c.height;
    EXPECT_EQ(metaUint(resized.get(), "length"), pixelsOf(resized.get()).size()) << "the pixels it carries";
    // The "color" property [10, 20, 30] lists red, green and blue. On a bgr canvas the bytes of
    // each fill pixel are therefore 30, 20, 10.
    const uint8_t bgrFill[3] = {30, 20, 10};  // the colour is red, green, blue; the canvas is bgr
    expectPlacedOnCanvas(received.get(), resized.get(), bgrFill);
    stage.substrate->detach(resizer.get(), false);
  }
}

TEST(Resizer, PassesTheRightSizeAndSkipsOtherFormats) {
  OutputCapture log;
  VisionStage stage({"sized"});
  stage.attach(QAVCResizer::resizerWithGuid(
      {}, "size", {}, frameOf(R"({"inputs": in, "output": sized, "size": [4, 2], "color": [0, 0, 0]})")));
  Ref<MRKCStatement> same = makeImage("in", "rgb", 4, 2, patternPixels(4, 2, 3));
  // The rgba statement publishes nothing. The rgb image is already 4 x 2, so it goes out on
  // "sized" with its terms unchanged, even though its format is not bgr.
  stage.send("in", {makeImage("in", "rgba", 2, 2, patternPixels(2, 2, 4)), same});
  std::vector<Ref<MRKCStatement>> out = stage.tap->waitFor("sized", 1);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0]->terms(), same->terms());

  // With neither property present, both are reported as missing when attached, and this resizer
  // then publishes nothing for any image.
  Ref<QAVCResizer> unset = stage.attach(QAVCResizer::resizerWithGuid({}, "unset", {}, frameOf("{}")));
  EXPECT_TRUE(log.saw("unset - property 'size' missing"));
  EXPECT_TRUE(log.saw("unset - property 'color' missing"));
  // Values of the wrong kind are reported with the text that was given. The "odd" resizer is only
  // attached so that its messages can be checked.
  stage.attach(QAVCResizer::resizerWithGuid({}, "odd", {}, frameOf(R"({"size": "four", "color": 5})")));
  EXPECT_TRUE(log.saw("odd - property 'size' must contain two numbers, not \"four\""));
  EXPECT_TRUE(log.saw("odd - property 'color' must be a list of three numbers, not 5"));
  EXPECT_FALSE(unset->process(checked(same.get())));
}

// A size property is two whole numbers of at least 1 whose frame an image may have: anything else
// is told at attach with the property, the value and the limit, and the processor publishes nothing.
struct SizeCase {
  const char* value;
  // An empty string marks a value that is accepted.
  std::string told;  // after "<label> - property '<name>' "; empty: taken
};

const SizeCase kSizeCases[] = {
    {"[0, 0]", "takes two whole numbers of at least 1, not [0, 0]"},
    {"[-1, -1]", "takes two whole numbers of at least 1, not [-1, -1]"},
    {"[320, 0]", "takes two whole numbers of at least 1, not [320, 0]"},
    {"[2.5, 4]", "takes two whole numbers of at least 1, not [2.5, 4]"},
    {"[true, 4]", "takes two whole numbers of at least 1, not [true, 4]"},
    {"[20000, 20000]", "[20000, 20000] makes more pixels than the 25000000 an image may have"},
    {"[32767, 32767]", "[32767, 32767] makes more pixels than the 25000000 an image may have"},
    {"[65536, 65536]", "[65536, 65536] makes more pixels than the 25000000 an image may have"},
    {"[25000001, 1]", "[25000001, 1] makes more pixels than the 25000000 an image may have"},
    {"[4294967297, 1]", "[4294967297, 1] makes more pixels than the 25000000 an image may have"},
    {"[18446744073709551615, 18446744073709551615]",
     "[18446744073709551615, 18446744073709551615] makes more pixels than the 25000000 an image may have"},
    {"four", "must contain two numbers, not four"},
    {"[1]", "must contain two numbers, not [1]"},
    {"[1, 2, 3]", "must contain two numbers, not [1, 2, 3]"},
    {"[5000, 5000]", ""},
    {"[25000000, 1]", ""},
    {"[1, 1]", ""},
    {"[+3, 2.0]", ""},
};

// Attaches processors made by make(label, size) one after the other and checks what each says;
// those refused publish nothing for an image of any size.
template <typename Make>
void checkSizeCases(const std::string& name, Make make) {
  Ref<MRKCStatement> image = makeImage("in", "rgb", 3, 2, patternPixels(3, 2, 3));
  for (const SizeCase& c : kSizeCases) {
    OutputCapture log;
    // Each case gets its own stage and its own log, so a message from an earlier case cannot
    // satisfy a later one.
    VisionStage stage({});
    auto processor = stage.attach(make(c.value));
    const std::string prefix = "p - property '" + name + "' ";
    if (c.told.empty()) {
      // For an accepted value, the check is only that no message begins with the property prefix.
      // The processor's output is not examined.
      EXPECT_FALSE(log.sawText(prefix)) << c.value;
      continue;
    }
    EXPECT_TRUE(log.saw(prefix + c.told)) << c.value << "\n" << ::testing::PrintToString(log.lines());
    // A refused size must also leave the processor silent: process() answers false even for a 3 x
    // 2 image that would fit in any accepted size.
    EXPECT_FALSE(processor->process(checked(image.get()))) << c.value;
  }
}

TEST(Resizer, ASizeOutOfBoundsIsToldWithItsValueAndLimit) {
  checkSizeCases("size", [](const std::string& size) {
    // "color" is given a valid value, so the only message the test can see concerns "size".
    return QAVCResizer::resizerWithGuid({}, "p", {}, frameOf("{\"size\": " + size + ", \"color\": [0, 0, 0]}"));
  });
}

TEST(ROIExtractor, ARegionSizeOutOfBoundsIsToldWithItsValueAndLimit) {
  checkSizeCases("roi.size", [](const std::string& size) {
    // The centre is valid, so the same size rules apply to "roi.size" as to the resizer's "size".
    return QAVCROIExtractor::extractorWithGuid({}, "p", {},
                                               frameOf("{\"roi.size\": " + size + ", \"roi.center\": [0, 0]}"));
  });
}

// Region-of-interest extractor -----------------------------------------------------------------

Ref<QAVCROIExtractor> extractorOf(VisionStage& stage, const std::string& label, uint32_t width, uint32_t height,
                                  int64_t x, int64_t y, const std::string& more = {}) {
  // The extra text in more is placed directly after the centre list, so it must begin with a
  // comma, as in ", \"verbose\": true".
  std::string properties = "{\"inputs\": in, \"roi.size\": [" + std::to_string(width) + ", " + std::to_string(height) +
                           "], \"roi.center\": [" + std::to_string(x) + ", " + std::to_string(y) + "]" + more + "}";
  return stage.attach(QAVCROIExtractor::extractorWithGuid({}, label, {}, frameOf(properties)));
}

void expectRegionOf(MRKCStatement* received, MRKCStatement* region) {
  const uint64_t sourceWidth = metaUint(received, "width");
  const uint64_t width = metaUint(region, "width"), height = metaUint(region, "height");
  const uint64_t left = metaUint(region, "left"), top = metaUint(region, "top");
  ASSERT_EQ(pixelsOf(region).size(), width * height * 3);
  int wrong = 0;
  for (uint64_t y = 0; y < height; ++y)
    for (uint64_t x = 0; x < width * 3; ++x)
      wrong += pixelsOf(region)[y * width * 3 + x] != pixelsOf(received)[((top + y) * sourceWidth + left) * 3 + x];
  EXPECT_EQ(wrong, 0);
}

TEST(ROIExtractor, TheRegionAlwaysLiesInsideTheImage) {
  struct Case {
    uint32_t sourceWidth, sourceHeight, width, height;
    int64_t x, y;
    uint64_t left, top;
  } cases[] = {
      {640, 480, 100, 100, 1000, 0, 540, 190},
      {640, 480, 100, 100, 0, 0, 270, 190},
      {640, 480, 100, 100, -1000, -1000, 0, 0},
      {5, 5, 3, 3, 10, 10, 2, 2},  // odd sizes: the far edge is the image's last pixel, not past it
      {5, 5, 3, 3, 0, 0, 1, 1},
      {7, 6, 4, 3, 0, 0, 1, 2},
      {9, 9, 9, 9, 4, -4, 0, 0},
      {11, 4, 2, 1, 2147483647, -2147483648LL, 9, 0},  // the far ends of the centre
  };
  // One stage is shared by every case, and each extractor is detached after its check so that the
  // next one is attached alone.
  VisionStage stage({});
  for (const auto& c : cases) {
    Ref<QAVCROIExtractor> extractor = extractorOf(stage, "extr", c.width, c.height, c.x, c.y);
    Ref<MRKCStatement> received =
        makeImage("in", "rgb", c.sourceWidth, c.sourceHeight, patternPixels(c.sourceWidth, c.sourceHeight, 3));
    Ref<MRKCStatement> region = extractor->process(checked(received.get()));
    ASSERT_TRUE(region);
    EXPECT_EQ(metaUint(region.get(), "left"), c.left) << c.sourceWidth << " " << c.width << " " << c.x;
    EXPECT_EQ(metaUint(region.get(), "top"), c.top) << c.sourceHeight << " " << c.height << " " << c.y;
    EXPECT_EQ(metaUint(region.get(), "width"), c.width);
    EXPECT_EQ(metaUint(region.get(), "height"), c.height);
    EXPECT_EQ(metaUint(region.get(), "length"), pixelsOf(region.get()).size()) << "the pixels it carries";
    // The offset is minus the cut's corner, so that a point in the region plus the offset would
    // land back on the full picture's coordinates.
    EXPECT_EQ(metaSint(region.get(), "offset.x"), -static_cast<int64_t>(c.left))
        << "the picture's origin, moved by the cut";
    EXPECT_EQ(metaSint(region.get(), "offset.y"), -static_cast<int64_t>(c.top));
    expectRegionOf(received.get(), region.get());
    stage.substrate->detach(extractor.get(), false);
  }
}

TEST(ROIExtractor, RefusesImagesItCannotCutWhenVerbose) {
  OutputCapture log;
  VisionStage stage({});
  Ref<QAVCROIExtractor> extractor = extractorOf(stage, "extr", 10, 10, 0, 0, ", \"verbose\": true");
  // A 9 x 20 image is narrower than the 10 x 10 region, so nothing is cut.
  EXPECT_FALSE(extractor->process(checked(makeImage("in", "rgb", 9, 20, patternPixels(9, 20, 3)).get())));
  EXPECT_TRUE(log.saw("extr : received image is too small"));
  EXPECT_FALSE(extractor->process(checked(makeImage("in", "bgra", 20, 20, patternPixels(20, 20, 4)).get())));
  EXPECT_TRUE(log.saw("extr : received image of un-supported pixel format"));

  Ref<QAVCROIExtractor> unset =
      stage.attach(QAVCROIExtractor::extractorWithGuid({}, "unset", {}, frameOf(R"({"roi.size": [1]})")));
  EXPECT_TRUE(log.saw("unset - property 'roi.size' must contain two numbers, not [1]"));
  EXPECT_TRUE(log.saw("unset - property 'roi.center' missing"));
  EXPECT_FALSE(unset->process(checked(makeImage("in", "rgb", 9, 20, patternPixels(9, 20, 3)).get())));
}

TEST(ROIExtractor, APokedCentreMovesTheRegion) {
  OutputCapture log;
  VisionStage stage({"extr"});
  Ref<QAVCROIExtractor> extractor = extractorOf(stage, "extr", 4, 4, 0, 0, ", \"verbose\": true");
  Ref<MRKCReader> reader = MRKCReader::reader();
  // Only the first poke is accepted. "left" is not a list, and [1, up] and [1, 2, 3] are not two
  // numbers, so the centre stays at (-2, 3).
  stage.substrate->poke("roi.center", {"extr"}, reader->readTermFromString("[-2, +3]").get());
  stage.substrate->poke("roi.center", {"extr"}, reader->readTermFromString("left").get());
  stage.substrate->poke("roi.center", {"extr"}, reader->readTermFromString("[1, up]").get());
  stage.substrate->poke("roi.center", {"extr"}, reader->readTermFromString("[1, 2, 3]").get());
  Ref<MRKCStatement> received = makeImage("in", "rgb", 20, 20, patternPixels(20, 20, 3));
  stage.send("in", {received});
  std::vector<Ref<MRKCStatement>> out = stage.tap->waitFor("extr", 1);
  ASSERT_EQ(out.size(), 1u);
  // On a 20 x 20 image with a 4 x 4 region, left = 10 - 2 - 2 = 6 and top = 10 - 2 + 3 = 11.
  EXPECT_EQ(metaUint(out[0].get(), "left"), 6u);
  EXPECT_EQ(metaUint(out[0].get(), "top"), 11u);
  EXPECT_EQ(extractor->center().x, -2);
  EXPECT_EQ(extractor->center().y, 3);
  // The stored property keeps the text of the accepted poke, "+3" included.
  EXPECT_EQ(MRKFFrameFetchTerm(extractor->properties(), "roi.center")->text(), "[-2, +3]")
      << "refused values are not stored";
  EXPECT_TRUE(log.saw("extr - property 'roi.center' only accepts a list as value"));
  EXPECT_TRUE(log.saw("extr - property 'roi.center' must contain two numbers"));
}

TEST(ROIExtractor, ACentrePokedWhileImagesPassIsSeenWhole) {
  // Pokes set x and y alike; every region cut must then lie on the diagonal.
  VisionStage stage({"extr"});
  Ref<QAVCROIExtractor> extractor = extractorOf(stage, "extr", 2, 2, 0, 0);
  // With a 2 x 2 region on a 12 x 12 image, left = 5 + v for pokes v from -4 to 4. That gives 1 to
  // 9, which never reaches the clamp at 10, so unequal left and top can only mean a centre mixed
  // from two pokes.
  constexpr int kImages = 200;
  std::thread poker([&] {
    for (int k = 0; k < kImages; ++k) {
      // The same number object is used for both list items, so every poke carries equal x and y.
      Ref<MRKCNumber> value = MRKCNumber::numberWithSint(k % 9 - 4);
      stage.substrate->poke("roi.center", {"extr"}, MRKCList::listWithTerms({value.get(), value.get()}).get());
    }
  });
  for (int k = 0; k < kImages; ++k) stage.send("in", {makeImage("in", "rgb", 12, 12, patternPixels(12, 12, 3))});
  // The poker is joined before waiting, so all 200 images have been sent and all 200 pokes made by
  // the time the outputs are counted.
  poker.join();
  std::vector<Ref<MRKCStatement>> out = stage.tap->waitFor("extr", kImages);
  ASSERT_EQ(out.size(), size_t{kImages});
  for (const auto& region : out) EXPECT_EQ(metaUint(region.get(), "left"), metaUint(region.get(), "top"));
}

}  // namespace
