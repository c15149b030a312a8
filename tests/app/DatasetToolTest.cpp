// The dataset generator run for real on folders that already hold things: a dataset of an earlier
// run, a symbolic link, a FIFO, a folder where a file would go. It never damages what it finds:
// every file is written beside its place and renamed into it, a link is replaced rather than
// written through, and what is not a file is refused at once by its name. Its memory does not
// grow with the count of scenes.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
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
  // A scene's picture and annotations as read back.
  std::pair<std::string, std::string> scene(const std::string& folder, const std::string& name) const {
    return {ProgramRunContents(work.file(folder + "/" + name + ".jpg")),
            ProgramRunContents(work.file(folder + "/" + name + ".json"))};
  }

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

// synthetic0.json is a file bound onto its place (as a container's file mount is): it can be
// written through but never replaced, so the run stops there, says why, and leaves the pair as it
// was. Only where the test may mount.
TEST_F(DatasetTool, AMountPointInTheWayStopsTheRunWithThePairWhole) {
  ASSERT_EQ(run("coco --count 1 --seed 5").status, 0);
  const std::string host = work.file("host.json");
  std::ofstream(host) << "{}\n";
  if (mount(host.c_str(), file("synthetic0.json").c_str(), nullptr, MS_BIND, nullptr) != 0)
    GTEST_SKIP() << "no bind mount here: " << std::strerror(errno);
  const auto old = scene("coco", "synthetic0");
  ProgramRun refused = run("coco --count 1 --seed 6");
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("cannot write coco/synthetic0.json: it is a mount point, which cannot be replaced"),
            std::string::npos)
      << refused.err;
  EXPECT_TRUE(scene("coco", "synthetic0") == old) << "the pair was changed";
  EXPECT_EQ(entries(work.file("coco")), (std::set<std::string>{"synthetic0.jpg", "synthetic0.json"}));
  ASSERT_EQ(umount2(file("synthetic0.json").c_str(), MNT_DETACH), 0);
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

// The generator started with its fault hook, which stops it (SIGSTOP) right after the first rename
// of the first scene it writes; the signal is sent there, as a person or the system would, and the
// generator is continued to meet it. How it ended: the signal that ended it, or -1.
int endedBetweenTheRenames(const TemporaryFolder& work, const std::vector<std::string>& arguments, int signal) {
  const pid_t child = fork();
  if (child == 0) {
    const int out = open((work.path() + "/.stopped-run").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || chdir(work.path().c_str()) != 0) _exit(127);
    dup2(out, 1);
    dup2(out, 2);
    setenv("VSKDATASET_STOP_BETWEEN_RENAMES", "1", 1);
    std::vector<char*> argv{const_cast<char*>(VSK_DATASET_PROGRAM)};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(VSK_DATASET_PROGRAM, argv.data());
    _exit(127);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, WUNTRACED) != child) return -1;
  if (!WIFSTOPPED(status)) return -1;  // it never reached the step between the renames
  kill(child, signal);
  kill(child, SIGCONT);
  if (waitpid(child, &status, 0) != child) return -1;
  return WIFSIGNALED(status) ? WTERMSIG(status) : -1;
}

// A run rewriting a scene is ended between the renames of its picture and its annotations, by each
// signal that ends a run; the next run (here one that writes no scene, so that what it finds is
// what it leaves) puts the pair back whole: the old pair when there was one, nothing when the scene
// was new, and never a picture beside another picture's annotations. What the stopped run left
// beside it is gone, and the run after that writes the new pair as asked.
TEST_F(DatasetTool, ARunEndedBetweenAScenesRenamesLeavesItsPairWholeForTheNextRun) {
  const int signals[] = {SIGTERM, SIGINT, SIGHUP, SIGKILL};
  ASSERT_EQ(run("seed1 --count 1 --seed 1").status, 0);
  ASSERT_EQ(run("seed2 --count 1 --seed 2").status, 0);
  const auto old = scene("seed1", "synthetic0"), fresh = scene("seed2", "synthetic0");
  ASSERT_NE(old.first, fresh.first);
  ASSERT_NE(old.second, fresh.second);
  for (const bool hadAScene : {true, false})
    for (const int signal : signals) {
      SCOPED_TRACE(std::string(strsignal(signal)) + (hadAScene ? ", over a scene" : ", into an empty folder"));
      fs::remove_all(work.file("coco"));
      fs::create_directories(work.file("coco"));
      if (hadAScene) {
        ASSERT_EQ(run("coco --count 1 --seed 1").status, 0);
      }
      ASSERT_EQ(endedBetweenTheRenames(work, {"coco", "--count", "1", "--seed", "2"}, signal), signal)
          << ProgramRunContents(work.file(".stopped-run"));

      ProgramRun later = run("coco --count 0");
      ASSERT_EQ(later.status, 0) << later.err;
      const std::set<std::string> whole =
          hadAScene ? std::set<std::string>{"synthetic0.jpg", "synthetic0.json"} : std::set<std::string>{};
      EXPECT_EQ(entries(work.file("coco")), whole) << later.out;
      EXPECT_NE(later.out.find("put back 1 scene that an interrupted run left half replaced in coco\n"),
                std::string::npos)
          << later.out;
      if (hadAScene) {
        EXPECT_TRUE(scene("coco", "synthetic0") == old) << "the pair is not the old one, or not whole";
      }

      ASSERT_EQ(run("coco --count 1 --seed 2").status, 0);
      EXPECT_TRUE(scene("coco", "synthetic0") == fresh) << "the new pair was not written";
      EXPECT_EQ(entries(work.file("coco")), (std::set<std::string>{"synthetic0.jpg", "synthetic0.json"}));
    }
}

// A run rewriting a scene is killed between its renames; before the next run, a place of the pair
// gets something the run did not make: a file where none was, a file in place of the run's
// picture, the run's picture edited, a link. The next run puts back only what the run made, leaves
// that place as it stands, and says so.
TEST_F(DatasetTool, APutBackTakesOnlyWhatTheRunMade) {
  struct Case {
    const char* name;
    bool hadAScene;
    const char* place;  // of the pair, changed after the run was killed
    std::function<void(const std::string&)> change;
    const char* other;  // the pair's other file as the next run leaves it: "old" or "none"
  };
  const std::string precious = work.file("precious.txt");
  const Case cases[] = {
      {"a file where none was", false, "synthetic0.json",
       [](const std::string& path) { std::ofstream(path) << "the user's own\n"; }, "none"},
      {"the run's picture replaced", true, "synthetic0.jpg",
       [](const std::string& path) {
         fs::remove(path);
         std::ofstream(path) << "the user's own\n";
       },
       "old"},
      {"the run's picture edited", true, "synthetic0.jpg",
       [](const std::string& path) { std::ofstream(path, std::ios::app) << "the user's own\n"; }, "old"},
      {"a link in place of the run's picture", true, "synthetic0.jpg",
       [&](const std::string& path) {
         fs::remove(path);
         fs::create_symlink(precious, path);
       },
       "old"},
  };
  ASSERT_EQ(run("seed1 --count 1 --seed 1").status, 0);
  const auto old = scene("seed1", "synthetic0");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(precious) << "the user's own words\n";
    fs::remove_all(work.file("coco"));
    fs::create_directories(work.file("coco"));
    if (c.hadAScene) {
      ASSERT_EQ(run("coco --count 1 --seed 1").status, 0);
    }
    ASSERT_EQ(endedBetweenTheRenames(work, {"coco", "--count", "1", "--seed", "2"}, SIGKILL), SIGKILL)
        << ProgramRunContents(work.file(".stopped-run"));
    const std::string changed = file(c.place);
    c.change(changed);
    const bool link = fs::is_symlink(changed);
    const std::string mine = link ? "" : ProgramRunContents(changed);

    ProgramRun later = run("coco --count 0");
    ASSERT_EQ(later.status, 0) << later.err;
    EXPECT_NE(later.out.find("coco/" + std::string(c.place) +
                             " was changed after a run was cut short writing it: left as it stands\n"),
              std::string::npos)
        << later.out;
    EXPECT_EQ(fs::is_symlink(changed), link) << "a link is kept as a link";
    if (!link) {
      EXPECT_TRUE(ProgramRunContents(changed) == mine) << "the changed file is kept";
    }
    EXPECT_EQ(ProgramRunContents(precious), "the user's own words\n");
    const std::string otherPlace = std::string(c.place) == "synthetic0.jpg" ? "synthetic0.json" : "synthetic0.jpg";
    std::set<std::string> expected{c.place};
    if (std::string(c.other) == "old") {
      expected.insert(otherPlace);
      EXPECT_TRUE(ProgramRunContents(file(otherPlace)) == (otherPlace.ends_with(".jpg") ? old.first : old.second))
          << "the pair's other file is the old one";
    }
    EXPECT_EQ(entries(work.file("coco")), expected) << "the run's own files are gone, and only they";
  }
}

// Something at a journal's name that is no journal of a run (a link to one, a FIFO, a folder, a file
// larger than a journal) is never followed nor read: it is left as it is and said, and the scene
// stays as it was.
TEST_F(DatasetTool, WhatIsNoJournalAtAJournalsNameIsLeftAndSaid) {
  struct Case {
    const char* name;
    const char* kind;  // as said
  } cases[] = {
      {"a link to a journal", "a symbolic link"},
      {"a FIFO", "a FIFO"},
      {"a folder", "a folder"},
      {"a large file", "a file larger than any journal"},
  };
  const std::string journal = ".synthetic0.jpg.journal-Ab12Cd";
  // A journal that would have the picture emptied, were it followed.
  const std::string elsewhere = work.file("elsewhere-journal");
  std::ofstream(elsewhere) << "synthetic0.jpg\t\nwhole\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(work.file("coco"));
    ASSERT_EQ(run("coco --count 1 --seed 1").status, 0);
    const auto old = scene("coco", "synthetic0");
    const std::string kind = c.name;
    if (kind.find("link") != std::string::npos) fs::create_symlink(elsewhere, file(journal));
    else if (kind.find("FIFO") != std::string::npos) ASSERT_EQ(mkfifo(file(journal).c_str(), 0644), 0);
    else if (kind.find("folder") != std::string::npos) ASSERT_TRUE(fs::create_directory(file(journal)));
    else std::ofstream(file(journal)) << "synthetic0.jpg\t\nwhole\n" << std::string(5000, '\n');

    ProgramRun later = run("coco --count 0");
    ASSERT_EQ(later.status, 0) << later.err;
    EXPECT_NE(later.out.find("coco/" + journal + " is " + c.kind + ", no journal of a run: left as it is\n"),
              std::string::npos)
        << later.out;
    EXPECT_TRUE(scene("coco", "synthetic0") == old) << "the scene was changed";
    EXPECT_TRUE(fs::exists(fs::symlink_status(file(journal)))) << "what is at the journal's name stays";
    EXPECT_EQ(ProgramRunContents(elsewhere), "synthetic0.jpg\t\nwhole\n");
  }
}

// Journals as an attacker would write them beside the scenes: naming a file outside the folder, a
// place that is no scene's, a second name that is not one of its place's, a line without its tab,
// a place said to have been empty without the mark of the file made there, a mark that is only
// part of one, or cut short (anywhere, as a run ended while writing it leaves it). None makes a run
// touch a file it does not own: a whole one that names what no write makes is said and the run
// stops with nothing written; one cut short is removed, whatever its last line holds.
TEST_F(DatasetTool, CraftedJournalsTouchNothingOfTheUsers) {
  struct Case {
    const char* name;
    const char* text;
    bool refused;
  } cases[] = {
      {"a file outside the folder", "../precious.txt\t\nwhole\n", true},
      {"a place of no scene", "notes.txt\t\nwhole\n", true},
      {"a second name of another file", "synthetic0.jpg\tnotes.txt\nwhole\n", true},
      {"a line without its tab", "synthetic0.jpg\nwhole\n", true},
      // A place said to have been empty, with no mark of a file made there: the scene's picture
      // is no file of the run's.
      {"no mark of the file made", "synthetic0.jpg\t\nwhole\n", true},
      {"a mark with its size missing", "synthetic0.jpg\t\t1::3.4\nwhole\n", true},
      {"cut short", "synthetic0.jpg\t\n", false},
      {"cut in a second name", "synthetic0.jpg\t.synthetic0.jpg.pa", false},
      {"cut before the last newline", "synthetic0.jpg\t\t1:2:3.4\nwhole", false},
  };
  const std::string journal = ".synthetic0.jpg.journal-Ab12Cd";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(work.file("coco"));
    ASSERT_EQ(run("coco --count 1 --seed 1").status, 0);
    const auto old = scene("coco", "synthetic0");
    std::ofstream(work.file("precious.txt")) << "the user's own\n";
    std::ofstream(file("notes.txt")) << "the user's own\n";
    std::ofstream(file(journal)) << c.text;
    ProgramRun later = run("coco --count 1 --seed 2");
    EXPECT_EQ(later.status, c.refused ? 1 : 0) << later.err;
    if (c.refused) {
      EXPECT_NE(later.err.find("names files that no write of coco/synthetic0.jpg makes"), std::string::npos)
          << later.err;
      EXPECT_TRUE(scene("coco", "synthetic0") == old) << "the scene was changed";
    } else {
      EXPECT_FALSE(fs::exists(file(journal)));
    }
    EXPECT_EQ(ProgramRunContents(work.file("precious.txt")), "the user's own\n");
    EXPECT_EQ(ProgramRunContents(file("notes.txt")), "the user's own\n");
  }
}

// Hidden files beside the scenes that are named as a write's unfinished files: the clean-up takes
// those of the generator's own scenes (synthetic ones of any count, the photos) that no one holds,
// and nothing of the user's, however it is named.
TEST_F(DatasetTool, TheCleanUpTakesOnlyTheUnfinishedFilesOfItsOwnScenes) {
  struct Case {
    const char* name;
    bool removed;
  };
  const Case cases[] = {
      {".synthetic0.jpg.part-Ab12Cd", true},   {".synthetic0.json.part-Zz99Yy", true},
      {".synthetic41.jpg.part-Ab12Cd", true},  {".fruits.json.part-Ab12Cd", true},
      {".holiday.jpg.part-Ab12Cd", false},     {".notes.json.part-Zz99Yy", false},
      {".config.json.part-Ab12Cd", false},     {".synthetic.jpg.part-Ab12Cd", false},
      {".synthetic07.jpg.part-Ab12Cd", false}, {".synthetic0x.json.part-Ab12Cd", false},
      {".synthetic0.png.part-Ab12Cd", false},  {".fruits.txt.part-Ab12Cd", false},
  };
  fs::create_directories(work.file("coco"));
  for (const Case& c : cases) std::ofstream(file(c.name)) << "left here\n";
  ProgramRun made = run("coco --count 1");
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_NE(made.out.find("removed 4 unfinished files that an interrupted run left in coco"), std::string::npos)
      << made.out;
  EXPECT_NE(made.out.find("\n1 image in coco\n"), std::string::npos) << made.out;
  const std::set<std::string> left = entries(work.file("coco"));
  for (const Case& c : cases) EXPECT_EQ(left.count(c.name) == 0, c.removed) << c.name;
}

// The folder named is something no folder can be made at: each is said by its true cause, and
// nothing is written.
TEST_F(DatasetTool, AFolderThatCannotBeMadeIsSaidByItsTrueCause) {
  struct Case {
    const char* name;
    const char* said;
  } cases[] = {
      {"a link to a folder that is gone", "cannot make the folder coco: it is a symbolic link whose target is missing"},
      {"a link that leads round in a loop",
       "cannot make the folder coco: it is a symbolic link that leads round in a loop"},
      {"a regular file", "cannot make the folder coco: it is a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(work.file("coco"));
    fs::remove_all(work.file("gone"));
    const std::string kind = c.name;
    if (kind.find("gone") != std::string::npos) fs::create_directory_symlink(work.file("gone"), work.file("coco"));
    else if (kind.find("loop") != std::string::npos) fs::create_symlink("coco", work.file("coco"));
    else std::ofstream(work.file("coco")) << "the user's own\n";
    ProgramRun refused = run("coco --count 1");
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find(c.said), std::string::npos) << refused.err;
    EXPECT_FALSE(fs::exists(work.file("gone")));
  }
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
