/*
 * Reads a size property, a two-entry list, into a width and a height, or sets both to 0 and logs
 * why it was refused. The property is refused when it is missing, is not a list of two, holds an
 * entry that is not a whole number of at least 1, or gives more pixels than the image kit allows.
 */
#include "modules/vision/processors/QAVFSizeProperty.h"

#include <cmath>

#include "framework/core/LLKFLog.h"
#include "framework/substrate/MRKCList.h"
#include "framework/substrate/MRKCNumber.h"
#include "framework/substrate/MRKFTerms.h"
#include "imagekit/IMKFImageFormat.h"

namespace {

// A whole number of at least 1 (of any number kind but boolean), as a real: large ones stay large.
bool sideOf(MRKBTerm* term, double* side) {
  // Booleans are refused even though they are numbers.
  MRKCNumber* number = asNumber(term);
  if (!number || number->kind() == MRKCNumber::kBool) return false;
  *side = number->real();
  // Checked as a real, so 2.5 and 0 are refused. A side of 1e12 passes here and is then refused by
  // the pixel check rather than wrapping.
  return *side >= 1 && *side == std::floor(*side);
}

// The side as a pixel count, saturated (the frame check refuses anything that large).
uint64_t pixelsOf(double side) { return side < 0x1p64 ? static_cast<uint64_t>(side) : UINT64_MAX; }

}  // namespace

void QAVFSizePropertyRead(const MRKCFrame* properties, const char* name, const std::string& label, uint32_t* width,
                          uint32_t* height) {
  *width = *height = 0;
  MRKBTerm* size = MRKFFrameFetchTerm(properties, name);
  if (!size) {
    LLKFLog("%s - property '%s' missing", label.c_str(), name);
    return;
  }
  // The property's text is taken once, for whichever message is logged.
  const std::string text = size->text();
  MRKCList* list = asList(size);
  if (!list || list->count() != 2) {
    LLKFLog("%s - property '%s' must contain two numbers, not %s", label.c_str(), name, text.c_str());
    return;
  }
  double across = 0, down = 0;
  if (!sideOf(list->head(), &across) || !sideOf(list->tail(), &down)) {
    LLKFLog("%s - property '%s' takes two whole numbers of at least 1, not %s", label.c_str(), name, text.c_str());
    return;
  }
  // pixelsOf saturates at 2^64, since converting a larger double to uint64_t is undefined in C++.
  if (IMKFImageHasTooManyPixels(pixelsOf(across), pixelsOf(down))) {
    LLKFLog("%s - property '%s' %s makes more pixels than the %llu an image may have", label.c_str(), name,
            text.c_str(), static_cast<unsigned long long>(kIMKLargestImagePixels));
    return;
  }
  *width = static_cast<uint32_t>(across);
  *height = static_cast<uint32_t>(down);
}
