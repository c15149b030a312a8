// The conversation's input box in the real program, under a display with its own settings and
// data folders: text that meets its 255 bytes shows the full state at once (the box's outline
// and the note "Full: a message holds 255 bytes at most" under it, both in the alert colour)
// however it arrives: pasted with Control-V (real X input) or suggested by the solution as the
// answer to a "speak". Screenshots go under the build folder.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <string>

#include "tests/app/WorkbenchFixture.h"
#include "tests/gl/OGLTestXServer.h"

namespace {

// Where writeConversationOpenConfig puts the input box and the row of symbols under it, where
// the note shows, in the window's pixels.
constexpr ScreenRect kInputBox{12, 543, 640, 64};
constexpr ScreenRect kNoteRow{12, 609, 640, 22};

// Pixels of the area in the alert colour: red, opaque.
int alertPixels(const std::vector<uint8_t>& rgb, const ScreenRect& window, const ScreenRect& area) {
  int found = 0;
  for (int y = area.y; y < area.y + area.h && y < window.h; ++y)
    for (int x = area.x; x < area.x + area.w && x < window.w; ++x) {
      const uint8_t* p = &rgb[(static_cast<size_t>(y) * window.w + x) * 3];
      if (p[0] > 200 && p[1] < 60 && p[2] < 60) ++found;
    }
  return found;
}

// The box lies whole inside the view: the right side of its alert outline shows, a column of
// alert pixels down most of the box, within the view's right border (x 654).
bool outlineWhole(const std::vector<uint8_t>& rgb, const ScreenRect& window) {
  for (int x = kInputBox.x + kInputBox.w - 16; x < kInputBox.x + kInputBox.w; ++x)
    if (alertPixels(rgb, window, {x, kInputBox.y, 1, kInputBox.h}) > 40) return true;
  return false;
}

class ConversationInputWorkbenchTest : public WorkbenchFixture {
protected:
  // A check for capture: the box's outline and the note show the full state, or neither does.
  static std::function<bool(const std::vector<uint8_t>&)> showsFull(const ScreenRect& window, bool full) {
    return [&window, full](const std::vector<uint8_t>& rgb) {
      const bool outline = alertPixels(rgb, window, kInputBox) > 100, note = alertPixels(rgb, window, kNoteRow) > 20;
      return full ? outline && note : !outline && !note;
    };
  }
};

TEST_F(ConversationInputWorkbenchTest, APasteThatMeetsTheCapacityShowsTheFullStateAtOnce) {
  ASSERT_EQ(std::system("command -v xclip >/dev/null 2>&1"), 0);
  writeConversationOpenConfig();
  ScreenRect window;
  auto program = startDemo(&window);
  ASSERT_FALSE(HasFailure());
  ASSERT_TRUE(click(window, 300, 570));
  struct Case {
    const char* name;
    std::string pasted;
    std::string kept;
  };
  std::string euros, kept;
  for (int i = 0; i < 100; ++i) euros += "€";
  for (int i = 0; i < 85; ++i) kept += "€";
  const Case cases[] = {
      {"paste-ascii", std::string(300, 'a'), std::string(255, 'a')},
      {"paste-euro", euros, kept},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Emptied first: nothing refused shows.
    ASSERT_TRUE(input(std::string("key ") + kOGLTestTypeDelay + " ctrl+a BackSpace"));
    EXPECT_TRUE(
        showsFull(window, false)(capture((std::string(c.name) + "-empty").c_str(), &window, showsFull(window, false))));
    // Another client puts the text on the clipboard (xclip serves that one request), and it is
    // pasted: the box keeps what fits and says at once that it is full.
    const std::string offer = "printf '%s' '" + c.pasted + "' | xclip -selection clipboard -loops 1 >/dev/null 2>&1";
    ASSERT_EQ(std::system(offer.c_str()), 0);
    ASSERT_TRUE(input(std::string("key ") + kOGLTestTypeDelay + " ctrl+v"));
    const std::vector<uint8_t> full = capture(c.name, &window, showsFull(window, true));
    EXPECT_TRUE(showsFull(window, true)(full));
    EXPECT_TRUE(outlineWhole(full, window)) << "the box's right side is cut off by the view's border";
    ASSERT_TRUE(input(std::string("key ") + kOGLTestTypeDelay + " ctrl+a ctrl+c"));
    EXPECT_EQ(OGLTestClipboardOfOtherClientOnceItIs(c.kept), c.kept);
  }
  ASSERT_TRUE(program->signal(SIGTERM));
  EXPECT_EQ(program->waitForExit(), 0) << program->output();
}

// The solution suggests an answer of 100 000 bytes: the box holds its first 255 and says so.
TEST_F(ConversationInputWorkbenchTest, ALongAnswerSuggestedByTheSolutionShowsTheFullState) {
  writeConversationOpenConfig();
  // The probe asks until the view, opening as the solution loads, has heard it: the term
  // speak({"example": "xx…"}, "Your answer?") inside a JSON string.
  const std::string speak = R"(speak({\"example\": \")" + std::string(100000, 'x') + R"(\"}, \"Your answer?\"))";
  const std::string text = R"({"modules": ["zrnprobes"], "processors": [{"class": "ZRNCProbe", "label": "asker",)"
                           R"( "properties": {"every": 500, "times": 0, "ask": [["ux", [{"$term": ")" +
                           speak + R"("}]]]}}]})";
  const std::string solution = writeSolution("suggests.json", text.c_str());
  auto program = start({solution});
  ASSERT_TRUE(program->waitForOutput("loaded " + solution)) << program->output();
  ScreenRect window;
  ASSERT_TRUE(WorkbenchFindWindow("vesko", &window));
  const std::vector<uint8_t> full = capture("suggested-long-answer", &window, showsFull(window, true));
  EXPECT_TRUE(showsFull(window, true)(full));
  EXPECT_TRUE(outlineWhole(full, window)) << "the box's right side is cut off by the view's border";
  ASSERT_TRUE(program->signal(SIGTERM));
  EXPECT_EQ(program->waitForExit(), 0) << program->output();
}

}  // namespace
