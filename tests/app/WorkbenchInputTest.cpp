// Real input at a person's pace, answered in its frame: the real program under real X input
// (xdotool), its window read back. The program runs an empty solution in the demonstration's
// layout, so that nothing changes by itself and the window comes to rest between the inputs.
// Screenshots go under the build folder.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "tests/app/WorkbenchFixture.h"
#include "ui/gl/OGLFValueCoding.h"

namespace {

class WorkbenchInputTest : public WorkbenchFixture {
protected:
  // A home folder of the person's own, made empty, for the pick dialogs to open at.
  std::string personsHome() const {
    const std::string home = data.path() + "/home/person";
    std::filesystem::create_directories(home);
    return home;
  }
  // The window with its views drawn, at rest once nothing is done to it.
  std::unique_ptr<WorkbenchProcess> startAtRest(ScreenRect* window, const std::vector<std::string>& environment = {}) {
    const std::string empty = writeSolution("empty.json", "{\"processors\": []}");
    auto program = start({"--layout", sourcePath("etc/layouts/demo.json"), empty}, environment);
    EXPECT_TRUE(program->waitForOutput("loaded " + empty)) << program->output();
    (void)capture("input-at-rest", window, drawnAt(*window, 18, 13));
    return program;
  }
  // What the window shows after a still click at the point, once it is what the check wants (the
  // pointer is not moved afterwards: no other input wakes the window), saved as name.png when it
  // never is.
  std::vector<uint8_t> afterStillClick(const ScreenRect& window, int x, int y, const char* name,
                                       const std::function<bool(const std::vector<uint8_t>&)>& shows) {
    EXPECT_TRUE(input(moveTo(x, y) + " click 1"));
    std::vector<uint8_t> shown = WorkbenchGrabUntil(window, shows);
    if (!shows(shown)) (void)WorkbenchSavePNG(shown, window, std::string(VESKO_SCREENSHOT_DIR) + "/" + name + ".png");
    return shown;
  }
  // A click on the background, then time for the window to come to rest.
  static bool clickBackgroundAndRest() { return input(moveTo(1470, 650) + " click 1 sleep 0.6"); }
};

// A still click on each title of the menu bar, with the window at rest: its menu is drawn below
// the title, every time.
TEST_F(WorkbenchInputTest, AStillClickOnEachMenuTitleDrawsItsMenu) {
  ScreenRect window;
  auto program = startAtRest(&window);
  ASSERT_FALSE(HasFailure());
  for (int title : {20, 64, 106}) {
    for (int attempt = 1; attempt <= 3; ++attempt) {
      SCOPED_TRACE(testing::Message() << "title at " << title << ", attempt " << attempt);
      ASSERT_TRUE(clickBackgroundAndRest());
      const std::vector<uint8_t> closed = WorkbenchGrab(window);
      // The menu's first entries, below the title and clear of the bar.
      auto menuDrawn = [&](const std::vector<uint8_t>& rgb) {
        return changedIn(rgb, closed, window, {title, 30, 40, 20});
      };
      EXPECT_TRUE(menuDrawn(afterStillClick(window, title, 13, "input-menu-missing", menuDrawn)));
    }
  }
  ASSERT_TRUE(program->signal(SIGTERM));
  ASSERT_EQ(program->waitForExit(), 0) << program->output();
}

// A menu item acts once its highlight is over, with no input after the click: vesko > About
// vesko, chosen by still clicks, draws the about box in the middle of the window.
TEST_F(WorkbenchInputTest, AMenuChoiceMadeByStillClicksIsDrawn) {
  ScreenRect window;
  auto program = startAtRest(&window);
  ASSERT_FALSE(HasFailure());
  for (int attempt = 1; attempt <= 3; ++attempt) {
    SCOPED_TRACE(testing::Message() << "attempt " << attempt);
    ASSERT_TRUE(clickBackgroundAndRest());
    const std::vector<uint8_t> before = WorkbenchGrab(window);
    const ScreenRect middle{window.w / 2 - 20, window.h / 2 - 10, 40, 20};
    auto aboutDrawn = [&](const std::vector<uint8_t>& rgb) { return changedIn(rgb, before, window, middle); };
    auto menuDrawn = [&](const std::vector<uint8_t>& rgb) { return changedIn(rgb, before, window, {20, 30, 40, 20}); };
    ASSERT_TRUE(menuDrawn(afterStillClick(window, 18, 13, "input-about-menu-missing", menuDrawn)));
    EXPECT_TRUE(aboutDrawn(afterStillClick(window, 40, 54, "input-about-missing", aboutDrawn)));
    // The about box goes with a click on its "Okay", 59 pixels below the window's middle (a click
    // elsewhere on it leaves it open).
    ASSERT_TRUE(input(moveTo(window.w / 2, window.h / 2 + 59) + " click 1"));
  }
  ASSERT_TRUE(program->signal(SIGTERM));
  ASSERT_EQ(program->waitForExit(), 0) << program->output();
}

// A flick moves a view: pressed on its title bar, moved 400 pixels and released with no pause
// between the records (all in one frame), the view ends where the button was released. Three
// flicks, each starting where the last one left the view: 400 left, 200 right, 100 left.
TEST_F(WorkbenchInputTest, AFlickMovesAViewToWhereTheButtonWasReleased) {
  ScreenRect window;
  auto program = startAtRest(&window);
  ASSERT_FALSE(HasFailure());
  OGLTPoint at{1380, 374};  // the statistics view, as the layout places it
  for (int distance : {-400, 200, -100}) {
    SCOPED_TRACE(testing::Message() << "flick of " << distance);
    const int x = static_cast<int>(at.x) + 50, y = static_cast<int>(at.y) + 10;  // on its title bar
    ASSERT_TRUE(clickBackgroundAndRest());
    ASSERT_TRUE(input(moveTo(x, y) + " sleep 0.15 mousedown 1 " + moveTo(x + distance, y) + " mouseup 1 sleep 0.3"));
    at.x += static_cast<float>(distance);
  }
  ASSERT_TRUE(program->signal(SIGTERM));
  ASSERT_EQ(program->waitForExit(), 0) << program->output();
  Ref<JSKCFrame> saved = config()->frameForLabel("ui.stats.ctm");
  ASSERT_TRUE(saved);
  const OGLTPoint place = OGL::pointForLabel(*saved, "position", {-1, -1});
  EXPECT_EQ(place.x, at.x);
  EXPECT_EQ(place.y, at.y);
}

// Escape closes the open menu or dialog wherever the pointer rests: a view's ≡ menu with the
// pointer still on the ≡ button, a menu of the menu bar with the pointer over a view, the About
// box with the pointer on it and away from it, and the solution pick dialog. Each is opened by
// still clicks; what it covered comes back.
TEST_F(WorkbenchInputTest, EscapeClosesTheOpenMenuOrDialogWhereverThePointerIs) {
  ScreenRect window;
  auto program = startAtRest(&window);
  ASSERT_FALSE(HasFailure());
  struct Click {
    int x, y;
    ScreenRect shows;  // where the click's menu or dialog is drawn
  };
  struct Case {
    const char* name;
    std::vector<Click> clicks;
    int restX, restY;  // where the pointer rests for Escape
  };
  const ScreenRect middle{window.w / 2 - 20, window.h / 2 - 10, 40, 20};
  const Click vesko{18, 13, {20, 30, 40, 20}}, about{40, 54, middle}, commands{64, 13, {64, 30, 40, 20}};
  const Case cases[] = {
      {"the timeline's menu, the pointer on its button", {{682, 385, {680, 400, 60, 20}}}, 682, 385},
      {"a menu of the menu bar, the pointer over a view", {commands}, 300, 200},
      {"the About box, the pointer on it", {vesko, about}, window.w / 2, window.h / 2},
      {"the About box, the pointer away", {vesko, about}, 1200, 650},
      {"the solution pick dialog", {commands, {100, 32, middle}}, 1200, 650},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(clickBackgroundAndRest());
    // What the window shows with the pointer resting where Escape will be pressed: the views
    // under the pointer are drawn hovered.
    ASSERT_TRUE(input(moveTo(c.restX, c.restY) + " sleep 0.6"));
    const std::vector<uint8_t> before = WorkbenchGrab(window);
    for (const Click& click : c.clicks) {
      auto drawn = [&](const std::vector<uint8_t>& rgb) { return changedIn(rgb, before, window, click.shows); };
      ASSERT_TRUE(input(moveTo(click.x, click.y) + " click 1"));
      ASSERT_TRUE(drawn(capture("input-escape-opened", &window, drawn)));
    }
    ASSERT_TRUE(input(moveTo(c.restX, c.restY) + " key Escape"));
    const ScreenRect& shown = c.clicks.back().shows;
    auto closed = [&](const std::vector<uint8_t>& rgb) { return !changedIn(rgb, before, window, shown); };
    EXPECT_TRUE(closed(WorkbenchGrabUntil(window, closed, std::chrono::seconds(5))));
    (void)capture("input-escape-closed", &window);
  }
  ASSERT_TRUE(program->signal(SIGTERM));
  ASSERT_EQ(program->waitForExit(), 0) << program->output();
}

// Escape closes what the person sees on top: a menu of the menu bar (and its "Load recent"
// list) opened over the solution pick dialog or over the About box closes, and the dialog stays
// as it was, the pick dialog at the folder walked to; the next Escape closes the dialog. (The
// dialog used to close first, and the menu to stay open.) Every input is a still click or a key
// with the pointer on the menu bar, so that nothing in the dialog is drawn hovered.
TEST_F(WorkbenchInputTest, EscapeClosesAMenuOpenedOverADialogAndLeavesTheDialog) {
  const std::string home = personsHome();
  ScreenRect window;
  auto program = startAtRest(&window, {"HOME=" + home});
  ASSERT_FALSE(HasFailure());
  struct Click {
    int x, y;
    ScreenRect shows;  // where the click's menu, list or dialog is drawn
  };
  const ScreenRect middle{window.w / 2 - 20, window.h / 2 - 10, 40, 20};
  // The pick dialog, centred, its ".." row and the folder it shows.
  const ScreenRect dialog{window.w / 2 - 209, window.h / 2 - 247, 418, 494},
      folder{dialog.x + 4, dialog.y + 24, 300, 12};
  const int upX = dialog.x + 10, upY = dialog.y + 57;
  const Click vesko{18, 13, {20, 30, 40, 20}}, about{40, 54, middle}, commands{78, 13, {64, 30, 40, 20}},
      loadSolution{100, 32, dialog}, loadRecent{100, 76, {200, 70, 60, 20}};
  const std::string rest = moveTo(commands.x, commands.y);
  auto clickShown = [&](const Click& click, const std::string& name) {
    EXPECT_TRUE(clickUntilChanged(&window, click.x, click.y, click.shows, name.c_str()));
  };
  struct Case {
    const char* name;
    std::vector<Click> dialogClicks;  // open the dialog
    bool walkUp;                      // then double click ".." in it
    ScreenRect dialogShows;           // the dialog's area
    std::vector<Click> menuClicks;    // open the menu over it
  };
  const Case cases[] = {
      {"Commands over the pick dialog", {commands, loadSolution}, true, dialog, {commands}},
      {"Load recent over the pick dialog", {commands, loadSolution}, true, dialog, {commands, loadRecent}},
      {"Commands over the About box", {vesko, about}, false, middle, {commands}},
      {"vesko over the About box", {vesko, about}, false, middle, {vesko}},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    const std::string name = "input-escape-over-" + std::to_string(i);
    ASSERT_TRUE(clickBackgroundAndRest());
    for (const Click& click : c.dialogClicks) clickShown(click, name + "-dialog");
    if (c.walkUp) {
      const std::vector<uint8_t> atHome = WorkbenchGrab(window);
      auto walked = [&](const std::vector<uint8_t>& rgb) { return changedIn(rgb, atHome, window, folder); };
      ASSERT_TRUE(input(moveTo(upX, upY) + " sleep 0.2 click --repeat 2 --delay 90 1"));
      ASSERT_TRUE(walked(capture((name + "-walked").c_str(), &window, walked)));
    }
    ASSERT_TRUE(input(rest + " sleep 0.6"));
    const std::vector<uint8_t> withDialog = WorkbenchGrab(window);
    for (const Click& click : c.menuClicks) clickShown(click, name + "-menu");
    ASSERT_TRUE(input(rest + " key Escape"));
    // The menu closes: what it covered comes back, and the dialog is as it was.
    auto menuClosed = [&](const std::vector<uint8_t>& rgb) {
      for (const Click& click : c.menuClicks)
        if (changedIn(rgb, withDialog, window, click.shows)) return false;
      return true;
    };
    const std::vector<uint8_t> afterEscape =
        capture((name + "-escape").c_str(), &window, [&](const std::vector<uint8_t>& rgb) {
          return menuClosed(rgb) || changedIn(rgb, withDialog, window, c.dialogShows);
        });
    EXPECT_TRUE(menuClosed(afterEscape)) << "the menu stays open";
    EXPECT_FALSE(changedIn(afterEscape, withDialog, window, c.dialogShows)) << "the dialog changed or closed";
    // The next Escape closes the dialog.
    ASSERT_TRUE(input(rest + " key Escape"));
    auto dialogClosed = [&](const std::vector<uint8_t>& rgb) {
      return changedIn(rgb, withDialog, window, c.dialogShows);
    };
    EXPECT_TRUE(dialogClosed(capture((name + "-escape-again").c_str(), &window, dialogClosed)));
  }
  ASSERT_TRUE(program->signal(SIGTERM));
  ASSERT_EQ(program->waitForExit(), 0) << program->output();
}

// In a window small enough that the pick dialog reaches under the menu bar, "Commands" opened
// over the dialog lies on top of it and takes the clicks there: a still click on "Load recent",
// where its row lies over the dialog, opens its list, and the dialog stays at the folder it
// shows. The dialog used to lie over the open menu and to take that click (on its ".." row,
// going up to the folder above).
TEST_F(WorkbenchInputTest, AMenuOpenedOverADialogTakesTheClicksOverIt) {
  const std::string empty = writeSolution("empty.json", "{\"processors\": []}");
  Ref<JSKCFrame> seeded = JSKCFrame::frame();
  Ref<JSKCFrame> size = JSKCFrame::frame();
  (void)OGL::storeSize(*size, {700, 500}, "size");
  (void)seeded->store(size, "ui.window");
  writeConfig(*seeded);
  const std::string home = personsHome();
  auto program = start({empty}, {"HOME=" + home});
  ASSERT_TRUE(program->waitForOutput("loaded " + empty)) << program->output();
  ScreenRect window;
  (void)capture("input-menu-over-dialog-0", &window, drawnAt(window, 18, 13));
  ASSERT_EQ(window.w, 700);
  // The dialog's title, and the row below its ".." row: empty in the home folder, "person" in the
  // folder above.
  const ScreenRect commandsList{64, 30, 40, 20}, dialogTitle{window.w / 2 - 60, 5, 120, 12}, secondRow{160, 82, 80, 12};
  auto inkIn = [&](const std::vector<uint8_t>& rgb, const ScreenRect& area) {
    for (int y = area.y; y < area.y + area.h; ++y)
      for (int x = area.x; x < area.x + area.w; ++x) {
        const uint8_t* p = &rgb[(static_cast<size_t>(y) * window.w + x) * 3];
        if (p[0] > 110 && p[1] > 110 && p[2] > 110) return true;
      }
    return false;
  };
  // "Load recent" on the list, where the dialog lies beneath it, and where its list opens.
  const int recentX = 150, recentY = 72;
  const ScreenRect recentList{200, 66, 60, 12};
  ASSERT_TRUE(clickUntilChanged(&window, 78, 13, commandsList, "input-menu-over-dialog-1"));
  ASSERT_TRUE(clickUntilChanged(&window, 100, 32, dialogTitle, "input-menu-over-dialog-2")) << "the pick dialog opens";
  ASSERT_TRUE(clickUntilChanged(&window, 78, 13, commandsList, "input-menu-over-dialog-3"));
  ASSERT_TRUE(clickUntilChanged(&window, recentX, recentY, recentList, "input-menu-over-dialog-4"));
  ASSERT_TRUE(input(moveTo(78, 13) + " sleep 0.6"));
  EXPECT_FALSE(inkIn(capture("input-menu-over-dialog-5", &window), secondRow))
      << "the click went to the dialog beneath";
  ASSERT_TRUE(program->signal(SIGTERM));
  ASSERT_EQ(program->waitForExit(), 0) << program->output();
}

// In a 700 × 500 window with 40 folders in the home folder, "Views" opened over the solution pick
// dialog takes the wheel wherever the pointer is on its list: on an entry, on the separator, on
// the list's border and between two entries, six turns each scroll nothing beneath it (the
// dialog's folder list used to scroll from folder01 to folder32, the menu still open). Beside the
// menu, the wheel scrolls the dialog's list as ever.
TEST_F(WorkbenchInputTest, TheWheelOverAMenuOpenedOverADialogScrollsNothingBeneathIt) {
  const std::string empty = writeSolution("empty.json", "{\"processors\": []}");
  Ref<JSKCFrame> seeded = JSKCFrame::frame();
  Ref<JSKCFrame> size = JSKCFrame::frame();
  (void)OGL::storeSize(*size, {700, 500}, "size");
  (void)seeded->store(size, "ui.window");
  writeConfig(*seeded);
  const std::string home = personsHome();
  for (int i = 1; i <= 40; ++i) {
    const std::string name = (i < 10 ? "folder0" : "folder") + std::to_string(i);
    std::filesystem::create_directory(home + "/" + name);
  }
  auto program = start({empty}, {"HOME=" + home});
  ASSERT_TRUE(program->waitForOutput("loaded " + empty)) << program->output();
  ScreenRect window;
  (void)capture("input-wheel-over-menu-0", &window, drawnAt(window, 18, 13));
  ASSERT_EQ(window.w, 700);
  // The dialog's folder list below the open "Views" list, and that list's last entry, which none
  // of the points below hovers. The entry's part is the one clear of the dialog's border, which
  // dims as the pointer leaves the dialog for "Views", a frame before the click opens the list.
  const ScreenRect folders{146, 190, 100, 240}, viewsList{150, 164, 60, 12};
  ASSERT_TRUE(clickUntilChanged(&window, 78, 13, {64, 30, 40, 20}, "input-wheel-over-menu-1"));
  ASSERT_TRUE(clickUntilChanged(&window, 100, 32, folders, "input-wheel-over-menu-2")) << "the pick dialog opens";
  ASSERT_TRUE(clickUntilChanged(&window, 120, 13, viewsList, "input-wheel-over-menu-3")) << "the Views list opens";
  const std::vector<uint8_t> before = WorkbenchGrab(window);
  // An entry, the separator, the list's left border, between the first two entries.
  const int points[][2] = {{150, 60}, {150, 100}, {107, 80}, {150, 45}};
  for (const auto& [x, y] : points) {
    SCOPED_TRACE(testing::Message() << "the wheel at " << x << ", " << y);
    std::string turns = moveTo(x, y) + " sleep 0.1";
    for (int turn = 0; turn < 6; ++turn) turns += " click 5 sleep 0.03";
    ASSERT_TRUE(input(turns + " sleep 0.3"));
    const std::vector<uint8_t> after = capture("input-wheel-over-menu-4", &window);
    EXPECT_FALSE(changedIn(after, before, window, folders)) << "the dialog's folder list scrolled";
    EXPECT_FALSE(changedIn(after, before, window, viewsList)) << "the menu closed";
  }
  // Beside the menu the wheel is the dialog's.
  ASSERT_TRUE(input(moveTo(196, 300) + " sleep 0.1 click 5 sleep 0.03 click 5"));
  auto scrolled = [&](const std::vector<uint8_t>& rgb) { return changedIn(rgb, before, window, folders); };
  EXPECT_TRUE(scrolled(capture("input-wheel-over-menu-5", &window, scrolled)));
  ASSERT_TRUE(program->signal(SIGTERM));
  ASSERT_EQ(program->waitForExit(), 0) << program->output();
}

// A menu entry whose dialog is open brings it to the front: "Load a test" while "Load a solution"
// is open says in the status that a pick dialog is open; "About vesko" chosen while the About box
// lies under the pick dialog brings it over the pick dialog, and "Load a solution" then brings
// the pick dialog back over it. (Each used to change nothing and say nothing.)
TEST_F(WorkbenchInputTest, AMenuEntryWhoseDialogIsOpenBringsItToTheFront) {
  const std::string home = personsHome();
  ScreenRect window;
  auto program = startAtRest(&window, {"HOME=" + home});
  ASSERT_FALSE(HasFailure());
  struct At {
    int x, y;
  };
  const At vesko{18, 13}, about{40, 54}, commands{78, 13}, loadSolution{100, 32}, loadTest{100, 54};
  // The About box's text, which the larger pick dialog covers when it lies over it; the status.
  const ScreenRect aboutText{window.w / 2 - 60, window.h / 2 - 60, 120, 60}, status{0, window.h - 16, 400, 14};
  const ScreenRect dialog{window.w / 2 - 209, window.h / 2 - 247, 418, 494};
  // The menu's title, then its entry once the menu is drawn; the window once the area changed
  // (or as it is when it never does).
  auto choose = [&](At title, At entry, const ScreenRect& area, const std::string& name) {
    const std::vector<uint8_t> before = WorkbenchGrab(window);
    auto listDrawn = [&](const std::vector<uint8_t>& rgb) {
      return changedIn(rgb, before, window, {title.x, 30, 40, 20});
    };
    EXPECT_TRUE(input(moveTo(title.x, title.y) + " click 1"));
    EXPECT_TRUE(listDrawn(capture((name + "-menu").c_str(), &window, listDrawn)));
    EXPECT_TRUE(input(moveTo(entry.x, entry.y) + " click 1"));
    auto changed = [&](const std::vector<uint8_t>& rgb) { return changedIn(rgb, before, window, area); };
    return changed(capture(name.c_str(), &window, changed));
  };
  const std::string open = "A solution pick dialog is open already";
  ASSERT_TRUE(choose(commands, loadSolution, dialog, "input-open-dialog-0")) << "the pick dialog opens";
  EXPECT_TRUE(choose(commands, loadTest, status, "input-open-dialog-1")) << "the status says nothing";
  EXPECT_TRUE(program->waitForOutput(open, std::chrono::seconds(5))) << program->output();
  ASSERT_TRUE(choose(vesko, about, aboutText, "input-open-dialog-2")) << "the About box opens over it";
  EXPECT_TRUE(choose(commands, loadSolution, aboutText, "input-open-dialog-3")) << "the pick dialog stays under";
  EXPECT_TRUE(choose(vesko, about, aboutText, "input-open-dialog-4")) << "the About box stays under";
  ASSERT_TRUE(program->signal(SIGTERM));
  ASSERT_EQ(program->waitForExit(), 0) << program->output();
  EXPECT_EQ(linesWith(program->output(), open), 2u);
}

}  // namespace
