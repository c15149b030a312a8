/*
 * Builds the labelling view's label list and the table mapping COCO category ids to label numbers,
 * from already parsed JSON resource files. VSKFLabelingLabelNames gives the list whose positions
 * are the label numbers. VSKFLabelingLabelsTable looks each category's name up in that list, so
 * the list must be built first and passed in.
 */
#include "app/vision/VSKFLabelingLabels.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "framework/core/JSKCArray.h"
#include "framework/core/JSKCNumber.h"
#include "framework/core/JSKCString.h"
#include "imagekit/VSKCImageSample.h"

namespace {
// A category's id and its name under the chosen key.
struct Category {
  uint64_t id;
  std::string name;
};

// A category element with a whole "id" within range and a string under the key.
std::optional<Category> categoryOf(const JSKBValue* value, const char* key) {
  // Any missing or mistyped step leaves a null pointer, which the check below turns into nullopt.
  const JSKCFrame* frame = value ? value->asFrame() : nullptr;
  Ref<JSKBValue> id = frame ? frame->fetchForLabel("id") : nullptr;
  Ref<JSKBValue> name = frame ? frame->fetchForLabel(key) : nullptr;
  const JSKCNumber* number = id ? id->asNumber() : nullptr;
  const JSKCString* text = name ? name->asString() : nullptr;
  std::optional<uint64_t> whole = number ? number->uintValue() : std::nullopt;
  if (!whole || *whole > kVSKLabelingLargestCategory || !text) return std::nullopt;
  return Category{*whole, text->string()};
}
}  // namespace

std::vector<std::string> VSKFLabelingLabelNames(const JSKCFrame& labelsFile, const std::string& feed, size_t* leftOut) {
  Ref<JSKCArray> names = labelsFile.arrayForLabel(feed);
  if (leftOut) *leftOut = 0;
  if (!names) return {};
  // A name past the largest number would be saved as the low byte of its number: another name's.
  const size_t kept = std::min<size_t>(names->count(), kVSKLargestLabel);
  // Number of names dropped past kVSKLargestLabel.
  if (leftOut) *leftOut = names->count() - kept;
  // Position 0 is "null", so feed names start at number 1.
  std::vector<std::string> labels = {"null"};
  for (size_t i = 0; i < kept; ++i) {
    Ref<JSKBValue> name = names->atIndex(i);
    const JSKCString* text = name ? name->asString() : nullptr;
    // A name that is not a string keeps its position as "", so later numbers do not shift.
    labels.push_back(text ? text->string() : std::string());
  }
  return labels;
}

Ref<LLKCData> VSKFLabelingLabelsTable(const JSKCFrame& cocoFile, bool peripheral,
                                      const std::vector<std::string>& labels) {
  Ref<JSKCArray> categories = cocoFile.arrayForLabel("labels");
  if (!categories || categories->count() == 0) return nullptr;
  const char* key = peripheral ? "qav.peri" : "qav.fovl";
  std::vector<Category> found;
  uint64_t largest = 0;
  for (size_t i = 0; i < categories->count(); ++i) {
    std::optional<Category> category = categoryOf(categories->atIndex(i).get(), key);
    if (!category) continue;
    largest = std::max(largest, category->id);
    found.push_back(std::move(*category));
  }
  // Sized by the largest id, not by the count: ids 1 and 90 give 91 entries. Unmapped ids stay 0.
  // Ids are capped by kVSKLabelingLargestCategory, so the table has at most 65536 entries.
  std::vector<uint32_t> table(largest + 1, 0);
  for (const Category& category : found) {
    // For duplicate names the first position wins; a later category with a repeated id overwrites
    // the earlier entry.
    auto at = std::find(labels.begin(), labels.end(), category.name);
    if (at != labels.end()) table[category.id] = static_cast<uint32_t>(at - labels.begin());
  }
  // The entries are stored as raw 32-bit values in host byte order.
  return LLKCData::dataWithBytes(table.data(), table.size() * sizeof(uint32_t));
}
