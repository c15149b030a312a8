/*
 * Keeps a QELCWidgets list and the owner of its children in step: each attach, detach or reorder
 * changes the list and the owner's adoption together, then calls onChildsChanged once. A failed
 * attach, detach, raise or lower returns false before onChildsChanged is reached. Locate searches
 * the list and, through parentable members, their descendants.
 */
#include "ui/widgets/QELFChildList.h"

#include <vector>

#include "ui/widgets/QELBParent.h"

bool QELFChildListAttach(QELCWidgets& list, QELPChildOwner& owner, const Ref<QELBWidget>& widget) {
  // One owner at a time.
  if (!widget || widget->parent() || widget->window() || !owner.mayAdopt(widget.get())) return false;
  // The widget is stored before the owner adopts it, so a failed append leaves the widget unowned.
  if (list.append(widget) != kQELWidgetsDone) return false;
  owner.adoptChild(widget.get());
  owner.onChildsChanged();
  return true;
}

bool QELFChildListDetach(QELCWidgets& list, QELPChildOwner& owner, const Ref<QELBWidget>& widget) {
  if (!widget || !owner.holdsChild(widget.get())) return false;
  Ref<QELBWidget> hold = widget;  // the list may hold the last reference
  // On failure the owner keeps the child; nothing is released.
  if (list.remove(widget.get()) != kQELWidgetsDone) return false;
  owner.releaseChild(widget.get());
  owner.onChildsChanged();
  return true;
}

void QELFChildListDetachAll(QELCWidgets& list, QELPChildOwner& owner) {
  // The snapshot is taken before clear, which drops the list's references; it keeps each member
  // alive while the owner releases it.
  std::vector<Ref<QELBWidget>> members = list.members();
  list.clear();
  for (const Ref<QELBWidget>& member : members) owner.releaseChild(member.get());
  owner.onChildsChanged();
}

void QELFChildListDetachAllBut(QELCWidgets& list, QELPChildOwner& owner, const Ref<QELBWidget>& widget) {
  std::vector<Ref<QELBWidget>> members = list.members();
  bool kept = widget && list.contains(widget.get());
  list.clear();
  for (const Ref<QELBWidget>& member : members)
    if (member != widget) owner.releaseChild(member.get());
  // The kept widget is appended again to the emptied list; if that fails it is released too, so
  // the owner holds nothing the list lacks.
  if (kept && list.append(widget) != kQELWidgetsDone) owner.releaseChild(widget.get());
  owner.onChildsChanged();
}

// A widget already where it is moved to changes nothing: its owner is not told (it would draw
// everything again).
bool QELFChildListRaise(QELCWidgets& list, QELPChildOwner& owner, const QELBWidget* widget) {
  if (!(widget && owner.holdsChild(widget))) return false;
  if (list.atEdge(widget, true)) return true;
  if (!list.raise(widget)) return false;
  owner.onChildsChanged();
  return true;
}

bool QELFChildListLower(QELCWidgets& list, QELPChildOwner& owner, const QELBWidget* widget) {
  if (!(widget && owner.holdsChild(widget))) return false;
  if (list.atEdge(widget, false)) return true;
  if (!list.lower(widget)) return false;
  owner.onChildsChanged();
  return true;
}

QELBWidget* QELFWidgetsLocate(const QELCWidgets& list, std::string_view alias) {
  for (const Ref<QELBWidget>& member : list.members()) {
    // Members are searched in append order, each before its descendants, and the first match wins;
    // an empty alias never matches a member itself.
    if (!member->alias().empty() && member->alias() == alias) return member.get();
    if (auto* parentable = dynamic_cast<QELPParentable*>(member.get()))
      if (QELBWidget* found = parentable->locate(alias)) return found;
  }
  return nullptr;
}
