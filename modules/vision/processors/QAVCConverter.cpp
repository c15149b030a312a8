/*
 * Converts the images it follows to the pixel format named by the "format" property. onAttached
 * decodes that name once, into a stored symbol and the image kit's number. Each image in a
 * received squib then goes through process, which runs convert under guarded. An image already in
 * the target format is republished with its own terms and value under the output label. Any other
 * image gets a fresh buffer filled by IMKFImageConvert and a copied meta that names the target
 * format.
 */
#include "modules/vision/processors/QAVCConverter.h"

#include <iterator>
#include <limits>

#include "framework/core/LLKFLog.h"
#include "framework/substrate/MRKCSubstrate.h"
#include "framework/substrate/MRKFTerms.h"
#include "imagekit/IMKFImageConvert.h"
#include "imagekit/IMKFImageFormat.h"

namespace {

// The converter's target names, with the image kit's numbers.
constexpr MRKTFlagName kFormats[] = {
    {"mjpeg", IMKPixelFormatJPEG}, {"rgb", IMKPixelFormatRGB},   {"rgba", IMKPixelFormatRGBA},
    {"bgr", IMKPixelFormatBGR},    {"bgra", IMKPixelFormatBGRA},
};
// Default given to the decoder, returned when the name is not in kFormats; onAttached takes it as
// a refusal.
constexpr uint64_t kUnknown = std::numeric_limits<uint64_t>::max();

// Sources are checked before the same-format case, so an "rgba" or "bgra" image is skipped even
// when the target is that same format.
bool isConvertibleSource(int32_t format) {
  return format == IMKPixelFormatBGR || format == IMKPixelFormatJPEG || format == IMKPixelFormatRGB;
}

}  // namespace

Ref<QAVCConverter> QAVCConverter::converterWithGuid(const std::string& guid, const std::string& label,
                                                    const std::string& alias, Ref<MRKCFrame> properties) {
  return adoptRef(new QAVCConverter(guid, label, alias, std::move(properties)));
}

Ref<QAVCConverter> QAVCConverter::converterWithManifesto(const MRKCManifesto& manifesto) {
  return adoptRef(new QAVCConverter(manifesto));
}

void QAVCConverter::onAttached() {
  QAVBProcessor::onAttached();
  MRKCSymbol* format = MRKFFrameFetchSymbol(properties(), "format");
  // Without a "format" property the symbol "bgr" is decoded, so the default goes through the same
  // lookup as a named format.
  Ref<MRKCSymbol> target = format ? Ref<MRKCSymbol>(format) : MRKCSymbol::symbolWithValue("bgr");
  uint64_t number = MRKFDecodeTermAsFlagWithDefault(target.get(), kFormats, std::size(kFormats), kUnknown);
  if (number == kUnknown) {
    LLKFLog("%s - property 'format' names an unknown pixel format: %s", label().c_str(), target->value().c_str());
    // With target_ cleared, convert returns null for every image until an attach reads a known
    // name.
    target_.reset();
    targetFormat_ = -1;
    return;
  }
  // Kept in the substrate's symbol table when there is a substrate; otherwise the decoded symbol
  // itself is kept.
  target_ = substrate() ? substrate()->symbols()->store(target.get()) : target;
  targetFormat_ = static_cast<int32_t>(number);
}

void QAVCConverter::onReceivedSquib(MRKCSquib* squib, const std::string& source) {
  forEachImage(squib, source, [this](const QAVTImageStatement& image) { publishImage(process(image).get()); });
}

Ref<MRKCStatement> QAVCConverter::process(const QAVTImageStatement& image) const {
  return guarded([&] { return convert(image); });
}

Ref<MRKCStatement> QAVCConverter::convert(const QAVTImageStatement& image) const {
  if (!target_) return nullptr;
  if (!isConvertibleSource(image.pixelFormat)) {
    if (verbose()) LLKFLog("%s : received image of un-supported pixel format", label().c_str());
    return nullptr;
  }
  const std::string output = outputLabel();
  // The pass-through copies no pixels and skips the pixel-count check below.
  if (image.pixelFormat == targetFormat_)
    return MRKCStatement::statementWithLabel(output, image.statement->terms(), image.statement->value());

  // A motion-JPEG frame's pixels are made before it is decoded, to the size its meta announces.
  if (IMKFImageHasTooManyPixels(image.width, image.height)) {
    LLKFLog("%s : received image of %u x %u pixels, more than the %llu an image may have", label().c_str(), image.width,
            image.height, static_cast<unsigned long long>(kIMKLargestImagePixels));
    return nullptr;
  }
  // Cannot be negative here: target_ is only set when the name decoded, and targetFormat_ is set
  // with it.
  const uint32_t target = static_cast<uint32_t>(targetFormat_);
  std::vector<uint8_t> buffer;
  // The buffer has the source's width and height in the target's layout; a failure to make it is
  // reported as out of memory.
  if (!QAVFPixelBufferMake(IMKFImageLength(image.width, image.height, target), &buffer)) {
    LLKFLog("%s : out of memory", label().c_str());
    return nullptr;
  }
  // Any nonzero result drops the image without a log line.
  if (IMKFImageConvert(image.width, image.height, image.pixels->bytes(), image.pixels->length(),
                       static_cast<uint32_t>(image.pixelFormat), buffer.data(), buffer.size(), target) != 0)
    return nullptr;
  // buffer.size() must be read here, before the buffer is moved into the binary on the next line.
  Ref<MRKCFrame> meta = QAVFImageMetaCopy(image, target_.get(), image.width, image.height, buffer.size());
  Ref<MRKCBinary> pixels = MRKCBinary::binaryWithValue(std::move(buffer));
  Ref<MRKCStatement> converted = QAVFImageStatementMake(output, image, meta.get(), pixels.get());
  if (!converted) LLKFLog("%s : out of memory", label().c_str());
  return converted;
}
