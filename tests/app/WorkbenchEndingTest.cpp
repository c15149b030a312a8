// How the real program ends, under a display with its own settings and data folders: closing the
// terminal that started it (SIGHUP) ends it as SIGTERM does, a settings folder on a full disk
// keeps the settings file of the last run whole, and a load underway does not hold the end.
// Screenshots go under the build folder.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "framework/core/JSKCString.h"
#include "tests/app/WorkbenchFixture.h"
#include "tests/support/FullFileSystem.h"

namespace {

using WorkbenchEndingTest = WorkbenchFixture;

TEST_F(WorkbenchEndingTest, SIGHUPEndsItAsSIGTERMDoesWithItsSettingsWritten) {
  writeStatisticsOpenConfig();
  ScreenRect window;
  auto program = startDemo(&window);
  ASSERT_FALSE(HasFailure());
  (void)capture("ending-before-sighup", &window, drawnAt(window, 40, 150));
  ASSERT_TRUE(program->signal(SIGHUP));
  ASSERT_EQ(program->waitForExit(), 0) << program->output();
  EXPECT_EQ(recents(), std::vector<std::string>{demo}) << program->output();
  Ref<JSKCFrame> stats = config()->frameForLabel("ui.stats.ctm");
  ASSERT_TRUE(stats);
  EXPECT_TRUE(stats->boolForLabel("visible", false));
}

// The settings folder is on a disk that is full when the program ends (no free block, no free
// inode): the settings of this run cannot be saved, which the program says, and the file of the
// last run, larger than one block, stays as it was to the byte.
TEST_F(WorkbenchEndingTest, AFullDiskAtTheEndLeavesTheSettingsOfTheLastRunWhole) {
  const std::string folder = settings.path() + "/vesko";
  std::filesystem::create_directories(folder);
  FullFileSystem disk(folder, 64 * 1024, 16);
  if (!disk.mounted()) GTEST_SKIP() << "no tmpfs can be mounted here";
  // Settings of the last run that all but fill one block of 4096 bytes: this run's, with its
  // recents, need a second one.
  writeStatisticsOpenConfig();
  Ref<JSKCFrame> seeded = config();
  const std::string key = "kept.by.the.last.run";
  (void)seeded->store(JSKCString::stringWithString(""), key);
  writeConfig(*seeded);
  (void)seeded->store(JSKCString::stringWithString(std::string(4090 - fileText(configPath()).size(), 'k')), key);
  writeConfig(*seeded);
  const std::string before = fileText(configPath());
  ASSERT_EQ(before.size(), 4090u);

  ScreenRect window;
  auto program = startDemo(&window);
  ASSERT_FALSE(HasFailure());
  ASSERT_TRUE(disk.fill());
  (void)capture("ending-on-a-full-disk", &window, drawnAt(window, 40, 150));
  ASSERT_TRUE(program->signal(SIGTERM));
  ASSERT_EQ(program->waitForExit(), 0) << program->output();
  EXPECT_NE(program->output().find("the settings are not saved"), std::string::npos) << program->output();
  EXPECT_NE(program->output().find("No space left on device"), std::string::npos) << program->output();
  EXPECT_EQ(fileText(configPath()), before) << "the settings of the last run were damaged";
}

// SIGTERM while a solution of two thousand processors loads, its last processor slow to start:
// the program ends without waiting for the load (waiting would take 30 s), says so, and writes
// its settings first. (How ending time grows with the processors is measured in bench/substrate.)
TEST_F(WorkbenchEndingTest, SIGTERMDuringTheLoadOfManyProcessorsEndsWithoutWaitingForIt) {
  std::string text = R"json({"modules": ["zrnprobes"], "processors": [)json";
  for (int i = 0; i < 2000; ++i) text += R"json({"class": "ZRNCProbe", "label": "many"}, )json";
  text += R"json({"class": "ZRNCProbe", "label": "lingerer", "properties": {"linger": 30}}]})json";
  const std::string many = writeSolution("many.json", text.c_str());
  auto program = start({many});
  ASSERT_TRUE(program->waitForOutput("lingerer : lingering 30 s in its attach hook")) << program->output();
  ScreenRect window;
  ASSERT_TRUE(WorkbenchFindWindow("vesko", &window));
  (void)capture("ending-during-a-load", &window, drawnAt(window, 78, 13));
  ASSERT_TRUE(program->signal(SIGTERM));
  ASSERT_EQ(program->waitForExit(std::chrono::seconds(20)), 0) << program->output();
  EXPECT_NE(program->output().find("vesko : ending without waiting for the load of " + many), std::string::npos)
      << program->output();
  EXPECT_TRUE(config()->frameForLabel("ui.stats.ctm")) << "the settings were not written";
}

// Whether the process is there and has not ended (a zombie has).
bool running(pid_t pid) {
  std::string stat;
  if (!LLKFReadFile(("/proc/" + std::to_string(pid) + "/stat").c_str(), stat)) return false;
  const size_t name = stat.rfind(')');
  return name != std::string::npos && name + 2 < stat.size() && stat[name + 2] != 'Z';
}

// Whether the process holds open a file of the folder other than the one named (a file being
// written there, named or not).
bool writesInto(pid_t pid, const std::string& folder, const std::string& besides) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
    const std::string file = std::filesystem::read_symlink(entry.path(), error).string();
    if (!error && file.starts_with(folder + "/") && file != besides) return true;
  }
  return false;
}

// A kill -9 while the settings are written at the end (a large file takes a while): the last
// run's file stays whole and nothing else is left in the folder. What a cut save left on a file
// system that must name the file it writes is removed at the next start, and nothing of the
// user's; the folder is listed after each step.
TEST_F(WorkbenchEndingTest, AKillWhileTheSettingsAreWrittenLeavesNothingBesideThem) {
  writeStatisticsOpenConfig();
  Ref<JSKCFrame> seeded = config();
  (void)seeded->store(JSKCString::stringWithString(std::string(size_t{7} << 20, 's')), "large");
  writeConfig(*seeded);
  const std::string before = fileText(configPath()), folder = settings.path() + "/vesko";

  ScreenRect window;
  auto program = start({});
  ASSERT_TRUE(WorkbenchFindWindow("vesko", &window));
  (void)capture("ending-killed-while-saving", &window, drawnAt(window, 40, 150));
  ASSERT_TRUE(program->signal(SIGTERM));
  bool writing = false;
  while (!writing && running(program->pid())) writing = writesInto(program->pid(), folder, configPath());
  ASSERT_TRUE(writing) << "the program ended before its settings could be caught being written";
  ASSERT_TRUE(program->signal(SIGKILL));
  (void)program->waitForExit();
  EXPECT_EQ(namesIn(folder), std::vector<std::string>{"config.json"});
  EXPECT_TRUE(fileText(configPath()) == before) << "the last run's settings are not whole";

  // Left by a save cut short where files cannot be made without a name, and the user's own copy.
  std::ofstream(folder + "/.config.json.part-Cut123") << "{\"cut";
  std::ofstream(folder + "/config.json.backup") << "{}";
  program = start({});
  ASSERT_TRUE(WorkbenchFindWindow("vesko", &window));
  ASSERT_TRUE(program->waitForOutput("removed 1 unfinished copy of " + configPath())) << program->output();
  ASSERT_TRUE(program->signal(SIGTERM));
  EXPECT_EQ(program->waitForExit(), 0) << program->output();
  EXPECT_EQ(namesIn(folder), (std::vector<std::string>{"config.json", "config.json.backup"}));
  EXPECT_EQ(config()->fetchForLabel("large")->asString()->string().size(), size_t{7} << 20);
}

// Settings kept in a folder of the user's own and linked into place: a session's change is
// written into the file the link leads to, and the link stays. A link that leads round in a loop
// is said as other settings that cannot be used are, set aside and replaced at the end.
TEST_F(WorkbenchEndingTest, ALinkedSettingsFileIsWrittenThroughItsLink) {
  const std::string dotfiles = data.path() + "/dotfiles", kept = dotfiles + "/vesko.json";
  std::filesystem::create_directories(dotfiles);
  std::filesystem::create_directories(settings.path() + "/vesko");
  writeStatisticsOpenConfig();
  std::filesystem::rename(configPath(), kept);
  std::filesystem::create_symlink(std::filesystem::relative(kept, settings.path() + "/vesko"), configPath());
  ASSERT_EQ(fileText(configPath()), fileText(kept));

  ScreenRect window;
  auto program = startDemo(&window);  // loading the demonstration adds it to the recents
  ASSERT_FALSE(HasFailure());
  (void)capture("ending-linked-settings", &window, drawnAt(window, 40, 150));
  ASSERT_TRUE(program->signal(SIGTERM));
  ASSERT_EQ(program->waitForExit(), 0) << program->output();
  EXPECT_TRUE(std::filesystem::is_symlink(configPath())) << "the link was replaced by a file";
  EXPECT_EQ(recents(), std::vector<std::string>{demo}) << program->output();
  Ref<JSKCFrame> saved = QELFApplicationReadConfig(kept.c_str());
  ASSERT_TRUE(saved->frameForLabel("ui.stats.ctm"));
  EXPECT_TRUE(saved->frameForLabel("ui.stats.ctm")->boolForLabel("visible", false));
  EXPECT_EQ(namesIn(dotfiles), std::vector<std::string>{"vesko.json"});

  std::filesystem::remove(configPath());
  std::filesystem::create_symlink("config.json", configPath());
  program = start({});
  ASSERT_TRUE(WorkbenchFindWindow("vesko", &window));
  EXPECT_TRUE(
      program->waitForOutput("is a symbolic link that leads round in a loop); this session starts from the "
                             "defaults; the file is kept as " +
                             configPath() + ".unreadable"))
      << program->output();
  (void)capture("ending-settings-link-loop", &window, drawnAt(window, 78, 13));
  ASSERT_TRUE(program->signal(SIGTERM));
  EXPECT_EQ(program->waitForExit(), 0) << program->output();
  EXPECT_TRUE(std::filesystem::is_symlink(configPath() + ".unreadable"));
  EXPECT_TRUE(config()->frameForLabel("ui.window")) << "this session's settings are saved in its place";
}

}  // namespace
