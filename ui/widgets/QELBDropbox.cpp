/*
 * Implements the drop box. A release of the left button inside the inner rect either closes the
 * open menu or arms a short countdown; the frame step that ends it builds a fresh menu with one
 * item per list value, places it above or below the box within the window's view area, and keeps
 * it in menu_ with the box as its target. Each item's click message carries the item's index as
 * its tag. onMessaged checks that index against the current list, updates the selection and
 * notifies. closeMenu clears the target, hides the menu and detaches it, and it runs before each
 * open, on a second click, on Escape and on detachment.
 */
#include "ui/widgets/QELBDropbox.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "framework/core/LLKFLog.h"
#include "ui/gl/OGLF.h"
#include "ui/gl/OGLF2D.h"
#include "ui/widgets/QELBMenu.h"
#include "ui/widgets/QELBMenuItem.h"
#include "ui/widgets/QELBMenuList.h"
#include "ui/widgets/QELBWindow.h"
#include "ui/widgets/QELFGeometry.h"
#include "ui/widgets/QELFWidgetInput.h"

namespace {

// The countdown lets the box draw its pending state, filled in hoverColor, for a few frames before
// the menu replaces it.
constexpr float kOpenDelay = 0.1f;  // seconds from the click to the menu
constexpr int8_t kMenuLayer = 8;
const QELTGroupSetup kSetupMenuList = {kQELGroupColumn, 0, 0, 2, 0x02};

// The arrow in the "symbols" face at the text size.
void setArrowText(OGLC2DContext* ctx, const QELTWindowTweaks& tweaks) {
  QELFControlStandardText(ctx, tweaks);
  OGLF2DTextFontFace(ctx, "symbols");
}

std::string arrowText() {
  // Zeroed so the UTF-8 bytes of the glyph are followed by a terminating zero.
  char bytes[7] = {};
  return OGLFCodePointToUTF8(static_cast<int>(kQELMenuArrowGlyph), bytes);
}

}  // namespace

Ref<QELCDropbox> QELCDropbox::widgetWithSize(OGLTSize size, OGLTPoint position, Ref<LLKBObjectSequence> values,
                                             uint32_t capacity) {
  return makeRef<QELCDropbox>(size, position, std::move(values), capacity);
}

QELBDropbox::QELBDropbox(OGLTSize size, OGLTPoint position, Ref<LLKBObjectSequence> values, uint32_t capacity)
    : QELBChoiceControl(size, position, std::move(values), capacity) {}

QELBDropbox::~QELBDropbox() {
  // The menu is attached to the window and can outlive the box, so its non-owning target is
  // cleared and it never pokes a destroyed box.
  if (menu_) menu_->setTarget(nullptr);
}

void QELBDropbox::setSelected(uint32_t index) {
  // With three values, 2 is taken and 5 is ignored, while kQELChoiceNone always clears the
  // selection.
  if (index == kQELChoiceNone || index < choice_.count()) showChange(choice_.selected, index);
}

void QELBDropbox::setValue(std::string_view value) {
  uint32_t index = kQELChoiceNone;
  // A value that is not found clears the selection rather than keeping the old one.
  showChange(choice_.selected, choice_.find(value, &index) ? index : kQELChoiceNone);
}

void QELBDropbox::setValues(Ref<LLKBObjectSequence> values) {
  choice_.values = std::move(values);
  // The old index may not exist in the new list, so the selection is reset without notifying
  // anyone.
  choice_.selected = kQELChoiceNone;
  redraw();
}

QELCMenu* QELBDropbox::openMenu() const { return menu_ && menu_->visible() ? menu_.get() : nullptr; }

OGLTSize QELBDropbox::preferredSizeWithWindow(QELBWindow* window) {
  QELTControlDrawing d = QELFControlDrawingOf(window);
  if (!d) return {0, 0};
  OGLF2DStatePush(d.ctx);
  QELFControlStandardText(d.ctx, *d.tweaks);
  OGLF2DTextAlignment(d.ctx, kOGLAlignLeft | kOGLAlignTop);
  float T[4] = {0, 0, 0, 0}, A[4] = {0, 0, 0, 0};
  // With left and top alignment at the origin, T holds the text bounds as min x, min y, max x, max
  // y, so T[2] − T[0] is the width.
  OGLF2DTextBounds(d.ctx, choice_.sample(QELFDropboxFindLongestValues(choice_.values.get())).c_str(), T, 0, 0);
  setArrowText(d.ctx, *d.tweaks);
  OGLF2DTextBounds(d.ctx, arrowText().c_str(), A, 0, 0);
  OGLF2DStatePull(d.ctx);
  float m = 4 * QELFControlPad(*d.tweaks);
  // With an arrow 10 wide, text 60 by 14 and a pad of 4, the width is 10 + 60 + 16 + 5 = 91, made
  // even to 92, and the height is 14 + 16 + 1 = 31, made even to 32.
  return QELFControlRoundedSize({(A[2] - A[0]) + (T[2] - T[0]) + m + 1 + 4, (T[3] - T[1]) + m + 1});
}

Ref<QELCMenu> QELFDropboxBuildMenu(QELBDropbox* box, const LLKBObjectSequence* values) {
  QELBWindow* window = box ? box->window() : nullptr;
  if (!window || !values) return nullptr;
  Ref<QELCMenuList> list = QELCMenuList::widgetWithSize({0, 0}, {0, 0}, &kSetupMenuList);
  OGLTRect space = box->space();
  OGLTSize itemSize{space.right - space.left - 6, space.bottom - space.top - 6};
  for (size_t i = 0; i < values->count(); ++i) {
    Ref<LLKCString> text = values->fetchAtIndexAs<LLKCString>(i);
    Ref<QELCMenuItem> item = QELCMenuItem::widgetWithSize(itemSize, {0, 0}, text ? text->string() : std::string());
    // The tag is the entry's index, which onMessaged reads back when the item is clicked.
    item->setOnClick(LLKCMessage::messageWithCode(LLKTMessageCode{kQELDropboxItemUid, static_cast<uint32_t>(i), 0}));
    list->attach(item);
  }
  list->setOpacity(box->opacity());
  list->setFlags(kQELMenuListOwnWidths);
  list->resizeToPreferredWithWindow(window);
  Ref<QELCMenu> menu = QELCMenu::widgetWithSize({0, 0}, {0, 0});
  menu->setFlags(kQELMenuDetaches | kQELMenuKeepsSize);
  menu->setLayer(kMenuLayer);
  menu->setOpacity(box->opacity());
  menu->attach(list);
  menu->resizeToPreferredWithWindow(window);
  // When the window refuses the menu, the menu, the list and the items are all dropped and the
  // caller logs the failure.
  if (!window->attach(menu)) return nullptr;
  return menu;
}

void QELBDropbox::open() {
  // Only one menu is ever kept, so any earlier one is closed first.
  closeMenu();
  if (choice_.count() == 0) return;  // nothing to choose from
  Ref<QELCMenu> menu = QELFDropboxBuildMenu(this, choice_.values.get());
  if (!menu) {
    LLKFLog("QELBDropbox : cannot make the menu");
    return;
  }
  // On the side asked for when the menu fits there, else on the side with more room, within the
  // part of the window the views take (below a menu bar); cut to the room it has, its list then
  // scrolls, showing the current entry (without one, the entries nearest the box).
  OGLTRect b = bounds();
  OGLTPoint top = localToWorld({std::round(b.left - 1), b.top}), bottom = localToWorld({b.left, b.bottom});
  QELBWindow* owner = window();
  const OGLTRect area = owner ? owner->viewArea() : OGLTRect{};
  float height = menu->size().h, above = top.y - area.top, below = area.bottom - bottom.y;
  bool up = flags() & kQELDropboxOpensAbove;
  // With a 200-high menu opening down, 120 below and 300 above, 200 > 120 and 300 > 120, so it
  // opens above. When neither side fits, it takes the larger side.
  if (height > (up ? above : below) && (up ? below : above) > (up ? above : below)) up = !up;
  // The room is floored at zero when the box lies outside the view area.
  float room = std::max(0.0f, up ? above : below);
  if (height > room) {
    height = room;
    menu->setSize({menu->size().w, height});
    // When nothing is chosen and the menu opens upward, the list scrolls to its end so that the
    // last entries sit next to the box.
    if (choice_.selected < choice_.count()) menu->scrollListToRow(choice_.selected);
    else if (up) menu->scrollList(std::numeric_limits<float>::max());
  }
  menu->setPosition({top.x, std::round(up ? top.y - height : bottom.y)});
  menu->setTarget(this);
  menu->setVisible(true);
  menu_ = menu;
}

void QELBDropbox::closeMenu() {
  if (!menu_) return;
  // menu_ is emptied first, and the local reference keeps the menu alive through the detach.
  Ref<QELCMenu> menu = std::move(menu_);
  menu->setTarget(nullptr);
  menu->setVisible(false);
  if (QELBWindow* w = menu->window()) w->detach(menu);
}

void QELBDropbox::onDetachedFromWindow() {
  closeMenu();
  // A countdown still running must not open a menu after the box has left the window.
  openPending_ = false;
  QELBControl::onDetachedFromWindow();
}

void QELBDropbox::onMessaged(const Ref<LLKCMessage>& message) {
  if (message && message->uid() == kQELDropboxItemUid) {
    uint32_t index = message->tag();
    // The tag indexes the list as it was when the menu was built, so it is checked against the
    // list as it is now.
    if (index >= choice_.count()) {
      // The list changed while the menu was open: the picked entry is gone.
      LLKFLog("QELBDropbox : the picked value %u is no longer in the list", index);
      return;
    }
    // A pick of the current entry, like any other message, goes on to QELBControl::onMessaged.
    if (index != choice_.selected) {
      choice_.selected = index;
      redraw();
      choice_.notify(this);
      return;
    }
  }
  QELBControl::onMessaged(message);
}

bool QELBDropbox::onInputWithCursor(const OGLTCursorEvent& cursor) {
  // Records outside the inner rect are left for the widgets below.
  if (!QELFWidgetInnerHit(this, cursor.point)) return false;
  QELBControl::onInputWithCursor(cursor);
  // Presses and drags inside the box are consumed, but only a release acts.
  if (!QELFControlIsClick(cursor)) return true;
  if (openMenu()) {
    closeMenu();  // a click on the box closes its menu
  } else {
    openPending_ = true;
    openCountdown_ = kOpenDelay;
  }
  return true;
}

bool QELBDropbox::onInputWithKeypad(const OGLTKeypadEvent& key) {
  // Escape is still passed on to the control after it closes the menu.
  if (key.key == kOGLKeyEscape && key.action == kOGLActionPress && openMenu()) closeMenu();
  return QELBControl::onInputWithKeypad(key);
}

void QELBDropbox::onUpdateWithStep(float step) {
  QELBControl::onUpdateWithStep(step);
  if (menu_ && !menu_->window()) {  // it collapsed and left the window by itself
    menu_->setTarget(nullptr);
    menu_.reset();
  }
  if (!openPending_) return;
  openCountdown_ -= step;
  if (openCountdown_ > 0) return;
  openPending_ = false;
  redraw();
  open();
}

void QELBDropbox::onRenderWithStep(float) {
  QELTControlDrawing d = drawing();
  if (!d) return;
  const QELTWindowTweaks& t = *d.tweaks;
  bool hot = hovered() || openMenu();
  // The bright colour shows while the box is hovered, while its menu is open and during the
  // countdown.
  const OGLTColor& ink = hot || openPending_ ? t.brightColor : t.textColor;
  OGLTRect r = inner();
  OGLF2DPathBegin(d.ctx);
  OGLF2DPathRoundedRect(d.ctx, r.left, r.top, r.right - r.left, r.bottom - r.top, t.cornerRadius);
  if (openPending_) QELFControlFill(d.ctx, t.hoverColor, tint());
  else QELFControlStroke(d.ctx, ink, tint());
  OGLF2DStatePush(d.ctx);
  QELFControlStandardText(d.ctx, t);
  if (Ref<LLKCString> text = choice_.value()) {
    // Every value is placed using the height of "#", so values with different glyphs sit at the
    // same line.
    float h = QELFControlTextSize(d.ctx, "#").h;
    QELFControlDrawText(d.ctx, text->chars(), r.left + 5, centreY() - h / 2, kOGLAlignLeft | kOGLAlignTop, ink, tint());
  }
  setArrowText(d.ctx, t);
  std::string arrow = arrowText();
  float A[4] = {0, 0, 0, 0};
  OGLF2DTextBounds(d.ctx, arrow.c_str(), A, 0, 0);
  QELFControlDrawText(d.ctx, arrow.c_str(), r.right - (A[2] - A[0]), centreY(), kOGLAlignRight | kOGLAlignMiddle, ink,
                      tint());
  OGLF2DStatePull(d.ctx);
}
