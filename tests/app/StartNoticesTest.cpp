// What the real program says as its window opens, started as `scripts/run` starts it (a solution
// named, no layout): a data folder that cannot hold samples stays readable in the status label
// above what the solution's load says, until the person acts; a saved "data.path" that names no
// folder is said with what stands there; a solution file that is missing is said with whether a
// solution runs.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/app/WorkbenchFixture.h"

namespace {

namespace fs = std::filesystem;

// A line of text in the status label: its rows and how far right its text reaches.
struct TextLine {
  int top = 0, bottom = 0, right = 0;
};

// The lines of text along the window's bottom edge, where the status label lies (nothing else is
// open there), top to bottom: bands of rows holding pixels of another colour than the window's
// bottom-right corner.
std::vector<TextLine> statusLines(const std::vector<uint8_t>& rgb, const ScreenRect& window) {
  auto at = [&](int x, int y) { return &rgb[(static_cast<size_t>(y) * window.w + x) * 3]; };
  const uint8_t* background = at(window.w - 2, window.h - 2);
  std::vector<TextLine> lines;
  bool inLine = false;
  for (int y = window.h - 120; y < window.h; ++y) {
    int right = -1;
    for (int x = 0; x < window.w; ++x)
      if (std::memcmp(at(x, y), background, 3) != 0) right = x;
    if (right < 0) {
      inLine = false;
      continue;
    }
    if (!inLine) lines.push_back({y, y, right});
    inLine = true;
    lines.back().bottom = y;
    lines.back().right = std::max(lines.back().right, right);
  }
  return lines;
}

class StartNoticesTest : public WorkbenchFixture {
protected:
  void writeDataPath(const std::string& path) const {
    Ref<JSKCFrame> seeded = JSKCFrame::frame();
    (void)seeded->storeString(path, "data.path");
    writeConfig(*seeded);
  }
  std::string vision = sourcePath("etc/vesko/vision.json");
};

// The data folder's "qav/peri" is a file (which stops even root, whom permission bits do not):
// the notice is said at start, the vision solution loads and says "Loaded vision.json", and both
// are in the status label, the notice above; a click lets the notice go.
TEST_F(StartNoticesTest, TheDataFolderNoticeStaysAboveTheLoadsStatusUntilThePersonActs) {
  const std::string blocked = data.path() + "/blocked";
  fs::create_directories(blocked + "/qav");
  std::fclose(std::fopen((blocked + "/qav/peri").c_str(), "w"));
  writeDataPath(blocked);
  auto program = start({vision});
  ASSERT_TRUE(program->started());
  const std::string notice = "The data folder " + blocked + " cannot hold samples: " + blocked +
                             "/qav/peri cannot be made: Not a directory";
  ASSERT_TRUE(program->waitForOutput("vesko : " + notice)) << program->output();
  ASSERT_TRUE(program->waitForOutput("vesko : loaded " + vision)) << program->output();

  // The notice, long enough to reach across most of the window, over the load's short last word.
  ScreenRect window;
  auto bothShown = [&](const std::vector<uint8_t>& rgb) {
    const std::vector<TextLine> lines = statusLines(rgb, window);
    return lines.size() >= 2 && lines.front().right > window.w / 2 && lines.back().right < window.w / 2;
  };
  std::vector<uint8_t> shown = capture("start-notice-held", &window, bothShown);
  EXPECT_TRUE(bothShown(shown)) << "the notice is hidden by the load's status";

  // Any click lets it go: the load's status alone is left.
  ASSERT_TRUE(click(window, window.w / 2, window.h / 2));
  auto loadAlone = [&](const std::vector<uint8_t>& rgb) {
    const std::vector<TextLine> lines = statusLines(rgb, window);
    return lines.size() == 1 && lines.front().right < window.w / 2;
  };
  shown = capture("start-notice-let-go", &window, loadAlone);
  EXPECT_TRUE(loadAlone(shown)) << "the notice stays after the person acted";
  ASSERT_TRUE(program->signal(SIGINT));
  EXPECT_EQ(program->waitForExit(), 0) << program->output();
}

// A saved "data.path" that names no folder is said at start with what stands there, and is
// asked for again; an empty one is said with its key and dropped.
TEST_F(StartNoticesTest, ADataPathThatIsNoFolderIsSaidWithWhatStandsThere) {
  const std::string file = data.path() + "/a-file", loop = data.path() + "/loop", dangling = data.path() + "/dangling";
  std::fclose(std::fopen(file.c_str(), "w"));
  fs::create_symlink(loop, loop);
  fs::create_symlink(data.path() + "/nowhere", dangling);
  const struct {
    const char* name;
    std::string saved, said;
  } cases[] = {
      {"a file", file, "The data folder " + file + " cannot hold samples: " + file + " is a file, not a folder"},
      {"a file named as a folder", file + "/",
       "The data folder " + file + "/ cannot hold samples: " + file + "/ is a file, not a folder"},
      {"a path through a file", file + "/data",
       "The data folder " + file + "/data cannot hold samples: " + file + "/data cannot be reached: " + file +
           " is a file"},
      {"a link loop", loop,
       "The data folder " + loop + " cannot hold samples: " + loop + " is a link that leads round in a loop"},
      {"a link to nothing", dangling,
       "The data folder " + dangling + " cannot hold samples: " + dangling + " is a link to " + data.path() +
           "/nowhere, which does not exist"},
      {"a folder that is gone", data.path() + "/gone", "The data folder " + data.path() + "/gone no longer exists"},
      {"empty", "", "the saved settings have a \"data.path\" that is empty; it is dropped"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeDataPath(c.saved);
    auto program = start({vision});
    ASSERT_TRUE(program->started());
    EXPECT_TRUE(program->waitForOutput("vesko : " + c.said)) << program->output();
    ASSERT_TRUE(program->waitForOutput("vesko : loaded " + vision)) << program->output();
    ScreenRect window;
    (void)capture((std::string("start-data-path-") + c.name).c_str(), &window);
    ASSERT_TRUE(program->signal(SIGINT));
    EXPECT_EQ(program->waitForExit(), 0) << program->output();
    // Only a folder with nothing in its place is said to be gone.
    if (c.saved != data.path() + "/gone") {
      EXPECT_EQ(program->output().find("no longer exists"), std::string::npos) << program->output();
    }
  }
}

// How far right the data folder dialog's title text reaches in the default window, where the
// dialog fills the height and its title bar lies along the window's top edge: in the rows of the
// title, the last pixel left of the bar's right end that differs from the bar's colour there
// (the title is centred, so a longer one reaches further right); -1 when none does.
int titleTextRight(const std::vector<uint8_t>& rgb, const ScreenRect& window) {
  auto at = [&](int x, int y) { return &rgb[(static_cast<size_t>(y) * window.w + x) * 3]; };
  const int barEnd = window.w / 2 + 216;
  int right = -1;
  for (int y = 3; y < 18; ++y)
    for (int x = barEnd - 1; x > window.w / 2; --x)
      if (std::memcmp(at(x, y), at(barEnd, y), 3) != 0) {
        right = std::max(right, x);
        break;
      }
  return right;
}

// A saved "data.path" that names a file, in the default 640 × 480 window: the data folder dialog
// that asks again says the cause in its own title (the window's status label, which also says
// it, lies under the dialog): told of a file with a longer name, the title is longer.
TEST_F(StartNoticesTest, TheDataFolderDialogSaysTheCauseInItsTitle) {
  int rights[2] = {-1, -1};
  const char* names[2] = {"a-file", "a-file-longer"};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(names[i]);
    const std::string file = data.path() + "/" + names[i];
    std::fclose(std::fopen(file.c_str(), "w"));
    writeDataPath(file);
    auto program = start({vision});
    ASSERT_TRUE(program->started());
    ASSERT_TRUE(program->waitForOutput("vesko : loaded " + vision)) << program->output();
    ScreenRect window;
    auto titled = [&](const std::vector<uint8_t>& rgb) { return titleTextRight(rgb, window) >= 0; };
    const std::vector<uint8_t> shown =
        capture((std::string("start-data-dialog-cause-") + names[i]).c_str(), &window, titled);
    ASSERT_EQ(window.w, 640);
    ASSERT_EQ(window.h, 480);
    rights[i] = titleTextRight(shown, window);
    ASSERT_TRUE(program->signal(SIGINT));
    EXPECT_EQ(program->waitForExit(), 0) << program->output();
  }
  EXPECT_GE(rights[0], 0) << "no title read";
  EXPECT_GT(rights[1], rights[0] + 10) << "the title does not name the file that stands in the way";
}

// A solution named on the command line that is missing: said with whether a solution runs, as
// every failed load is.
TEST_F(StartNoticesTest, AMissingSolutionFileIsSaidWithWhetherASolutionRuns) {
  const std::string missing = data.path() + "/nope.json";
  auto program = start({missing});
  ASSERT_TRUE(program->started());
  EXPECT_TRUE(program->waitForOutput("vesko : Cannot load " + missing + ": no such file. No solution is running."))
      << program->output();
  ScreenRect window;
  (void)capture("start-missing-solution", &window);
  ASSERT_TRUE(program->signal(SIGINT));
  EXPECT_EQ(program->waitForExit(), 0) << program->output();
}

}  // namespace
