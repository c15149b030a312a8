// Where the views go in the real program, by real X input at a person's pace (15 ms between
// records) and by flicks: a view dragged by its title bar stays where it is released, a drag from
// its body leaves it there, an edge drag moves that edge alone (on a corner's diagonal, the side
// edge there), a view rolled up is pulled only by its sides and comes back rolled up, and the
// places a small window pulls views into are for showing only. Screenshots go under the build folder.
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <string>

#include "tests/app/WorkbenchFixture.h"
#include "ui/gl/OGLFValueCoding.h"

namespace {

// The entries "Roll-up" (or "Unroll") of the ≡ menus, below the top of their view: the
// conversation's first entry, the timeline's third after its two "Hide" entries and a separator.
constexpr float kConversationRollupY = 32;
constexpr float kExpressionRollupY = 32;
constexpr float kTimelineRollupY = 76;

class ViewPlacesTest : public WorkbenchFixture {
protected:
  static std::string at(float x, float y) {
    return "mousemove --window %1 " + std::to_string(std::lround(x)) + " " + std::to_string(std::lround(y));
  }
  // A drag with the left button in moves of at most `step` pixels, 15 ms apart, as a hand makes it.
  static std::string steppedDrag(OGLTPoint from, OGLTPoint to, float step) {
    return at(from.x, from.y) + " sleep 0.015 mousedown 1 sleep 0.015" + steps(from, to, step) +
           " mouseup 1 sleep 0.015";
  }
  // A drag that holds still a while at a point on its way, as a hand that pauses before going on.
  static std::string pausedDrag(OGLTPoint from, OGLTPoint pause, OGLTPoint to, float step) {
    return at(from.x, from.y) + " sleep 0.015 mousedown 1 sleep 0.015" + steps(from, pause, step) + " sleep 0.3" +
           steps(pause, to, step) + " mouseup 1 sleep 0.015";
  }
  // Moves from one point to another in steps of at most step pixels, 15 ms apart.
  static std::string steps(OGLTPoint from, OGLTPoint to, float step) {
    const int moves = std::max(1, static_cast<int>(std::ceil(std::hypot(to.x - from.x, to.y - from.y) / step)));
    std::string records;
    for (int i = 1; i <= moves; ++i)
      records += " " + at(from.x + (to.x - from.x) * i / moves, from.y + (to.y - from.y) * i / moves) + " sleep 0.015";
    return records;
  }
  // Press, move and release with nothing between them.
  static std::string flick(OGLTPoint from, OGLTPoint to) {
    return at(from.x, from.y) + " sleep 0.015 mousedown 1 " + at(to.x, to.y) + " mouseup 1";
  }
  static std::string clickAt(float x, float y) { return at(x, y) + " sleep 0.015 click 1 sleep 0.3"; }
  // Settings with the window at a place and size and views at theirs.
  struct Seeded {
    const char* key;
    OGLTRect frame;  // an empty size: the view's own
    bool rolled = false;
  };
  void seed(const OGLTRect& window, std::initializer_list<Seeded> views) const {
    Ref<JSKCFrame> seeded = JSKCFrame::frame();
    Ref<JSKCFrame> state = JSKCFrame::frame();
    (void)OGL::storePoint(*state, {window.left, window.top}, "position");
    (void)OGL::storeSize(*state, {window.right - window.left, window.bottom - window.top}, "size");
    (void)seeded->store(state, "ui.window");
    for (const Seeded& view : views) {
      Ref<JSKCFrame> frame = JSKCFrame::frame();
      (void)frame->storeBool(true, "visible");
      (void)OGL::storePoint(*frame, {view.frame.left, view.frame.top}, "position");
      if (view.frame.right > view.frame.left)
        (void)OGL::storeSize(*frame, {view.frame.right - view.frame.left, view.frame.bottom - view.frame.top}, "size");
      if (view.rolled) (void)frame->storeBool(true, "rolled");
      (void)seeded->store(frame, view.key);
    }
    writeConfig(*seeded);
  }
  // The demonstration with its views drawn.
  std::unique_ptr<WorkbenchProcess> startDrawn(ScreenRect* window, const char* name, int x, int y) {
    auto program = startDemo(window);
    (void)capture(name, window, drawnAt(*window, x, y));
    return program;
  }
  void quit(WorkbenchProcess& program) {
    ASSERT_TRUE(program.signal(SIGTERM));
    ASSERT_EQ(program.waitForExit(), 0) << program.output();
  }
  OGLTRect saved(const char* key) const {
    Ref<JSKCFrame> state = config()->frameForLabel(key);
    if (!state) return {-1, -1, -1, -1};
    OGLTPoint p = OGL::pointForLabel(*state, "position", {-1, -1});
    OGLTSize s = OGL::sizeForLabel(*state, "size", {0, 0});
    return {p.x, p.y, p.x + s.w, p.y + s.h};
  }
  // The view's saved frame is the expected one, edge by edge.
  void expectSaved(const char* key, const OGLTRect& expected) const {
    const OGLTRect frame = saved(key);
    EXPECT_EQ(frame.left, expected.left);
    EXPECT_EQ(frame.top, expected.top);
    EXPECT_EQ(frame.right, expected.right);
    EXPECT_EQ(frame.bottom, expected.bottom);
  }
  bool savedRolled(const char* key) const {
    Ref<JSKCFrame> state = config()->frameForLabel(key);
    return state && state->boolForLabel("rolled", false);
  }
  // The program on an empty solution, its views drawn: nothing changes by itself, so a menu shows
  // as the change under it.
  std::unique_ptr<WorkbenchProcess> startAtRest(ScreenRect* window, const char* name, int x, int y) {
    const std::string empty = writeSolution("empty.json", "{\"processors\": []}");
    auto program = start({empty});
    EXPECT_TRUE(program->waitForOutput("loaded " + empty)) << program->output();
    (void)capture(name, window, drawnAt(*window, x, y));
    return program;
  }
  // ≡ at the left of the view's title bar, and the entry once the menu is drawn, as a person sees
  // it: the menu counted from the window once the pointer rests on ≡, the view drawn hovered.
  bool chooseFromViewMenu(const ScreenRect& window, const OGLTRect& view, float entryY) {
    if (!input(at(view.left + 10, view.top + 10) + " sleep 0.15")) return false;
    const std::vector<uint8_t> before = WorkbenchGrab(window);
    if (!input("click 1 sleep 0.3")) return false;
    const ScreenRect entry{static_cast<int>(view.left) + 4, static_cast<int>(entryY) - 6, 40, 12};
    auto drawn = [&](const std::vector<uint8_t>& rgb) { return changedIn(rgb, before, window, entry); };
    ScreenRect shown = window;
    (void)capture("places-roll-menu", &shown, drawn);
    return input(clickAt(view.left + 40, entryY));
  }
};

// From the demonstration's layout with the demonstration running, every view is dragged by its
// title bar 102 pixels down in moves of 17, and then flicked 60 further down; after each, a click
// elsewhere. Each view stays where it was released (the chunk viewer's surface, reached by the
// moves before the view followed them, used to take the drag and leave it on for the click).
TEST_F(ViewPlacesTest, EveryViewStaysWhereADragOrAFlickReleasedIt) {
  auto program = start({"--layout", sourcePath("etc/layouts/demo.json"), demo});
  ASSERT_TRUE(program->waitForOutput("loaded " + demo)) << program->output();
  ScreenRect window;
  (void)capture("places-drag-0", &window, drawnAt(window, 1400, 384));
  struct View {
    const char* key;
    OGLTPoint at;  // its place in the layout
  };
  // The lower row first: the upper views moved down then lie over none of the grips still to take.
  const View views[] = {{"ui.timeline", {670, 374}},
                        {"ui.stats.ctm", {1380, 374}},
                        {"ui.gist", {1110, 34}},
                        {"ui.expression", {670, 34}},
                        {"ui.conversation", {10, 34}}};
  const OGLTPoint elsewhere{1555, 30};  // the background right of the views, below the menu bar
  for (const View& view : views) {
    SCOPED_TRACE(view.key);
    const OGLTPoint grip{view.at.x + 60, view.at.y + 10};
    ASSERT_TRUE(input(steppedDrag(grip, {grip.x, grip.y + 102}, 17) + " " + clickAt(elsewhere.x, elsewhere.y)));
    ASSERT_TRUE(input(flick({grip.x, grip.y + 102}, {grip.x, grip.y + 162}) + " " + clickAt(elsewhere.x, elsewhere.y)));
  }
  (void)capture("places-drag-1", &window);
  quit(*program);
  for (const View& view : views) {
    SCOPED_TRACE(view.key);
    const OGLTRect frame = saved(view.key);
    EXPECT_EQ(frame.left, view.at.x);
    EXPECT_EQ(frame.top, view.at.y + 162);
  }
}

// From the demonstration's layout, a press in the body of the conversation, the expression viewer
// and the timeline is dragged at a person's pace onto the view's own title bar, and past the
// window's top: the drag belongs to what the press started (a selection, a scroll, nothing), and
// the view stays where it was.
TEST_F(ViewPlacesTest, ADragFromAViewsBodyNeverMovesTheView) {
  auto program = start({"--layout", sourcePath("etc/layouts/demo.json"), demo});
  ASSERT_TRUE(program->waitForOutput("loaded " + demo)) << program->output();
  ScreenRect window;
  (void)capture("places-body-0", &window, drawnAt(window, 1400, 384));
  struct View {
    const char* key;
    OGLTRect frame;  // in the layout
    OGLTPoint body, title;
  };
  const View views[] = {{"ui.conversation", {10, 34, 660, 694}, {200, 190}, {200, 40}},
                        {"ui.expression", {670, 34, 1100, 364}, {885, 250}, {885, 20}},
                        {"ui.timeline", {670, 374, 1370, 694}, {1000, 550}, {1000, 360}}};
  for (const View& view : views) {
    SCOPED_TRACE(view.key);
    ASSERT_TRUE(input(steppedDrag(view.body, view.title, 17) + " sleep 0.2"));
    ASSERT_TRUE(input(steppedDrag(view.body, {view.body.x - 200, -20}, 17) + " sleep 0.2"));
    // Held still just below the title bar for several frames, then carried onto it.
    ASSERT_TRUE(input(pausedDrag(view.body, {view.title.x, view.frame.top + 30}, view.title, 17) + " sleep 0.2"));
  }
  (void)capture("places-body-1", &window);
  quit(*program);
  for (const View& view : views) {
    SCOPED_TRACE(view.key);
    expectSaved(view.key, view.frame);
  }
}

// From the demonstration's layout, the conversation and the expression viewer are dragged by
// their title bars up to the window's top: each stops with its title bar below the menu bar (y 26),
// where an edge drag stops and where the next start shows it, its ≡ menu within reach.
TEST_F(ViewPlacesTest, ATitleBarDraggedToTheWindowsTopStaysBelowTheMenuBar) {
  auto program = start({"--layout", sourcePath("etc/layouts/demo.json"), demo});
  ASSERT_TRUE(program->waitForOutput("loaded " + demo)) << program->output();
  ScreenRect window;
  (void)capture("places-top-0", &window, drawnAt(window, 1400, 384));
  struct View {
    const char* key;
    OGLTPoint grip;  // on its title bar in the layout
    float left;
  };
  const View views[] = {{"ui.conversation", {300, 42}, 10}, {"ui.expression", {885, 42}, 670}};
  for (const View& view : views) ASSERT_TRUE(input(steppedDrag(view.grip, {view.grip.x, 0}, 17) + " sleep 0.2"));
  (void)capture("places-top-1", &window);
  quit(*program);
  for (const View& view : views) {
    SCOPED_TRACE(view.key);
    const OGLTRect frame = saved(view.key);
    EXPECT_EQ(frame.left, view.left);
    EXPECT_EQ(frame.top, 26);
  }
}

// A menu of the menu bar opened over the demonstration's layout lies over the views for as long as
// it is open: the conversation's title bar right of it stays drawn where it was (the views below
// the bar used to be pushed down below the open list), and the conversation is saved where it was.
TEST_F(ViewPlacesTest, AnOpenMenuOfTheMenuBarPushesNoViewDown) {
  auto program = start({"--layout", sourcePath("etc/layouts/demo.json"), demo});
  ASSERT_TRUE(program->waitForOutput("loaded " + demo)) << program->output();
  ScreenRect window;
  (void)capture("places-menu-0", &window, drawnAt(window, 1400, 384));
  const OGLTPoint commands{77, 13};
  ASSERT_TRUE(input(at(commands.x, commands.y) + " sleep 0.3"));
  const std::vector<uint8_t> before = WorkbenchGrab(window);
  const ScreenRect list{60, 40, 80, 130}, title{300, 37, 300, 16};
  ASSERT_TRUE(input("click 1 sleep 0.3"));
  const std::vector<uint8_t> open = capture(
      "places-menu-1", &window, [&](const std::vector<uint8_t>& rgb) { return changedIn(rgb, before, window, list); });
  ASSERT_TRUE(changedIn(open, before, window, list)) << "the list of \"Commands\" is drawn";
  EXPECT_FALSE(changedIn(open, before, window, title)) << "the conversation's title bar stays";
  ASSERT_TRUE(input(at(1000, 600) + " sleep 0.1 key Escape sleep 0.3"));
  quit(*program);
  EXPECT_EQ(saved("ui.conversation").top, 34);
}

// From the demonstration's layout, each corner of the conversation and of the expression viewer
// is pressed exactly on its diagonal (as far from the top or bottom edge as from the side) and
// pulled out along it, then in: the side edge at that corner follows the pointer across each
// time, and no other edge moves. The conversation goes first: the expression viewer then spreads
// over it.
TEST_F(ViewPlacesTest, ACornerPressedOnItsDiagonalMovesAnEdgeOfThatCornerOnly) {
  auto program = start({"--layout", sourcePath("etc/layouts/demo.json"), demo});
  ASSERT_TRUE(program->waitForOutput("loaded " + demo)) << program->output();
  ScreenRect window;
  (void)capture("places-corners-0", &window, drawnAt(window, 1400, 384));
  struct View {
    const char* key;
    OGLTRect frame;   // in the layout, then as the pulls leave it
    float out, back;  // along the diagonal
  };
  View views[] = {{"ui.conversation", {10, 34, 660, 694}, 6, 4}, {"ui.expression", {670, 34, 1100, 364}, 30, 20}};
  for (View& view : views)
    for (bool left : {true, false})
      for (bool top : {true, false}) {
        SCOPED_TRACE(testing::Message() << view.key << (top ? " top " : " bottom ") << (left ? "left" : "right"));
        OGLTRect& f = view.frame;
        const float outX = left ? -1 : 1, outY = top ? -1 : 1;
        for (float by : {view.out, -view.back}) {
          // One pixel in from the corner's own pixel: on the right and at the bottom the last
          // column or row drawn.
          const OGLTPoint corner{left ? f.left + 1 : f.right - 2, top ? f.top + 1 : f.bottom - 2};
          ASSERT_TRUE(input(steppedDrag(corner, {corner.x + outX * by, corner.y + outY * by}, 17) + " sleep 0.2"));
          (left ? f.left : f.right) += outX * by;
        }
      }
  (void)capture("places-corners-1", &window);
  quit(*program);
  for (const View& view : views) {
    SCOPED_TRACE(view.key);
    expectSaved(view.key, view.frame);
  }
}

// From the demonstration's layout, each corner of the expression viewer is pressed on every pixel
// of its diagonal within the grab zone (the corner's own pixel, then 1 and 2 in) and pulled 6
// outward along it: each pull moves the side edge there by 6, and the top and bottom stay (the
// top-right corner used to move the top edge, its right edge being measured one column past the
// last one drawn).
TEST_F(ViewPlacesTest, EveryPixelOfACornersDiagonalPulledOutwardMovesTheSideEdge) {
  auto program = start({"--layout", sourcePath("etc/layouts/demo.json"), demo});
  ASSERT_TRUE(program->waitForOutput("loaded " + demo)) << program->output();
  ScreenRect window;
  (void)capture("places-diagonals-0", &window, drawnAt(window, 1400, 384));
  OGLTRect f{670, 34, 1100, 364};
  constexpr float kPull = 6;
  for (bool top : {true, false})
    for (bool left : {true, false})
      for (float in : {0, 1, 2}) {
        SCOPED_TRACE(testing::Message() << (top ? "top " : "bottom ") << (left ? "left, " : "right, ") << in << " in");
        const float outX = left ? -1 : 1, outY = top ? -1 : 1;
        // The corner's own pixel: the last column or row drawn on the right and at the bottom.
        const OGLTPoint corner{left ? f.left : f.right - 1, top ? f.top : f.bottom - 1};
        const OGLTPoint press{corner.x - outX * in, corner.y - outY * in};
        ASSERT_TRUE(input(steppedDrag(press, {press.x + outX * kPull, press.y + outY * kPull}, 17) + " sleep 0.2"));
        (left ? f.left : f.right) += outX * kPull;
      }
  (void)capture("places-diagonals-1", &window);
  quit(*program);
  expectSaved("ui.expression", f);
}

// An edge dragged past the window's right, bottom or left edge stops at it, as the top stops
// below the menu bar: the chunk viewer's close cross and the timeline's status line stay in the
// window, at this start and, read back from the settings, at the next.
TEST_F(ViewPlacesTest, AnEdgeDraggedPastTheWindowsEdgeStopsAtIt) {
  seed({100, 100, 1500, 1000}, {{"ui.gist", {900, 100, 1340, 430}}, {"ui.timeline", {200, 450, 900, 770}}});
  ScreenRect window;
  auto program = startDrawn(&window, "places-past-edges-0", 1100, 300);
  ASSERT_FALSE(HasFailure());
  ASSERT_EQ(window.w, 1400);
  ASSERT_EQ(window.h, 900);
  // The chunk viewer's right edge 60 past the window's right, the timeline's bottom 60 past its
  // bottom, and its left 60 past its left.
  ASSERT_TRUE(input(steppedDrag({1338, 260}, {1460, 260}, 17) + " sleep 0.2"));
  ASSERT_TRUE(input(steppedDrag({550, 768}, {550, 960}, 17) + " sleep 0.2"));
  // Past the window's left the pointer is placed on the screen: xdotool takes no negative place
  // in a window.
  const std::string pastLeft = "mousemove " + std::to_string(window.x - 60) + " " + std::to_string(window.y + 600);
  ASSERT_TRUE(input(at(201, 600) + " sleep 0.015 mousedown 1 sleep 0.015" + steps({201, 600}, {0, 600}, 17) + " " +
                    pastLeft + " sleep 0.015 mouseup 1 sleep 0.2"));
  const OGLTRect gist{900, 100, 1400, 430}, timeline{0, 450, 900, 900};
  (void)capture("places-past-edges-1", &window);
  quit(*program);
  expectSaved("ui.gist", gist);
  expectSaved("ui.timeline", timeline);
  program = startDrawn(&window, "places-past-edges-2", 1100, 300);
  quit(*program);
  expectSaved("ui.gist", gist);
  expectSaved("ui.timeline", timeline);
}

// The conversation saved below its minimum (as the demonstration's old layout had it) opens at
// its minimum, 644 × 600. Each edge pulled in leaves it so; each pulled out and then in moves
// that edge alone by what it was pulled; the top pulled far past the window's top stops below
// the menu bar, where the title bar can still be taken.
TEST_F(ViewPlacesTest, AnEdgeDragMovesThatEdgeAloneAndKeepsTheTitleBarInTheWindow) {
  seed({100, 100, 1500, 1000}, {{"ui.conversation", {200, 200, 820, 530}}});
  ScreenRect window;
  auto program = startDrawn(&window, "places-edges-0", 830, 780);
  ASSERT_FALSE(HasFailure());
  enum Edge { top, bottom, left, right };
  struct Pull {
    Edge edge;
    float by;        // down or right when positive
    float expected;  // where that edge is then
  };
  const Pull pulls[] = {
      {top, 25, 200},   {bottom, -40, 800}, {right, -30, 844}, {left, 30, 200},     // in: at the minimum already
      {right, 60, 904}, {left, -40, 160},   {bottom, 50, 850}, {top, -30, 170},     // out
      {left, 25, 185},  {top, 20, 190},     {right, -25, 879}, {bottom, -25, 825},  // in again
      {top, -300, 26},  // past the window's top: at the bottom of the menu bar
  };
  OGLTRect f{200, 200, 844, 800};
  for (const Pull& pull : pulls) {
    SCOPED_TRACE(testing::Message() << "edge " << pull.edge << " by " << pull.by);
    const float midX = (f.left + f.right) / 2, midY = (f.top + f.bottom) / 2;
    const OGLTPoint grab = pull.edge == top      ? OGLTPoint{midX, f.top + 1}
                           : pull.edge == bottom ? OGLTPoint{midX, f.bottom - 2}
                           : pull.edge == left   ? OGLTPoint{f.left + 1, midY}
                                                 : OGLTPoint{f.right - 2, midY};
    const bool vertical = pull.edge == top || pull.edge == bottom;
    const OGLTPoint to = vertical ? OGLTPoint{grab.x, grab.y + pull.by} : OGLTPoint{grab.x + pull.by, grab.y};
    ASSERT_TRUE(input(steppedDrag(grab, to, 17) + " sleep 0.2"));
    (pull.edge == top ? f.top : pull.edge == bottom ? f.bottom : pull.edge == left ? f.left : f.right) = pull.expected;
  }
  (void)capture("places-edges-1", &window);
  quit(*program);
  expectSaved("ui.conversation", f);
}

// The timeline and the conversation rolled up by their ≡ menus, the program quit and started
// again: both come back rolled up, their ≡ menus offer "Unroll", and unrolled they have the size
// they had.
TEST_F(ViewPlacesTest, AViewLeftRolledUpComesBackRolledUpAndUnrollsToItsSize) {
  const OGLTRect timeline{680, 374, 1130, 694}, conversation{10, 34, 660, 694};
  seed({0, 0, 1300, 720}, {{"ui.timeline", timeline}, {"ui.conversation", conversation}});
  ScreenRect window;
  auto first = startAtRest(&window, "places-roll-0", 860, 600);
  ASSERT_FALSE(HasFailure());
  auto chooseFromMenu = [&](const OGLTRect& view, float entryY) { return chooseFromViewMenu(window, view, entryY); };
  ASSERT_TRUE(chooseFromMenu(timeline, timeline.top + kTimelineRollupY));
  ASSERT_TRUE(chooseFromMenu(conversation, conversation.top + kConversationRollupY));
  auto rolledUp = [&](const std::vector<uint8_t>& rgb) {
    return !drawnAt(window, 860, 600)(rgb) && !drawnAt(window, 300, 600)(rgb);
  };
  EXPECT_TRUE(rolledUp(capture("places-roll-1", &window, rolledUp)));
  quit(*first);
  for (auto [key, frame] : {std::pair{"ui.timeline", timeline}, std::pair{"ui.conversation", conversation}}) {
    SCOPED_TRACE(key);
    EXPECT_TRUE(savedRolled(key));
    EXPECT_EQ(saved(key).bottom, frame.bottom) << "its own height, not its title bar's";
  }

  auto second = startAtRest(&window, "places-roll-restart", 860, 384);
  ASSERT_FALSE(HasFailure());
  EXPECT_TRUE(rolledUp(capture("places-roll-2", &window, [&](const std::vector<uint8_t>& rgb) {
    return drawnAt(window, 860, 384)(rgb) && rolledUp(rgb);
  })));
  ASSERT_TRUE(chooseFromMenu(timeline, timeline.top + kTimelineRollupY));  // "Unroll" where "Roll-up" was
  ASSERT_TRUE(chooseFromMenu(conversation, conversation.top + kConversationRollupY));
  auto unrolled = [&](const std::vector<uint8_t>& rgb) {
    return drawnAt(window, 860, 680)(rgb) && drawnAt(window, 300, 680)(rgb);
  };
  EXPECT_TRUE(unrolled(capture("places-roll-3", &window, unrolled)));
  quit(*second);
  for (auto [key, frame] : {std::pair{"ui.timeline", timeline}, std::pair{"ui.conversation", conversation}}) {
    SCOPED_TRACE(key);
    EXPECT_FALSE(savedRolled(key));
    const OGLTRect now = saved(key);
    EXPECT_EQ(now.top, frame.top);
    EXPECT_EQ(now.bottom, frame.bottom);
  }
}

// The expression viewer rolled up by its ≡ menu is its title bar: its right side pulled out by 40
// widens it, while its top row pulled up and its bottom rows pulled down stretch nothing (they
// used to make it a tall empty frame with its title alone, and to move its saved place). Saved, it
// is rolled up, at its place, with its own height and the width it was given.
TEST_F(ViewPlacesTest, ARolledUpViewIsPulledOnlyByItsSides) {
  const OGLTRect expression{670, 34, 1100, 364};
  seed({0, 0, 1300, 720}, {{"ui.expression", expression}});
  ScreenRect window;
  auto program = startAtRest(&window, "places-rolled-pulls-0", 885, 300);
  ASSERT_FALSE(HasFailure());
  ASSERT_TRUE(chooseFromViewMenu(window, expression, expression.top + kExpressionRollupY));
  // Rolled up: 24 high, its rows 34 to 57; below it the background.
  auto belowEmpty = [&](const std::vector<uint8_t>& rgb) {
    return !drawnAt(window, 885, 120)(rgb) && !drawnAt(window, 885, 300)(rgb);
  };
  ASSERT_TRUE(belowEmpty(capture("places-rolled-pulls-1", &window, belowEmpty)));
  const float top = expression.top, bottom = expression.top + 24, middle = 885;
  ASSERT_TRUE(input(steppedDrag({1098, top + 12}, {1138, top + 12}, 17) + " sleep 0.2"));
  ASSERT_TRUE(input(steppedDrag({middle, top}, {middle, top - 30}, 17) + " sleep 0.2"));
  ASSERT_TRUE(input(steppedDrag({middle, bottom - 2}, {middle, bottom + 200}, 17) + " sleep 0.2"));
  ASSERT_TRUE(input(steppedDrag({middle, bottom - 1}, {middle, bottom + 100}, 17) + " sleep 0.2"));
  const std::vector<uint8_t> pulled = capture("places-rolled-pulls-2", &window);
  EXPECT_TRUE(belowEmpty(pulled)) << "stretched below its title bar";
  EXPECT_TRUE(drawnAt(window, 1130, top + 12)(pulled)) << "its title bar widened";
  quit(*program);
  EXPECT_TRUE(savedRolled("ui.expression"));
  expectSaved("ui.expression", {expression.left, expression.top, expression.right + 40, expression.bottom});
}

// A window saved at 700 × 400 shows the views saved beyond its edges pulled in to their grips;
// quit at once, it saves them where they were, not where they were shown.
TEST_F(ViewPlacesTest, PlacesPulledInForASmallWindowAreNotSaved) {
  const OGLTRect timeline{900, 100, 1300, 400};
  seed({0, 0, 700, 400}, {{"ui.timeline", timeline}, {"ui.stats.ctm", {1100, 374, 1100, 374}}});
  ScreenRect window;
  auto program = startDrawn(&window, "places-small-0", 680, 384);
  ASSERT_FALSE(HasFailure());
  EXPECT_TRUE(drawnAt(window, 680, 110)(capture("places-small-1", &window, drawnAt(window, 680, 110))))
      << "the timeline's grip";
  quit(*program);
  EXPECT_EQ(saved("ui.timeline").left, timeline.left);
  EXPECT_EQ(saved("ui.timeline").top, timeline.top);
  EXPECT_EQ(saved("ui.stats.ctm").left, 1100);
  EXPECT_EQ(saved("ui.stats.ctm").top, 374);
}

// A window shrunk from 1400 × 900 to 800 × 500 while the program runs brings the grips of the
// views beyond its new edges in at once: each is taken there and dragged 300 to the left, and
// is saved where it was dropped.
TEST_F(ViewPlacesTest, AWindowMadeSmallerBringsTheGripsOfTheViewsItHidesWithinReach) {
  seed({0, 0, 1400, 900}, {{"ui.timeline", {900, 100, 1300, 400}}, {"ui.stats.ctm", {1100, 600, 1100, 600}}});
  ScreenRect window;
  auto program = startDrawn(&window, "places-shrunk-0", 1150, 610);
  ASSERT_FALSE(HasFailure());
  ASSERT_EQ(std::system("xdotool search --sync --name '^vesko$' windowsize --sync %1 800 500"), 0);
  struct Grip {
    const char* key;
    OGLTPoint at;       // in the shrunk window: the left 40 pixels of its title bar at the right edge
    OGLTPoint dropped;  // the view's place after the drag
  };
  const Grip grips[] = {{"ui.timeline", {790, 110}, {460, 100}}, {"ui.stats.ctm", {775, 490}, {460, 480}}};
  auto shown = [&](const std::vector<uint8_t>& rgb) {
    return window.w == 800 && drawnAt(window, 790, 110)(rgb) && drawnAt(window, 775, 490)(rgb);
  };
  EXPECT_TRUE(shown(capture("places-shrunk-1", &window, shown)));
  for (const Grip& grip : grips)
    ASSERT_TRUE(input(steppedDrag(grip.at, {grip.at.x - 300, grip.at.y}, 17) + " sleep 0.2"));
  (void)capture("places-shrunk-2", &window);
  quit(*program);
  for (const Grip& grip : grips) {
    SCOPED_TRACE(grip.key);
    EXPECT_EQ(saved(grip.key).left, grip.dropped.x);
    EXPECT_EQ(saved(grip.key).top, grip.dropped.y);
  }
}

}  // namespace
