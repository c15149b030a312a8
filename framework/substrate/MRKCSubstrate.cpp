/*
 * Hosts processors and routes messages among them. attach and detach keep the route tables (by
 * guid, by own label, by followed label) under routes_. The send methods read those tables under a
 * shared lock to pick recipients, and deliver posts one shared Envelope to each recipient's
 * strand; there open checks that the processor is still hooked and the message unexpired before it
 * calls the hook. Each query leaves a Pending for its context, so replies find their asker, and
 * recipients get scraps when that asker detaches or when pulse finds the deadline passed.
 * onAttached, onDetached, onPulsated and the message hooks run on the processor's own strand,
 * queued so they keep the order described below.
 */
#include "framework/substrate/MRKCSubstrate.h"

#include <sys/utsname.h>

#include <algorithm>
#include <cmath>
#include <thread>
#include <unordered_set>

#include "framework/core/LLKFLog.h"
#include "framework/substrate/MRKCFlash.h"
#include "framework/substrate/MRKCQuery.h"
#include "framework/substrate/MRKCReply.h"
#include "framework/substrate/MRKCScrap.h"
#include "framework/substrate/MRKCSquib.h"
#include "framework/substrate/MRKFTerms.h"

// Read by index; the header names index 1 (1.0e-6) as the tolerance for ties between reals.
extern "C" const double MRKKGlobals[2] = {1.0e-9, 1.0e-6};

namespace {

// Runtime key of the substrate's own pulse timer. The constructor schedules it, and setConfigs
// schedules it again under the same key when the period changes.
const char* const kPulseKey = "zarn.pulse";

// Each hook casts the message to the type its sender chose it for and calls the matching handler.
// publish, for example, picks squibHook or flashHook from its dynamic_cast. An Envelope stores one
// hook and calls it on the recipient's strand.
void squibHook(MRKBProcessor* processor, MRKBMessage* message, const std::string& source) {
  processor->onReceivedSquib(static_cast<MRKCSquib*>(message), source);
}
void queryHook(MRKBProcessor* processor, MRKBMessage* message, const std::string& source) {
  processor->onReceivedQuery(static_cast<MRKCQuery*>(message), source);
}
void replyHook(MRKBProcessor* processor, MRKBMessage* message, const std::string& source) {
  processor->onReceivedReply(static_cast<MRKCReply*>(message), source);
}
void flashHook(MRKBProcessor* processor, MRKBMessage* message, const std::string& source) {
  processor->onReceivedFlash(static_cast<MRKCFlash*>(message), source);
}
void scrapHook(MRKBProcessor* processor, MRKBMessage* message, const std::string& source) {
  processor->onReceivedScrap(static_cast<MRKCScrap*>(message), source);
}

// Takes the value out of the map's set under key, and the set when that leaves it empty.
bool eraseFrom(std::unordered_map<std::string, LLKTOrderedSet<std::string>>& sets, const std::string& key,
               const std::string& value) {
  // False when the key is absent or the value was not in its set; withhold uses this to report
  // that the guid was not following.
  auto found = sets.find(key);
  if (found == sets.end() || !found->second.erase(value)) return false;
  if (found->second.empty()) sets.erase(found);
  return true;
}

// The host's machine name from uname, stored as the zarn.arch global; a failing uname gives
// "unknown".
std::string machine() {
  utsname name{};
  return uname(&name) == 0 ? name.machine : "unknown";
}

}  // namespace

// A query waiting for replies: who asked, who got it, until when.
struct MRKCSubstrate::Pending {
  // pending_ is keyed by this context's address, so the entry holds it for as long as the entry
  // lives.
  Ref<MRKCContext> context;
  std::string asker;
  // Guids of every processor the query was delivered to, appended by each inquire that shares the
  // context, without checking earlier ones; they are the ones that get the scrap.
  std::vector<std::string> recipients;
  // Steady-clock seconds, as given by MRKFNowInSeconds: the latest stp + ttl among the queries
  // sharing the context. pulse drops the entry once now passes it.
  double deadline;
};

MRKCSubstrate* MRKCSubstrate::shared() {
  // A function-local static, made once (thread-safely) on the first call and released at process
  // exit.
  static Ref<MRKCSubstrate> instance = substrate();
  return instance.get();
}

// The caller owns the result; releasing it runs the destructor, which detaches everything and
// stops the threads.
Ref<MRKCSubstrate> MRKCSubstrate::substrate() { return adoptRef(new MRKCSubstrate()); }

// The pool has at least four workers, even when hardware_concurrency reports 0 or few cores: 2
// cores give 4, 16 give 16. timerStrands_ is declared before runtime_, so the lookup lambda
// captures a TimerStrands that already exists. The lambda maps a timer key (a processor's guid) to
// that processor's strand, and gives null for other keys.
MRKCSubstrate::MRKCSubstrate()
    : pool_(std::make_shared<MRKCWorkerPool>(std::max(4u, std::thread::hardware_concurrency()))),
      runtime_(
          std::make_shared<MRKCRuntime>(pool_, [strands = timerStrands_](const std::string& key) -> Ref<MRKCStrand> {
            std::lock_guard lock(strands->mutex);
            auto found = strands->byGuid.find(key);
            return found == strands->byGuid.end() ? nullptr : found->second.strand;
          })) {
  // The globals listed in the header: the runtime's offloader, a separate scheduler offloader that
  // the destructor stops, and the version, OS and architecture strings.
  globals_->store(Ref<MRKCOffloader>(runtime_->offloader()), "offloader");
  globals_->store(MRKCOffloader::offloader(), "qav.scheduler");
  globals_->store(MRKCString::stringWithValue("0.1.0"), "zarn.version");
  globals_->store(MRKCString::stringWithValue("linux"), "zarn.os");
  globals_->store(MRKCString::stringWithValue(machine()), "zarn.arch");
  // Scheduled with a period of configs_.pulse milliseconds, 1000 by default. The lambda captures
  // this, and the destructor resets runtime_ before the members that pulse uses are destroyed.
  runtime_->schedule(
      kPulseKey, [this] { pulse(); }, 0, configs_.pulse);
}

// Order matters here. Solutions are wiped and every remaining processor is detached synchronously,
// so each onDetached runs while the pool still has workers. Only then are the timers (runtime_),
// the scheduler and finally the pool stopped.
MRKCSubstrate::~MRKCSubstrate() {
  wipe();
  for (const Ref<MRKBProcessor>& processor : processors()) detach(processor.get(), false);
  runtime_.reset();
  if (Ref<MRKCOffloader> scheduler = globals_->fetch<MRKCOffloader>("qav.scheduler")) scheduler->stop();
  pool_->stop();
}

// Processors ---------------------------------------------------------------------------------

bool MRKCSubstrate::attach(MRKBProcessor* processor, bool async) {
  if (!processor) return false;
  // The lambda holds its own reference, so the processor lives until onAttached has run, even if
  // it is detached and released meanwhile.
  Ref<MRKBProcessor> held(processor);
  auto onAttached = [held] {
    held->setHooked(true);
    held->onAttached();
  };
  // Called from the processor's own strand, onAttached runs here, ahead of what it queues.
  bool here = !async && processor->strand_->isCurrent();
  {
    std::lock_guard lock(routes_);
    // A processor is attached at most once, and no two may share a guid; either case returns false
    // before anything is changed.
    if (processor->isAttached() || byGuid_.count(processor->guid())) return false;
    byGuid_.emplace(processor->guid(), held);
    attached_.insert(processor->guid());
    // A processor with an empty label is reachable only by guid and through the labels it follows.
    if (!processor->label().empty()) byLabel_[processor->label()].insert(processor->guid());
    processor->substrate_.store(this);
    // A ttl property of the processor's own wins; otherwise it takes the configured default, 6
    // seconds unless setConfigs changed it.
    if (!processor->properties()->fetchForLabel("ttl")) processor->ttl_.store(configs_.ttl);
    processor->attached_.store(true);
    processor->strand_->bind(pool_);
    {
      std::lock_guard strandsLock(timerStrands_->mutex);
      // Each attach numbers its entry with a fresh count. For example, attach gives 1, then a
      // detach, then attach again gives 2; the first detach's onDetached then finds 2 and leaves
      // the new entry alone.
      timerStrands_->byGuid[processor->guid()] = {processor->strand_, ++timerStrands_->attachments};
    }
    // Queued before the routes are seen, so no message or pulse reaches it before onAttached.
    if (!here) processor->strand_->post(onAttached);
  }
  // Runs after the lock is released, because onAttached may call back into disclose or a send, and
  // those take routes_.
  if (here) onAttached();
  else if (!async) processor->strand_->runAndWait([] {});
  return true;
}

bool MRKCSubstrate::detach(MRKBProcessor* processor, bool async) {
  if (!processor) return false;
  Ref<MRKBProcessor> held(processor);
  // Stays zero when there is no entry; no attach uses zero, since the count is incremented before
  // use.
  uint64_t attachment = 0;
  {
    std::lock_guard strandsLock(timerStrands_->mutex);
    auto found = timerStrands_->byGuid.find(processor->guid());
    if (found != timerStrands_->byGuid.end()) attachment = found->second.attachment;
  }
  // Holds weak pointers, so a task that runs after the runtime or the table is gone skips those
  // steps instead of keeping them alive.
  auto onDetached = [held, runtime = std::weak_ptr<MRKCRuntime>(runtime_),
                     strands = std::weak_ptr<TimerStrands>(timerStrands_), attachment] {
    held->setHooked(false);
    // An onAttached that ran after this detach may have set a timer since.
    if (std::shared_ptr<MRKCRuntime> timers = runtime.lock()) timers->unschedule(held->guid());
    held->onDetached();
    if (std::shared_ptr<TimerStrands> timerStrands = strands.lock()) {
      std::lock_guard strandsLock(timerStrands->mutex);
      auto found = timerStrands->byGuid.find(held->guid());
      if (found != timerStrands->byGuid.end() && found->second.attachment == attachment)
        timerStrands->byGuid.erase(found);
    }
  };
  // Same rule as attach: inline when called synchronously from the processor's own strand.
  bool here = !async && processor->strand_->isCurrent();
  // Collected under the lock and sent after it, because scrapQueries looks recipients up through
  // processorForGuid, which takes routes_ again.
  std::vector<std::pair<std::string, Ref<MRKCContext>>> scraps;
  {
    std::lock_guard lock(routes_);
    auto found = byGuid_.find(processor->guid());
    // Only the very object registered under the guid is detached; another instance with the same
    // guid, or one never attached, gives false.
    if (found == byGuid_.end() || found->second.get() != processor) return false;
    byGuid_.erase(found);
    attached_.erase(processor->guid());
    if (!processor->label().empty()) eraseFrom(byLabel_, processor->label(), processor->guid());
    // Removes the follow entries in both directions, so following_ keeps no guid that has gone.
    if (auto followed = followed_.find(processor->guid()); followed != followed_.end()) {
      for (const std::string& label : followed->second) eraseFrom(following_, label, processor->guid());
      followed_.erase(followed);
    }
    // Its own questions are scrapped for whoever got them. A question it got stays listed for its
    // asker: the scraps of a later expiry skip a processor that is gone.
    if (auto asked = asked_.find(processor->guid()); asked != asked_.end()) {
      // For each context the processor asked, every other recipient gets a scrap and the Pending
      // is removed, so later replies to that context return false.
      for (const MRKCContext* context : asked->second) {
        auto pending = pending_.find(context);
        if (pending == pending_.end()) continue;
        for (const std::string& recipient : pending->second->recipients)
          if (recipient != processor->guid()) scraps.emplace_back(recipient, pending->second->context);
        pending_.erase(pending);
      }
      asked_.erase(asked);
    }
    processor->attached_.store(false);
    // Under the lock, so that an attach that follows at once comes after: its onAttached after
    // this onDetached, its timer not taken away by this detach.
    runtime_->unschedule(processor->guid());
    if (!here) processor->strand_->post(onDetached);
  }
  scrapQueries(std::move(scraps));
  if (here) onDetached();
  else if (!async) processor->strand_->runAndWait([] {});
  return true;
}

Ref<MRKBProcessor> MRKCSubstrate::processorForGuid(const std::string& guid) const {
  std::shared_lock lock(routes_);
  auto found = byGuid_.find(guid);
  // Null for an unknown guid; the returned Ref keeps the processor alive after the lock is
  // released.
  return found == byGuid_.end() ? nullptr : found->second;
}

std::vector<Ref<MRKBProcessor>> MRKCSubstrate::processorsForLabel(const std::string& label) const {
  std::shared_lock lock(routes_);
  auto found = byLabel_.find(label);
  // The label's guids in attach order, turned into processors; with the second list empty, no
  // dedup set is built.
  return found == byLabel_.end() ? std::vector<Ref<MRKBProcessor>>()
                                 : recipientsLocked(found->second, std::vector<std::string>());
}

std::vector<Ref<MRKBProcessor>> MRKCSubstrate::processors() const {
  std::shared_lock lock(routes_);
  return attachedLocked();
}

// The caller holds routes_, shared or alone. attach and detach add and remove a guid in attached_
// and byGuid_ together, so at() finds each one.
std::vector<Ref<MRKBProcessor>> MRKCSubstrate::attachedLocked() const {
  std::vector<Ref<MRKBProcessor>> processors;
  processors.reserve(attached_.size());
  for (const std::string& guid : attached_) processors.push_back(byGuid_.at(guid));
  return processors;
}

std::vector<std::pair<std::string, Ref<MRKCStrand>>> MRKCSubstrate::hookStrands() const {
  std::shared_lock lock(routes_);
  std::vector<std::pair<std::string, Ref<MRKCStrand>>> strands;
  strands.reserve(attached_.size());
  // The strands are held by Ref, so they stay usable after their processors detach.
  for (const Ref<MRKBProcessor>& processor : attachedLocked())
    strands.emplace_back(processor->label(), processor->strand_);
  return strands;
}

bool MRKCSubstrate::disclose(const std::string& label, const std::string& guid) {
  // An empty label cannot be followed, and the guid must be attached; following the same label
  // twice leaves one entry.
  if (label.empty()) return false;
  std::lock_guard lock(routes_);
  if (!byGuid_.count(guid)) return false;
  following_[label].insert(guid);
  followed_[guid].insert(label);
  return true;
}

bool MRKCSubstrate::withhold(const std::string& label, const std::string& guid) {
  std::lock_guard lock(routes_);
  // False when the guid was not following the label; both directions are updated together, as in
  // disclose.
  if (!eraseFrom(following_, label, guid)) return false;
  if (auto followed = followed_.find(guid); followed != followed_.end()) {
    followed->second.erase(label);
    if (followed->second.empty()) followed_.erase(followed);
  }
  return true;
}

std::vector<std::string> MRKCSubstrate::followers(const std::string& label) const {
  std::shared_lock lock(routes_);
  auto found = following_.find(label);
  return found == following_.end() ? std::vector<std::string>()
                                   : std::vector<std::string>(found->second.begin(), found->second.end());
}

// Sending ------------------------------------------------------------------------------------

template <typename ByLabel, typename Following>
std::vector<Ref<MRKBProcessor>> MRKCSubstrate::recipientsLocked(const ByLabel& byLabel,
                                                                const Following& following) const {
  std::vector<Ref<MRKBProcessor>> recipients;
  // Sized for the case where the two lists do not overlap.
  recipients.reserve(byLabel.size() + following.size());
  // Each list holds a guid once: only a guid in both needs looking for among those taken.
  std::unordered_set<std::string> seen;
  // With byLabel {a, b} and following {b, c}, take adds a and b, skips the second b as already
  // seen, and adds c, giving a, b, c. Guids no longer in byGuid_ are skipped.
  const bool both = !byLabel.empty() && !following.empty();
  auto take = [&](const std::string& guid) {
    auto found = byGuid_.find(guid);
    if (found != byGuid_.end() && (!both || seen.insert(guid).second)) recipients.push_back(found->second);
  };
  for (const std::string& guid : byLabel) take(guid);
  for (const std::string& guid : following) take(guid);
  return recipients;
}

// A message on its way, shared by all its recipients: one per send, whatever their number.
class MRKCSubstrate::Envelope : public LLKBObject {
public:
  // source is copied into the envelope, because the task may run on a strand after the sender's
  // string is gone.
  Envelope(Ref<MRKBMessage> message, const std::string& source, Hook hook)
      : message_(std::move(message)), source_(source), hook_(hook) {}

  // Runs on the recipient's strand.
  static void open(LLKBObject* recipient, LLKBObject* envelope) {
    // The casts match what deliver passes to post: a processor, then an Envelope.
    auto* processor = static_cast<MRKBProcessor*>(recipient);
    auto* opened = static_cast<Envelope*>(envelope);
    // Routed before a detach, it may run after the next attach yet before its onAttached.
    if (!processor->isAttached() || !processor->hooked()) return;
    // Expiry is checked at open, so a message that waited too long in a queue counts as dropped,
    // not received.
    if (opened->message_->isExpired()) {
      processor->dropped_.fetch_add(1);
      return;
    }
    processor->received_.fetch_add(1);
    opened->hook_(processor, opened->message_.get(), opened->source_);
  }

private:
  // The one message object reaches every recipient's hook; nothing here copies it per recipient.
  const Ref<MRKBMessage> message_;
  const std::string source_;
  const Hook hook_;
};

void MRKCSubstrate::deliver(const std::vector<Ref<MRKBProcessor>>& recipients, Ref<MRKBMessage> message,
                            const std::string& source, Hook hook) {
  // With no recipients, no envelope is made and nothing is posted.
  if (recipients.empty()) return;
  // One envelope serves every recipient: a squib to 50 followers makes one Envelope and 50 posts,
  // each holding a Ref to it.
  Ref<LLKBObject> envelope = makeRef<Envelope>(std::move(message), source, hook);
  // All the posts below are made while this Batch lives.
  MRKCWorkerPool::Batch batch(pool_.get());
  for (const auto& recipient : recipients)
    recipient->strand_->post(&Envelope::open, Ref<LLKBObject>(recipient), envelope);
}

// Counts one publication per send, whatever the number of recipients; an empty or unknown source
// counts nothing. The caller holds routes_, and since the counter is atomic a shared lock is
// enough.
void MRKCSubstrate::countPublishedLocked(const std::string& source) const {
  if (source.empty()) return;
  auto found = byGuid_.find(source);
  if (found != byGuid_.end()) found->second->published_.fetch_add(1);
}

bool MRKCSubstrate::publish(MRKBMessage* message, const std::string& source) {
  // Only squibs and flashes can be published; a null message fails both casts and gives false.
  auto* squib = dynamic_cast<MRKCSquib*>(message);
  auto* flashed = dynamic_cast<MRKCFlash*>(message);
  if ((!squib && !flashed) || message->isExpired()) return false;
  std::vector<Ref<MRKBProcessor>> recipients;
  {
    std::shared_lock lock(routes_);
    auto found = following_.find(message->label());
    // Only followers of the label receive it, not processors whose own label it is. True is
    // returned even when nobody follows.
    if (found != following_.end()) recipients = recipientsLocked(std::vector<std::string>(), found->second);
    countPublishedLocked(source);
  }
  deliver(recipients, Ref<MRKBMessage>(message), source, squib ? squibHook : flashHook);
  return true;
}

// The empty target selects routing by label.
bool MRKCSubstrate::inquire(MRKCQuery* query, const std::string& source) { return inquire(query, source, {}); }

bool MRKCSubstrate::inquire(MRKCQuery* query, const std::string& source, const std::string& target) {
  if (!query || query->isExpired()) return false;
  std::vector<Ref<MRKBProcessor>> recipients;
  {
    // Taken alone rather than shared, because pending_ and asked_ change below.
    std::lock_guard lock(routes_);
    if (!target.empty()) {
      auto found = byGuid_.find(target);
      // A target routes to that one guid whatever the label. An unknown target leaves no
      // recipients, yet the call still returns true.
      if (found != byGuid_.end()) recipients.push_back(found->second);
    } else {
      // Lets a label that is missing from either map pass an empty set of the same type to
      // recipientsLocked.
      static const LLKTOrderedSet<std::string> none;
      auto labelled = byLabel_.find(query->label());
      auto following = following_.find(query->label());
      recipients = recipientsLocked(labelled == byLabel_.end() ? none : labelled->second,
                                    following == following_.end() ? none : following->second);
    }
    if (!recipients.empty()) {  // with nobody to answer, nobody waits
      // Queries that share a context share one Pending: the first sets the asker, and later ones
      // widen the deadline and add recipients.
      auto& pending = pending_[query->context()];
      // Made without an asker, so that the first one is listed among the questions it asked
      // (the detach scraps them from there).
      if (!pending) pending = std::make_unique<Pending>(Pending{Ref<MRKCContext>(query->context()), {}, {}, 0});
      if (pending->asker.empty()) {
        pending->asker = source;
        asked_[source].insert(query->context());
      }
      // A query with stp 10.0 and ttl 6 gives 16.0. A second query with stp 12.0 raises it to
      // 18.0, while one ending earlier leaves it as it is.
      pending->deadline = std::max(pending->deadline, query->stp() + static_cast<double>(query->ttl()));
      for (const auto& recipient : recipients) pending->recipients.push_back(recipient->guid());
    }
    countPublishedLocked(source);
  }
  deliver(recipients, Ref<MRKBMessage>(query), source, queryHook);
  return true;
}

bool MRKCSubstrate::answers(MRKCReply* reply, const std::string& source) {
  if (!reply || reply->isExpired()) return false;
  Ref<MRKBProcessor> asker;
  {
    std::shared_lock lock(routes_);
    auto pending = pending_.find(reply->context());
    // No Pending means one of three things: the query expired in pulse, its asker detached, or
    // nobody received it. The reply is then not delivered.
    if (pending == pending_.end()) return false;
    auto found = byGuid_.find(pending->second->asker);
    if (found == byGuid_.end()) return false;
    asker = found->second;
    countPublishedLocked(source);
  }
  // Only the asker receives it, even when several replies share the context.
  deliver({asker}, Ref<MRKBMessage>(reply), source, replyHook);
  return true;
}

bool MRKCSubstrate::flash(MRKCFlash* flashed, const std::vector<std::string>& targets, const std::string& source) {
  if (!flashed) return false;
  std::vector<Ref<MRKBProcessor>> recipients;
  {
    std::shared_lock lock(routes_);
    std::vector<std::string> guids;
    std::unordered_set<std::string_view> named;
    for (const std::string& target : targets) {
      if (!named.insert(target).second) continue;  // a processor has one label: no guid twice
      auto found = byLabel_.find(target);
      // Targets are matched against own labels only; unlike publish, followers of a label are not
      // included.
      if (found != byLabel_.end()) guids.insert(guids.end(), found->second.begin(), found->second.end());
    }
    // The guids go in as the first list with an empty second, which skips the seen set; guids
    // taken from distinct labels never repeat.
    recipients = recipientsLocked(guids, std::vector<std::string>());
    countPublishedLocked(source);
  }
  deliver(recipients, Ref<MRKBMessage>(flashed), source, flashHook);
  return true;
}

bool MRKCSubstrate::poke(std::string_view key, const std::vector<std::string>& targets, MRKBTerm* value) {
  // An empty key or a null value gives false; otherwise the result is true, even when no target
  // label matches.
  if (key.empty() || !value) return false;
  std::vector<Ref<MRKBProcessor>> recipients;
  // processorsForLabel takes the lock once per target, so the list is gathered without holding
  // routes_ across targets.
  for (const std::string& target : targets)
    for (auto& processor : processorsForLabel(target)) recipients.push_back(processor);
  for (const auto& recipient : recipients) {
    // The key is copied and the value held, because the task runs later on the processor's strand.
    recipient->strand_->post([recipient, name = std::string(key), value = Ref<MRKBTerm>(value)] {
      // The property is stored only when the processor's hook accepts it, and only while the
      // processor is still attached and hooked.
      if (recipient->isAttached() && recipient->hooked() && recipient->onPropertyPoked(name, value.get()))
        recipient->properties()->store(value.get(), name);
    });
  }
  return true;
}

void MRKCSubstrate::scrapQueries(std::vector<std::pair<std::string, Ref<MRKCContext>>> scraps) {
  // Grouping by recipient sends each one a single scrap with all its contexts. For example, (a,
  // c1), (b, c1), (a, c2) give a [c1, c2] and b [c1].
  std::map<std::string, std::vector<Ref<MRKCContext>>> byRecipient;
  for (auto& [recipient, context] : scraps) byRecipient[recipient].push_back(std::move(context));
  for (auto& [guid, contexts] : byRecipient) {
    // A recipient that has detached since is skipped; the scrap carries no source.
    Ref<MRKBProcessor> recipient = processorForGuid(guid);
    if (recipient) deliver({recipient}, MRKCScrap::scrapWithContexts(std::move(contexts)), {}, scrapHook);
  }
}

void MRKCSubstrate::pulse() {
  std::vector<std::pair<std::string, Ref<MRKCContext>>> scraps;
  std::vector<Ref<MRKBProcessor>> processors;
  // The same steady clock as a query's stp, so deadlines compare directly.
  double now = MRKFNowInSeconds();
  {
    std::lock_guard lock(routes_);
    for (auto it = pending_.begin(); it != pending_.end();) {
      // The deadline must be strictly past: one of 16.0 survives a pulse at exactly 16.0 and goes
      // at the next.
      if (it->second->deadline < now) {
        for (const std::string& recipient : it->second->recipients) scraps.emplace_back(recipient, it->second->context);
        // The asker's asked_ set loses the context too, so a later detach does not look for it.
        if (auto asked = asked_.find(it->second->asker); asked != asked_.end()) {
          asked->second.erase(it->first);
          if (asked->second.empty()) asked_.erase(asked);
        }
        it = pending_.erase(it);
      } else {
        ++it;
      }
    }
    // A snapshot taken under the lock; the posts below are made without it.
    processors = attachedLocked();
  }
  // On a recipient's strand, the scrap is queued before this pulse's onPulsated task.
  scrapQueries(std::move(scraps));
  for (const auto& processor : processors) {
    if (processor->pulsePending_.exchange(true)) continue;  // the last pulse has not run yet
    processor->strand_->post([processor] {
      // Cleared before onPulsated runs, so a pulse that arrives during a long onPulsated queues
      // one more task rather than being skipped.
      processor->pulsePending_.store(false);
      if (processor->isAttached() && processor->hooked()) processor->onPulsated();
    });
  }
}

MRKTConfigs MRKCSubstrate::configs() const {
  std::shared_lock lock(routes_);
  return configs_;
}

void MRKCSubstrate::setConfigs(const MRKTConfigs& configs) {
  uint32_t pulse;
  {
    std::lock_guard lock(routes_);
    // Only a change of period reschedules; a new period of 0 is stored in configs_ but not
    // scheduled.
    bool changed = configs_.pulse != configs.pulse;
    configs_ = configs;
    pulse = changed ? configs.pulse : 0;
  }
  if (pulse)
    runtime_->schedule(
        kPulseKey, [this] { this->pulse(); }, 0, pulse);
}

// Knowledge and statistics -------------------------------------------------------------------

Ref<MRKCKnowledge> MRKCSubstrate::saveKnowledge() {
  // Processors are asked one at a time, each on its own strand, and the call waits for each. A
  // processor that fails is logged, and the rest are still asked.
  Ref<MRKCKnowledge> knowledge = MRKCKnowledge::knowledge();
  for (const auto& processor : processors()) {
    processor->strand_->runAndWait([&] {
      if (processor->isAttached() && processor->hooked() && !processor->onSavingKnowledge(knowledge.get()))
        LLKFLog("%s : could not save its knowledge", processor->label().c_str());
    });
  }
  return knowledge;
}

bool MRKCSubstrate::queryStatistics(const std::string& guid, MRKTStatistics* statistics) {
  Ref<MRKBProcessor> processor = processorForGuid(guid);
  // False for an unknown guid or null statistics.
  if (!processor || !statistics) return false;
  // The counts are filled in first, so onQueryingStatistics can read or amend them; the result is
  // whatever runAndWait returns.
  statistics->received = processor->received_.load();
  statistics->published = processor->published_.load();
  statistics->dropped = processor->dropped_.load();
  return processor->strand_->runAndWait([&] { processor->onQueryingStatistics(statistics); });
}
