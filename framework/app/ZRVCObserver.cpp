/*
 * Connects the substrate's processor hooks to a widget on its window thread. Each hook calls
 * deliver, which queues a copy of the matching message in the backlog under the monitor. When no
 * drain is pending, deliver schedules one task on the window. drain hands over the whole batch,
 * then schedules another task only if more arrived meanwhile. setTarget bumps generation_, which
 * turns every task already queued for the old target into a no-op. follow and letGo wrap the
 * target change together with attaching to or detaching from the substrate.
 */
#include "framework/app/ZRVCObserver.h"

#include "framework/core/LLKCString.h"
#include "framework/core/LLKFLog.h"

#include "framework/substrate/MRKCQuery.h"
#include "framework/substrate/MRKCReply.h"
#include "framework/substrate/MRKCSquib.h"
#include "framework/substrate/MRKCSubstrate.h"
#include "ui/widgets/QELBWindow.h"

Ref<ZRVCObserver> ZRVCObserver::observerWithGuid(std::string guid, std::string label, std::string alias,
                                                 Ref<MRKCFrame> properties) {
  return makeRef<ZRVCObserver>(std::move(guid), std::move(label), std::move(alias), std::move(properties));
}

Ref<QELBWidget> ZRVCObserver::target() const {
  std::lock_guard lock(monitor());
  return target_;
}

void ZRVCObserver::setTarget(QELBWidget* target) {
  // This is declared before the lock, so it is destroyed after the lock is released: the old
  // messages are let go outside the monitor.
  std::deque<Ref<LLKCMessage>> dropped;  // let go outside the monitor
  std::lock_guard lock(monitor());
  target_ = Ref<QELBWidget>(target);
  window_ = target ? target->window() : nullptr;
  // A drain task already queued for the previous target sees a different generation and returns
  // without touching the new backlog.
  ++generation_;
  dropped.swap(backlog_);
  draining_ = false;
  letGo_ = 0;
  toldBehind_ = false;
}

void ZRVCObserver::setBacklog(size_t limit) {
  std::lock_guard lock(monitor());
  // A limit of 0 is taken as 1, so the newest delivery always has room.
  backlogLimit_ = limit > 0 ? limit : 1;
}

size_t ZRVCObserver::waiting() const {
  std::lock_guard lock(monitor());
  return backlog_.size();
}

uint64_t ZRVCObserver::dropped() const {
  std::lock_guard lock(monitor());
  return letGo_;
}

bool ZRVCObserver::follow(QELBWidget* target, const ZRVTObserverHooks& hooks, const std::vector<std::string>& labels) {
  {
    std::lock_guard lock(monitor());
    setTarget(target);
    onSquib_ = hooks.onSquib;
    onQuery_ = hooks.onQuery;
    onReply_ = hooks.onReply;
  }
  MRKCSubstrate* substrate = MRKCSubstrate::shared();
  // On failure the target and messages set above stay in place, and the labels are only logged,
  // not followed.
  if (!substrate || !substrate->attach(this, false)) {
    std::string names;
    for (const std::string& label : labels) names += (names.empty() ? "" : ", ") + label;
    LLKFLog("%s : cannot follow %s", alias().c_str(), names.c_str());
    return false;
  }
  // The labels are followed only after a successful attach, so appendLabel can take its immediate
  // path.
  for (const std::string& label : labels) appendLabel(label);
  return true;
}

void ZRVCObserver::letGo() {
  {
    std::lock_guard lock(monitor());
    setTarget(nullptr);
  }
  if (MRKCSubstrate* substrate = MRKCSubstrate::shared()) (void)substrate->detach(this, true);
}

void ZRVCObserver::setOnSquib(Ref<LLKCMessage> message) {
  std::lock_guard lock(monitor());
  onSquib_ = std::move(message);
}

void ZRVCObserver::setOnQuery(Ref<LLKCMessage> message) {
  std::lock_guard lock(monitor());
  onQuery_ = std::move(message);
}

void ZRVCObserver::setOnReply(Ref<LLKCMessage> message) {
  std::lock_guard lock(monitor());
  onReply_ = std::move(message);
}

void ZRVCObserver::appendLabel(std::string label) {
  // Attached: followed at once, so what is published after this call reaches the observer.
  MRKCSubstrate* attachedTo = isAttached() ? substrate() : nullptr;
  // If disclose fails while the observer is attached, the code falls through to the scheduled
  // retry instead of giving up.
  if (attachedTo && attachedTo->disclose(label, guid())) return;
  // The captured reference keeps the observer alive until the scheduled task has run.
  Ref<ZRVCObserver> self(this);
  schedule([self, label = std::move(label)] {
    MRKCSubstrate* substrate = self->substrate();
    if (!substrate || !substrate->disclose(label, self->guid()))
      LLKFLog("%s : cannot follow %s", self->alias().c_str(), label.c_str());
  });
}

void ZRVCObserver::deliver(Ref<LLKCMessage> ZRVCObserver::*message, Ref<LLKBObject> payload,
                          const std::string& source) {
  Ref<LLKCMessage> stale;  // let go outside the monitor
  QELBWindow* window = nullptr;
  uint64_t generation = 0;
  bool tell = false, schedule = false;
  {
    std::lock_guard lock(monitor());
    // With no target, no window, or no message for this kind, the payload is not queued at all.
    if (!target_ || !window_ || !(this->*message)) return;
    // Each delivery gets its own copy, so the payloads and sources of queued deliveries do not
    // overwrite one another.
    Ref<LLKCMessage> copy = (this->*message)->copy();
    if (!copy) return;
    copy->setPayload(std::move(payload));
    if (!source.empty()) (void)copy->details().storeObject(LLKCString::stringWithString(source), "source");
    // Example with a limit of 2: the backlog is [a,b] and c arrives. a is let go, letGo_ becomes
    // 1, and the backlog is [b,c]. The log line is written only for the first overflow since
    // setTarget.
    if (backlog_.size() >= backlogLimit_) {
      stale = std::move(backlog_.front());
      backlog_.pop_front();
      ++letGo_;
      tell = !toldBehind_;
      toldBehind_ = true;
    }
    backlog_.push_back(std::move(copy));
    // Only a delivery that finds no drain pending schedules one. Later deliveries just append,
    // which keeps at most one task on the window.
    schedule = !draining_;
    draining_ = true;
    // The window and generation are copied under the lock, so the task is tied to the target as it
    // was at this push.
    window = window_;
    generation = generation_;
  }
  if (tell)
    LLKFLog("%s : its window falls behind; the oldest waiting deliveries are let go and the newest kept",
            alias().c_str());
  if (schedule) scheduleDrain(window, generation);
}

void ZRVCObserver::scheduleDrain(QELBWindow* window, uint64_t generation) {
  Ref<ZRVCObserver> self(this);
  // If the window refuses the task, only this generation's backlog is emptied. Clearing draining_
  // lets the next delivery try scheduling again.
  if (window->sched([self, generation] { self->drain(generation); })) return;
  // The window takes no more work: nothing waiting can reach it.
  std::deque<Ref<LLKCMessage>> dropped;
  std::lock_guard lock(monitor());
  if (generation != generation_) return;
  dropped.swap(backlog_);
  draining_ = false;
}

void ZRVCObserver::drain(uint64_t generation) {
  std::deque<Ref<LLKCMessage>> batch;
  Ref<QELBWidget> target;
  {
    std::lock_guard lock(monitor());
    if (generation != generation_) return;
    // The whole backlog is taken at once. Deliveries that arrive while the handlers run go into
    // the fresh backlog.
    batch.swap(backlog_);
    target = target_;
  }
  // A handler may clear the target (its view leaving the window): what is left then goes.
  for (const Ref<LLKCMessage>& message : batch)
    if (target && this->target() == target) target->onMessaged(message);
  QELBWindow* window = nullptr;
  {
    std::lock_guard lock(monitor());
    // A setTarget made during the handlers has already reset the backlog and draining_, so this
    // stale task must not touch them.
    if (generation != generation_) return;
    // draining_ stays true only when something is waiting, and that work goes to a new task rather
    // than a loop here. Each turn therefore hands over a single batch.
    draining_ = !backlog_.empty();
    if (draining_) window = window_;
  }
  // What came meanwhile goes on a later turn, after the window's frame.
  if (window) scheduleDrain(window, generation);
}

void ZRVCObserver::onReceivedSquib(MRKCSquib* squib, const std::string& source) {
  // The member pointer picks which message is copied. The Ref taken here keeps the squib alive
  // while it waits in the backlog.
  deliver(&ZRVCObserver::onSquib_, Ref<LLKBObject>(squib), source);
}

void ZRVCObserver::onReceivedQuery(MRKCQuery* query, const std::string& source) {
  deliver(&ZRVCObserver::onQuery_, Ref<LLKBObject>(query), source);
}

void ZRVCObserver::onReceivedReply(MRKCReply* reply, const std::string& source) {
  deliver(&ZRVCObserver::onReply_, Ref<LLKBObject>(reply), source);
}
