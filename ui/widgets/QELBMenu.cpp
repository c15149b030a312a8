#include "ui/widgets/QELBMenu.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ui/widgets/QELBMenuList.h"
#include "ui/widgets/QELBWindow.h"
#include "ui/widgets/QELFWidgetInput.h"

const QELTGroupSetup QELKMenuSetup = {kQELGroupFree, 0, 0, 0, 0};

bool QELFMenuCollapse(QELBMenu* menu) {
  if (!menu) return false;
  Ref<QELBMenu> hold(menu);  // detaching may drop the last other reference
  if (menu->_childs()->count() > 0)
    if (auto* list = dynamic_cast<QELBMenuList*>(menu->_childs()->fetchAtIndex(0).get())) list->topple();
  if (menu->flags() & kQELMenuPersistent) return true;
  if (menu->flags() & kQELMenuDetaches) {
    if (QELBParent* parent = menu->parent()) {
      parent->detach(hold);
    } else if (QELBWindow* owner = menu->window()) {
      owner->detach(hold);
    }
  }
  menu->setVisible(false);
  return false;
}

QELBMenu::QELBMenu(OGLTSize size, OGLTPoint position) : QELBGroup(size, position, &QELKMenuSetup) {}

QELBMenu::~QELBMenu() = default;

Ref<QELCMenu> QELCMenu::widgetWithSize(OGLTSize size, OGLTPoint position) { return makeRef<QELCMenu>(size, position); }

void QELBMenu::onAwaken() {
  QELBGroup::onAwaken();
  shownAtAwaken_ = visible();
}

void QELBMenu::onUpdateWithStep(float step) {
  QELBGroup::onUpdateWithStep(step);
  if (!(flags() & kQELMenuKeepsSize)) setSize(preferredSize());
  // A menu made visible during this frame is never collapsed by this frame's click.
  if (visible() && shownAtAwaken_ && !hasCursorRecord()) collapseOnClickOutside();
}

bool QELBMenu::overList(const OGLTPoint& point) {
  const OGLTPoint local = worldToSpace(point);
  for (const Ref<QELBWidget>& child : childs())
    if (child->visible() && child->enabled() && QELFRectContains(child->frame(), local)) return true;
  return false;
}

void QELBMenu::collapseOnClickOutside() {
  QELBWindow* owner = window();
  if (!owner) return;
  const OGLTInputQueue* queue = owner->inputs();
  for (uint32_t i = 0; i < queue->count; ++i) {
    const OGLTInputEvent& record = queue->events[i];
    if (record.type != kOGLInputCursor || !QELFCursorActionIsOdd(record.cursor.action)) continue;
    if (!overList(record.cursor.point)) QELFMenuCollapse(this);
    return;
  }
}

bool QELBMenu::onInputWithCursor(const OGLTCursorEvent& cursor) {
  // The menu is its lists: the rest of the rect that holds them (beside a menu bar's open list)
  // shows what lies beneath, which takes the pointer there. Over a list the pointer is the
  // menu's, also on its border, a separator or between two items: nothing beneath is hovered,
  // pressed or scrolled through it.
  if (!QELFWidgetInnerHit(this, cursor.point) || !overList(cursor.point)) return false;
  QELBWidget::onInputWithCursor(cursor);
  if (!passCursorToChildren(cursor) && QELFCursorActionIsOdd(cursor.action)) QELFMenuCollapse(this);
  return true;
}

bool QELBMenu::onInputWithKeypad(const OGLTKeypadEvent& key) {
  if (key.key == kOGLKeyEscape) {
    if (key.action != kOGLActionRelease) return false;
    QELFMenuCollapse(this);
    return true;
  }
  if (!hasCursorRecord() || (key.action != kOGLActionPress && key.action != kOGLActionRepeat)) return false;
  OGLTRect s = space();
  float page = s.bottom - s.top, all = std::numeric_limits<float>::max();
  switch (key.key) {
    case kOGLKeyDown:
      return scrollList(rowHeight());
    case kOGLKeyUp:
      return scrollList(-rowHeight());
    case kOGLKeyPageUp:
      return scrollList(-page);
    case kOGLKeyPageDown:
      return scrollList(page);
    case kOGLKeyHome:
      return scrollList(-all);
    case kOGLKeyEnd:
      return scrollList(all);
    default:
      return false;
  }
}

bool QELBMenu::closesOnEscape() {
  if (!visible()) return false;
  if (!(flags() & kQELMenuPersistent)) return true;
  const std::vector<Ref<QELBWidget>>& lists = childs();
  return std::any_of(lists.begin() + (lists.empty() ? 0 : 1), lists.end(),
                     [](const Ref<QELBWidget>& list) { return list->visible(); });
}

bool QELBMenu::onInputWithScroll(const OGLTScrollEvent& scroll) {
  // The wheel over the menu is the menu's, whether it has anything to scroll or not.
  if (!hasCursorRecord()) return false;
  (void)scrollList(-scroll.delta.y * rowHeight());
  return true;
}

float QELBMenu::rowHeight() {
  auto* list = _childs()->count() > 0 ? dynamic_cast<QELBParent*>(_childs()->fetchAtIndex(0).get()) : nullptr;
  size_t rows = list ? list->_childs()->count() : 0;  // also the items attached since the last beat
  return rows > 0 ? list->size().h / static_cast<float>(rows) : 0;
}

bool QELBMenu::scrollList(float dy) {
  if (_childs()->count() == 0) return false;
  QELBWidget* list = _childs()->fetchAtIndex(0).get();
  OGLTRect s = space();
  float hidden = list->size().h - (s.bottom - s.top);
  if (!(hidden > 0)) return false;
  OGLTPoint at = list->position();
  list->setPosition({at.x, std::round(std::clamp(at.y - dy, -hidden, 0.0f))});
  return true;
}

bool QELBMenu::scrollListToRow(size_t row) {
  if (_childs()->count() == 0) return false;
  const float rowTop = _childs()->fetchAtIndex(0)->position().y + static_cast<float>(row) * rowHeight();
  OGLTRect s = space();
  return scrollList(rowTop + rowHeight() / 2 - (s.bottom - s.top) / 2);
}

void QELBMenu::onMessaged(const Ref<LLKCMessage>& message) {
  if (!message) return;
  Ref<QELBMenu> self(this);
  // Where the default handling sends it, taken before a pop-up detaches itself on collapse, so
  // that the choice is not lost with the menu.
  Ref<QELBParent> above(parent());
  QELBWindow* owner = window();
  QELFMenuCollapse(this);
  if (target_) target_->onMessaged(message);
  else if (above) above->onMessaged(message);
  else if (owner) owner->post(message);
}
