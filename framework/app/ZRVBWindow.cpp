#include "framework/app/ZRVBWindow.h"

#include <algorithm>

#include "framework/app/ZRVFMenu.h"
#include "framework/core/LLKFLog.h"
#include "ui/widgets/QELBApplication.h"
#include "ui/gl/OGLF2D.h"

namespace {

// The menu bar and the status label: above the views, below the dialogs (8). A menu of the bar
// that the person opens goes above them all, the dialogs too (see liftOpenMenu).
constexpr int8_t kMenubarLayer = 7;
const QELTGroupSetup kSetupMenubar = {kQELGroupRow, 0.0f, 0.0f, 2.0f, kQELGroupUniformCross};
// The flags of a menu bar entry: no arrow, its list opens below it.
constexpr uint32_t kMenubarEntry = kQELMenuItemNoArrow | kQELMenuItemOpensBelow;

}  // namespace

JSKCFrame* ZRVBWindow::config() const {
  QELBApplication* application = QELBApplication::shared();
  return application ? application->config() : nullptr;
}

ZRVBWindow::ZRVBWindow() : status_(QELCLabel::widgetWithAlignment(kOGLAlignLeft | kOGLAlignMiddle, "")) {}

void ZRVBWindow::onOpening() {
  QELBWindow::onOpening();
  onTweaksConfigured();
  buildMenubar();
  if (status_) {
    status_->setLayer(kMenubarLayer);
    (void)attach(status_);
  }
  // Said now, while the user can still do something about it, not only when quitting.
  if (QELBApplication* application = QELBApplication::shared(); application && !application->settingsProblem().empty())
    holdStatus(application->settingsProblem());
}

void ZRVBWindow::buildMenubar() {
  menu_ = QELCMenu::widgetWithSize({0, 0}, {0, 0});
  menubar_ = QELCMenuList::widgetWithSize({0, 0}, {0, 0}, &kSetupMenubar);
  Ref<QELCMenuItem> own = ZRVFMenuSubmenuMake(this, "vesko", kMenubarEntry);
  QELBMenuList* list = own->child().get();
  (void)list->attach(ZRVFMenuSubmenuMake(this, "Statistics", 0));
  (void)list->attach(
      ZRVFMenuItemMake(this, "About vesko", LLKCMessage::messageWithCode({kZRVWindowCommand, kZRVCommandAbout, 0})));
  (void)list->attach(ZRVFMenuSeparatorMake());
  (void)list->attach(
      ZRVFMenuItemMake(this, "Quit", LLKCMessage::messageWithCode({kZRVWindowCommand, kZRVCommandQuit, 0})));
  (void)menubar_->attach(own);
  menu_->setFlags(kQELMenuPersistent);
  menu_->setLayer(kMenubarLayer);
  (void)menu_->attach(menubar_);
  (void)attach(menu_);
  // Sized now rather than at its first update: the views of the last session are placed below it
  // before that.
  menubar_->resizeWithWindow(this);
  menu_->resizeWithWindow(this);
}

void ZRVBWindow::onClosing() {
  QELBWindow::onClosing();
  menubar_.reset();
  menu_.reset();
}

bool ZRVBWindow::onMessaged(const Ref<LLKCMessage>& message) {
  if (!message || message->uid() != kZRVWindowCommand) return QELBWindow::onMessaged(message);
  if (message->tag() == kZRVCommandQuit) stop();
  if (message->tag() == kZRVCommandAbout) onAboutBoxRequested();
  return true;
}

OGLTRect ZRVBWindow::viewArea() const {
  OGLTRect area = QELBWindow::viewArea();
  // Below the bar itself and the menu's border under it: a sub-list it opens lies over the views
  // for a moment and pushes none of them down.
  if (menu_ && menu_->window() && menubar_) {
    const float border = menu_->bounds().bottom - menu_->space().bottom;
    area.top = std::clamp(menubar_->localToWorld({0, menubar_->size().h}).y + border, area.top, area.bottom);
  }
  return area;
}

void ZRVBWindow::setStatus(std::string text) {
  latest_ = std::move(text);
  showStatus();
}

void ZRVBWindow::holdStatus(std::string notice) {
  held_ += (held_.empty() ? "" : "\n") + notice;
  latest_.clear();
  showStatus();
}

void ZRVBWindow::showStatus() {
  if (!status_) return;
  status_->setText(held_.empty() || latest_.empty() ? held_ + latest_ : held_ + "\n" + latest_);
  fitStatus();
}

void ZRVBWindow::letHeldStatusGo() {
  if (held_.empty()) return;
  held_.clear();
  showStatus();
}

bool ZRVBWindow::onInputWithKeypad(const OGLTKeypadEvent& key) {
  if (key.action == kOGLActionPress) letHeldStatusGo();
  return QELBWindow::onInputWithKeypad(key);
}

bool ZRVBWindow::onInputWithCursor(const OGLTCursorEvent& cursor) {
  if (cursor.action == kOGLActionPress) letHeldStatusGo();
  return QELBWindow::onInputWithCursor(cursor);
}

void ZRVBWindow::fitStatus() {
  status_->setWidth(statusWidth());
  status_->resizeToPreferredWithWindow(this);
}

float ZRVBWindow::statusWidth() const {
  OGLTRect area = bounds();
  // One line until the window has a size.
  return area.right > area.left ? area.right - area.left : -1;
}

void ZRVBWindow::onUpdateWithStep(float step) {
  if (status_) {
    OGLTRect area = bounds();
    if (status_->width() != statusWidth()) fitStatus();
    status_->setPosition({area.left, area.bottom - status_->size().h});
  }
  QELBWindow::onUpdateWithStep(step);
  // A menu opened or folded by this frame's update is drawn in its place in this frame.
  if (liftOpenMenu()) _childs()->sync();
}

bool ZRVBWindow::liftOpenMenu() {
  if (!menu_ || menu_->window() != this) return false;
  const int8_t wanted = menu_->closesOnEscape() ? kQELDialogLayer : kMenubarLayer;
  if (menu_->layer() == wanted) return false;
  menu_->setLayer(wanted);  // on top of its new layer
  return true;
}
