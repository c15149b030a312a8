/*
 * Checks and repairs the settings frames that views are built from. VSKFConfigMake returns the
 * frame stored under a key, or stores a new empty one there. VSKFConfigCheckViewState reads back
 * "rolled", "position", "size" and "visible" from a view's state. Each entry that fails its check
 * is logged and dropped through ZRVFSavedDrop, so the view starts from its defaults.
 */
#include "app/base/VSKFConfig.h"

#include <charconv>
#include <string>

#include "framework/app/ZRVFSavedValues.h"
#include "ui/gl/OGLFValueCoding.h"

namespace {

// Drops the entry under the label when it is there and the check finds a problem with it ("is not
// a size"); "" from the check keeps it.
template <typename Check>
void dropUnless(JSKCFrame& state, std::string_view key, const char* label, Check problem) {
  if (!state.fetchForLabel(label)) return;
  // The check returns "" to keep the entry, or else the reason that follows the label in the log.
  const std::string found = problem(state);
  if (!found.empty()) ZRVFSavedDrop(state, key, label, found);
}

// NaN fails both comparisons, so a NaN coordinate or side is always out of reach.
bool withinReach(float value, float least) { return value >= least && value <= kVSKScreenReach; }

// The shortest text that reads back as the value: "30", "1.8446744e+19".
std::string numberText(float value) {
  char text[32];
  // std::to_chars writes the shortest text that round-trips and gives no terminator, so the string
  // is cut at the returned end pointer.
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

}  // namespace

Ref<JSKCFrame> VSKFConfigFind(const JSKCFrame& config, std::string_view key) { return config.frameForLabel(key); }

Ref<JSKCFrame> VSKFConfigMake(JSKCFrame& config, std::string_view key) {
  if (Ref<JSKCFrame> found = VSKFConfigFind(config, key)) return found;
  // A key holding a non-frame value is logged and dropped before the new frame takes its place.
  if (config.fetchForLabel(key)) ZRVFSavedDrop(config, "", key, "is not a JSON object");
  Ref<JSKCFrame> made = JSKCFrame::frame();
  // A store result of 0 is taken as success; on any other result the new frame is discarded and
  // null is returned.
  return config.store(made, key) == 0 ? made : nullptr;
}

bool VSKFConfigCheckViewState(JSKCFrame& state, std::string_view key) {
  (void)ZRVFSavedBool(state, key, "rolled", false);
  dropUnless(state, key, "position", [](const JSKCFrame& frame) -> std::string {
    OGLTPoint point;
    if (OGL::fetchPoint(frame, point, "position") != kOGLCodingDone) return "is not a point";
    // Both coordinates must lie in [-32767, 32767]; for example, (40000, 5) is dropped.
    if (withinReach(point.x, -kVSKScreenReach) && withinReach(point.y, -kVSKScreenReach)) return "";
    return "is (" + numberText(point.x) + ", " + numberText(point.y) + "), farther out than any screen reaches (" +
           numberText(kVSKScreenReach) + " pixels)";
  });
  dropUnless(state, key, "size", [](const JSKCFrame& frame) -> std::string {
    OGLTSize size;
    if (OGL::fetchSize(frame, size, "size") != kOGLCodingDone) return "is not a size";
    // Sides must lie in [0, 32767]. A 0 × 0 size is kept.
    if (withinReach(size.w, 0) && withinReach(size.h, 0)) return "";
    return "is " + numberText(size.w) + " × " + numberText(size.h) + ", not a size a screen holds (0 to " +
           numberText(kVSKScreenReach) + " pixels a side)";
  });
  return ZRVFSavedBool(state, key, "visible", false);
}
