#include "framework/app/ZRVBView.h"

#include "ui/gl/OGLFValueCoding.h"

namespace {

Ref<JSKCFrame> frameOrEmpty(Ref<JSKCFrame> config) { return config ? config : JSKCFrame::frame(); }

}  // namespace

ZRVBView::ZRVBView(OGLTSize size, OGLTPoint position, std::string title, uint32_t flags, Ref<JSKCFrame> config)
    : QELBView(OGL::sizeForLabel(*frameOrEmpty(config), "size", size),
               placeablePoint(OGL::pointForLabel(*frameOrEmpty(config), "position", position)), std::move(title),
               flags),
      config_(frameOrEmpty(std::move(config))) {}

void ZRVBView::wring() {
  // Where and as large as the person left it: not where a small window pulled it in, nor the
  // height of its title bar while it is rolled up.
  (void)OGL::storePoint(*config_, restingPosition(), "position");
  (void)OGL::storeSize(*config_, openSize(), "size");
  (void)config_->storeBool(visible(), "visible");
  (void)config_->storeBool(isRolledup(), "rolled");
}

void ZRVBView::onDetachedFromWindow() {
  onLeavingWindow();
  QELBView::onDetachedFromWindow();
  wring();
}
