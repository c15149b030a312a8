// The copy that a save into config.json itself keeps beside it (.config.json.kept), with the real
// program: it finishes a save that was cut short, and nothing else. A copy beside a whole
// config.json (an older save's, or anything else standing at that name) is never applied: the
// person's settings are used and kept byte for byte, the copy is set aside under a free name and
// that is said. Screenshots go under the build folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/app/WorkbenchFixture.h"

namespace {

class SettingsCopyTest : public WorkbenchFixture {
protected:
  // The settings as the program itself writes them, its window 1234 wide and the statistics view
  // open: started on them once and ended, so that a later start and end keeps them byte for byte.
  std::string ownSettings() {
    Ref<JSKCFrame> seeded = JSKCFrame::frame(), frame = JSKCFrame::frame(), stats = JSKCFrame::frame();
    (void)OGL::storeSize(*frame, {1234, 700}, "size");
    (void)seeded->store(frame, "ui.window");
    (void)stats->storeBool(true, "visible");
    (void)OGL::storePoint(*stats, {30, 140}, "position");
    (void)seeded->store(stats, "ui.stats.ctm");
    writeConfig(*seeded);
    auto program = start({});
    ScreenRect window;
    EXPECT_TRUE(WorkbenchFindWindow("vesko", &window));
    EXPECT_TRUE(program->signal(SIGTERM));
    EXPECT_EQ(program->waitForExit(), 0) << program->output();
    return fileText(configPath());
  }
  // A check for capture: the statistics view is drawn (the settings were read) and the status
  // label along the bottom edge shows a line (pixels of another colour than the corner's).
  static std::function<bool(const std::vector<uint8_t>&)> readAndSaid(const ScreenRect& window) {
    return [&window](const std::vector<uint8_t>& rgb) {
      auto at = [&](int x, int y) { return &rgb[(static_cast<size_t>(y) * window.w + x) * 3]; };
      bool said = false;
      for (int y = window.h - 16; y < window.h && !said; ++y)
        for (int x = 0; x < window.w / 2 && !said; ++x) said = std::memcmp(at(x, y), at(window.w - 2, window.h - 2), 3) != 0;
      return said && drawnAt(window, 40, 150)(rgb);
    };
  }
  std::string folder() const { return settings.path() + "/vesko"; }
  std::string copyPath() const { return folder() + "/.config.json.kept"; }
  // The settings written as a file of their own (a whole copy, a cut one).
  void writeFile(const std::string& path, const std::string& text) const {
    ASSERT_TRUE(LLKFWriteFileAtomically(path.c_str(), text.data(), text.size()));
  }
};

// A copy of every kind but a save's own beside whole settings: an older whole save (the person
// edited config.json after a kill), an empty one, a cut one, one past the 8 MiB the settings may
// have, a link to nothing, links in a loop, a folder, a FIFO. The window opens as config.json says,
// the cause is said, config.json is the same byte for byte after the end, and the copy is kept,
// as it was, under a name of its own.
TEST_F(SettingsCopyTest, ACopyBesideWholeSettingsIsNeverAppliedAndIsSetAsideAndSaid) {
  const std::string own = ownSettings();
  ASSERT_FALSE(own.empty());
  std::string older = own;
  ASSERT_NE(older.find("1234"), std::string::npos) << older;
  older.replace(older.find("1234"), 4, "900");
  struct Case {
    const char* name;
    std::function<void()> make;
    const char* said;
  };
  const Case cases[] = {
      {"older", [&] { writeFile(copyPath(), older); }, "the file reads whole, so no save into it was cut short"},
      {"empty", [&] { writeFile(copyPath(), ""); }, "it is empty"},
      {"cut", [&] { writeFile(copyPath(), own.substr(0, 50)); }, "it is not whole (not JSON at line"},
      {"9-MiB", [&] { writeFile(copyPath(), "{\"pad\": \"" + std::string(size_t{9} << 20, 'x') + "\"}"); },
       "it is larger than 8 MiB"},
      {"link-to-nothing", [&] { std::filesystem::create_symlink("gone/settings.json", copyPath()); },
       "it is a symbolic link whose target is missing"},
      {"link-loop", [&] { std::filesystem::create_symlink(".config.json.kept", copyPath()); },
       "it is a symbolic link that leads round in a loop"},
      {"folder", [&] { std::filesystem::create_directory(copyPath()); }, "it is a folder"},
      {"fifo", [&] { ASSERT_EQ(mkfifo(copyPath().c_str(), 0600), 0); }, "it is a FIFO"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(folder());
    std::filesystem::create_directories(folder());
    writeFile(configPath(), own);
    c.make();
    struct stat copied {};
    ASSERT_EQ(lstat(copyPath().c_str(), &copied), 0);

    auto program = start({});
    ScreenRect window;
    ASSERT_TRUE(WorkbenchFindWindow("vesko", &window));
    EXPECT_EQ(window.w, 1234) << "the window opens as config.json says";
    // The status says it; the statistics view shows that the settings were read.
    EXPECT_TRUE(readAndSaid(window)(capture(("settings-copy-" + std::string(c.name)).c_str(), &window, readAndSaid(window))));
    ASSERT_TRUE(program->signal(SIGTERM));
    ASSERT_EQ(program->waitForExit(), 0) << program->output();
    for (const std::string& said : {copyPath() + " is not written into " + configPath() + ": " + c.said,
                                    "; it is kept as " + copyPath() + ".unused"}) {
      EXPECT_NE(program->output().find(said), std::string::npos) << said << "\n" << program->output();
    }
    EXPECT_EQ(program->output().find("cannot be used"), std::string::npos) << program->output();
    EXPECT_EQ(fileText(configPath()), own) << "config.json is kept byte for byte";
    struct stat aside {};
    EXPECT_TRUE(lstat((copyPath() + ".unused").c_str(), &aside) == 0 && aside.st_ino == copied.st_ino)
        << "the copy is kept as it was";
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(copyPath())));
  }
}

// A save into config.json cut short left it cut, or empty, with the whole text kept beside it: the
// start finishes it from the copy, the settings come back and the copy goes.
TEST_F(SettingsCopyTest, ASaveCutShortIsFinishedFromTheCopy) {
  const std::string own = ownSettings();
  ASSERT_FALSE(own.empty());
  for (const std::string& cut : {own.substr(0, own.size() / 2), std::string()}) {
    SCOPED_TRACE(cut.size());
    writeFile(configPath(), cut);
    writeFile(copyPath(), own);
    auto program = start({});
    ScreenRect window;
    ASSERT_TRUE(WorkbenchFindWindow("vesko", &window));
    EXPECT_EQ(window.w, 1234);
    EXPECT_TRUE(drawnAt(window, 40, 150)(capture("settings-copy-finished", &window, drawnAt(window, 40, 150))));
    ASSERT_TRUE(program->signal(SIGTERM));
    ASSERT_EQ(program->waitForExit(), 0) << program->output();
    EXPECT_NE(program->output().find("a save into " + configPath() + " that was cut short is finished from " + copyPath()),
              std::string::npos)
        << program->output();
    EXPECT_EQ(program->output().find("cannot be used"), std::string::npos) << program->output();
    EXPECT_EQ(fileText(configPath()), own);
    EXPECT_EQ(namesIn(folder()), std::vector<std::string>{"config.json"});
  }
}

}  // namespace
