/*
 * Helpers shared by the vision views: the view menu and its messages, showing raw pixels in a
 * picture box, finding the picture's origin, reading a message's first statement, an observer, a
 * repeat request and laying out a status message. Menu items carry the view's uid and a tag, and
 * VSKFVisionViewMenuMessaged acts only on messages with that uid, so both calls must be given the
 * same uid.
 */
#include "app/vision/VSKFVisionView.h"

#include "framework/app/ZRVFViewMenu.h"
#include "framework/core/LLKFLog.h"
#include "framework/substrate/MRKCContext.h"
#include "framework/substrate/MRKCList.h"
#include "framework/substrate/MRKCPredicate.h"
#include "framework/substrate/MRKCQuery.h"
#include "framework/substrate/MRKCSquib.h"
#include "framework/substrate/MRKCSubstrate.h"
#include "framework/substrate/MRKCSymbol.h"
#include "framework/substrate/MRKFTerms.h"
#include "imagekit/IMKFImageConvert.h"
#include "imagekit/IMKFImageFormat.h"
#include "ui/gl/OGLF2D.h"
#include "ui/widgets/QELBWindow.h"
#include "ui/widgets/QELCBitmap.h"

void VSKFVisionViewToggleMenu(QELBView* view, bool withSettings, uint32_t uid, uint32_t settingsTag) {
  Ref<QELCMenuList> list = ZRVFViewMenuList(view);
  if (!list) return;
  // Every item's message is coded with the uid, its tag and 0.
  auto item = [&](const char* label, uint32_t tag) {
    ZRVFViewMenuAddItem(view, list.get(), label, LLKCMessage::messageWithCode({uid, tag, 0}));
  };
  if (withSettings) {
    item("Settings", settingsTag);
    ZRVFViewMenuAddSeparator(list.get());
  }
  // Only one of Unroll and Roll-up appears, chosen by the current state.
  if (view->isRolledup()) item("Unroll", kVSKViewMenuUnroll);
  else item("Roll-up", kVSKViewMenuRollup);
  ZRVFViewMenuAddSeparator(list.get());
  item("Close", kVSKViewMenuClose);
  ZRVFViewMenuOpen(view, list, view->title().c_str());
}

bool VSKFVisionViewMenuMessaged(QELBView* view, const LLKCMessage& message, uint32_t uid) {
  // A foreign uid or an unknown tag, settingsTag included, returns false so the caller handles it.
  if (message.uid() != uid) return false;
  switch (message.tag()) {
    case kVSKViewMenuClose:
      view->close();
      return true;
    case kVSKViewMenuUnroll:
      view->unroll();
      return true;
    case kVSKViewMenuRollup:
      view->rollup();
      return true;
    default:
      return false;
  }
}

bool VSKFVisionViewShow(QELBPicturebox* picture, uint32_t width, uint32_t height, int32_t pixelFormat,
                        const MRKCBinary& pixels, std::string* why) {
  // Other formats fail without setting *why.
  if (pixelFormat != IMKPixelFormatJPEG && pixelFormat != IMKPixelFormatRGB && pixelFormat != IMKPixelFormatBGR)
    return false;
  // A zero side or too few bytes fails before any bitmap is allocated.
  if (width == 0 || height == 0 || !QAVFImageBytesSuffice(width, height, pixelFormat, pixels.value().size()))
    return false;
  // The images the readers load may be longer (a PNG of 1 000 001 x 24) than the 2D layer draws.
  constexpr uint32_t kLongest = kOGLLargestTextureSide;
  if (width > kLongest || height > kLongest) {
    if (why)
      *why = "the picture of " + std::to_string(width) + " x " + std::to_string(height) +
             " pixels is too large to show: " + std::to_string(kLongest) + " pixels a side at most";
    return false;
  }
  const OGLTSize size = {static_cast<float>(width), static_cast<float>(height)};
  Ref<QELCBitmap> bitmap = picture->bitmap();
  // A bitmap of the same size is converted into in place. A new one is installed only after its
  // conversion succeeds, so a failure keeps the old picture.
  const bool reuse = bitmap && bitmap->size().w == size.w && bitmap->size().h == size.h;
  if (!reuse) bitmap = QELCBitmap::bitmapWithSize(size);
  if (!bitmap) return false;
  // The texture keeps the shown picture until sync: a conversion that fails is never synced.
  if (IMKFImageConvert(width, height, pixels.value().data(), pixels.value().size(), static_cast<uint32_t>(pixelFormat),
                       bitmap->bytes(), bitmap->length(), IMKPixelFormatRGBA) != IMKResultDone)
    return false;
  if (!reuse) picture->setBitmap(bitmap);
  bitmap->sync();
  picture->redraw();
  return true;
}

OGLTPoint VSKFVisionViewPictureOrigin(const QELBPicturebox& picture) {
  const Ref<QELCBitmap>& bitmap = picture.bitmap();
  if (!bitmap) return {0, 0};
  const OGLTRect bounds = picture.bounds();
  // Centres the bitmap in the bounds: bounds 0..400 wide with a bitmap 300 wide give x 50. A
  // larger bitmap gives a negative origin.
  return {(bounds.left + bounds.right - bitmap->size().w) / 2, (bounds.top + bounds.bottom - bitmap->size().h) / 2};
}

MRKCStatement* VSKFVisionViewFirstStatement(const LLKCMessage& message, bool* fromProjector) {
  auto* squib = dynamic_cast<MRKCSquib*>(message.payload().get());
  // A null at any step gives a null statement.
  MRKBTerm* first = squib && squib->statements() ? squib->statements()->head() : nullptr;
  MRKCStatement* statement = first ? asStatement(first) : nullptr;
  if (fromProjector) {
    // The source is read from the second of exactly four terms, taken as a frame; any other shape
    // counts as not from the projector.
    MRKCFrame* meta =
        statement && statement->terms()->count() == 4 ? asFrame(statement->terms()->fetchAtIndex(1)) : nullptr;
    MRKCSymbol* source = meta ? MRKFFrameFetchSymbol(meta, "source") : nullptr;
    *fromProjector = source && source->value() == "qav.proj";
  }
  return statement;
}

Ref<ZRVCObserver> VSKFVisionViewObserver(const std::string& alias) {
  return ZRVCObserver::observerWithGuid("", "", alias, nullptr);
}

bool VSKFImageViewRequestRepeat() {
  Ref<MRKCSymbol> repeat = MRKCSymbol::symbolWithValue("repeat");
  Ref<MRKCList> terms = repeat ? MRKCList::listWithTerms({repeat.get()}) : nullptr;
  Ref<MRKCPredicate> predicate = terms ? MRKCPredicate::predicateWithLabel("qav.proj", terms.get()) : nullptr;
  Ref<MRKCContext> context = MRKCContext::context();
  // Any failed construction short-circuits to false; true only when the substrate accepts the
  // inquiry.
  Ref<MRKCQuery> query = predicate ? MRKCQuery::queryWithPredicate(predicate.get(), context.get(), 5.0f) : nullptr;
  MRKCSubstrate* substrate = MRKCSubstrate::shared();
  return query && substrate && substrate->inquire(query.get(), "");
}

void VSKFVisionViewTell(QELBView* view, QELBWidget* above, QELBLabel* message, const std::string& text,
                        const std::string& detail) {
  // Between the widget above and the message below it.
  constexpr float kMessageGap = 4;
  // The view's status gets the short text, while the message also shows the detail.
  view->setStatus(text);
  message->setText(detail.empty() ? text : text + ": " + detail);
  QELBWindow* owner = view->window();
  if (!owner) return;
  // The widget above is laid out first so its frame is current before the message is placed under
  // it.
  above->resizeWithWindow(owner);
  const OGLTRect below = above->frame();
  message->setWidth(below.right - below.left);
  // Empty text collapses the message to zero height with no gap, so the view shrinks.
  const float height = message->text().empty() ? 0 : message->preferredSizeWithWindow(owner).h;
  const float top = below.bottom + (height > 0 ? kMessageGap : 0);
  message->setFrame({below.left, top, below.right, top + height});
  // The view is resized last, once the message frame is final.
  view->setSize(view->preferredSizeWithWindow(owner));
}
