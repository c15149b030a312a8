// The widget window's input dispatch: cursor events first (greedy widget, edge resizing, views
// and other top-level widgets from the topmost down; the rest of a left click only to the widget
// that took its press), then keys, characters, scrolls and joypads (greedy widget, sink, or the
// top-level widgets under the cursor; Escape first to the open menu or dialog on top).
#include <algorithm>
#include <cmath>

#include "ui/widgets/QELBControl.h"
#include "ui/widgets/QELBView.h"
#include "ui/widgets/QELBWindow.h"
#include "ui/widgets/QELFWidgetDrawing.h"

namespace {

// A new edge position between the reach limits that keeps the extent between the size limits
// (0: no limit); where they disagree (a view larger than the room it has), the size wins. The
// edge only ever moves the way it is pulled: a view already smaller than its minimum (or larger
// than its maximum, or beyond reach) is never thrown the other way.
struct EdgeLimits {
  float minimum, maximum;  // of the extent
  float low, high;         // of the edge's position
};
float clampedEdge(float moving, float fixed, float delta, const EdgeLimits& limits, bool movingIsLow) {
  const float reached = std::min(std::max(moving + delta, limits.low), limits.high);
  float extent = movingIsLow ? fixed - reached : reached - fixed;
  if (limits.minimum > 0 && extent < limits.minimum) extent = limits.minimum;
  if (limits.maximum > 0 && extent > limits.maximum) extent = limits.maximum;
  const float edge = movingIsLow ? fixed - extent : fixed + extent;
  return delta < 0 ? std::clamp(edge, moving + delta, moving) : std::clamp(edge, moving, moving + delta);
}

}  // namespace

bool QELBWindow::onInputs(OGLTInputQueue& queue) {
  inputs_ = queue;
  noteInputDamage(queue);
  bool consumed = false;
  uint32_t count = queue.count < kOGLInputSlots ? queue.count : kOGLInputSlots;
  for (uint32_t i = 0; i < count; ++i) {
    if (queue.events[i].type != kOGLInputCursor) continue;
    cursorOnlyPlaced_ = i == 0 && !queue.cursorSeen;
    consumed = onInputWithCursor(queue.events[i].cursor) || consumed;
    cursorOnlyPlaced_ = false;
  }
  for (uint32_t i = 0; i < count; ++i) {
    const OGLTInputEvent& event = queue.events[i];
    switch (event.type) {
      case kOGLInputCharacter:
        consumed = onInputWithSymbol(event.character) || consumed;
        break;
      case kOGLInputKey:
        consumed = onInputWithKeypad(event.key) || consumed;
        break;
      case kOGLInputScroll:
        consumed = onInputWithScroll(event.scroll) || consumed;
        break;
      case kOGLInputJoypad:
        consumed = onInputWithJoypad(event.joypad) || consumed;
        break;
      default:
        break;
    }
  }
  return consumed;
}

QELBWidget* QELBWindow::holdingGreedy() {
  // A greedy widget that was hidden, disabled or detached no longer holds the interface.
  if (greedy_ && !(owns(greedy_.get()) && usable(greedy_.get()))) greedy_.reset();
  return greedy_.get();
}

void QELBWindow::resetResizeCursor() {
  uint32_t shape = cursor();
  if (shape == kOGLCursorHorizontalResize || shape == kOGLCursorVerticalResize) setCursor(kOGLCursorArrow);
}

void QELBWindow::endResize() {
  if (resizeMode_ == kQELResizeNone && !resized_) return;
  resized_.reset();
  resizeMode_ = kQELResizeNone;
  setCursor(kOGLCursorArrow);
}

bool QELBWindow::resizeStep(const OGLTCursorEvent& c) {
  if (QELFControlIsClick(c)) {
    dirtyLayers_ = true;
    endResize();
    return true;
  }
  OGLTPoint d{c.point.x - resizeAnchor_.x, c.point.y - resizeAnchor_.y};
  OGLTRect f = resized_->frame();
  // An edge drag never makes a view too small to hold its bars and buttons, nor negative, never
  // takes the grip of its title bar out of the view area, and never pulls an edge out of it: the
  // close cross and the status line stay within reach.
  OGLTSize lo = resized_->leastSize(), hi = resized_->maxSize();
  const OGLTRect area = viewArea();
  const float grip = 2 * kQELViewBarHeight;
  switch (resizeMode_) {
    case kQELResizeLeft:
      f.left = clampedEdge(f.left, f.right, d.x, {lo.w, hi.w, area.left, area.right - grip}, true);
      break;
    case kQELResizeRight:
      f.right = clampedEdge(f.right, f.left, d.x, {lo.w, hi.w, area.left + grip, area.right}, false);
      break;
    case kQELResizeTop:
      f.top = clampedEdge(f.top, f.bottom, d.y, {lo.h, hi.h, area.top, area.bottom - kQELViewBarHeight}, true);
      break;
    case kQELResizeBottom:
      f.bottom = clampedEdge(f.bottom, f.top, d.y, {lo.h, hi.h, area.top + kQELViewBarHeight, area.bottom}, false);
      break;
    default:
      break;
  }
  const OGLTPoint before = resized_->position();
  resized_->setFrame(f);
  // Pulled by its left or top edge, the view is where the person put it.
  if (f.left != before.x || f.top != before.y) resized_->keepPlace();
  resizeAnchor_ = c.point;
  return true;
}

void QELBWindow::makeCandidate(QELBView* view, const OGLTPoint& point) {
  candidate_ = Ref<QELBView>(view);
  pressPoint_ = point;
  pressTime_ = 0;
  pressInThisFrame_ = true;
  raised_ = false;
}

void QELBWindow::consumedBy(QELBView* view, const OGLTCursorEvent& c) {
  // A press begins the click afresh, also on the view the pointer rested on (already the
  // candidate): its release raises the view whatever an earlier click did, and the time the
  // pointer rested unpressed is no time held for a long press.
  if (candidate_.get() != view || cursorBeginsClick_) {
    makeCandidate(view, c.point);
  } else if (c.action == kOGLActionRelease && !raised_) {
    raised_ = true;
    raise(view);
  }
}

bool QELBWindow::reachable(QELBWidget* widget) {
  // A view disabled by its own toggle still takes the cursor, so that the toggle can enable it
  // again; its children, disabled with it, get nothing.
  auto* view = dynamic_cast<QELBView*>(widget);
  bool enabled = widget->enabled() || (view && (view->flags() & kQELViewEnableButton));
  return widget->visible() && enabled && owns(widget) && !widget->parent();
}

bool QELBWindow::toDraggedView(QELBView* view, const OGLTCursorEvent& c) {
  OGLTPoint local = view->worldToLocal(c.point), last = view->lastPoint();
  float r = std::hypot(local.x - last.x, local.y - last.y);
  if (!QELFRectContains(QELFRectInset(view->frame(), -r), c.point)) return false;
  setCursor(kOGLCursorArrow);
  if (!view->onInputWithCursor(c)) return false;
  if (candidate_.get() != view) makeCandidate(view, c.point);
  if (!raised_) {
    raised_ = true;
    raise(view);
  }
  return true;
}

bool QELBWindow::onInputWithCursor(const OGLTCursorEvent& c) {
  // A plain move while a click is held: its release came while the pointer was elsewhere. Not a
  // frame's mere report of where the cursor is: the button may still be held, and the next move
  // would then count as a new press (onto a title bar, a drag of the view).
  if (clickHeld_ && !cursorOnlyPlaced_ && c.button == kOGLButtonNone && c.action == kOGLActionNone) endClick();
  const bool starts = !clickHeld_ && QELFControlIsLeftDown(c);
  const bool continues = clickHeld_ && (QELFControlIsLeftDown(c) || QELFControlIsClick(c));
  Ref<QELBWidget> owner = clickOwner_;
  if (QELFControlIsClick(c)) endClick();
  cursorBeginsClick_ = starts;
  QELBWidget* taker = takeCursor(c, continues ? owner.get() : nullptr, continues);
  cursorBeginsClick_ = false;
  // The release ends every drag, also one whose view did not get it (a greedy widget took it).
  if (QELFControlIsClick(c))
    for (const Ref<QELBWidget>& widget : widgets_->copy())
      if (auto* view = dynamic_cast<QELBView*>(widget.get())) view->endDrag();
  if (starts) {
    clickHeld_ = true;
    clickOwner_ = Ref<QELBWidget>(taker);
  }
  return taker != nullptr;
}

void QELBWindow::endClick() {
  clickHeld_ = false;
  clickOwner_.reset();
}

QELBWidget* QELBWindow::takeCursor(const OGLTCursorEvent& c, QELBWidget* owner, bool ownerOnly) {
  if (QELBWidget* greedy = holdingGreedy()) {
    Ref<QELBWidget> hold(greedy);
    bool result = greedy->onInputWithCursor(c);
    if (QELFControlIsClick(c)) greedy_.reset();
    QELBWidget* root = greedy;
    while (root->parent()) root = root->parent();
    return result ? root : nullptr;
  }
  if (QELFControlIsClick(c)) sink_.reset();

  if (resizeMode_ != kQELResizeNone) {
    if (resized_ && owns(resized_.get())) {
      QELBWidget* view = resized_.get();
      return resizeStep(c) ? view : nullptr;
    }
    endResize();  // the view went away while it was being resized
  }

  std::vector<Ref<QELBWidget>> order = widgets_->copy();
  // The rest of a click goes to the widget that took its press, or to nobody: a menu or a dialog
  // that closed under the pointer leaves nothing beneath it to raise, act or start a drag.
  auto offered = [&](QELBWidget* widget) { return !ownerOnly || widget == owner; };
  // A view being dragged keeps the cursor until the release, however fast the pointer moves and
  // whatever lies above it: a widget over the pointer would otherwise take the moves and the
  // release, and the drag would stay on to pull the view to the next press.
  for (auto it = order.rbegin(); it != order.rend(); ++it)
    if (auto* view = dynamic_cast<QELBView*>(it->get()); view && view->isDragged() && reachable(view) && offered(view))
      if (toDraggedView(view, c)) return view;
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    QELBWidget* widget = it->get();
    auto* view = dynamic_cast<QELBView*>(widget);
    if (!reachable(widget) || !offered(widget)) continue;
    OGLTRect f = widget->frame();
    bool inside = QELFRectContains(f, c.point);
    if (!view) {
      if (!inside) continue;
      resetResizeCursor();
      if (widget->onInputWithCursor(c)) return widget;
      continue;
    }
    if (view->isDragged()) continue;  // offered the record above
    bool resizable = view->flags() & kQELViewResizable;
    if (resizable && !inside) {
      resetResizeCursor();
      continue;
    }
    if (!inside) continue;
    // A view rolled up (or rolling) is its title bar: its height is the roll's, so only its
    // sides grab, and its top and bottom are the title bar's to drag by.
    const bool heightRolled = view->rollState() != kQELRollOpen;
    const uint32_t edge = resizable ? QELFEdgeGrabAt(f, c.point, heightRolled) : kQELResizeNone;
    if (edge != kQELResizeNone) {
      uint32_t shape =
          edge == kQELResizeTop || edge == kQELResizeBottom ? kOGLCursorVerticalResize : kOGLCursorHorizontalResize;
      if (cursor() != shape) setCursor(shape);
      if (cursorBeginsClick_) {
        resized_ = Ref<QELBView>(view);
        resizeMode_ = edge;
        resizeAnchor_ = c.point;
        raise(view);
        dirtyLayers_ = true;
        return view;
      }
      if (view->onInputWithCursor(c)) consumedBy(view, c);
      return view;
    }
    resetResizeCursor();
    if (view->onInputWithCursor(c)) {
      consumedBy(view, c);
      return view;
    }
    // Its own pixels are the view's even where it declines the record (its outermost column and
    // row): nothing beneath is hovered, grabbed at an edge or pressed through them.
    if (QELFRectPixelsHold(f, c.point)) return view;
  }
  candidate_.reset();
  return nullptr;
}

bool QELBWindow::onLostInputFocus() {
  endClick();  // its release goes to another window
  if (resizeMode_ != kQELResizeNone || resized_) endResize();
  return false;
}

template <typename Event>
bool QELBWindow::passToGreedy(QELBWidget* greedy, const Event& event, bool (QELBWidget::*hook)(const Event&)) {
  Ref<QELBWidget> hold(greedy);
  return greedy->hasCursorRecord() && (greedy->*hook)(event);
}

template <typename Event>
bool QELBWindow::passToHovered(const Event& event, bool (QELBWidget::*hook)(const Event&)) {
  std::vector<Ref<QELBWidget>> order = widgets_->copy();
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    QELBWidget* widget = it->get();
    if (!usable(widget) || !owns(widget) || widget->parent() || !widget->hasCursorRecord()) continue;
    if ((widget->*hook)(event)) return true;
  }
  return false;
}

Ref<QELBWidget> QELBWindow::topmostClosingOnEscape() {
  std::vector<Ref<QELBWidget>> order = widgets_->copy();
  for (auto it = order.rbegin(); it != order.rend(); ++it)
    if (usable(it->get()) && owns(it->get()) && !(*it)->parent() && (*it)->closesOnEscape()) return *it;
  return nullptr;
}

bool QELBWindow::onInputWithKeypad(const OGLTKeypadEvent& key) {
  // Escape closes the open menu or dialog on top, not only when the pointer rests on it. What
  // that one does not take (a menu closes on the release) goes on as any key: a drop box under
  // the pointer closes its menu on the press.
  if (key.key == kOGLKeyEscape)
    if (Ref<QELBWidget> open = topmostClosingOnEscape(); open && open->onInputWithKeypad(key)) return true;
  if (QELBWidget* greedy = holdingGreedy()) return passToGreedy(greedy, key, &QELBWidget::onInputWithKeypad);
  if (sink_ && owns(sink_.get())) {
    // The sink's topmost ancestor gets the key and passes it down to its children.
    Ref<QELBWidget> root = sink_;
    while (root->parent()) root = Ref<QELBWidget>(root->parent());
    return usable(root.get()) && root->onInputWithKeypad(key);
  }
  return passToHovered(key, &QELBWidget::onInputWithKeypad);
}

bool QELBWindow::onInputWithSymbol(const OGLTCharacterEvent& symbol) {
  if (QELBWidget* greedy = holdingGreedy()) return passToGreedy(greedy, symbol, &QELBWidget::onInputWithSymbol);
  if (sink_ && owns(sink_.get())) {
    Ref<QELBWidget> sink = sink_;
    return usable(sink.get()) && sink->onInputWithSymbol(symbol);
  }
  return passToHovered(symbol, &QELBWidget::onInputWithSymbol);
}

bool QELBWindow::onInputWithScroll(const OGLTScrollEvent& scroll) {
  if (QELBWidget* greedy = holdingGreedy()) return passToGreedy(greedy, scroll, &QELBWidget::onInputWithScroll);
  return passToHovered(scroll, &QELBWidget::onInputWithScroll);
}

bool QELBWindow::onInputWithJoypad(const OGLTJoypadEvent& joypad) {
  if (QELBWidget* greedy = holdingGreedy()) {
    Ref<QELBWidget> hold(greedy);
    return greedy->onInputWithJoypad(joypad);
  }
  std::vector<Ref<QELBWidget>> order = widgets_->copy();
  for (auto it = order.rbegin(); it != order.rend(); ++it)
    if (usable(it->get()) && owns(it->get()) && !(*it)->parent() && (*it)->onInputWithJoypad(joypad)) return true;
  return false;
}
