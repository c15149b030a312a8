/*
 * Builds and drives the timeline view: a bar of six control buttons, a surface that draws one
 * tick, and two scrollbars that stay hidden until the content outgrows the surface. Squibs from
 * the observer, button clicks, scrollbar changes and menu picks all come back as messages, and
 * onMessaged routes them by uid. Each path updates ticks_ and then calls showShownTick, which
 * hands the tick on show to the surface only when ticks_ counted a change. Layout is set in
 * onResized. Bar visibility, handles and centring wait for onUpdateWithStep once the surface is
 * marked changed.
 */
#include "app/ctm/VSKCTimelineView.h"

#include <new>

#include "app/ctm/VSKCGistView.h"
#include "app/ctm/VSKFLetGoAside.h"
#include "app/ctm/VSKFTextDrawing.h"
#include "framework/app/ZRVFSavedValues.h"
#include "framework/app/ZRVFViewMenu.h"
#include "framework/core/LLKFFormat.h"
#include "framework/substrate/MRKCSquib.h"
#include "ui/widgets/QELBWindow.h"

namespace {

constexpr uint32_t kViewFlags = kQELViewTitleBar | kQELViewStatusBar | kQELViewCloseButton | kQELViewDraggable |
                                kQELViewLongPress | kQELViewMenuButton | kQELViewResizable;
constexpr float kBarHeight = 30, kScrollbarSide = 16;
constexpr QELTGroupSetup kSetupCentered = {kQELGroupCentered, 0, 0, 1, 0};
constexpr QELTGroupSetup kSetupRow = {kQELGroupRow, 1, 2, 0, 0};
constexpr QELTSymbolSetup kSetupButton = {0.8f, false};
constexpr uint32_t kIconLive = 0xE034, kIconPaused = 0xE037;

struct Button {
  uint32_t icon;
  uint32_t tag;
};

// Buttons are attached to the row in this order. Each click sends a kVSKTimelineControl message
// carrying the tag, and the live button starts with the live icon.
constexpr Button kButtons[] = {
    {0xE16C, kVSKTimelineClear},   {0xE045, kVSKTimelineFirst}, {0xE020, kVSKTimelinePrevious},
    {kIconLive, kVSKTimelineLive}, {0xE01F, kVSKTimelineNext},  {0xE044, kVSKTimelineLast},
};

}  // namespace

VSKCTimelineView::VSKCTimelineView(OGLTSize size, OGLTPoint position, Ref<JSKCFrame> config)
    : ZRVBView(size, position, "timeline", kViewFlags, std::move(config)) {}

Ref<VSKCTimelineView> VSKCTimelineView::viewWithSize(OGLTSize size, OGLTPoint position, std::string alias,
                                                     std::string feed, Ref<JSKCFrame> config) {
  Ref<VSKCTimelineView> view = makeRef<VSKCTimelineView>(size, position, std::move(config));
  return view->build(std::move(alias), std::move(feed)) ? view : nullptr;
}

VSKCTimelineView::~VSKCTimelineView() { VSKFLetGoAside(std::move(ticks_)); }

bool VSKCTimelineView::build(std::string alias, std::string feed) {
  // An empty feed fails before any part is made, so viewWithSize returns null.
  if (feed.empty()) return false;
  feed_ = std::move(feed);
  observer_ = ZRVCObserver::observerWithGuid({}, {}, alias, nullptr);
  observer_->setBacklog(kZRVObserverTickBacklog);
  bar_ = QELCGroup::widgetWithSize({0, 0}, {0, 0}, &kSetupCentered);
  Ref<QELCGroup> row = QELCGroup::widgetWithSize({0, 0}, {0, 0}, &kSetupRow);
  surface_ = VSKCTimelineSurface::surface();
  vertical_ = QELCScrollbar::widgetWithSize({0, 0}, {0, 0});
  horizontal_ = QELCScrollbar::widgetWithSize({0, 0}, {0, 0});

  // A button that cannot be attached fails the whole build. Only the live button is kept, so
  // onControl can swap its icon between kIconLive and kIconPaused.
  for (const Button& spec : kButtons) {
    Ref<QELCSymbol> button = QELCSymbol::widgetWithSize({0, 0}, {0, 0}, &kSetupButton, spec.icon);
    button->setFontName("icons");
    button->setOnClick(LLKCMessage::messageWithCode({kVSKTimelineControl, spec.tag, 0}));
    if (!row->attach(button)) return false;
    if (spec.tag == kVSKTimelineLive) {
      button->setAlias("button.live");
      live_ = button;
    }
  }
  vertical_->setFlags(kQELControlPlain);
  horizontal_->setFlags(kQELControlPlain);
  vertical_->setOnChange(LLKCMessage::messageWithCode({kVSKTimelineControl, kVSKTimelineVerticalBar, 0}));
  horizontal_->setOnChange(LLKCMessage::messageWithCode({kVSKTimelineControl, kVSKTimelineHorizontalBar, 0}));
  vertical_->setVisible(false);
  horizontal_->setVisible(false);
  // Kudos and links hiding are read from the config under this alias, defaulting to shown.
  // onLeavingWindow stores them again.
  surface_->setHideKudos(ZRVFSavedBool(*config(), alias, "hide.kudos", false));
  surface_->setHideLinks(ZRVFSavedBool(*config(), alias, "hide.links", false));
  if (!bar_->attach(row) || !attach(bar_) || !attach(surface_) || !attach(vertical_) || !attach(horizontal_))
    return false;
  setAlias(std::move(alias));
  return true;
}

void VSKCTimelineView::onAttachedIntoWindow() {
  ZRVBView::onAttachedIntoWindow();
  bar_->resizeWithWindow(window());
  (void)observer_->follow(
      this, {.onSquib = LLKCMessage::messageWithCode({kVSKTimelineSquib, kVSKTimelineSquibArrived, 0})}, {feed_});
  onResized();
  setStatus("in-sync");
  // A chunk viewer already open may still be stopped by an earlier timeline that was paused.
  tellChunkViewer();
}

void VSKCTimelineView::onLeavingWindow() {
  ZRVFViewMenuLetGo(this);
  (void)config()->storeBool(surface_->hideKudos(), "hide.kudos");
  (void)config()->storeBool(surface_->hideLinks(), "hide.links");
  observer_->letGo();
  log_.flush();
}

void VSKCTimelineView::onResized() {
  // Worked example with a 400 by 300 space: the bar is 400x30 at the top and the surface 400x270
  // below it. The vertical bar is 16x254 at (384, 30) and the horizontal bar 384x16 at (0, 284),
  // leaving a 16 by 16 corner. Marking the surface changed makes onUpdateWithStep settle the bars.
  const OGLTRect s = space();
  const float w = s.right - s.left, h = s.bottom - s.top;
  bar_->setSize({w, kBarHeight});
  surface_->setSize({w, h - kBarHeight});
  surface_->setPosition({0, kBarHeight});
  vertical_->setSize({kScrollbarSide, h - kBarHeight - kScrollbarSide});
  vertical_->setPosition({w - kScrollbarSide, kBarHeight});
  horizontal_->setSize({w - kScrollbarSide, kScrollbarSide});
  horizontal_->setPosition({0, h - kScrollbarSide});
  surface_->setChanged(true);
  bar_->recomputeLayout();
}

bool VSKCTimelineView::onInputWithScroll(const OGLTScrollEvent& scroll) {
  // Without a cursor record the wheel event is not taken. Otherwise it is consumed even when the
  // vertical bar is hidden. trigger fires the bar's change message, so wheel scrolling goes
  // through scrollTo like any other bar change.
  if (!hasCursorRecord()) return false;
  if (vertical_->visible()) {
    vertical_->setScroll(vertical_->scroll() + QELFScrollbarWheelStep(scroll.delta.y));
    (void)vertical_->trigger();
  }
  return true;
}

void VSKCTimelineView::onUpdateWithStep(float step) {
  ZRVBView::onUpdateWithStep(step);
  // Runs only after the surface was marked changed, as onResized does, and clears the mark at the
  // end, so the bars are recomputed once per change.
  if (!surface_->changed()) return;
  surface_->updateContent();
  const OGLTRect s = space();
  const float w = s.right - s.left, h = s.bottom - s.top;
  const OGLTSize content = surface_->content(), shown = surface_->size();
  OGLTPoint offset = surface_->offset();
  // A direction whose content outgrows the surface gets a handle sized to the shown fraction and
  // is centred. For example, content width 800 in a 400 wide surface gives handle 0.5, offset.x
  // 200 and scroll 0.5. A direction that fits keeps its offset.
  const bool wide = content.w > shown.w, tall = content.h > shown.h;
  if (wide) {
    horizontal_->setHandle(shown.w / content.w);
    offset.x = content.w / 2 - shown.w / 2;
    horizontal_->setScroll(0.5f);
  }
  if (tall) {
    vertical_->setHandle(shown.h / content.h);
    offset.y = content.h / 2 - shown.h / 2;
    vertical_->setScroll(0.5f);
  }
  surface_->setOffset(offset);
  horizontal_->setVisible(wide);
  vertical_->setVisible(tall);
  // A lone bar spans the whole edge. With both bars, or neither, each stops short by
  // kScrollbarSide to leave the corner, as in onResized.
  if (wide && !tall) horizontal_->setSize({w, kScrollbarSide});
  if (tall && !wide) vertical_->setSize({kScrollbarSide, h - kBarHeight});
  if (wide == tall) {
    horizontal_->setSize({w - kScrollbarSide, kScrollbarSide});
    vertical_->setSize({kScrollbarSide, h - kBarHeight - kScrollbarSide});
  }
  surface_->setChanged(false);
}

void VSKCTimelineView::onMessaged(const Ref<LLKCMessage>& message) {
  if (!message) return;
  switch (message->uid()) {
    case kVSKTimelineSquib:
      onSquib(*message);
      break;
    case kVSKTimelineControl:
      onControl(*message);
      break;
    case kVSKTimelineMenu:
      onMenu(message->tag());
      break;
    default:
      break;
  }
}

void VSKCTimelineView::onBroadcast(const Ref<LLKBObject>& object) {
  auto* message = dynamic_cast<LLKCMessage*>(object.get());
  // Only the substrate-wiped broadcast matters: the run has ended, so the ticks are dropped and
  // the status takes the text endRun leaves.
  if (!message || !message->is(kVSKSubstrateWiped)) return;
  ticks_.endRun();
  setStatus(ticks_.status());
  showShownTick();
}

void VSKCTimelineView::onSquib(const LLKCMessage& message) {
  Ref<MRKCSquib> squib = message.payloadAs<MRKCSquib>();
  MRKCStatement* statement = squib && squib->statements() ? asStatement(squib->statements()->head()) : nullptr;
  std::string problem;
  Ref<VSKCTimelineTick> tick = VSKCTimelineTick::tickWithStatement(statement, &problem);
  // The problem is part of the log kind as well, so each distinct problem is reported under its
  // own kind. Nothing on show changes.
  if (!tick) {
    const std::string kind = "statements on " + feed_ + " dropped: " + problem;
    log_.report(kind, "a statement on " + feed_ + " dropped: " + problem);
    return;
  }
  // A tick can still be kept with some chunks dropped; their count is reported with its tick
  // number.
  if (tick->dropped())
    log_.report("ticks with malformed chunks left out",
                LLKFCountText(tick->dropped(), "malformed chunk", "malformed chunks") + " left out of tick " +
                    std::to_string(tick->tick()));
  ticks_.receive(tick);
  showShownTick();
  setStatus(ticks_.status());
}

void VSKCTimelineView::onControl(const LLKCMessage& message) {
  switch (message.tag()) {
    case kVSKTimelineClear:
      ticks_.clear();
      setStatus(ticks_.status());
      break;
    case kVSKTimelineLive:
      ticks_.toggleLive();
      // The icon shows the mode in force after the toggle, and the chunk viewer is told so it
      // stops or resumes following.
      live_->setIcon(ticks_.live() ? kIconLive : kIconPaused);
      setStatus(ticks_.status());
      tellChunkViewer();
      break;
    case kVSKTimelinePrevious:
      ticks_.previous();
      break;
    case kVSKTimelineNext:
      ticks_.next();
      break;
    case kVSKTimelineFirst:
      ticks_.first();
      break;
    case kVSKTimelineLast:
      ticks_.last();
      break;
    case kVSKTimelineVerticalBar:
    case kVSKTimelineHorizontalBar:
      // The bar's new position arrives as the "scroll" detail; a missing detail counts as 0.
      scrollTo(message.tag(), message.details().realForKey("scroll", 0.0));
      break;
    default:
      break;
  }
  // Every control ends here. showShownTick does nothing unless ticks_ counted a change, so
  // scrollbar moves leave the tick alone.
  showShownTick();
}

void VSKCTimelineView::scrollTo(uint32_t tag, double scroll) {
  const OGLTSize content = surface_->content(), shown = surface_->size();
  OGLTPoint offset = surface_->offset();
  // scroll is the fraction of the content at the middle of the surface. It is rounded with
  // VSKFRoundEven, then moved back by half the shown size. For example, content height 1000 and
  // scroll 0.5 put the middle at 500; with shown height 270, the offset is that rounded value less
  // 135, matching the centring in onUpdateWithStep.
  if (tag == kVSKTimelineVerticalBar) offset.y = static_cast<float>(content.h * scroll);
  else offset.x = static_cast<float>(content.w * scroll);
  offset = {VSKFRoundEven(offset.x), VSKFRoundEven(offset.y)};
  if (tag == kVSKTimelineVerticalBar) offset.y -= shown.h / 2;
  else offset.x -= shown.w / 2;
  surface_->setOffset(offset);
  surface_->redraw();
}

void VSKCTimelineView::showShownTick() {
  // changes() rises with every show in ticks_. Comparing it avoids resetting the surface when
  // nothing new is on show.
  if (ticks_.changes() == shownChanges_) return;
  shownChanges_ = ticks_.changes();
  surface_->setTick(ticks_.shown());
}

void VSKCTimelineView::tellChunkViewer() {
  QELBWindow* owner = window();
  QELBWidget* viewer = owner ? owner->locate("ui.gist") : nullptr;
  // uid 0 is what VSKCGistView::onOtherMessage accepts. With no "ui.gist" widget in the window,
  // nothing is sent.
  Ref<LLKCMessage> message = LLKCMessage::messageWithCode({0, ticks_.live() ? kVSKGistLive : kVSKGistPaused, 0});
  if (viewer && message) (void)viewer->poke(message);
}

void VSKCTimelineView::onMenu(uint32_t tag) {
  switch (tag) {
    case kVSKTimelineClose:
      close();
      break;
    case kVSKTimelineUnroll:
      unroll();
      break;
    case kVSKTimelineRollup:
      rollup();
      break;
    case kVSKTimelineShowKudos:
      surface_->setHideKudos(false);
      break;
    case kVSKTimelineHideKudos:
      surface_->setHideKudos(true);
      break;
    case kVSKTimelineShowLinks:
      surface_->setHideLinks(false);
      break;
    case kVSKTimelineHideLinks:
      surface_->setHideLinks(true);
      break;
    default:
      break;
  }
}

void VSKCTimelineView::onToggleMenu() {
  Ref<QELCMenuList> list = ZRVFViewMenuList(this);
  if (!list) return;
  auto item = [&](const char* label, uint32_t tag) {
    ZRVFViewMenuAddItem(this, list.get(), label, LLKCMessage::messageWithCode({kVSKTimelineMenu, tag, 0}));
  };
  // Each label offers the opposite of the current state, so the menu matches the surface's
  // settings each time it opens. Every item sends a kVSKTimelineMenu message that reaches onMenu.
  const bool linksHidden = surface_->hideLinks(), kudosHidden = surface_->hideKudos();
  item(linksHidden ? "Show Direct chunks" : "Hide Direct chunks",
       linksHidden ? kVSKTimelineShowLinks : kVSKTimelineHideLinks);
  item(kudosHidden ? "Show Kudos" : "Hide Kudos", kudosHidden ? kVSKTimelineShowKudos : kVSKTimelineHideKudos);
  ZRVFViewMenuAddSeparator(list.get());
  item(isRolledup() ? "Unroll" : "Roll-up", isRolledup() ? kVSKTimelineUnroll : kVSKTimelineRollup);
  ZRVFViewMenuAddSeparator(list.get());
  item("Close", kVSKTimelineClose);
  ZRVFViewMenuOpen(this, list, "timeline");
}
