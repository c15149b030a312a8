/*
 * Keeps a container's children three ways at once: members_ in append order with each one's
 * bucket, present_ as a hash set for membership tests, and buckets_ holding the order within each
 * layer. Every change keeps the three in agreement and sets dirty_, and sync later flattens the
 * buckets into childs_, the drawing order. When append cannot store a widget, it rolls back
 * whatever it had already filled.
 */
#include "ui/widgets/QELCWidgets.h"

#include <algorithm>
#include <new>

Ref<QELCWidgets> QELCWidgets::widgets() { return adoptRef(new QELCWidgets()); }

// Layers outside -8 .. 8 are clamped, then shifted to an index 0 .. 16: layer -12 goes to bucket
// 0, layer 3 to bucket 11.
int QELCWidgets::bucketOf(int8_t layer) { return std::clamp<int>(layer, -8, 8) + 8; }

QELCWidgets::Member* QELCWidgets::find(const QELBWidget* widget) {
  for (Member& member : members_)
    if (member.widget.get() == widget) return &member;
  return nullptr;
}

// A hash lookup, where find walks members_ one by one.
bool QELCWidgets::contains(const QELBWidget* widget) const { return present_.count(widget) != 0; }

Ref<QELBWidget> QELCWidgets::fetchAtIndex(uint32_t index) const {
  // An index out of range gives a null reference, not an error.
  return index < members_.size() ? members_[index].widget : nullptr;
}

std::vector<Ref<QELBWidget>> QELCWidgets::members() const {
  std::vector<Ref<QELBWidget>> snapshot;
  snapshot.reserve(members_.size());
  for (const Member& member : members_) snapshot.push_back(member.widget);
  return snapshot;
}

void QELCWidgets::insertIntoBucket(const Ref<QELBWidget>& widget, int bucket) {
  std::vector<Ref<QELBWidget>>& list = buckets_[bucket];
  auto at = list.end();
  // After every member that does not come after the widget: equal ones keep insertion order. A
  // widget that goes after the last one (a list appended in order) is placed without a search.
  if (comparator_ && !list.empty() && comparator_(widget.get(), list.back().get()) < 0) {
    // Finds the first member that the widget sorts strictly before: with values 1, 2, 2, 3 and a
    // new 2, that is the 3, so the new 2 lands after both existing 2s.
    at = std::find_if(list.begin(), list.end(),
                      [&](const Ref<QELBWidget>& other) { return comparator_(widget.get(), other.get()) < 0; });
  }
  list.insert(at, widget);
}

void QELCWidgets::removeFromBucket(const QELBWidget* widget, int bucket) {
  std::vector<Ref<QELBWidget>>& list = buckets_[bucket];
  auto at = std::find_if(list.begin(), list.end(), [&](const Ref<QELBWidget>& w) { return w.get() == widget; });
  if (at != list.end()) list.erase(at);  // keeps its capacity, so putting it back cannot fail
}

int QELCWidgets::append(const Ref<QELBWidget>& widget) {
  if (!widget) return kQELWidgetsNotStored;
  if (contains(widget.get())) return kQELWidgetsPresence;
  int bucket = bucketOf(widget->layer());
  // Each step that fails on allocation undoes the ones before it, so present_, members_ and the
  // bucket never disagree about a widget.
  try {
    present_.insert(widget.get());
  } catch (const std::bad_alloc&) {
    return kQELWidgetsNotStored;
  }
  try {
    members_.push_back({widget, bucket});
  } catch (const std::bad_alloc&) {
    present_.erase(widget.get());
    return kQELWidgetsNotStored;
  }
  try {
    insertIntoBucket(widget, bucket);
  } catch (const std::bad_alloc&) {
    members_.pop_back();
    present_.erase(widget.get());
    return kQELWidgetsNotStored;
  }
  // Marks the drawing order stale; childs() shows the old order until sync.
  dirty_ = true;
  return kQELWidgetsDone;
}

int QELCWidgets::remove(const QELBWidget* widget) {
  auto at = std::find_if(members_.begin(), members_.end(), [&](const Member& m) { return m.widget.get() == widget; });
  if (!widget || at == members_.end()) return kQELWidgetsPresence;
  // Keeps the widget alive while the entries that reference it are erased, since those may hold
  // the last reference.
  Ref<QELBWidget> hold = at->widget;
  removeFromBucket(widget, at->bucket);
  members_.erase(at);
  present_.erase(widget);
  dirty_ = true;
  return kQELWidgetsDone;
}

int QELCWidgets::removeAtIndex(uint32_t index) {
  if (index >= members_.size()) return kQELWidgetsPresence;
  // Copied first, because remove erases the member that holds this reference.
  Ref<QELBWidget> widget = members_[index].widget;
  return remove(widget.get());
}

bool QELCWidgets::move(const QELBWidget* widget, bool toTop) {
  Member* member = find(widget);
  if (!member) return false;
  // With a comparator the order is fixed by it, so the call succeeds without moving anything.
  if (comparator_) return true;
  std::vector<Ref<QELBWidget>>& list = buckets_[member->bucket];
  auto at = std::find_if(list.begin(), list.end(), [&](const Ref<QELBWidget>& w) { return w.get() == widget; });
  if (at == list.end()) return true;
  Ref<QELBWidget> hold = *at;
  list.erase(at);
  // The bucket's front is drawn first within its layer and its back last, so the back is the top.
  list.insert(toTop ? list.end() : list.begin(), hold);
  dirty_ = true;
  return true;
}

bool QELCWidgets::atEdge(const QELBWidget* widget, bool top) const {
  for (const Member& member : members_) {
    if (member.widget.get() != widget) continue;
    const std::vector<Ref<QELBWidget>>& list = buckets_[member.bucket];
    return !list.empty() && (top ? list.back() : list.front()).get() == widget;
  }
  return false;
}

bool QELCWidgets::raise(const QELBWidget* widget) { return move(widget, true); }

bool QELCWidgets::lower(const QELBWidget* widget) { return move(widget, false); }

bool QELCWidgets::relayer(const QELBWidget* widget) {
  Member* member = find(widget);
  if (!member) return false;
  int bucket = bucketOf(widget->layer());
  if (bucket == member->bucket) return true;
  Ref<QELBWidget> hold = member->widget;
  removeFromBucket(widget, member->bucket);
  try {
    insertIntoBucket(hold, bucket);
  } catch (const std::bad_alloc&) {
    // Stays where it was rather than being lost.
    insertIntoBucket(hold, member->bucket);
    return false;
  }
  // Recorded only after the insert succeeded, so the member always names the bucket it really lies
  // in.
  member->bucket = bucket;
  dirty_ = true;
  return true;
}

bool QELCWidgets::sync() {
  if (!dirty_) return false;
  std::vector<Ref<QELBWidget>> order;
  order.reserve(members_.size());
  // Buckets run from layer -8 up, each in its own order, so a later entry is drawn over an earlier
  // one.
  for (const auto& bucket : buckets_) order.insert(order.end(), bucket.begin(), bucket.end());
  childs_.swap(order);
  dirty_ = false;
  return true;
}

void QELCWidgets::clear() {
  for (auto& bucket : buckets_) bucket.clear();
  members_.clear();
  present_.clear();
  childs_.clear();
}
