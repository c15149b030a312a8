/*
 * Answers ux queries from the substrate: VSKFConversationOnQuery looks the command name up in a
 * table, runs the matching handler and replies with 1.0 to acknowledge or 0.0 to refuse, unless
 * the handler has already answered. The handlers append CTM messages and pick-ones to the feed,
 * set the asker on each entry they add, and drive the ticker and the textbox. User actions (typed
 * input, choices, distractions and ratings) go the other way, published as squibs under
 * kVSKUxLabel through VSKFConversationPublishSquib.
 */
#include <algorithm>
#include <limits>
#include <string_view>

#include "app/ctm/VSKCConversationView.h"
#include "app/ctm/VSKFConversationBubbles.h"
#include "framework/core/LLKFConsole.h"
#include "framework/core/LLKFLog.h"
#include "framework/core/LLKFRandom.h"
#include "framework/substrate/MRKCReply.h"
#include "framework/substrate/MRKCSquib.h"
#include "framework/substrate/MRKCSubstrate.h"
#include "framework/substrate/MRKFTerms.h"

// Ticker frames used by uxSpins when the frame has no label.
const std::vector<std::string> kThinkingStrings = {"Thinking .", "Thinking ..", "Thinking ..."};

namespace {

MRKBTerm* arg(const VSKTUxCommand& c, size_t index) { return c.args->fetchAtIndex(index); }
MRKCFrame* firstFrame(const VSKTUxCommand& c) { return asFrame(arg(c, 0)); }
// The text of the last argument when the command has one besides its frame.
std::string lastText(const VSKTUxCommand& c) {
  return c.args->count() >= 2 ? VSKFConversationGetString(c.args->tail()) : std::string();
}

// Wraps terms in a single func inside a one-element list, for example oneFunc("peek", {input})
// gives (peek(input)). The result is null if the func cannot be made.
Ref<MRKCList> oneFunc(std::string_view label, std::initializer_list<MRKBTerm*> terms) {
  Ref<MRKCFunc> func = MRKCFunc::funcWithLabel(label, MRKCList::listWithTerms(terms).get());
  return func ? MRKCList::listWithTerms({func.get()}) : nullptr;
}

}  // namespace

// Name used in diagnostics: the observer's label, or its alias when the label is empty, or
// "conversation" when there is no observer.
const char* VSKCConversationView::who() const {
  const ZRVCObserver* observer = record_.observer.get();
  if (!observer) return "conversation";
  return observer->label().empty() ? observer->alias().c_str() : observer->label().c_str();
}

// The diagnostic is a format whose %s receives who().
VSKCConversationView::UxOutcome VSKCConversationView::uxRefuse(const char* diagnostic) const {
  LLKFConsolePrintf(diagnostic, who());
  return UxOutcome::kRefuse;
}

void VSKCConversationView::hideTicker() {
  if (record_.ticker) record_.ticker->setVisible(false);
}

// The full indicator is visible exactly while the textbox refuses input.
void VSKCConversationView::showInputRoom() {
  if (record_.full) record_.full->setVisible(record_.textbox->refusing());
}

// The ticker is hidden even when the text is empty. On success the new last entry takes the
// command's asker, which endIfGone later checks.
void VSKCConversationView::say(const VSKTUxCommand& c, const std::string& text, Ref<MRKCSymbol> refUid) {
  hideTicker();
  if (text.empty()) return;
  if (!VSKFConversationAppendMessage({kVSKSpeakerCTM, kVSKEntryMessage, 0}, 0, text, std::move(refUid)))
    LLKFLog("%s : cannot show a message", who());
  else
    record_.entries.back()->iAsker = c.asker;
}

void VSKCConversationView::offer(const VSKTUxCommand& c, const std::string& text, MRKCList* options,
                                 Ref<MRKCSymbol> refUid) {
  hideTicker();
  if (text.empty()) return;
  if (!VSKFConversationAppendPickOne({kVSKSpeakerCTM, kVSKEntryPickOne, 0}, 0, text, Ref<MRKCList>(options),
                                     std::move(refUid)))
    LLKFLog("%s : cannot show a choice", who());
  else
    record_.entries.back()->iAsker = c.asker;
}

// If the message cannot be appended, its text goes to the log instead.
void VSKCConversationView::note(const std::string& text) {
  if (!VSKFConversationAppendMessage({kVSKSpeakerCTM, kVSKEntryMessage, 0}, 0, text, nullptr))
    LLKFLog("%s : %s", who(), text.c_str());
}

void VSKCConversationView::suggest(const MRKCString* example) {
  if (!example) return;
  record_.textbox->setValue(example->value());
  showInputRoom();
}

// Replies under the command's own label with the given terms at value 1.0. Returning kAnswered
// stops VSKFConversationOnQuery from sending a second reply, and a failed reply becomes kRefuse,
// which then gets a 0.0 reply.
VSKCConversationView::UxOutcome VSKCConversationView::uxAnswerWith(const VSKTUxCommand& c,
                                                                   std::initializer_list<MRKBTerm*> terms) {
  Ref<MRKCFunc> func = MRKCFunc::funcWithLabel(c.func->label(), MRKCList::listWithTerms(terms).get());
  Ref<MRKCList> reply = func ? MRKCList::listWithTerms({func.get()}) : nullptr;
  if (reply && VSKFConversationReplyToQuery(c.query, reply.get(), 1.0f)) return UxOutcome::kAnswered;
  return UxOutcome::kRefuse;
}

// For example, with 10 appended entries, letGo 4 and offset 2, the loop runs i from 4 to 9 over
// entries[0..5]. A missing offset clamps to count, so it reads nothing. The reply carries offset =
// count, so the next read resumes there.
VSKCConversationView::UxOutcome VSKCConversationView::uxReads(const VSKTUxCommand& c) {
  MRKCFrame* frame = firstFrame(c);
  if (!frame) return uxRefuse("%s - first term for reads() must be a frame");
  // Offsets count every entry appended since the last clear; the inputs of the entries already
  // let go are no longer there to read.
  const std::vector<Ref<VSKCConversationEntry>>& entries = record_.entries;
  uint64_t count = VSKFConversationFeedAppended(), letGo = record_.letGo;
  uint64_t from = std::min(MRKFFrameFetchUint(frame, "offset", std::numeric_limits<uint64_t>::max()), count);
  Ref<MRKCList> inputs = MRKCList::list();
  Ref<MRKCFrame> result = MRKCFrame::frame();
  for (uint64_t i = std::max(from, letGo); i < count; ++i)
    if (entries[i - letGo]->speaker() == kVSKSpeakerUser) inputs->append(entries[i - letGo]->iTerm.get());
  if (!MRKFFrameStoreUint(result.get(), "offset", count) || !MRKFFrameStoreTerm(result.get(), "inputs", inputs.get()))
    return UxOutcome::kRefuse;
  return uxAnswerWith(c, {frame, result.get()});
}

VSKCConversationView::UxOutcome VSKCConversationView::uxClear(const VSKTUxCommand&) {
  VSKFConversationFeedClear();
  return UxOutcome::kAcknowledge;
}

// Says the last argument's text and puts the frame's "example" string into the textbox as a
// suggestion.
VSKCConversationView::UxOutcome VSKCConversationView::uxSayWithExample(const VSKTUxCommand& c, const char* diagnostic) {
  MRKCFrame* frame = firstFrame(c);
  if (!frame) return uxRefuse(diagnostic);
  say(c, lastText(c), nullptr);
  suggest(MRKFFrameFetchString(frame, "example"));
  return UxOutcome::kAcknowledge;
}

VSKCConversationView::UxOutcome VSKCConversationView::uxSpeak(const VSKTUxCommand& c) {
  return uxSayWithExample(c, "%s - first term for speak() must be a frame");
}

VSKCConversationView::UxOutcome VSKCConversationView::uxQuery(const VSKTUxCommand& c) {
  return uxSayWithExample(c, "%s - first term for query() must be a frame");
}

VSKCConversationView::UxOutcome VSKCConversationView::uxReply(const VSKTUxCommand& c) {
  MRKCFrame* frame = firstFrame(c);
  if (!frame) return uxRefuse("%s - first term for reply() must be a frame");
  // The frame's "ruid" becomes the entry's reference, which makes the message ratable while its
  // run lasts.
  say(c, lastText(c), Ref<MRKCSymbol>(MRKFFrameFetchSymbol(frame, "ruid")));
  return UxOutcome::kAcknowledge;
}

// Each call toggles the ticker's visibility. The label only changes its texts.
VSKCConversationView::UxOutcome VSKCConversationView::uxSpins(const VSKTUxCommand& c) {
  QELBTicker* ticker = record_.ticker;
  if (!ticker) return UxOutcome::kAcknowledge;
  MRKCString* label = MRKFFrameFetchString(firstFrame(c), "label");
  if (label) {
    const std::string& l = label->value();
    ticker->setTexts({l + " .", l + " ..", l + " ..."});
  } else {
    ticker->setTexts(kThinkingStrings);
  }
  ticker->setVisible(!ticker->visible());
  return UxOutcome::kAcknowledge;
}

VSKCConversationView::UxOutcome VSKCConversationView::uxSetup(const VSKTUxCommand& c) {
  // If "enable" is missing, the textbox is enabled.
  record_.textbox->setEnabled(MRKFFrameFetchBool(firstFrame(c), "enable", true));
  return UxOutcome::kAcknowledge;
}

// Expects the frame, the question and the options list as the last of at least three arguments.
// The frame's "quid" becomes the entry's reference, so the user's answer names it.
VSKCConversationView::UxOutcome VSKCConversationView::uxPicks(const VSKTUxCommand& c) {
  MRKCFrame* frame = firstFrame(c);
  if (!frame) return uxRefuse("%s - first term for query() must be a frame");
  MRKCList* options = c.args->count() >= 3 ? asList(c.args->tail()) : nullptr;
  if (!options) return uxRefuse("%s - third term for query() must be a list");
  offer(c, VSKFConversationGetString(arg(c, 1)), options, Ref<MRKCSymbol>(MRKFFrameFetchSymbol(frame, "quid")));
  return UxOutcome::kAcknowledge;
}

// The text is shown as a user entry and no asker is recorded, so this entry never ends.
VSKCConversationView::UxOutcome VSKCConversationView::uxFeeds(const VSKTUxCommand& c) {
  if (!firstFrame(c)) return uxRefuse("%s - first term for query() must be a frame");
  hideTicker();
  std::string text = lastText(c);
  if (!text.empty() && !VSKFConversationAppendMessage({kVSKSpeakerUser, kVSKEntryMessage, 0}, 0, text, nullptr))
    LLKFLog("%s : cannot show a message", who());
  return UxOutcome::kAcknowledge;
}

VSKCConversationView::UxOutcome VSKCConversationView::uxIsPaused(const VSKTUxCommand& c) {
  Ref<MRKCNumber> paused = MRKCNumber::numberWithBool(record_.paused);
  return uxAnswerWith(c, {paused.get()});
}

VSKCConversationView::UxOutcome VSKCConversationView::uxSpin(const VSKTUxCommand&) {
  if (record_.ticker) record_.ticker->setVisible(true);
  return UxOutcome::kAcknowledge;
}

// Takes exactly two arguments, the question and the options. The reference is the trailing symbol
// of the query.
VSKCConversationView::UxOutcome VSKCConversationView::uxPick(const VSKTUxCommand& c) {
  MRKCList* options = c.args->count() == 2 ? asList(c.args->tail()) : nullptr;
  if (!options) return uxRefuse("incorrect arity for ux command");
  offer(c, VSKFConversationGetString(arg(c, 0)), options, Ref<MRKCSymbol>(c.quid));
  return UxOutcome::kAcknowledge;
}

// Any other command: its first argument is said; a second string, when it is the only other
// argument, is suggested as the user's answer.
VSKCConversationView::UxOutcome VSKCConversationView::uxOther(const VSKTUxCommand& c) {
  say(c, VSKFConversationGetString(arg(c, 0)), Ref<MRKCSymbol>(c.quid));
  if (c.args->count() == 2) suggest(asString(arg(c, 1)));
  return UxOutcome::kAcknowledge;
}

// On a null list or a failed publish, the user sees kVSKSorry.
bool VSKCConversationView::publishOrApologise(MRKCList* terms) {
  if (terms && VSKFConversationPublishSquib(kVSKUxLabel, terms)) return true;
  note(kVSKSorry);
  return false;
}

// Publishes peek(input) or peek(input, refUid), then a reads({}, {offset, inputs}) squib shaped
// like a reads answer. A null input skips the peek and reads an empty list. Only the peek's
// outcome is returned.
bool VSKCConversationView::tellInput(MRKBTerm* input, MRKCSymbol* refUid) {
  bool peeked = false;
  if (input) {
    Ref<MRKCList> peek = refUid ? oneFunc("peek", {input, refUid}) : oneFunc("peek", {input});
    peeked = publishOrApologise(peek.get());
  }
  Ref<MRKCList> inputs = input ? MRKCList::listWithTerms({input}) : MRKCList::list();
  Ref<MRKCFrame> result = MRKCFrame::frame();
  if (!MRKFFrameStoreUint(result.get(), "offset", VSKFConversationFeedAppended()) ||
      !MRKFFrameStoreTerm(result.get(), "inputs", inputs.get()))
    return peeked;
  Ref<MRKCFrame> empty = MRKCFrame::frame();
  (void)publishOrApologise(oneFunc("reads", {empty.get(), result.get()}).get());
  return peeked;
}

// Scrolls to the bottom and marks the feed for the next sync-up.
void VSKCConversationView::showEnd() {
  record_.vbar->setScroll(1.0f);
  record_.dirty = true;
}

// The statement keeps the query's label and the reply keeps its context, sent with the observer's
// ttl from the observer's guid.
bool VSKCConversationView::VSKFConversationReplyToQuery(MRKCQuery* query, MRKCList* terms, float value) {
  if (!query || !terms) return false;
  Ref<MRKCStatement> statement = MRKCStatement::statementWithLabel(query->label(), terms, value);
  if (!statement) return false;
  Ref<MRKCReply> reply =
      MRKCReply::replyWithLabel(query->label(), statement.get(), query->context(), record_.observer->ttl());
  return reply && MRKCSubstrate::shared()->answers(reply.get(), record_.observer->guid());
}

bool VSKCConversationView::VSKFConversationPublishSquib(const std::string& label, MRKCList* terms) {
  if (!terms) return false;
  Ref<MRKCStatement> statement = MRKCStatement::statementWithLabel(label, terms, 1.0);
  if (!statement) return false;
  Ref<MRKCSquib> squib = MRKCSquib::squibWithLabel(label, statement.get(), record_.observer->ttl());
  return squib && MRKCSubstrate::shared()->publish(squib.get(), record_.observer->guid());
}

// A query without a predicate is ignored silently. One with no terms is logged and gets no reply.
// One whose head is not a labelled func is refused with 0.0.
void VSKCConversationView::VSKFConversationOnQuery(MRKCQuery* query, const std::string& asker) {
  if (!query || !query->predicate()) return;
  MRKCList* terms = query->predicate()->terms();
  if (!terms || terms->count() == 0) {
    LLKFConsolePrintf("%s - a ux query without terms is not answered", who());
    return;
  }
  MRKCFunc* func = asFunc(terms->head());
  if (!func || !func->label()) {
    LLKFConsolePrintf("%s - a ux query must start with a command", who());
    (void)VSKFConversationReplyToQuery(query, terms, 0.0f);
    return;
  }
  struct CommandRow {
    std::string_view name;
    UxOutcome (VSKCConversationView::*run)(const VSKTUxCommand&);
  };
  // In the order the names are tested.
  static constexpr CommandRow kCommands[] = {
      {"reads", &VSKCConversationView::uxReads}, {"clear", &VSKCConversationView::uxClear},
      {"speak", &VSKCConversationView::uxSpeak}, {"reply", &VSKCConversationView::uxReply},
      {"spins", &VSKCConversationView::uxSpins}, {"setup", &VSKCConversationView::uxSetup},
      {"query", &VSKCConversationView::uxQuery}, {"picks", &VSKCConversationView::uxPicks},
      {"feeds", &VSKCConversationView::uxFeeds}, {"is.paused", &VSKCConversationView::uxIsPaused},
      {"spin", &VSKCConversationView::uxSpin},   {"pick", &VSKCConversationView::uxPick},
  };
  // A symbol after the command in the predicate becomes the command's quid. With only one term
  // there is none.
  VSKTUxCommand c{query, func, func->terms(), terms->count() > 1 ? asSymbol(terms->tail()) : nullptr, asker};
  const std::string& name = func->label()->value();
  // Names not found in the table fall back to uxOther.
  UxOutcome (VSKCConversationView::*run)(const VSKTUxCommand&) = &VSKCConversationView::uxOther;
  for (const CommandRow& row : kCommands)
    if (row.name == name) {
      run = row.run;
      break;
    }
  switch ((this->*run)(c)) {
    case UxOutcome::kAcknowledge:
      (void)VSKFConversationReplyToQuery(query, terms, 1.0f);
      break;
    case UxOutcome::kRefuse:
      (void)VSKFConversationReplyToQuery(query, terms, 0.0f);
      break;
    case UxOutcome::kAnswered:
      break;
  }
}

// The typed text is echoed first. In term mode a parse failure adds a note and leaves input null,
// and tellInput still publishes reads with empty inputs. The ticker starts only if the peek was
// published and another follower hears it.
void VSKCConversationView::VSKFConversationOnTypedInput(const std::string& text) {
  if (!VSKFConversationAppendMessage({kVSKSpeakerUser, kVSKEntryMessage, 0}, 0, text, nullptr)) {
    LLKFLog("%s : cannot show what was typed", who());
    return;
  }
  Ref<MRKBTerm> input;
  if (record_.mode == kVSKInputTerm) {
    std::string error;
    input = record_.reader->readTermFromString(text, &error);
    if (!input) note("That is not a term: " + error);
  } else {
    input = MRKCString::stringWithValue(text);
  }
  const bool heard = heardBySolution();
  if (tellInput(input.get(), nullptr) && heard && record_.ticker) record_.ticker->setVisible(true);
  if (!heard) note(kVSKNobodyHears);
  record_.textbox->setValue("");
  showInputRoom();
  showEnd();
}

// A non-negative iCPick means a choice was already made, so later clicks are ignored. The options
// are disabled and the answer goes out with the question's reference.
void VSKCConversationView::VSKFConversationOnChoice(VSKCConversationEntry& entry, QELBWidget* options, MRKBTerm* option,
                                                    int32_t index) {
  if (!option || entry.iCPick >= 0) return;
  entry.iCPick = index;
  if (options) options->setEnabled(false);
  if (!VSKFConversationAppendMessage({kVSKSpeakerUser, kVSKEntryMessage, 0}, 0, VSKFConversationGetString(option),
                                     nullptr))
    return;
  (void)tellInput(option, entry.iRefUid.get());
  showEnd();
}

// Publishes dist with a random draw. The echo is appended only after a successful publish, marked
// with the distraction ctx.
void VSKCConversationView::VSKFConversationOnDistract() {
  Ref<MRKCNumber> draw = MRKCNumber::numberWithReal(LLKFRandomDraw());
  Ref<MRKCList> dist = oneFunc("dist", {draw.get()});
  if (!dist || !VSKFConversationPublishSquib(kVSKUxLabel, dist.get())) {
    LLKFLog("%s : the distraction could not be sent", who());
    return;
  }
  (void)VSKFConversationAppendMessage({kVSKSpeakerUser, kVSKEntryMessage, 0}, kVSKEntryDistraction, kVSKDistraction,
                                      nullptr);
  if (!heardBySolution()) note(kVSKNobodyHears);
}

// Sends rate(+1 or -1, reference). An entry without a reference sends nothing.
void VSKCConversationView::VSKFConversationOnRate(const VSKCConversationEntry& entry, double rating) {
  if (!entry.iRefUid) return;
  Ref<MRKCNumber> value = MRKCNumber::numberWithReal(rating);
  Ref<MRKCList> rate = oneFunc("rate", {value.get(), entry.iRefUid.get()});
  if (!rate || !VSKFConversationPublishSquib(kVSKUxLabel, rate.get()))
    LLKFLog("%s : the rating could not be sent", who());
}
