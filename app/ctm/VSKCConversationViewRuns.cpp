/*
 * Ends entries whose asking processor no longer exists and redraws them. On a substrate-wiped
 * broadcast every entry is checked, and the ticker is hidden when no follower other than this view
 * remains.
 */
#include "app/ctm/VSKCConversationView.h"
#include "app/ctm/VSKFBroadcasts.h"
#include "framework/substrate/MRKCSubstrate.h"

// True if any follower of kVSKUxLabel has a guid other than this view's own observer.
bool VSKCConversationView::heardBySolution() const {
  const std::string& own = record_.observer->guid();
  for (const std::string& follower : MRKCSubstrate::shared()->followers(kVSKUxLabel))
    if (follower != own) return true;
  return false;
}

// Ending is sticky. Entries with an empty asker never end, and neither do entries whose asker's
// processor still exists.
bool VSKCConversationView::endIfGone(VSKCConversationEntry& entry) {
  if (entry.iEnded) return true;
  if (entry.iAsker.empty() || MRKCSubstrate::shared()->processorForGuid(entry.iAsker)) return false;
  entry.iEnded = true;
  if (entry.kind() == kVSKEntryMessage && entry.iRefUid) reshow(entry);  // without its rating symbols
  return true;
}

// Rebuilds the wrap from the entry's current state. An ended entry is no longer ratable, so its
// thumbs disappear.
void VSKCConversationView::reshow(VSKCConversationEntry& entry) {
  if (!entry.iBWrap) return;
  dropWrap(entry);
  (void)VSKFConversationEntryShow(entry);
  // Drawn at the next frame, which the sync-up of the changed feed begins with.
  record_.dirty = true;
  redraw();
}

void VSKCConversationView::closeEndedRuns() {
  for (const Ref<VSKCConversationEntry>& entry : record_.entries) (void)endIfGone(*entry);
  if (!heardBySolution()) hideTicker();
}

void VSKCConversationView::onBroadcast(const Ref<LLKBObject>& object) {
  ZRVBView::onBroadcast(object);
  auto* message = dynamic_cast<LLKCMessage*>(object.get());
  if (message && message->is(kVSKSubstrateWiped)) closeEndedRuns();
}
