/*
 * Makes the vision test dataset and writes it to disk. eachSynthetic draws seeded shapes onto a
 * smooth background, and annotate turns each scene's objects into its annotation JSON. photos
 * loads fruits.jpg and pairs it with outlines traced by hand. One cv::RNG drives the background,
 * the skipped cells, the category, colour and shape in a fixed order, so a seed always yields the
 * same scenes. writeScene checks both target paths with obstacle, encodes the JPEG and hands the
 * pair to writeFilesTogether.
 */
#include "tests/support/dataset/Dataset.h"
#include "tests/support/dataset/FilesTogether.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include <opencv2/imgproc.hpp>

#include "framework/core/LLKCData.h"
#include "framework/core/LLKFFiles.h"
#include "imagekit/IMKFImageFormat.h"
#include "imagekit/IMKFImageLoad.h"
#include "modules/vision/module/QAVFEncodeJPEG.h"

namespace dataset {
namespace {

// COCO categories the scenes use, 90 among them.
constexpr uint32_t kCategories[] = {1, 3, 18, 44, 62, 90};

std::vector<cv::Point> rectangle(cv::Rect box) {
  return {box.tl(), {box.x + box.width, box.y}, box.br(), {box.x, box.y + box.height}};
}

std::vector<cv::Point> triangle(cv::Rect box) {
  return {{box.x + box.width / 2, box.y}, box.br(), {box.x, box.y + box.height}};
}

// Returns 24 points on the ellipse inscribed in box; for box (0,0,100,60) the centre is (50,30),
// point 0 is (100,30) and point 6, at a quarter turn, is (50,60).
std::vector<cv::Point> disc(cv::Rect box) {
  std::vector<cv::Point> points;
  const double cx = box.x + box.width / 2.0, cy = box.y + box.height / 2.0;
  for (int i = 0; i < 24; ++i) {
    const double angle = 2 * std::numbers::pi * i / 24;
    points.emplace_back(int(std::lround(cx + box.width / 2.0 * std::cos(angle))),
                        int(std::lround(cy + box.height / 2.0 * std::sin(angle))));
  }
  return points;
}

// Lists the six corners of the box with its top-right quarter cut away; for box (0,0,100,100) they
// are (0,0),(50,0),(50,50),(100,50),(100,100),(0,100).
std::vector<cv::Point> lShape(cv::Rect box) {
  const int w = box.width, h = box.height, x = box.x, y = box.y;
  return {{x, y}, {x + w / 2, y}, {x + w / 2, y + h / 2}, {x + w, y + h / 2}, {x + w, y + h}, {x, y + h}};
}

// A smooth background, so that superpixels inside it are plain.
cv::Mat background(int width, int height, cv::RNG& rng) {
  cv::Mat image(height, width, CV_8UC3);
  // The upper bound of the integer form of uniform is exclusive, so each channel starts between
  // 150 and 229.
  const cv::Vec3d from(rng.uniform(150, 230), rng.uniform(150, 230), rng.uniform(150, 230));
  for (int y = 0; y < height; ++y) {
    // t runs from 0 on the top row to 1 on the bottom row, darkening the channels by 30, 20 and
    // 10; max(1, …) keeps a one-row image from dividing by zero.
    const double t = double(y) / std::max(1, height - 1);
    image.row(y).setTo(cv::Scalar(from[0] - 30 * t, from[1] - 20 * t, from[2] - 10 * t));
  }
  return image;
}

Object shapeIn(cv::Rect cell, int index, cv::RNG& rng) {
  Object object;
  object.group = "object" + std::to_string(index);
  // uniform(0, 6) picks an index from 0 to 5, one of the six listed categories.
  object.ctid = kCategories[rng.uniform(0, int(std::size(kCategories)))];
  object.colour = cv::Scalar(rng.uniform(0, 120), rng.uniform(0, 120), rng.uniform(0, 120));
  // Keeps the middle three quarters of the cell with a margin of an eighth on each side, so shapes
  // in neighbouring cells never touch; a 200x160 cell at the origin gives box (25,20,150,120).
  const cv::Rect box(cell.x + cell.width / 8, cell.y + cell.height / 8, cell.width * 3 / 4, cell.height * 3 / 4);
  // Draws values 0 to 4; the value 4 takes the default branch and makes a two-part object.
  switch (rng.uniform(0, 5)) {
    case 0:
      object.parts = {rectangle(box)};
      break;
    case 1:
      object.parts = {triangle(box)};
      break;
    case 2:
      object.parts = {disc(box)};
      break;
    case 3:
      object.parts = {lShape(box)};
      break;
    default: {  // two separate parts of one object
      // Each part is two fifths of the box wide, leaving a gap of one fifth between them.
      const cv::Rect left(box.x, box.y, box.width * 2 / 5, box.height),
          right(box.x + box.width * 3 / 5, box.y, box.width * 2 / 5, box.height);
      object.parts = {rectangle(left), disc(right)};
      // Objects with an even index put both parts in one annotation, and odd ones get one
      // annotation per part.
      object.oneAnnotation = index % 2 == 0;
    }
  }
  return object;
}

// The name of the one photo, fruits.jpg of opencv-doc.
constexpr std::string_view kFruits = "fruits";
constexpr std::string_view kSynthetic = "synthetic";

}  // namespace

nlohmann::ordered_json annotate(const std::vector<Object>& objects) {
  nlohmann::ordered_json file = nlohmann::ordered_json::object();
  for (const Object& object : objects) {
    nlohmann::ordered_json group = nlohmann::ordered_json::array();
    for (const auto& part : object.parts) {
      nlohmann::ordered_json flat = nlohmann::ordered_json::array();
      // Flattens the points to x0, y0, x1, y1, ….
      for (const cv::Point& point : part) flat.push_back(point.x), flat.push_back(point.y);
      // For a one-annotation object, each later part is added as another polygon of the first
      // annotation, and its area is added to that annotation's area.
      if (object.oneAnnotation && !group.empty()) {
        group[0]["poly"].push_back(flat);
        group[0]["area"] = group[0]["area"].get<double>() + cv::contourArea(part);
      } else {
        group.push_back(
            {{"ctid", object.ctid}, {"poly", nlohmann::ordered_json::array({flat})}, {"area", cv::contourArea(part)}});
      }
    }
    file[object.group] = group;
  }
  return file;
}

std::vector<Scene> synthetic(uint32_t count, int width, int height, uint32_t seed) {
  std::vector<Scene> scenes;
  (void)eachSynthetic(count, width, height, seed, [&](Scene&& scene) {
    scenes.push_back(std::move(scene));
    return true;
  });
  return scenes;
}

bool eachSynthetic(uint32_t count, int width, int height, uint32_t seed, const std::function<bool(Scene&&)>& take) {
  cv::RNG rng(seed);
  for (uint32_t s = 0; s < count; ++s) {
    Scene scene;
    scene.name = std::string(kSynthetic) + std::to_string(s);
    scene.bgr = background(width, height, rng);
    // Shapes sit in the cells of a 3 x 2 grid; some cells stay empty.
    const int columns = 3, rows = 2;
    // Only placed shapes advance index, so group names run object0, object1, … with no gaps even
    // when cells are skipped.
    int index = 0;
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < columns; ++c) {
        // Leaves about one cell in four empty.
        if (rng.uniform(0, 4) == 0) continue;
        // Cells come from integer division; with width 640 they start at x 0, 213 and 426 and are
        // 213 wide.
        const cv::Rect cell(c * width / columns, r * height / rows, width / columns, height / rows);
        Object object = shapeIn(cell, index++, rng);
        cv::fillPoly(scene.bgr, object.parts, object.colour, cv::LINE_8);
        scene.objects.push_back(std::move(object));
      }
    }
    scene.annotations = annotate(scene.objects);
    // The scene is moved out before the next one is drawn, and false from take stops before any
    // further random draws.
    if (!take(std::move(scene))) return false;
  }
  return true;
}

std::vector<Scene> photos() {
  const char* folder = std::getenv("VESKO_OPENCV_DATA");
  const std::string data = folder ? folder : "/usr/share/doc/opencv-doc/examples/data";
  // Outlines traced by hand on fruits.jpg (512 x 480): 55 "orange" for the citrus fruits,
  // 53 "apple" for the kiwi and 54 "sandwich" for the cheese.
  const std::vector<Object> fruits = {
      {"orange",
       55,
       {},
       {{{75, 230},
         {90, 170},
         {130, 110},
         {185, 70},
         {230, 45},
         {265, 50},
         {290, 150},
         {320, 250},
         {345, 330},
         {345, 420},
         {330, 450},
         {280, 460},
         {200, 440},
         {130, 390},
         {90, 320}}}},
      {"lime",
       53,
       {},
       {{{345, 170},
         {370, 135},
         {420, 122},
         {470, 128},
         {505, 150},
         {512, 200},
         {505, 240},
         {470, 268},
         {420, 285},
         {375, 270},
         {350, 235}}}},
      {"lemon",
       55,
       {},
       {{{325, 380}, {340, 320}, {380, 275}, {440, 250}, {500, 252}, {512, 260}, {512, 480}, {350, 480}, {330, 440}}}},
      {"kiwi", 53, {}, {{{0, 285}, {40, 285}, {80, 310}, {100, 360}, {100, 420}, {80, 460}, {45, 480}, {0, 480}}}},
      {"cheese", 54, {}, {{{0, 95}, {110, 100}, {115, 150}, {80, 230}, {75, 290}, {0, 270}}}},
  };
  std::vector<Scene> scenes;
  Ref<LLKCData> pixels;
  uint32_t width = 0, height = 0;
  // If the image fails to load, the function returns no scenes, which callers treat as opencv-doc
  // being absent.
  if (IMKFImageLoadFromFile((data + "/fruits.jpg").c_str(), IMKPixelFormatBGR, &pixels, &width, &height) != 0)
    return scenes;
  // clone copies the pixels out of the buffer held by pixels, which is released when the function
  // returns.
  const cv::Mat bgr = cv::Mat(int(height), int(width), CV_8UC3, pixels->bytes()).clone();
  scenes.push_back({std::string(kFruits), bgr, fruits, annotate(fruits)});
  return scenes;
}

bool isSceneFileName(std::string_view name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || (name.substr(dot) != ".jpg" && name.substr(dot) != ".json")) return false;
  const std::string_view scene = name.substr(0, dot);
  if (scene == kFruits) return true;
  // min keeps substr in range for names shorter than "synthetic". So "synthetic0" and
  // "synthetic12" pass, while "synthetic", "synthetic07" and "synthetic1a" fail.
  const std::string_view number = scene.substr(std::min(scene.size(), kSynthetic.size()));
  return scene.starts_with(kSynthetic) && !number.empty() && (number == "0" || number[0] != '0') &&
         std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::vector<std::string> filesOf(const std::string& folder, const std::string& name) {
  const std::string base = folder + "/" + name;
  return {base + ".jpg", base + ".json"};
}

std::string obstacle(const std::string& path) {
  struct stat status {};
  // A path that cannot be lstat'ed, such as a missing one, is no obstacle; regular files and links
  // are replaced rather than reported.
  if (lstat(path.c_str(), &status) != 0 || S_ISREG(status.st_mode) || S_ISLNK(status.st_mode)) return {};
  return path + " is " + LLKFFileKindText(status.st_mode);
}

bool writeScene(const Scene& scene, const std::string& folder, std::string* why) {
  const std::vector<std::string> files = filesOf(folder, scene.name);
  for (const std::string& file : files)
    if (std::string problem = obstacle(file); !problem.empty()) {
      if (why) *why = problem;
      return false;
    }
  // The encoder reads bgr.data as one packed buffer, so a non-continuous Mat, such as a region of
  // a larger one, is copied first.
  const cv::Mat bgr = scene.bgr.isContinuous() ? scene.bgr : scene.bgr.clone();
  Ref<LLKCData> jpeg;
  if (QAVFEncodeJPEG(IMKPixelFormatBGR, bgr.data, uint32_t(bgr.cols), uint32_t(bgr.rows), 95, &jpeg) != 0) {
    if (why) *why = "cannot encode the picture of " + files[0];
    return false;
  }
  const std::string json = scene.annotations.dump(1);
  // A picture beside another picture's annotations would be published with them: the two files
  // are replaced together or not at all.
  std::string failed;
  // The JPEG goes to files[0] and the JSON to files[1]; on failure, failed names the path that
  // could not be written.
  if (!writeFilesTogether(
          {{files[0], {reinterpret_cast<const char*>(jpeg->bytes()), jpeg->length()}}, {files[1], json}}, &failed)) {
    if (why) *why = "cannot write " + failed;
    return false;
  }
  return true;
}

bool write(const std::vector<Scene>& scenes, const std::string& folder, std::string* why) {
  // Stops at the first failing scene; scenes written before it stay in place.
  for (const Scene& scene : scenes)
    if (!writeScene(scene, folder, why)) return false;
  return true;
}

}  // namespace dataset
