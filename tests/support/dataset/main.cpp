// vskdataset FOLDER [--count N] [--seed S] [--size WxH] [--photos]
// Writes the synthetic scenes (and, with --photos, the annotated opencv-doc photos) into FOLDER
// as a COCO-style dataset folder: "<name>.jpg" with "<name>.json" beside it. Each scene is written
// as it is made, so memory does not grow with the count.
#include <sys/stat.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "framework/core/LLKFFiles.h"
#include "framework/core/LLKFFormat.h"
#include "tests/support/dataset/Dataset.h"
#include "tests/support/dataset/FilesTogether.h"

namespace {

// The limits: a count that fits a folder, and sides and pixels the workbench's own image reader
// and the JPEG encoder take.
constexpr uint64_t kMostScenes = 100000;
constexpr uint64_t kSmallestSide = 8, kLargestSide = 65500;
constexpr uint64_t kMostPixels = 25000000;

constexpr const char* kUsage =
    "usage: vskdataset FOLDER [--count N] [--seed S] [--size WxH] [--photos]\n"
    "Writes synthetic scenes (8 by default, 640x480) and, with --photos, the annotated opencv-doc\n"
    "photos into FOLDER as <name>.jpg with <name>.json beside it.\n"
    "  --count N   0 to 100000 scenes\n"
    "  --seed S    0 to 4294967295\n"
    "  --size WxH  sides of 8 to 65500 pixels, at most 25000000 pixels in all\n"
    "  -h, --help  print this help and exit\n";

// A slip on the command line: said with the usage on standard error, and nothing is written.
int slip(const char* program, const std::string& what) {
  std::fprintf(stderr, "%s: %s\n%s", program, what.c_str(), kUsage);
  return 2;
}

// The text as a whole number of at most the limit: digits only, no sign, space or anything after.
std::optional<uint64_t> wholeNumber(std::string_view text, uint64_t most) {
  uint64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end || value > most) return std::nullopt;
  return value;
}

struct Request {
  std::string folder;
  uint32_t count = 8, seed = 1;
  int width = 640, height = 480;
  bool withPhotos = false;
};

// The request of the arguments after the folder, or the problem with the first bad one.
std::optional<Request> readOptions(int argc, char** argv, std::string* problem) {
  Request request;
  request.folder = argv[1];
  auto bad = [problem](const std::string& option, const char* takes, const char* value) {
    *problem = option + " takes " + takes + ", not \"" + value + "\"";
    return std::nullopt;
  };
  std::set<std::string> given;
  for (int i = 2; i < argc; ++i) {
    const std::string option = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (!option.starts_with("-")) {
      *problem = "one folder at most: " + request.folder + ", then " + option;
      return std::nullopt;
    }
    // A second value is a slip, not a change of mind: which one was meant cannot be known.
    if (!given.insert(option).second) {
      *problem = option + " is given twice";
      return std::nullopt;
    }
    if (option == "--photos") {
      request.withPhotos = true;
      continue;
    }
    if (!value || (option != "--count" && option != "--seed" && option != "--size")) {
      *problem = "unknown or incomplete option " + option;
      return std::nullopt;
    }
    ++i;
    if (option == "--count") {
      std::optional<uint64_t> count = wholeNumber(value, kMostScenes);
      if (!count) return bad(option, "a whole number from 0 to 100000", value);
      request.count = uint32_t(*count);
    } else if (option == "--seed") {
      std::optional<uint64_t> seed = wholeNumber(value, UINT32_MAX);
      if (!seed) return bad(option, "a whole number from 0 to 4294967295", value);
      request.seed = uint32_t(*seed);
    } else {
      const std::string_view size = value;
      const size_t cross = size.find('x');
      std::optional<uint64_t> width = wholeNumber(size.substr(0, cross), kLargestSide);
      std::optional<uint64_t> height =
          cross == std::string_view::npos ? std::nullopt : wholeNumber(size.substr(cross + 1), kLargestSide);
      if (!width || !height || *width < kSmallestSide || *height < kSmallestSide || *width * *height > kMostPixels)
        return bad(option, "WIDTHxHEIGHT, sides of 8 to 65500 pixels and at most 25000000 pixels", value);
      request.width = int(*width);
      request.height = int(*height);
    }
  }
  return request;
}

// The first file of the scenes that something other than a file stands in the way of; "" when
// none.
std::string firstObstacle(const Request& request, const std::vector<dataset::Scene>& photos) {
  std::vector<std::string> names;
  for (uint32_t i = 0; i < request.count; ++i) names.push_back("synthetic" + std::to_string(i));
  for (const dataset::Scene& photo : photos) names.push_back(photo.name);
  for (const std::string& name : names)
    for (const std::string& file : dataset::filesOf(request.folder, name))
      if (std::string problem = dataset::obstacle(file); !problem.empty()) return problem;
  return {};
}

// The folder made (with the folders above it) or there; else why not, by its true cause.
std::string madeFolder(const std::string& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (!error) return {};
  if (std::string cause = LLKFBrokenLinkCause(folder.c_str()); !cause.empty()) return "it " + cause;
  struct stat status {};
  if (stat(folder.c_str(), &status) == 0 && !S_ISDIR(status.st_mode))
    return "it is " + LLKFFileKindText(status.st_mode);
  return error.message();
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]) == "--help" || std::string(argv[i]) == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
  if (argc < 2 || !*argv[1]) return slip(argv[0], "no folder named");
  // A folder is never made from an option given first.
  if (argv[1][0] == '-') {
    const std::string first = argv[1];
    bool known = first == "--count" || first == "--seed" || first == "--size" || first == "--photos";
    return slip(argv[0], (known ? "the folder comes before the option " : "unknown option ") + first);
  }
  std::string problem;
  const std::optional<Request> request = readOptions(argc, argv, &problem);
  if (!request) return slip(argv[0], problem);

  auto fail = [&](const std::string& why) {
    std::fprintf(stderr, "%s: %s\n", argv[0], why.c_str());
    return 1;
  };
  if (std::string why = madeFolder(request->folder); !why.empty())
    return fail("cannot make the folder " + request->folder + ": " + why);
  std::vector<dataset::Scene> photos;
  if (request->withPhotos) {
    photos = dataset::photos();
    if (photos.empty()) std::fprintf(stderr, "%s: no photos: install Debian's opencv-doc\n", argv[0]);
  }
  // Refused before anything is written: a pipe would be waited on for ever, a device written to.
  if (std::string obstacle = firstObstacle(*request, photos); !obstacle.empty())
    return fail(obstacle + "; nothing is written");
  // A scene that a run ended while it was replaced is put back whole first; then what such runs
  // left beside the scenes goes: only the hidden files of a scene's write, never a file of the
  // user's, nor one that a scene still needs.
  const dataset::Restored restored = dataset::restoreFilesTogether(request->folder, dataset::isSceneFileName);
  for (const std::string& left : restored.left) std::printf("%s\n", left.c_str());
  if (!restored.problems.empty()) {
    for (const std::string& standing : restored.problems) std::fprintf(stderr, "%s: %s\n", argv[0], standing.c_str());
    return fail("the scenes above are left as they are; nothing is written");
  }
  if (restored.sets)
    std::printf("put back %s that an interrupted run left half replaced in %s\n",
                LLKFCountText(restored.sets, "scene", "scenes").c_str(), request->folder.c_str());
  if (const size_t removed =
          restored.removed + LLKFRemoveWriteLeftoversIn(request->folder.c_str(), dataset::isSceneFileName))
    std::printf("removed %s that an interrupted run left in %s\n",
                LLKFCountText(removed, "unfinished file", "unfinished files").c_str(), request->folder.c_str());
  std::string why;
  auto write = [&](dataset::Scene&& scene) { return dataset::writeScene(scene, request->folder, &why); };
  if (!dataset::eachSynthetic(request->count, request->width, request->height, request->seed, write) ||
      !dataset::write(photos, request->folder, &why))
    return fail(why);
  std::printf("%s in %s\n", LLKFCountText(request->count + photos.size(), "image", "images").c_str(),
              request->folder.c_str());
  return 0;
}
