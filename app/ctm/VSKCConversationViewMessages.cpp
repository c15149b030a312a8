/*
 * Routes each message the view receives, chosen by its uid, to the menu, query, control, hover or
 * bubble handler. Symbols carry click, enter and leave messages that share one ctx. Clicks land in
 * onControl, which picks an action by that ctx. Enter and leave land in onHover, which keeps at
 * most one hint in record_.hint, tagged with the ctx that raised it. Bubble messages show a
 * bubble's thumbs, send ratings or choices, or report that the run behind an entry has ended.
 */
#include "app/ctm/VSKCConversationView.h"
#include "framework/core/LLKCString.h"
#include "ui/widgets/QELBBubble.h"
#include "ui/widgets/QELBSymbol.h"
#include "ui/widgets/QELBWindow.h"

namespace {

constexpr int8_t kHintLayer = 4;

// Maps a symbol's ctx to its hint text. Any other ctx gives nullptr, and onHover then shows no
// hint at all.
const char* hintText(uint32_t ctx) {
  switch (ctx) {
    case kVSKConversationDistract:
      return "distract the CTM";
    case kVSKInputTerm:
      return "switch to 'term' input";
    case kVSKInputText:
      return "switch to 'text' input";
    case kVSKConversationPause:
      return "pause the conversation";
    case kVSKConversationResume:
      return "resume the conversation";
    default:
      return nullptr;
  }
}

}  // namespace

// A click sends Control/Symbol carrying ctx, and onControl dispatches on that ctx. Enter and leave
// send Hover messages with the same ctx, so a later leave can be matched against the tag of the
// hint it raised.
void VSKCConversationView::setSymbolMessages(QELBSymbol& symbol, uint32_t ctx) {
  symbol.setOnClick(LLKCMessage::messageWithCode({kVSKConversationControl, kVSKConversationSymbol, ctx}));
  symbol.setOnEnter(LLKCMessage::messageWithCode({kVSKConversationHover, kVSKConversationEnter, ctx}));
  symbol.setOnLeave(LLKCMessage::messageWithCode({kVSKConversationHover, kVSKConversationLeave, ctx}));
}

void VSKCConversationView::onMenu(uint32_t tag) {
  switch (tag) {
    case kVSKConversationClose:
      close();
      break;
    case kVSKConversationUnroll:
      unroll();
      break;
    case kVSKConversationRollup:
      rollup();
      break;
    default:
      break;
  }
}

// A null message is ignored, and unknown uids are dropped. For an observer query, a missing
// "source" detail gives an empty asker, and endIfGone never ends an entry whose asker is empty.
void VSKCConversationView::onMessaged(const Ref<LLKCMessage>& message) {
  if (!message) return;
  switch (message->uid()) {
    case kVSKConversationMenu:
      onMenu(message->tag());
      break;
    case kVSKConversationObserver:
      if (message->tag() == kVSKConversationQuery) {
        Ref<LLKCString> source = message->details().objectForKeyAs<LLKCString>("source");
        VSKFConversationOnQuery(refCast<MRKCQuery>(message->payload()).get(),
                                source ? source->string() : std::string());
      }
      break;
    case kVSKConversationControl:
      onControl(*message);
      break;
    case kVSKConversationHover:
      onHover(*message);
      break;
    case kVSKConversationBubble:
      onBubble(*message);
      break;
    default:
      break;
  }
}

void VSKCConversationView::onControl(const LLKCMessage& message) {
  VSKTConversationRecord& r = record_;
  Ref<QELBWidget> sender = message.details().objectForKeyAs<QELBWidget>("sender");
  switch (message.tag()) {
    case kVSKConversationVerticalBar:
    case kVSKConversationHorizontalBar: {
      // The scroll fraction centres the view on that point of the content. For example, with
      // content.h 1000, canvas.h 200 and s 0.5, offset.y becomes 500 - 100 = 400, so content row
      // 500 sits mid-view. The feed is synced after the offset changes so entries that came into
      // view get shown.
      float s = static_cast<float>(message.details().realForKey("scroll", 0));
      OGLTSize canvas = r.canvas->size(), content = r.canvas->content();
      OGLTPoint offset = r.canvas->offset();
      if (message.tag() == kVSKConversationVerticalBar) offset.y = content.h * s - canvas.h * 0.5f;
      else offset.x = content.w * s - canvas.w * 0.5f;
      r.canvas->setOffset(offset);
      VSKFConversationFeedSyncUp();
      break;
    }
    case kVSKConversationInputRoom:
      showInputRoom();
      break;
    case kVSKConversationCommit: {
      Ref<LLKCString> value = message.details().objectForKeyAs<LLKCString>("value");
      // An absent or empty committed value sends nothing.
      if (value && !value->string().empty()) VSKFConversationOnTypedInput(value->string());
      break;
    }
    case kVSKConversationSymbol:
      switch (message.ctx()) {
        case kVSKConversationDistract:
          VSKFConversationOnDistract();
          break;
        case kVSKInputTerm:
        case kVSKInputText:
          setMode(message.ctx(), sender.get());
          break;
        case kVSKConversationPause:
          setPaused(true, sender.get());
          break;
        case kVSKConversationResume:
          setPaused(false, sender.get());
          break;
        default:
          break;
      }
      break;
    default:
      break;
  }
}

// Choosing the mode already in force returns before any underline changes. Otherwise the clicked
// symbol is underlined, and the opposite symbol, found by name in record_.symbols, loses its
// underline.
void VSKCConversationView::setMode(uint32_t mode, QELBWidget* sender) {
  VSKTConversationRecord& r = record_;
  if (r.mode == mode) return;
  bool term = mode == kVSKInputTerm;
  if (auto* symbol = dynamic_cast<QELBSymbol*>(sender)) symbol->setUnderlined(true);
  if (auto* other = dynamic_cast<QELBSymbol*>(r.symbols->locate(term ? "inp.text" : "inp.term")))
    other->setUnderlined(false);
  r.mode = mode;
  r.textbox->setLabel(term ? "Type a new message (term)" : "Type a new message (text)");
}

void VSKCConversationView::setPaused(bool paused, QELBWidget* sender) {
  auto* symbol = dynamic_cast<QELBSymbol*>(sender);
  if (!symbol) return;
  uint32_t ctx = paused ? kVSKConversationResume : kVSKConversationPause;
  symbol->setIcon(paused ? kIconResume : kIconPause);
  setSymbolMessages(*symbol, ctx);
  // The hint under the cursor changes at once.
  Ref<LLKCMessage> enter = symbol->onEnter()->copy();
  (void)enter->details().storeObject(Ref<LLKBObject>(symbol), "sender");
  (void)poke(enter);
  record_.paused = paused;
}

void VSKCConversationView::dropHint() {
  if (!record_.hint) return;
  (void)detach(Ref<QELBWidget>(record_.hint));
  record_.hint = nullptr;
}

void VSKCConversationView::onHover(const LLKCMessage& message) {
  Ref<QELBWidget> sender = message.details().objectForKeyAs<QELBWidget>("sender");
  // A leave removes the hint only when its ctx matches the hint's tag, so a late leave from one
  // symbol does not remove a hint raised by another.
  if (message.tag() == kVSKConversationLeave) {
    if (record_.hint && record_.hint->tag() == message.ctx()) dropHint();
    return;
  }
  if (message.tag() != kVSKConversationEnter || !sender) return;
  // An enter always drops the current hint first, so only one hint exists at a time. It is dropped
  // even when the new ctx has no text.
  dropHint();
  const char* text = hintText(message.ctx());
  if (!text) return;
  Ref<ZRVCHint> hint = ZRVFHintMake(sender.get(), text, kZRVHintAbove, {0, 0});
  if (!hint || !ZRVFHintPlaceOnWindow(window(), sender.get(), hint.get())) return;
  hint->setTag(message.ctx());
  // The hint is placed in world coordinates and then converted to the view's space before it is
  // attached.
  hint->setPosition(worldToSpace(hint->position()));
  hint->setLayer(kHintLayer);
  // The hint is recorded only if attaching it succeeded, so dropHint never detaches a widget that
  // was never attached.
  if (attach(Ref<QELBWidget>(hint))) record_.hint = hint;
}

void VSKCConversationView::onBubble(const LLKCMessage& message) {
  Ref<QELBWidget> sender = message.details().objectForKeyAs<QELBWidget>("sender");
  if (!sender) return;
  switch (message.tag()) {
    case kVSKConversationEnter:
    case kVSKConversationLeave:
      // Entering a wrap shows its "thumbs" child, and leaving hides it.
      if (auto* wrap = dynamic_cast<QELBParent*>(sender.get()))
        if (QELBWidget* thumbs = wrap->locate("thumbs")) thumbs->setVisible(message.tag() == kVSKConversationEnter);
      break;
    case kVSKConversationRateUp:
    case kVSKConversationRateDown: {
      // The rate symbol sits three parents below the wrap. Walking up three levels and locating
      // "bubble" gives the widget the feed entry is found by. If any link is missing, the entry is
      // null and nothing happens.
      QELBWidget* wrap =
          sender->parent() && sender->parent()->parent() ? sender->parent()->parent()->parent() : nullptr;
      auto* parent = dynamic_cast<QELBParent*>(wrap);
      QELBWidget* bubble = parent ? parent->locate("bubble") : nullptr;
      VSKCConversationEntry* entry = VSKFConversationFeedFind(bubble, nullptr);
      // If the entry's asker has gone, the user is told the rating ended instead of a rating being
      // sent.
      if (entry && endIfGone(*entry)) note(kVSKRatingEnded);
      else if (entry) VSKFConversationOnRate(*entry, message.tag() == kVSKConversationRateUp ? 1.0 : -1.0);
      break;
    }
    case kVSKConversationChoice: {
      QELBWidget* options = sender->parent();
      // The sender's parent holds the options, and the nearest bubble ancestor identifies the
      // entry. The "selected" detail defaults to -1 when it is absent.
      QELBBubble* bubble = options ? options->findAncestorOfClass<QELCBubble>() : nullptr;
      VSKCConversationEntry* entry = VSKFConversationFeedFind(bubble, nullptr);
      auto* option = dynamic_cast<MRKBTerm*>(message.payload().get());
      if (entry && option && endIfGone(*entry)) {
        note(kVSKChoiceEnded);
        reshow(*entry);  // the radio box the click checked shows unchecked again
      } else if (entry && option) {
        VSKFConversationOnChoice(*entry, options, option,
                                 static_cast<int32_t>(message.details().sintForKey("selected", -1)));
      }
      break;
    }
    default:
      break;
  }
}
