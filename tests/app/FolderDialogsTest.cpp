// The folder dialogs of the real program under real X input (xdotool, a person's pace): each
// opens where the folder it changes is now, a double click on ".." goes up one level, and the
// data-folder dialog that comes up by itself for a folder that has gone says so in its title.
// What is picked is read back from the settings the program saves; screenshots go under the
// build folder.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/app/WorkbenchFixture.h"

namespace {

class FolderDialogsTest : public WorkbenchFixture {
protected:
  // A dialog holding a folder picker is centred in the window; its parts, from its top left.
  struct Dialog {
    int left, top;
    ScreenRect title() const { return {left + 24, top + 3, 392, 14}; }
    ScreenRect upRow() const { return {left + 5, top + 50, 40, 14}; }
    int upX() const { return left + 10; }
    int upY() const { return top + 57; }
    int selectX() const { return left + 333; }
    int cancelX() const { return left + 396; }
    int buttonsY() const { return top + 466; }
  };
  static Dialog dialogIn(const ScreenRect& window) { return {window.w / 2 - 220, window.h / 2 - 247}; }

  // Some pixel of the area is bright: text is drawn there.
  static bool inkIn(const std::vector<uint8_t>& rgb, const ScreenRect& window, const ScreenRect& area) {
    for (int y = area.y; y < area.y + area.h; ++y)
      for (int x = area.x; x < area.x + area.w; ++x) {
        const uint8_t* p = &rgb[(static_cast<size_t>(y) * window.w + x) * 3];
        if (p[0] > 110 && p[1] > 110 && p[2] > 110) return true;
      }
    return false;
  }
  // How wide the text in the area is: from its first column with ink to its last (dim or bright
  // ink alike: a title is drawn brighter while the pointer is over its dialog); 0 without ink.
  static int inkWidth(const std::vector<uint8_t>& rgb, const ScreenRect& window, const ScreenRect& area) {
    int first = -1, last = -1;
    for (int x = area.x; x < area.x + area.w; ++x)
      for (int y = area.y; y < area.y + area.h; ++y) {
        const uint8_t* p = &rgb[(static_cast<size_t>(y) * window.w + x) * 3];
        if (p[0] > 40 && p[1] > 40 && p[2] > 40) {
          if (first < 0) first = x;
          last = x;
          break;
        }
      }
    return first < 0 ? 0 : last - first + 1;
  }
  // Settings with the window at the size of the demonstration's layout, and the data folder.
  void writeSettings(const std::string& dataFolder) const {
    Ref<JSKCFrame> seeded = JSKCFrame::frame();
    Ref<JSKCFrame> frame = JSKCFrame::frame();
    (void)OGL::storeSize(*frame, {1290, 720}, "size");
    (void)seeded->store(frame, "ui.window");
    (void)seeded->storeString(dataFolder, "data.path");
    writeConfig(*seeded);
  }
  // Commands > Reset data path, by still clicks; the window once the dialog's ".." row is drawn.
  std::vector<uint8_t> openDataDialog(ScreenRect* window, const char* name) {
    EXPECT_TRUE(clickUntilChanged(window, 78, 13, {64, 30, 40, 20}, "folders-commands-menu"));
    const Dialog dialog = dialogIn(*window);
    EXPECT_TRUE(clickUntilChanged(window, 100, 178, dialog.title(), name));
    return capture(name, window, [&](const std::vector<uint8_t>& rgb) { return inkIn(rgb, *window, dialog.upRow()); });
  }
  // "Select" of the dialog, then the window until the dialog is gone.
  void select(ScreenRect* window, const char* name) {
    const Dialog dialog = dialogIn(*window);
    ASSERT_TRUE(input(moveTo(dialog.selectX(), dialog.buttonsY()) + " click 1"));
    (void)capture(name, window, [&](const std::vector<uint8_t>& rgb) { return !inkIn(rgb, *window, dialog.upRow()); });
  }
  std::string savedDataPath() const { return config()->stringForLabel("data.path", ""); }
};

// The data-folder dialog opens at the data folder in use; a double click on its ".." row (the
// pointer resting there first, so that the row is highlighted) opens the folder above once, and
// "Select" picks it.
TEST_F(FolderDialogsTest, TheDataFolderDialogOpensAtTheDataFolderAndADoubleClickOnDotDotGoesUpOnce) {
  const std::string run = data.path() + "/a/b/c/run1";
  std::filesystem::create_directories(run);
  writeSettings(run);
  auto program = start({});
  ScreenRect window;
  ASSERT_TRUE(WorkbenchFindWindow("vesko", &window));
  (void)capture("folders-at-rest", &window, drawnAt(window, 18, 13));
  (void)openDataDialog(&window, "folders-data-dialog");
  const Dialog dialog = dialogIn(window);
  ASSERT_TRUE(input(moveTo(dialog.upX(), dialog.upY()) + " sleep 0.2 click --repeat 2 --delay 90 1"));
  // The folder above is listed (its ".." row drawn again) before it is picked.
  (void)capture("folders-data-dialog-up", &window,
                [&](const std::vector<uint8_t>& rgb) { return inkIn(rgb, window, dialog.upRow()); });
  select(&window, "folders-data-picked");
  ASSERT_TRUE(program->signal(SIGTERM));
  ASSERT_EQ(program->waitForExit(), 0) << program->output();
  EXPECT_EQ(savedDataPath(), data.path() + "/a/b/c") << program->output();
}

// A saved data folder that has gone: the dialog comes up by itself at the folder above it that
// still is, titled otherwise than the dialog the user asks for (it says why it came up), even
// while a solution loads and the status label tells of the load.
TEST_F(FolderDialogsTest, AGoneDataFolderIsAskedForWhereItWasAndItsDialogSaysWhy) {
  std::filesystem::create_directories(data.path() + "/a/b");
  writeSettings(data.path() + "/a/b/gone");
  const std::string empty = writeSolution("empty.json", "{\"processors\": []}");
  auto program = start({empty});
  ASSERT_TRUE(program->waitForOutput("loaded " + empty)) << program->output();
  ScreenRect window;
  ASSERT_TRUE(WorkbenchFindWindow("vesko", &window));
  const Dialog dialog = dialogIn(window);
  const std::vector<uint8_t> byItself = capture(
      "folders-gone-dialog", &window, [&](const std::vector<uint8_t>& rgb) { return inkIn(rgb, window, dialog.upRow()); });
  select(&window, "folders-gone-picked");
  const std::vector<uint8_t> asked = openDataDialog(&window, "folders-asked-dialog");
  const int saidWhy = inkWidth(byItself, window, dialog.title()), plain = inkWidth(asked, window, dialog.title());
  EXPECT_GT(plain, 100) << "no title read";
  EXPECT_GT(saidWhy, plain + 40) << "the dialog that came up by itself says no more than the one asked for";
  ASSERT_TRUE(input(moveTo(dialog.cancelX(), dialog.buttonsY()) + " click 1"));
  ASSERT_TRUE(program->signal(SIGTERM));
  ASSERT_EQ(program->waitForExit(), 0) << program->output();
  EXPECT_EQ(savedDataPath(), data.path() + "/a/b") << program->output();
}

// The COCO feed's "Set source folder" opens its dialog at the source in use, or at the folder
// above it that still is when it has gone: "Select" at once keeps that folder.
TEST_F(FolderDialogsTest, TheSourceDialogOpensAtTheSourceOrWhereItWas) {
  std::filesystem::create_directories(data.path() + "/x/coco");
  struct Case {
    const char* name;
    std::string source, picked;
  };
  const Case cases[] = {
      {"the source in use", data.path() + "/x/coco", data.path() + "/x/coco"},
      {"a source that has gone", data.path() + "/x/gone", data.path() + "/x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeSettings(data.path());
    Ref<JSKCFrame> seeded = config();
    Ref<JSKCFrame> feed = JSKCFrame::frame();
    (void)feed->storeBool(true, "visible");
    (void)OGL::storePoint(*feed, {700, 400}, "position");
    (void)feed->storeString(c.source, "src.path");
    (void)seeded->store(feed, "ui.cocofeed");
    writeConfig(*seeded);
    auto program = start({});
    ScreenRect window;
    ASSERT_TRUE(WorkbenchFindWindow("vesko", &window));
    (void)capture("folders-source-at-rest", &window, drawnAt(window, 757, 440));
    const Dialog dialog = dialogIn(window);
    EXPECT_TRUE(clickUntilChanged(&window, 757, 440, dialog.title(), "folders-source-dialog"));
    (void)capture("folders-source-dialog", &window,
                  [&](const std::vector<uint8_t>& rgb) { return inkIn(rgb, window, dialog.upRow()); });
    select(&window, "folders-source-picked");
    ASSERT_TRUE(program->signal(SIGTERM));
    ASSERT_EQ(program->waitForExit(), 0) << program->output();
    Ref<JSKCFrame> saved = config()->frameForLabel("ui.cocofeed");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->stringForLabel("src.path", ""), c.picked) << program->output();
  }
}

}  // namespace
