// Redrawing only what changed. Each frame collects damage: the rects widgets asked for, the
// top-level widgets under the cursor's points of this frame and the last one (moves, drags,
// presses and releases), the widgets that hold the input when a press or a release comes (the
// greedy widget, the keyboard sink, the click's owner), the top-level widget that took work
// poked to one of its widgets, the old and new place of a top-level widget that changed, or
// everything (keys, scrolls, joypads, other work run on the window's thread, a change of the
// theme or of the top-level order).
// Each 2D pass then keeps its last pixels outside the damaged area and draws again, clipped to
// it, the top-level widgets that reach into it: the pixels a full frame would draw.
#include <algorithm>
#include <cstring>
#include <utility>

#include "ui/gl/OGLC2DContext.h"
#include "ui/widgets/QELBParent.h"
#include "ui/widgets/QELBView.h"
#include "ui/widgets/QELBWindow.h"
#include "ui/widgets/QELFGeometry.h"

namespace {

bool sameRect(const OGLTRect& a, const OGLTRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

void QELBWindow::redraw() { damage_.addAll(); }

void QELBWindow::redraw(const OGLTRect& rect) { damage_.add(rect); }

void QELBWindow::setRedrawsOnRequest(bool onRequest) {
  redrawsOnRequest_ = onRequest;
  damage_.addAll();
}

void QELBWindow::noteInputDamage(const OGLTInputQueue& queue) {
  lastCursorPoints_.swap(cursorPoints_);
  cursorPoints_.clear();
  bool clicked = false;
  uint32_t count = queue.count < kOGLInputSlots ? queue.count : kOGLInputSlots;
  for (uint32_t i = 0; i < count; ++i) {
    const OGLTInputEvent& event = queue.events[i];
    if (event.type != kOGLInputCursor) {
      damage_.addAll();
      continue;
    }
    // A press of the button already held is a drag's motion; a new press or a release changes
    // what it reaches and what holds the input.
    const OGLTCursorEvent& cursor = event.cursor;
    bool dragging = cursor.action == kOGLActionPress && cursor.button == heldButton_;
    if (cursor.action != kOGLActionNone && !dragging) clicked = true;
    if (cursor.action == kOGLActionPress) heldButton_ = cursor.button;
    if (cursor.action == kOGLActionRelease || cursor.action == kOGLActionNone) heldButton_ = kOGLButtonNone;
    cursorPoints_.push_back(cursor.point);
  }
  if (clicked) {
    redrawHolders();
    clickSeen_ = true;
  }
  // A cursor that stays where it was changes nothing by moving; one that moves changes what it
  // leaves and what it reaches (hover), and what the greedy widget shows.
  auto samePoint = [](const OGLTPoint& a, const OGLTPoint& b) { return a.x == b.x && a.y == b.y; };
  bool moved = cursorPoints_.size() != lastCursorPoints_.size() ||
               !std::equal(cursorPoints_.begin(), cursorPoints_.end(), lastCursorPoints_.begin(), samePoint);
  if (!moved && !clicked) return;
  for (const Ref<QELBWidget>& widget : widgets_->members()) {
    if (!owns(widget.get()) || widget->parent()) continue;
    // Over the widget at any of the points; with unasked: at a point where no widget under it
    // asks for its own hover changes.
    auto over = [&](const std::vector<OGLTPoint>& points, bool unasked) {
      for (const OGLTPoint& point : points)
        if (QELFRectContains(widget->frame(), point) && !(unasked && asksForItsHover(widget.get(), point)))
          return true;
      return false;
    };
    // A click changes what it reaches; a pointer that enters or leaves a widget may change all
    // of it; one that moves within it, what lies under it, unless that asks by itself.
    const bool overNow = over(cursorPoints_, false), overBefore = over(lastCursorPoints_, false);
    const bool changes = clicked ? overNow
                                 : overNow != overBefore || over(cursorPoints_, true) || over(lastCursorPoints_, true);
    if (changes) damage_.add(widget->frame());
  }
  if (greedy_) greedy_->redraw();
}

// Whether a widget under the point, from the top-level widget down, asks by itself for what the
// pointer moving over it changes: a motion there damages nothing more by itself.
bool QELBWindow::asksForItsHover(QELBWidget* topLevel, const OGLTPoint& point) {
  QELBWidget* widget = topLevel;
  while (widget) {
    if (widget->asksForHoverRedraws()) return true;
    auto* parent = dynamic_cast<QELBParent*>(widget);
    if (!parent) return false;
    QELBWidget* under = nullptr;
    const std::vector<Ref<QELBWidget>>& childs = parent->childs();
    for (auto it = childs.rbegin(); it != childs.rend() && !under; ++it) {
      QELBWidget* child = it->get();
      if (!child->visible()) continue;
      const OGLTSize size = child->size();
      const OGLTPoint corner = child->localToWorld({0, 0});
      if (QELFRectContains({corner.x, corner.y, corner.x + size.w, corner.y + size.h}, point)) under = child;
    }
    widget = under;
  }
  return false;
}

// The widgets that hold the input (the greedy widget, the keyboard sink, the click's owner and
// the long-press candidate) are drawn again for a press or a release: before the input goes
// through, and after it, when it may have passed the input on to another.
void QELBWindow::redrawHolders() {
  for (QELBWidget* holder : {greedy_.get(), sink_.get(), clickOwner_.get(), static_cast<QELBWidget*>(candidate_.get())})
    if (holder && owns(holder)) redrawTopLevelOf(holder);
}

void QELBWindow::redrawTopLevelOf(QELBWidget* widget) {
  while (widget->parent()) widget = widget->parent();
  if (owns(widget)) damage_.add(widget->frame());
}

void QELBWindow::noteTopLevelDamage() {
  if (std::exchange(clickSeen_, false)) redrawHolders();
  std::vector<TopLevelLook> looks;
  for (const Ref<QELBWidget>& widget : widgets_->members())
    looks.push_back({widget.get(), widget->frame(), widget->visible(), widget->enabled(), widget->layer(),
                     widget->flags(), widget->opacity()});
  if (looks.size() != looks_.size()) damage_.addAll();
  for (size_t i = 0; i < looks.size() && i < looks_.size(); ++i) {
    const TopLevelLook &now = looks[i], &before = looks_[i];
    if (now.widget != before.widget) {
      damage_.addAll();
      break;
    }
    if (sameRect(now.frame, before.frame) && now.visible == before.visible && now.enabled == before.enabled &&
        now.layer == before.layer && now.flags == before.flags && now.opacity == before.opacity)
      continue;
    damage_.add(before.frame);
    damage_.add(now.frame);
  }
  looks_ = std::move(looks);
  // The theme is changed in place; a byte copy keeps the comparison exact.
  if (std::memcmp(&drawnTweaks_, &tweaks_, sizeof tweaks_) != 0) {
    std::memcpy(&drawnTweaks_, &tweaks_, sizeof tweaks_);
    damage_.addAll();
  }
}

// Called with the pass's frame begun on the context, before anything is drawn. A partial pass
// draws every top-level widget that reaches into the damaged area (widened to whole pixels),
// whole, as a full frame would; the context keeps what they draw outside the area from showing.
void QELBWindow::takeDamageForPasses() {
  passDamage_ = damage_;
  damage_.clear();
}

void QELBWindow::beginPass(OGLC2DContext* ctx) {
  partialPass_ = false;
  if (!redrawsOnRequest_ || !ctx || passDamage_.all()) return;
  passArea_ = passDamage_.any() ? ctx->pixelAligned(passDamage_.area()) : OGLTRect{};
  OGLTRect reach = passArea_;
  for (const Ref<QELBWidget>& widget : renderOrder_) {
    if (!drawnInArea(widget.get())) continue;
    reach = QELFRectUnion(reach, widget->frame());
  }
  partialPass_ = ctx->redrawOnly(passArea_, reach);
}

bool QELBWindow::drawnInArea(const QELBWidget* widget) const {
  return widget->visible() && const_cast<QELBWindow*>(this)->owns(widget) &&
         QELFRectsOverlap(widget->frame(), passArea_);
}

bool QELBWindow::drawsInPass(const QELBWidget* widget) const {
  if (partialPass_) return drawnInArea(widget);
  return widget->visible() && const_cast<QELBWindow*>(this)->owns(widget);
}

void QELBWindow::endPasses() {
  passDamage_.clear();
  partialPass_ = false;
}
