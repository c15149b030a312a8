/*
 * Drives the talker's conversation. User lines arrive as "ux" squibs and move stage_ from name
 * through colours and rating to chat, and each step poses a new question. Questions and plain
 * remarks go out as "ux" queries, each carrying a fresh uid. A reply with value 1 that names the
 * uid of the latest asking records the view showing it. Each pulse then checks whether that view
 * still exists, and re-asks the question when the view is gone or when no view acknowledged it
 * within a pulse.
 */
#include "modules/demo/DEMCTalker.h"

#include "framework/substrate/MRKCPredicate.h"
#include "framework/substrate/MRKCQuery.h"
#include "framework/substrate/MRKCReply.h"
#include "framework/substrate/MRKCSquib.h"
#include "framework/substrate/MRKCSubstrate.h"
#include "framework/substrate/MRKFTerms.h"

namespace {

constexpr const char* kUx = "ux";
constexpr const char* kGreeting = "Hello! I am the demonstration CTM. What is your name?";
constexpr const char* kColourQuestion = "Which colour do you like?";
constexpr const char* kAskedAgain = "The conversation was closed, and our talk with it. I ask again: ";
constexpr const char* kAwaitingChoice = "Please choose a colour above first.";
constexpr const char* kAwaitingRating = "Please rate my answer above first: the thumbs beside it.";

}  // namespace

void DEMCTalker::onAttached() {
  // Disclosing "ux" lets the user's lines reach onReceivedSquib. The greeting is only stored here;
  // the first pulse that sees the "vesko.ux" constant asks it.
  if (MRKCSubstrate* s = substrate()) (void)s->disclose(kUx, guid());
  question_ = {"speak", MRKCFrame::frame(), kGreeting, nullptr};
}

void DEMCTalker::onPulsated() {
  MRKCSubstrate* s = substrate();
  if (question_.command.empty() || !s || !s->constants()->objectForKey("vesko.ux")) return;
  // Trace: the question is asked (awaiting_ true); the next pulse clears awaiting_ and returns;
  // the pulse after that asks again with a new uid. Once a view has acknowledged, pulses do
  // nothing until that view's processor disappears; the next ask then carries the kAskedAgain
  // prefix.
  if (!shownBy_.empty()) {
    if (s->processorForGuid(shownBy_)) return;
    shownBy_.clear();
    lost_ = true;
  } else if (awaiting_) {
    // The latest asking has this pulse's period to be acknowledged before it is asked again.
    awaiting_ = false;
    return;
  }
  askQuestion();
}

void DEMCTalker::onReceivedReply(MRKCReply* reply, const std::string& source) {
  MRKCStatement* statement = reply ? reply->statement() : nullptr;
  MRKCList* terms = statement ? statement->terms() : nullptr;
  MRKCSymbol* uid = terms && terms->count() > 1 ? asSymbol(terms->tail()) : nullptr;
  // The reply must carry the value 1.0, come from another processor, and name the latest asking's
  // uid as its last term, so an acknowledgement of an earlier asking of the same question is
  // ignored.
  if (!uid || statement->value() != 1.0 || source.empty() || source == guid() || question_.command.empty() ||
      uid->value() != questionUid_)
    return;
  shownBy_ = source;
  lost_ = false;
}

void DEMCTalker::onReceivedSquib(MRKCSquib* squib, const std::string& source) {
  if (!squib || squib->label() != kUx || source == guid()) return;
  // Only statements whose first term is a func are handled; the rest are skipped.
  for (const Ref<MRKBTerm>& item : squib->statements()->terms()) {
    MRKCStatement* statement = item->asStatement();
    MRKCList* terms = statement ? statement->terms() : nullptr;
    if (MRKCFunc* func = terms ? asFunc(terms->head()) : nullptr) onUserSaid(func);
  }
}

void DEMCTalker::onUserSaid(MRKCFunc* func) {
  const std::string& name = func->label()->value();
  MRKCList* args = func->terms();
  // "peek" with one argument is typed text; with two it is a choice: the picked value, then a
  // reference to the answer.
  const bool typed = name == "peek" && args->count() == 1, chosen = name == "peek" && args->count() == 2;
  // "dist" is answered in every stage and leaves the stage unchanged.
  if (name == "dist") {
    say("Oh! Something distracted me.");
  } else if (name == "rate" && stage_ == Stage::kAskedRating) {
    // Only the rating of the answer asked about counts; another bubble's is not that rating.
    if (args->count() != 2 || MRKFAtomToText(args->fetchAtIndex(1)) != ratedUid_) {
      say(kAwaitingRating);
      return;
    }
    // An empty question has no command, so pose asks nothing and onPulsated stops re-asking.
    pose(Stage::kChatting, {});
    say("Thank you for rating my answer " + MRKFAtomToText(args->head()) + ". Type anything and I will answer.");
  } else if (chosen && stage_ == Stage::kOfferedColours) {
    Ref<MRKCFrame> options = MRKCFrame::frame();
    (void)MRKFFrameStoreTerm(options.get(), "ruid", args->fetchAtIndex(1));
    ratedUid_ = MRKFAtomToText(args->fetchAtIndex(1));
    pose(Stage::kAskedRating,
         {"reply", options, MRKFAtomToText(args->head()) + " is a fine colour. Please rate this answer.", nullptr});
  } else if (typed && stage_ == Stage::kAskedName) {
    say("Nice to meet you, " + MRKFAtomToText(args->head()) + "!");
    Ref<MRKCList> colours =
        MRKCList::listWithTerms({MRKCSymbol::symbolWithValue("red").get(), MRKCSymbol::symbolWithValue("green").get(),
                                 MRKCSymbol::symbolWithValue("blue").get()});
    pose(Stage::kOfferedColours, {"pick", nullptr, kColourQuestion, colours});
  } else if (typed && stage_ == Stage::kOfferedColours) {
    say(kAwaitingChoice);
  } else if (typed && stage_ == Stage::kAskedRating) {
    say(kAwaitingRating);
  } else if (typed && stage_ == Stage::kChatting) {
    say("You said: " + MRKFAtomToText(args->head()));
  }
}

void DEMCTalker::pose(Stage stage, Question question) {
  stage_ = stage;
  question_ = std::move(question);
  // Clearing the uid, view and lost flag makes the new question start unshown and without the
  // asked-again prefix.
  questionUid_.clear();
  shownBy_.clear();
  lost_ = false;
  if (!question_.command.empty()) askQuestion();
}

void DEMCTalker::askQuestion() {
  const Question& q = question_;
  Ref<MRKCString> text = MRKCString::stringWithValue(lost_ ? kAskedAgain + q.text : q.text);
  awaiting_ = true;
  // "pick" sends (text, choices); every other command sends (options, text).
  questionUid_ = q.command == "pick" ? ask(q.command, {text.get(), q.choices.get()})
                                     : ask(q.command, {q.options.get(), text.get()});
}

void DEMCTalker::say(const std::string& text) {
  Ref<MRKCFrame> options = MRKCFrame::frame();
  Ref<MRKCString> words = MRKCString::stringWithValue(text);
  (void)ask("speak", {options.get(), words.get()});
}

std::string DEMCTalker::ask(std::string_view command, std::initializer_list<MRKBTerm*> terms) {
  MRKCSubstrate* s = substrate();
  Ref<MRKCFunc> func = MRKCFunc::funcWithLabel(command, MRKCList::listWithTerms(terms).get());
  // The uids are "talk1", "talk2" and so on, one per ask, remarks included. The uid is returned
  // even when no substrate was there to send the query.
  Ref<MRKCSymbol> uid = MRKCSymbol::symbolWithValue("talk" + std::to_string(++asked_));
  Ref<MRKCPredicate> predicate =
      MRKCPredicate::predicateWithLabel(kUx, MRKCList::listWithTerms({func.get(), uid.get()}).get());
  Ref<MRKCQuery> query = MRKCQuery::queryWithPredicate(predicate.get(), nullptr, ttl());
  if (s && query) (void)s->inquire(query.get(), guid());
  return uid->value();
}
