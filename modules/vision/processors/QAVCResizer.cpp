/*
 * Centres each received BGR or RGB image on a canvas of the configured size: the central part that
 * fits is copied, and the rest of the canvas is filled with the configured colour. onAttached
 * reads the size and colour from the properties. onReceivedSquib sends each image through process,
 * which runs resize inside guarded, and publishes what comes back. An image already of the canvas
 * size is republished from its own terms and value. Otherwise the canvas is drawn straight into a
 * buffer that then becomes the published binary, and the meta frame records the canvas size and
 * the offset of the received image on the canvas.
 */
#include "modules/vision/processors/QAVCResizer.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "framework/core/LLKFLog.h"
#include "framework/substrate/MRKCNumber.h"
#include "framework/substrate/MRKFTerms.h"
#include "imagekit/IMKCBitmap.h"
#include "imagekit/IMKFImageConvert.h"
#include "modules/vision/processors/QAVFSizeProperty.h"

namespace {

// Received sides stay within the image kit's signed coordinates; the canvas's sides, bounded by
// the pixels an image may have, always do.
constexpr uint64_t kLargestSide = std::numeric_limits<int32_t>::max();

// A term that is not a number gives 0, and a number is clamped to a byte: 300 gives 255 and -4
// gives 0.
uint8_t byteOf(MRKBTerm* term) {
  MRKCNumber* number = asNumber(term);
  return number ? static_cast<uint8_t>(std::clamp<int64_t>(number->sint(), 0, 255)) : 0;
}

}  // namespace

bool QAVFCanvasPadAround(IMKCBitmap& canvas, const IMKTRect& covered, const uint8_t color[3]) {
  // The colour goes only where the received image does not: one row is filled as the kit fills
  // (pixel by pixel, in the canvas's format) and its bytes are copied into the margins.
  const uint32_t width = canvas.width(), height = canvas.height();
  // A covered rect as large as the canvas leaves no margin to fill.
  if (covered.size.w == width && covered.size.h == height) return true;
  Ref<IMKCBitmap> row = IMKCBitmap::bitmapWithWidth(width, 1, canvas.format());
  if (!row) return false;
  row->fillWithColor(color);
  // Rows are taken as width × 3 bytes laid end to end, which matches the two three-byte formats
  // the resizer accepts.
  const uint64_t rowBytes = uint64_t{width} * 3;
  // These are byte offsets of the covered span within a row. For width 10 with the covered rect at
  // x 2 and width 5, left is 6 and right is 21, so bytes 0–5 and 21–29 of each such row get the
  // colour.
  const uint64_t left = uint64_t(covered.origin.x) * 3, right = left + uint64_t{covered.size.w} * 3;
  for (uint64_t y = 0; y < height; ++y) {
    uint8_t* target = canvas.bytes() + y * rowBytes;
    // Only rows that cross the covered rect keep their middle bytes; every other row is filled
    // whole.
    const bool beside = y >= uint64_t(covered.origin.y) && y < uint64_t(covered.origin.y) + covered.size.h;
    if (!beside) {
      std::memcpy(target, row->bytes(), rowBytes);
      continue;
    }
    std::memcpy(target, row->bytes(), left);
    std::memcpy(target + right, row->bytes() + right, rowBytes - right);
  }
  return true;
}

Ref<QAVCResizer> QAVCResizer::resizerWithGuid(const std::string& guid, const std::string& label,
                                              const std::string& alias, Ref<MRKCFrame> properties) {
  return adoptRef(new QAVCResizer(guid, label, alias, std::move(properties)));
}

Ref<QAVCResizer> QAVCResizer::resizerWithManifesto(const MRKCManifesto& manifesto) {
  return adoptRef(new QAVCResizer(manifesto));
}

// The size is read first and stands by itself, so a bad "color" still leaves images published,
// padded in black because color_ is reset just before.
void QAVCResizer::onAttached() {
  QAVBProcessor::onAttached();
  QAVFSizePropertyRead(properties(), "size", label(), &width_, &height_);
  std::fill(std::begin(color_), std::end(color_), 0);
  MRKBTerm* given = MRKFFrameFetchTerm(properties(), "color");
  MRKCList* color = asList(given);
  if (!color) {
    if (given)
      LLKFLog("%s - property 'color' must be a list of three numbers, not %s", label().c_str(), given->text().c_str());
    else LLKFLog("%s - property 'color' missing", label().c_str());
    return;
  }
  // Each of the three entries goes through byteOf, so the colour is clamped to byte values rather
  // than refused.
  for (size_t i = 0; i < 3; ++i) color_[i] = byteOf(color->fetchAtIndex(i));
}

void QAVCResizer::onReceivedSquib(MRKCSquib* squib, const std::string& source) {
  forEachImage(squib, source, [this](const QAVTImageStatement& image) { publishImage(process(image).get()); });
}

Ref<MRKCStatement> QAVCResizer::process(const QAVTImageStatement& image) const {
  return guarded([&] { return resize(image); });
}

Ref<MRKCStatement> QAVCResizer::resize(const QAVTImageStatement& image) const {
  const int32_t format = image.pixelFormat;
  // Any other pixel format gives null, and the image is skipped.
  if (format != IMKPixelFormatBGR && format != IMKPixelFormatRGB) return nullptr;
  // A width or height of 0 means "size" was refused at attach. Received sides beyond int32 range
  // are skipped because the points below are signed 32-bit.
  if (width_ == 0 || height_ == 0 || image.width > kLargestSide || image.height > kLargestSide) return nullptr;
  const std::string output = outputLabel();
  // Same size as the canvas: there is nothing to crop or pad, so no pixel buffer is made.
  if (image.width == width_ && image.height == height_)
    return MRKCStatement::statementWithLabel(output, image.statement->terms(), image.statement->value());

  // The canvas's pixels are the buffer that the published binary takes over, so they are
  // written once and never copied again.
  std::vector<uint8_t> buffer;
  // The buffer is sized for the canvas, not for the received image.
  if (!QAVFPixelBufferMake(IMKFImageLength(width_, height_, static_cast<uint32_t>(format)), &buffer)) {
    LLKFLog("%s : out of memory", label().c_str());
    return nullptr;
  }
  Ref<IMKCBitmap> canvas = IMKCBitmap::bitmapWithWidth(
      width_, height_, format, LLKCData::dataWithBytesNoCopy(buffer.data(), buffer.size(), false));
  // The received pixels are only read.
  Ref<IMKCBitmap> received = IMKCBitmap::bitmapWithWidth(
      image.width, image.height, format,
      LLKCData::dataWithBytesNoCopy(const_cast<uint8_t*>(image.pixels->bytes()), image.pixels->length(), false));
  // Either bitmap failing to be made is reported as out of memory.
  if (!canvas || !received) {
    LLKFLog("%s : out of memory", label().c_str());
    return nullptr;
  }
  // Centring: a 640×480 image on a 320×320 canvas copies 320×320 from (160, 80) to (0, 0), giving
  // offset (-160, -80). A 100×50 image on the same canvas copies all of it from (0, 0) to (110,
  // 135).
  const uint32_t copiedWidth = std::min(image.width, width_), copiedHeight = std::min(image.height, height_);
  const IMKTPoint from{static_cast<int32_t>(image.width / 2 - copiedWidth / 2),
                       static_cast<int32_t>(image.height / 2 - copiedHeight / 2)};
  const IMKTPoint to{static_cast<int32_t>(width_ / 2 - copiedWidth / 2),
                     static_cast<int32_t>(height_ / 2 - copiedHeight / 2)};
  // Padding writes only outside the copied rect and the copy writes only inside it, so each canvas
  // byte is written once. A nonzero result from copy means failure.
  if (!QAVFCanvasPadAround(*canvas, IMKTRect{to, IMKTSize{copiedWidth, copiedHeight}}, color_) ||
      canvas->copy(IMKTRect{from, IMKTSize{copiedWidth, copiedHeight}}, *received, to) != 0)
    return nullptr;
  // Both bitmaps are released before the buffer moves into the binary, so neither still refers to
  // those bytes.
  canvas.reset();
  received.reset();

  // The offset is to minus from, computed in 64 bits. With the examples above it is (-160, -80)
  // when cropping and (110, 135) when padding.
  Ref<MRKCFrame> meta = QAVFImageMetaCopy(image, image.format, width_, height_, buffer.size());
  if (!meta || !MRKFFrameStoreSint(meta.get(), "offset.x", int64_t{to.x} - from.x) ||
      !MRKFFrameStoreSint(meta.get(), "offset.y", int64_t{to.y} - from.y)) {
    LLKFLog("%s : out of memory", label().c_str());
    return nullptr;
  }
  // The buffer is moved, not copied, into the published binary.
  Ref<MRKCBinary> pixels = MRKCBinary::binaryWithValue(std::move(buffer));
  Ref<MRKCStatement> resized = QAVFImageStatementMake(output, image, meta.get(), pixels.get());
  if (!resized) LLKFLog("%s : out of memory", label().c_str());
  return resized;
}
