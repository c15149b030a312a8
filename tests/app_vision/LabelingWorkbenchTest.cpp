// The labelling view in the real program under a display: a generated image fed by the COCO
// feed (asked by the labelling view's "next" with auto next on), one object labelled by real
// clicks, saved, and the ".bin" file read back and compared with the object's known shape; a click
// on a seam between superpixels that lands on the nearest; a changed sample saved when its view
// is closed with its cross or the program ends.
#include <gtest/gtest.h>

#include <signal.h>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <thread>

#include "framework/core/JSKCFrame.h"
#include "imagekit/VSKCImageSample.h"
#include "imagekit/VSKFPolygon.h"
#include "tests/app_vision/LabelingWorkbenchKit.h"

namespace {

// The shape of the scene's object with the largest part in the foveal crop, in the crop's pixels
// (255 inside), and the scene's number of objects.
cv::Mat largestShape(const dataset::Scene& scene) {
  cv::Mat best;
  int bestArea = 0;
  for (const dataset::Object& object : scene.objects) {
    cv::Mat mask = cv::Mat::zeros(kFoveal.height, kFoveal.width, CV_8U);
    std::vector<std::vector<cv::Point>> parts = object.parts;
    for (auto& part : parts)
      for (cv::Point& p : part) p -= kFoveal.tl();
    cv::fillPoly(mask, parts, cv::Scalar(255));
    const int area = cv::countNonZero(mask);
    if (area > bestArea) bestArea = area, best = mask;
  }
  return best;
}

// The green of the overlay's fill over the picture.
bool greenish(const uint8_t* p) { return p[1] > p[0] + 40 && p[1] > p[2] + 40 && p[1] > 120; }

TEST_F(LabelingWorkbenchTest, AnObjectLabelledByClicksIsSavedWithItsShape) {
  std::vector<dataset::Scene> scenes = dataset::synthetic(1, kSceneW, kSceneH, 5);
  ASSERT_EQ(scenes.size(), 1u);
  const cv::Mat shape = largestShape(scenes[0]);
  ASSERT_GT(cv::countNonZero(shape), 2000) << "the scene has an object in the foveal crop";
  std::string why;
  ASSERT_TRUE(dataset::write(scenes, coco(), &why)) << why;
  writeConfig();
  const std::string samples = data.path() + "/vesko/qav/fovl";
  const std::string solution = VisionWorkbenchSolution(VESKO_SOURCE_DIR, work.path(), samples);
  WorkbenchProcess program(
      VESKO_PROGRAM, {solution},
      {"VESKO_CONFIG_DIR=" + settings.path(), "XDG_DATA_HOME=" + data.path(), "ASAN_OPTIONS=detect_leaks=0"});
  ASSERT_TRUE(program.started());
  ASSERT_TRUE(program.waitForOutput("loaded " + solution)) << program.output();
  // The view is drawn once its body's grey shows.
  (void)shot("labeling-open", [&](const std::vector<uint8_t>& rgb) {
    const uint8_t* body = &rgb[(static_cast<size_t>(kImage.y + 100) * window.w + kImage.x + 100) * 3];
    return body[0] > 10 && body[1] > 10 && body[2] > 10;
  });

  // "next" with auto next asks the COCO feed for its image: the view shows the foveal crop.
  ASSERT_TRUE(WorkbenchClick(kNext.x, kNext.y));
  (void)shot("labeling-sample", [&](const std::vector<uint8_t>& rgb) { return lit(rgb, window.w) > 40000; });

  // A free object (the COCO mapping took one per annotated object), labelled "scissors".
  for (size_t k = 0; k < scenes[0].objects.size(); ++k) ASSERT_TRUE(WorkbenchClick(kObjectNext.x, kObjectNext.y));
  const uint32_t object = static_cast<uint32_t>(scenes[0].objects.size()) + 1;
  ASSERT_TRUE(chooseScissors());

  // Shift-click deep inside the shape floods its superpixels into the object.
  cv::Mat distance;
  cv::distanceTransform(shape, distance, cv::DIST_L2, 3);
  cv::Point deep;
  cv::minMaxLoc(distance, nullptr, nullptr, nullptr, &deep);
  ASSERT_TRUE(WorkbenchClick(kImage.x + deep.x, kImage.y + deep.y, "shift"));
  const int area = cv::countNonZero(shape);
  std::vector<uint8_t> labelled = shot("labeling-flooded", [&](const std::vector<uint8_t>& rgb) {
    size_t green = 0;
    for (int y = 0; y < shape.rows; ++y)
      for (int x = 0; x < shape.cols; ++x)
        if (shape.at<uint8_t>(y, x) &&
            greenish(&rgb[(static_cast<size_t>(kImage.y + y) * window.w + kImage.x + x) * 3]))
          ++green;
    return green > static_cast<size_t>(area) / 2;
  });

  // Saved into the data folder's "qav/fovl" and read back.
  ASSERT_TRUE(WorkbenchClick(kSave.x, kSave.y));
  const std::string file = samples + "/" + scenes[0].name + ".bin";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!fs::exists(file) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));

  // The fake classifier replays the saved sample: with the labelling view closed, the labelled
  // feed beneath it outlines the objects once the feed sends the image again.
  ASSERT_TRUE(WorkbenchClick(kClose.x, kClose.y));
  ASSERT_TRUE(WorkbenchClick(kRepeat.x, kRepeat.y));
  std::vector<uint8_t> replayed =
      shot("labeling-replayed", [&](const std::vector<uint8_t>& rgb) { return fuchsia(rgb, window.w) > 50; });
  EXPECT_GT(fuchsia(replayed, window.w), 50u);
  ASSERT_TRUE(program.signal(SIGINT));
  EXPECT_EQ(program.waitForExit(), 0) << program.output();
  Ref<VSKCImageSample> sample = VSKCImageSample::sampleFromPath(file);
  ASSERT_TRUE(sample) << program.output();
  EXPECT_EQ(sample->objects()[object - 1], kScissorsLabel);
  const uint32_t bit = 1u << (object - 1);
  size_t inObject = 0, inside = 0, insideInObject = 0, outsideInObject = 0;
  for (const VSKTSuperpixel& record : sample->superpixels()) {
    if (record.id == kVSKEmptySuperpixel) continue;
    const int x = static_cast<int>(record.centroid[0]), y = static_cast<int>(record.centroid[1]);
    const bool within = x >= 0 && y >= 0 && x < shape.cols && y < shape.rows && distance.at<float>(y, x) > 4;
    const bool outside = !(x >= 0 && y >= 0 && x < shape.cols && y < shape.rows) || shape.at<uint8_t>(y, x) == 0;
    const bool member = (record.mask & bit) != 0;
    inObject += member;
    inside += within;
    insideInObject += within && member;
    outsideInObject += outside && member;
  }
  // The flood stays within the shape and covers it.
  EXPECT_GT(inObject, 0u);
  EXPECT_EQ(outsideInObject, 0u) << inObject << " superpixels in the object";
  EXPECT_GE(insideInObject * 10, inside * 8) << insideInObject << " of " << inside << " superpixels inside the shape";
  (void)labelled;
}

// The distance from the point to the superpixel's closed outline.
float outlineDistance(const VSKTSuperpixel& record, NRKTPoint p) {
  float best = 1e9f;
  for (size_t i = 0; i < record.points.size(); ++i) {
    const NRKTPoint a = record.points[i], b = record.points[(i + 1) % record.points.size()];
    const float dx = b.x - a.x, dy = b.y - a.y, length = dx * dx + dy * dy;
    const float t = length > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length, 0.0f, 1.0f) : 0.0f;
    best = std::min(best, std::hypot(a.x + t * dx - p.x, a.y + t * dy - p.y));
  }
  return best;
}

// A pixel of the image on a seam (in no superpixel's outline) with one clearly nearest superpixel,
// and that superpixel's index; {-1, -1} and -1 when there is none.
std::pair<cv::Point, int> seamPixel(const VSKCImageSample& sample) {
  const std::vector<VSKTSuperpixel>& records = sample.superpixels();
  for (int y = 20; y < kFoveal.height - 20; ++y)
    for (int x = 20; x < kFoveal.width - 20; ++x) {
      const NRKTPoint p = {float(x), float(y)};
      float nearest = 1e9f, second = 1e9f;
      int index = -1;
      bool inside = false;
      for (size_t i = 0; i < records.size() && !inside; ++i) {
        const VSKTSuperpixel& record = records[i];
        if (record.id == kVSKEmptySuperpixel) continue;
        inside = VSKFPolygonTestPoint(record.points.data(), record.pointCount(), p);
        const float d = outlineDistance(record, p);
        if (d < nearest) second = nearest, nearest = d, index = int(i);
        else second = std::min(second, d);
      }
      if (!inside && nearest <= 1 && second >= nearest + 0.4f) return {{x, y}, index};
    }
  return {{-1, -1}, -1};
}

// A click on a seam pixel (in no superpixel's outline) and one inside a superpixel: each adds the
// superpixel nearest to it to the object, and the file holds both.
TEST_F(LabelingWorkbenchTest, AClickOnASeamAddsTheNearestSuperpixel) {
  const std::vector<dataset::Scene> scenes = dataset::synthetic(1, kSceneW, kSceneH, 9);
  const std::string file = samples() + "/" + scenes[0].name + ".bin";
  std::unique_ptr<WorkbenchProcess> program = start(scenes);
  ASSERT_TRUE(WorkbenchClick(kNext.x, kNext.y));
  (void)shot("labeling-seam-sample", [&](const std::vector<uint8_t>& rgb) { return lit(rgb, window.w) > 40000; });
  // Saved as it came, to learn its superpixels.
  ASSERT_TRUE(WorkbenchClick(kSave.x, kSave.y));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!fs::exists(file) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  Ref<VSKCImageSample> segmented = VSKCImageSample::sampleFromPath(file);
  ASSERT_TRUE(segmented) << program->output();
  const auto [seam, nearest] = seamPixel(*segmented);
  ASSERT_GE(nearest, 0) << "the picture has seam pixels";
  // A superpixel four rows away whose centroid lies inside its outline: a pixel well inside it.
  const std::vector<VSKTSuperpixel>& records = segmented->superpixels();
  size_t farIndex = (size_t(nearest) + segmented->cols() * 4) % records.size();
  auto holdsCentroid = [](const VSKTSuperpixel& record) {
    const NRKTPoint c = {std::floor(record.centroid[0]), std::floor(record.centroid[1])};
    return record.id != kVSKEmptySuperpixel && VSKFPolygonTestPoint(record.points.data(), record.pointCount(), c);
  };
  while (farIndex + 1 < records.size() && !holdsCentroid(records[farIndex])) ++farIndex;
  ASSERT_TRUE(holdsCentroid(records[farIndex]));
  const cv::Point inside(int(records[farIndex].centroid[0]), int(records[farIndex].centroid[1]));

  for (size_t k = 0; k < scenes[0].objects.size(); ++k) ASSERT_TRUE(WorkbenchClick(kObjectNext.x, kObjectNext.y));
  const size_t slot = scenes[0].objects.size();
  ASSERT_TRUE(chooseScissors());
  ASSERT_TRUE(WorkbenchClick(kImage.x + seam.x, kImage.y + seam.y));
  ASSERT_TRUE(WorkbenchClick(kImage.x + inside.x, kImage.y + inside.y));
  (void)shot("labeling-seam-clicked", [&](const std::vector<uint8_t>& rgb) {
    return greenish(&rgb[(static_cast<size_t>(kImage.y + inside.y) * window.w + kImage.x + inside.x) * 3]);
  });
  ASSERT_TRUE(WorkbenchClick(kSave.x, kSave.y));
  quit(*program);
  Ref<VSKCImageSample> sample = VSKCImageSample::sampleFromPath(file);
  ASSERT_TRUE(sample) << program->output();
  EXPECT_EQ(sample->objects()[slot], kScissorsLabel);
  std::vector<size_t> members;
  for (size_t i = 0; i < sample->superpixels().size(); ++i)
    if (sample->superpixels()[i].mask & (1u << slot)) members.push_back(i);
  EXPECT_EQ(members, (std::vector<size_t>{std::min(size_t(nearest), farIndex), std::max(size_t(nearest), farIndex)}))
      << "the seam pixel (" << seam.x << ", " << seam.y << ") and the inside one each add their superpixel";
}

// A free object labelled and a superpixel clicked into it, then the view closed with its cross or
// the program ended: the changed sample is saved as "next" would save it.
TEST_F(LabelingWorkbenchTest, AChangedSampleIsSavedWhenItsViewClosesOrTheProgramEnds) {
  const struct {
    const char* how;
    bool cross;
  } cases[] = {{"closed-by-cross", true}, {"program-ends", false}};
  const std::vector<dataset::Scene> scenes = dataset::synthetic(1, kSceneW, kSceneH, 3);
  ASSERT_EQ(scenes.size(), 1u);
  const std::string file = samples() + "/" + scenes[0].name + ".bin";
  for (const auto& test : cases) {
    SCOPED_TRACE(test.how);
    fs::remove(file);
    std::unique_ptr<WorkbenchProcess> program = start(scenes);
    ASSERT_TRUE(program && program->started());
    ASSERT_TRUE(WorkbenchClick(kNext.x, kNext.y));
    (void)shot((std::string("labeling-") + test.how + "-sample").c_str(),
               [&](const std::vector<uint8_t>& rgb) { return lit(rgb, window.w) > 40000; });
    for (size_t k = 0; k < scenes[0].objects.size(); ++k) ASSERT_TRUE(WorkbenchClick(kObjectNext.x, kObjectNext.y));
    const size_t slot = scenes[0].objects.size();
    ASSERT_TRUE(chooseScissors());
    ASSERT_TRUE(WorkbenchClick(kImage.x + 100, kImage.y + 100));
    (void)shot((std::string("labeling-") + test.how + "-changed").c_str(), [&](const std::vector<uint8_t>& rgb) {
      const uint8_t* p = &rgb[(static_cast<size_t>(kImage.y + 100) * window.w + kImage.x + 100) * 3];
      return greenish(p);
    });
    if (test.cross) {
      ASSERT_TRUE(WorkbenchClick(kClose.x, kClose.y));
      EXPECT_TRUE(program->waitForOutput("ui.qav.labeling.fovl : the changed sample " + scenes[0].name +
                                         " was saved as " + file))
          << program->output();
      EXPECT_TRUE(fs::exists(file)) << "written as the view closed";
    }
    ASSERT_TRUE(program->signal(SIGINT));
    EXPECT_EQ(program->waitForExit(), 0) << program->output();
    Ref<VSKCImageSample> sample = VSKCImageSample::sampleFromPath(file);
    ASSERT_TRUE(sample) << program->output();
    EXPECT_EQ(sample->objects()[slot], kScissorsLabel);
    EXPECT_TRUE(std::any_of(sample->superpixels().begin(), sample->superpixels().end(),
                            [&](const VSKTSuperpixel& record) { return record.mask & (1u << slot); }))
        << "the superpixel clicked is in the object";
  }
}

}  // namespace
