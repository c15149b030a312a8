// The demonstration's talker against stand-ins of the workbench's conversation view on "ux": the
// talk goes on in a view opened after the one that showed the talker's question was closed, each
// question shows once in a view, and a typed line while a choice waits gets a reminder.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/substrate/MRKCNumber.h"
#include "framework/substrate/MRKCPredicate.h"
#include "framework/substrate/MRKCStatement.h"
#include "modules/demo/DEMCTalker.h"
#include "tests/ctm_actors/ActorTestSupport.h"

namespace {

// Stands for the conversation view: follows "ux", keeps the commands it is asked (their text
// form) and, when it acknowledges, answers each query as the view does (the predicate's terms,
// 1.0). One that does not acknowledge overhears the talk without showing it.
class UxView : public MRKBProcessor {
public:
  explicit UxView(bool acknowledges) : MRKBProcessor({}, {}, "ui.conversation", nullptr), acks_(acknowledges) {}

  void onAttached() override { EXPECT_TRUE(substrate()->disclose("ux", guid())); }
  void onReceivedQuery(MRKCQuery* query, const std::string&) override {
    MRKCList* terms = query->predicate()->terms();
    {
      std::lock_guard lock(mutex_);
      commands_.push_back(MRKFTermText(terms->head()));
    }
    changed_.notify_all();
    if (!acks_) return;
    Ref<MRKCStatement> statement = MRKCStatement::statementWithLabel(query->label(), terms, 1.0);
    (void)substrate()->answers(
        MRKCReply::replyWithLabel(query->label(), statement.get(), query->context(), ttl()).get(), guid());
  }
  // The user's side: a squib on "ux" of the statement [said].
  void says(const std::string& said) {
    Ref<MRKCStatement> statement = MRKCStatement::statementWithLabel("ux", list("[" + said + "]").get(), 1.0);
    EXPECT_TRUE(substrate()->publish(MRKCSquib::squibWithLabel("ux", statement.get(), ttl()).get(), guid()));
  }
  // How many commands asked so far hold the text.
  size_t count(const std::string& text) {
    std::lock_guard lock(mutex_);
    return countLocked(text);
  }
  // Waits (ten seconds at most) until that many commands hold the text.
  bool waitFor(const std::string& text, size_t times = 1) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return countLocked(text) >= times; });
  }

private:
  size_t countLocked(const std::string& text) const {
    return static_cast<size_t>(std::count_if(commands_.begin(), commands_.end(),
                                             [&](const std::string& c) { return c.find(text) != std::string::npos; }));
  }

  const bool acks_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> commands_;
};

class TalkerTest : public testing::Test {
protected:
  void SetUp() override {
    substrate_->setConfigs({6.0f, 250});
    ASSERT_EQ(substrate_->constants()->store(MRKCNumber::numberWithBool(true), "vesko.ux"), 0);
    ASSERT_TRUE(substrate_->attach(talker_.get(), false));
  }
  void TearDown() override {
    for (const Ref<UxView>& view : open_) substrate_->detach(view.get(), false);
    substrate_->detach(talker_.get(), false);
  }
  Ref<UxView> open(bool acknowledges = true) {
    Ref<UxView> view = adoptRef(new UxView(acknowledges));
    EXPECT_TRUE(substrate_->attach(view.get(), false));
    open_.push_back(view);
    return view;
  }
  void close(const Ref<UxView>& view) {
    EXPECT_TRUE(substrate_->detach(view.get(), false));
    open_.erase(std::find(open_.begin(), open_.end(), view));
  }

  Ref<MRKCSubstrate> substrate_ = MRKCSubstrate::substrate();
  Ref<DEMCTalker> talker_ = adoptRef(new DEMCTalker({}, "talker", {}, MRKCFrame::frame()));
  std::vector<Ref<UxView>> open_;
};

constexpr const char* kAgain = "The conversation was closed, and our talk with it. I ask again: ";

// Closed while each question waits, opened again at once or after the talker asked into a
// workbench that showed nothing: the new view shows the question once, saying that the earlier
// talk is gone, and its answer takes the talk on.
TEST_F(TalkerTest, TheTalkGoesOnInAViewOpenedAfterTheOneThatShowedTheQuestionClosed) {
  struct Case {
    const char* waitingFor;
    std::vector<std::string> before;  // what the user said before the view closed
    const char* question;
    const char* answer;
    const char* next;  // what the talker says after the answer
  } cases[] = {
      {"name", {}, "Hello! I am the demonstration CTM. What is your name?", "peek(\"Ada\")", "Nice to meet you, Ada!"},
      {"colour", {"peek(\"Ada\")"}, "Which colour do you like?", "peek(green, q1)", "green is a fine colour"},
      {"rating", {"peek(\"Ada\")", "peek(green, q1)"}, "green is a fine colour. Please rate this answer.", "rate(1.0, q1)", "Thank you"},
  };
  for (const Case& c : cases)
    for (bool overheard : {false, true}) {
      SCOPED_TRACE(std::string(c.waitingFor) + (overheard ? ", opened again later" : ", opened again at once"));
      TearDown();
      open_.clear();
      substrate_ = MRKCSubstrate::substrate();
      talker_ = adoptRef(new DEMCTalker({}, "talker", {}, MRKCFrame::frame()));
      SetUp();
      Ref<UxView> first = open();
      ASSERT_TRUE(first->waitFor("What is your name?"));
      for (const std::string& said : c.before) first->says(said);
      ASSERT_TRUE(first->waitFor(c.question));
      close(first);
      if (overheard) {
        // Nothing on show: the talker asks again (twice, here) and nobody sees it.
        Ref<UxView> listener = open(false);
        ASSERT_TRUE(listener->waitFor(kAgain + std::string(c.question), 2));
        close(listener);
      }
      Ref<UxView> second = open();
      ASSERT_TRUE(second->waitFor(kAgain + std::string(c.question)));
      second->says(c.answer);
      ASSERT_TRUE(second->waitFor(c.next));
      EXPECT_EQ(second->count(c.question), 1u) << "asked once in the view that shows it";
      EXPECT_EQ(first->count(c.question), 1u);
    }
}

// A typed line while the talker waits for a choice or a rating is answered with a reminder, and
// so is the rating of anything but the answer it asked to be rated.
TEST_F(TalkerTest, ATypedLineWhileAChoiceWaitsGetsAReminder) {
  Ref<UxView> view = open();
  ASSERT_TRUE(view->waitFor("What is your name?"));
  view->says("peek(\"Ada\")");
  ASSERT_TRUE(view->waitFor("Which colour do you like?"));
  view->says("peek(\"hello\")");
  EXPECT_TRUE(view->waitFor("Please choose a colour above first."));
  view->says("peek(blue, q1)");
  ASSERT_TRUE(view->waitFor("blue is a fine colour"));
  view->says("peek(\"hello\")");
  EXPECT_TRUE(view->waitFor("Please rate my answer above first"));
  // A rating of another bubble than the answer is not that answer's rating.
  view->says("rate(1.0, q7)");
  EXPECT_TRUE(view->waitFor("Please rate my answer above first", 2));
  EXPECT_EQ(view->count("Thank you"), 0u);
  view->says("rate(-1.0, q1)");
  EXPECT_TRUE(view->waitFor("Thank you for rating my answer -1.0"));
}

}  // namespace
