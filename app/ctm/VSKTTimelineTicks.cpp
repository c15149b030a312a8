/*
 * Keeps up to kVSKTimelineCapacity non-empty ticks in arrival order, plus a cursor into them, the
 * tick on show and a status line. Live mode shows each tick as it arrives; paused mode moves the
 * cursor through the step methods. Each show bumps changes_, which the view compares to know when
 * to redraw.
 */
#include "app/ctm/VSKTTimelineTicks.h"

#include "framework/core/LLKFFormat.h"

void VSKTTimelineTicks::show(Ref<VSKCTimelineTick> tick) {
  shown_ = std::move(tick);
  shownLeft_ = false;
  ++changes_;
}

void VSKTTimelineTicks::showCursor() {
  if (cursor_ < ticks_.size()) show(ticks_[cursor_]);
}

void VSKTTimelineTicks::receive(Ref<VSKCTimelineTick> tick) {
  if (!tick) return;
  // A number below the last one, such as 7 after 120, empties the store first.
  if (received_ && tick->tick() < lastNumber_) clear();  // the stage began again
  received_ = true;
  lastNumber_ = tick->tick();
  if (ticks_.size() >= kVSKTimelineCapacity) {
    // When paused on the oldest tick as it is evicted, shownLeft_ records that the tick on show is
    // no longer stored. next() then shows the new oldest tick instead of skipping it.
    shownLeft_ = shownLeft_ || (!live_ && cursor_ == 0 && shown_ == ticks_.front());
    ticks_.pop_front();
    if (cursor_ > 0) --cursor_;
  }
  // Empty ticks are shown when live but never stored.
  bool kept = !tick->isEmpty();
  if (kept) ticks_.push_back(tick);
  if (live_) {
    show(tick);
    if (kept) cursor_ = ticks_.size() - 1;
  }
  status_ = std::to_string(shown_ ? shown_->tick() : 0) + " - " + (live_ ? "in-sync" : "out-of-sync") + " (" +
            LLKFCountText(ticks_.size(), "tick", "ticks") + ")";
}

void VSKTTimelineTicks::syncStatus() { status_ = live_ ? "in-sync" : "out-of-sync"; }

void VSKTTimelineTicks::clear() {
  cursor_ = 0;
  ticks_.clear();
  received_ = false;
  show(nullptr);
  syncStatus();
}

void VSKTTimelineTicks::endRun() {
  clear();
  status_ = kVSKTimelineWiped;
}

void VSKTTimelineTicks::toggleLive() {
  live_ = !live_;
  syncStatus();
  // Pausing while nothing, or an empty tick, is on show jumps to the newest stored tick.
  if (!live_ && (!shown_ || shown_->isEmpty()) && !ticks_.empty()) {
    cursor_ = ticks_.size() - 1;
    showCursor();
  }
}

void VSKTTimelineTicks::previous() {
  if (live_ || cursor_ == 0) return;
  --cursor_;
  showCursor();
}

void VSKTTimelineTicks::next() {
  if (live_ || ticks_.empty()) return;
  if (shownLeft_) return showCursor();  // the oldest kept tick comes right after the one on show
  if (cursor_ + 1 >= ticks_.size()) {
    cursor_ = ticks_.size() - 1;
    return;
  }
  ++cursor_;
  showCursor();
}

void VSKTTimelineTicks::first() {
  if (live_) return;
  cursor_ = 0;
  showCursor();
}

void VSKTTimelineTicks::last() {
  if (live_ || ticks_.empty()) return;
  cursor_ = ticks_.size() - 1;
  showCursor();
}
