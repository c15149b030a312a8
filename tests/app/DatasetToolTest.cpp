// The dataset generator run for real on folders that already hold things: a dataset of an earlier
// run, a symbolic link, a FIFO, a folder where a file would go. It never damages what it finds:
// every file is written beside its place and renamed into it, a link is replaced rather than
// written through, and what is not a file is refused at once by its name. Its memory does not
// grow with the count of scenes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "tests/app/ProgramRun.h"
#include "tests/core/TemporaryFolder.h"
#include "tests/support/Sanitized.h"

namespace {

namespace fs = std::filesystem;

// The address space the generator is given for thirty large scenes: it takes some 45 MB with one
// scene of that size, the thirty held at once would take 360 MB more.
constexpr int kAddressKiB = 160000;

std::set<std::string> entries(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

struct DatasetTool : ::testing::Test {
  ProgramRun run(const std::string& arguments, const std::string& limits = "") {
    return ProgramRunIn(work.path(), home.path(), VSK_DATASET_PROGRAM, arguments, limits);
  }
  std::string file(const std::string& name) const { return work.file("coco/" + name); }

  TemporaryFolder work, home;
};

// A dataset of two scenes is there; a later run that is refused, meets something that is not a
// file where one of its files goes, or cannot write a file, leaves every file of it as it was, to
// the byte (a scene's picture and annotations are replaced together or not at all), and no file of
// its own beside them.
TEST_F(DatasetTool, ARunThatFailsLeavesTheDatasetItFindsWhole) {
  struct Case {
    const char* name;
    const char* arguments;
    const char* inTheWay;  // made before the run: "fifo:<name>" or "folder:<name>"; none: nothing
    int status;
    const char* said;
    const char* limits = "";  // of the run's shell
  };
  const Case cases[] = {
      {"a size the encoder cannot take", "coco --count 2 --size 65501x8", nullptr, 2, "--size takes WIDTHxHEIGHT"},
      {"a FIFO where an annotation goes", "coco --count 3", "fifo:synthetic2.json", 1,
       "coco/synthetic2.json is a FIFO; nothing is written"},
      {"a folder where a picture goes", "coco --count 3", "folder:synthetic2.jpg", 1,
       "coco/synthetic2.jpg is a folder; nothing is written"},
      // A writer that fails on a scene's second file: a small picture (703 bytes) is written, its
      // annotations (some 1 900) pass the size limit, as on a disk that fills up between the two.
      {"a file size limit that the annotations pass", "coco --count 2 --size 8x8", nullptr, 1,
       "cannot write coco/synthetic0.json", "trap '' XFSZ && prlimit --pid $$ --fsize=1024"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(work.file("coco"));
    ASSERT_EQ(run("coco --count 2 --seed 5").status, 0);
    std::set<std::string> before = entries(work.file("coco"));
    ASSERT_EQ(before.size(), 4u);
    std::string picture = ProgramRunContents(file("synthetic0.jpg")),
                notes = ProgramRunContents(file("synthetic0.json"));
    ASSERT_GT(picture.size(), 1000u);
    if (c.inTheWay) {
      const std::string way = c.inTheWay, name = way.substr(way.find(':') + 1);
      if (way.starts_with("fifo:")) ASSERT_EQ(mkfifo(file(name).c_str(), 0644), 0);
      else ASSERT_TRUE(fs::create_directory(file(name)));
      before.insert(name);
    }
    ProgramRun refused = run(c.arguments, c.limits);
    EXPECT_EQ(refused.status, c.status) << refused.err;
    EXPECT_NE(refused.err.find(c.said), std::string::npos) << refused.err;
    EXPECT_TRUE(ProgramRunContents(file("synthetic0.jpg")) == picture) << "the picture was changed";
    EXPECT_TRUE(ProgramRunContents(file("synthetic0.json")) == notes) << "the annotations were changed";
    EXPECT_EQ(entries(work.file("coco")), before) << "a file was left beside the dataset, or one went missing";
  }
}

// synthetic0.json is a link to a file of the user's: the run puts its own file in the link's place
// and the user's file keeps what it held.
TEST_F(DatasetTool, ALinkInTheWayIsReplacedNeverWrittenThrough) {
  const std::string precious = work.file("precious.txt");
  std::ofstream(precious) << "the user's own words\n";
  fs::create_directories(work.file("coco"));
  fs::create_symlink(precious, file("synthetic0.json"));
  ProgramRun made = run("coco --count 1");
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_EQ(ProgramRunContents(precious), "the user's own words\n");
  EXPECT_FALSE(fs::is_symlink(file("synthetic0.json")));
  const nlohmann::json annotations = nlohmann::json::parse(ProgramRunContents(file("synthetic0.json")), nullptr, false);
  EXPECT_TRUE(annotations.is_object()) << "the annotations were not written in the link's place";
}

// A run killed in the middle of a picture (the file size limit's signal, as a kill -9 would) leaves
// its unfinished file beside the scenes; the next run removes it, and nothing of the user's: not
// their own hidden files, not a file named as a leftover of something that is no scene.
TEST_F(DatasetTool, ALaterRunRemovesWhatAKilledRunLeft) {
  fs::create_directories(work.file("coco"));
  const std::set<std::string> users = {"notes.txt", ".synthetic0.jpg.mine", ".notes.txt.part-Ab12Cd"};
  for (const std::string& name : users) std::ofstream(file(name)) << "the user's own\n";
  ProgramRun killed = run("coco --count 1", "prlimit --pid $$ --fsize=4096");
  ASSERT_NE(killed.status, 0) << killed.out;
  ASSERT_GT(entries(work.file("coco")).size(), users.size()) << "the killed run left nothing to remove";

  ProgramRun made = run("coco --count 1");
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_NE(made.out.find("removed 1 unfinished file that an interrupted run left in coco"), std::string::npos)
      << made.out;
  std::set<std::string> expected = users;
  expected.insert({"synthetic0.jpg", "synthetic0.json"});
  EXPECT_EQ(entries(work.file("coco")), expected);
  for (const std::string& name : users) EXPECT_EQ(ProgramRunContents(file(name)), "the user's own\n") << name;
}

// Scenes of 2000 x 2000 (12 MB each as pixels): thirty of them held at once would take 360 MB,
// more than the address space the run is given beyond what the program takes to start.
TEST_F(DatasetTool, MemoryDoesNotGrowWithTheCount) {
  if (kVSKTestSanitized)
    GTEST_SKIP() << "a sanitizer's shadow memory takes more address space than any limit the test could set";
  ProgramRun made = run("coco --count 30 --size 2000x2000", "ulimit -v " + std::to_string(kAddressKiB));
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_NE(made.out.find("30 images in coco"), std::string::npos) << made.out;
  EXPECT_EQ(entries(work.file("coco")).size(), 60u);
}

}  // namespace
