// The demonstration's talk across runs, by real X input at a person's pace: the question of a
// run that a reload ended shows closed, a line typed after a wipe is said to reach nobody, and
// only the answer the CTM asked to be rated offers rating symbols. Screenshots go under the build
// folder.
#include <gtest/gtest.h>
#include <signal.h>

#include "tests/app/WorkbenchFixture.h"
#include "tests/gl/OGLTestXServer.h"

namespace {

// The menu bar's "Commands" with "Load recent" and its first entry, and "Wipe".
// Where the thumb up beside the colour question stood, and a point of the feed's background
// that no bubble reaches once the talk has gone past the answer.
constexpr int kQuestionThumbUpX = 188, kQuestionThumbUpY = 299, kClearX = 450, kClearY = 140;
constexpr int kCommandsX = 78, kBarY = 13, kLoadRecentX = 90, kLoadRecentY = 72, kRecentX = 168, kWipeX = 70,
              kWipeY = 90;

class ConversationRunsTest : public WorkbenchFixture {
protected:
  // Types the word (letters) into the focused window at a person's pace, then Return.
  static bool typeThenEnter(const std::string& word) {
    std::string keys;
    for (char c : word) keys += std::string(1, c) + " ";
    return input(std::string("key ") + kOGLTestTypeDelay + " " + keys + "Return");
  }
  // The demonstration's opening: the CTM greets, the person gives a name and is offered the
  // colours; the screenshots are named after the step.
  void greetAndOfferColours(ScreenRect& window, const std::string& name) {
    const ScreenRect greeting{20, 70, 180, 40}, colours{20, 250, 190, 110};
    ASSERT_TRUE(conversationShows(
        window, greeting)(capture((name + "-1-greeting").c_str(), &window, conversationShows(window, greeting))));
    ASSERT_TRUE(click(window, kConversationInputX, kConversationInputY));
    ASSERT_TRUE(typeThenEnter("Ada"));
    ASSERT_TRUE(conversationShows(
        window, colours)(capture((name + "-2-colours").c_str(), &window, conversationShows(window, colours))));
  }
};

}  // namespace

TEST_F(ConversationRunsTest, AChoiceInAReloadedRunsQuestionAndALineAfterAWipeAreSaidToReachNobody) {
  writeConversationOpenConfig();
  ScreenRect window;
  auto program = startDemo(&window);
  auto shows = [&](const ScreenRect& area) { return conversationShows(window, area); };
  greetAndOfferColours(window, "runs");
  ASSERT_FALSE(HasFatalFailure());

  // The same solution loaded again: the old run is gone, the new one greets under its question.
  ASSERT_TRUE(clickThrough(window, {{kCommandsX, kBarY}, {kLoadRecentX, kLoadRecentY}}));
  (void)capture("runs-3-recents", &window, drawnAt(window, 200, kLoadRecentY));
  ASSERT_TRUE(click(window, kRecentX, kLoadRecentY));
  const ScreenRect greetedAgain{20, 365, 280, 50};
  ASSERT_TRUE(shows(greetedAgain)(capture("runs-4-reloaded", &window, shows(greetedAgain))));

  // A colour chosen in the old run's question is not sent: the view says so on the CTM's side
  // (a choice sent would show on the person's side, at the right).
  ASSERT_TRUE(click(window, 68, 320));
  const ScreenRect toldEnded{20, 425, 200, 50};
  const std::vector<uint8_t> told = capture("runs-5-old-choice", &window, shows(toldEnded));
  EXPECT_TRUE(shows(toldEnded)(told)) << "a choice in the ended run's question is taken";

  // Commands > Wipe, then a line: said to reach nobody, by a bubble of the CTM's side under it.
  ASSERT_TRUE(clickThrough(window, {{kCommandsX, kBarY}, {kWipeX, kWipeY}}));
  ASSERT_TRUE(program->waitForOutput("Substrate wiped")) << program->output();
  (void)capture("runs-6-wiped", &window);
  ASSERT_TRUE(click(window, kConversationInputX, kConversationInputY));
  ASSERT_TRUE(typeThenEnter("hello"));
  const ScreenRect said{20, 480, 200, 50};
  const std::vector<uint8_t> nobody = capture("runs-7-nobody", &window, shows(said));
  EXPECT_TRUE(shows(said)(nobody)) << "the line to nobody is not said so";

  ASSERT_TRUE(program->signal(SIGTERM));
  EXPECT_EQ(program->waitForExit(), 0) << program->output();
}

// The colour question offers no rating symbols: a thumb's place beside it, clicked while the CTM
// waits for the rating of its answer, rates nothing, and a line typed then gets the reminder to
// rate the answer (wide) rather than the chat's echo (narrow).
TEST_F(ConversationRunsTest, OnlyTheAnswerAskedToBeRatedOffersRatingSymbols) {
  writeConversationOpenConfig();
  ScreenRect window;
  auto program = startDemo(&window);
  auto shows = [&](const ScreenRect& area) { return conversationShows(window, area); };
  greetAndOfferColours(window, "rated");
  ASSERT_FALSE(HasFatalFailure());
  // Green chosen: the CTM answers and asks for the rating of that answer.
  ASSERT_TRUE(click(window, 68, 320));
  const ScreenRect answer{20, 420, 280, 70};
  ASSERT_TRUE(shows(answer)(capture("rated-3-answer", &window, shows(answer))));

  // Over the question, where its thumbs stood, a click rates nothing. The line typed next is
  // answered under the person's bubble (at the right, just above the last one), by the reminder
  // that reaches past the middle of the feed, where the chat's echo would not.
  ASSERT_TRUE(hover(100, 300));
  (void)capture("rated-4-over-question", &window);
  ASSERT_TRUE(click(window, kQuestionThumbUpX, kQuestionThumbUpY));
  ASSERT_TRUE(click(window, kConversationInputX, kConversationInputY));
  ASSERT_TRUE(typeThenEnter("hello"));
  auto drawn = [&](const std::vector<uint8_t>& rgb, const ScreenRect& area) {
    return drawnIn(rgb, window, area.x, area.y, area.x + area.w, area.y + area.h, kClearX, kClearY);
  };
  const ScreenRect typed{500, 415, 135, 45}, lastLeft{20, 480, 100, 40}, lastWide{250, 480, 70, 40};
  auto answered = [&](const std::vector<uint8_t>& rgb) { return drawn(rgb, typed) && drawn(rgb, lastLeft); };
  const std::vector<uint8_t> reminded = capture("rated-5-reminded", &window, answered);
  ASSERT_TRUE(answered(reminded));
  EXPECT_TRUE(drawn(reminded, lastWide)) << "the question's thumbs rated the answer";

  ASSERT_TRUE(program->signal(SIGTERM));
  EXPECT_EQ(program->waitForExit(), 0) << program->output();
}
