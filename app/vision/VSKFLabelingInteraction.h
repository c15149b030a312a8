#pragma once
// What the cursor does to an image sample in the labelling view, kept apart from the widgets so
// that it can be driven by plain records: picking the superpixel under a point, toggling it in
// the selected object (alone, or with every similar neighbour within reach: the flood), the
// compare gesture that measures two superpixels, and the outline of the selected object.
//
// An object k (1..32) is bit k - 1 of every superpixel's mask and object slot k - 1 of the
// sample, which holds its label number (0: no label).
//
// Plain functions on a sample the caller owns; no locking (the view calls them on the window's
// thread only after the sample's background operation has reported).
#include <cstdint>
#include <string>

#include "framework/core/LLKCObjectDeque.h"
#include "imagekit/VSKCImageSample.h"
#include "ui/gl/OGLTInput.h"

// Ranges of the flood's settings; values from the settings panel or the saved settings are
// clamped into them.
inline constexpr uint32_t kVSKLabelingProximityMin = 1, kVSKLabelingProximityMax = 25;
inline constexpr double kVSKLabelingThresholdMin = 1, kVSKLabelingThresholdMax = 100;
// Two textures are alike below this pattern distance.
inline constexpr double kVSKLabelingPatternLimit = 0.2;

// What the cursor works with: the selected object, its label, the flood's reach and colour
// limit, and the superpixel remembered by the first click of a compare gesture (-1: none).
struct VSKTLabelingState {
  uint32_t selectedObject = 1;
  uint32_t currentLabel = 0;
  uint32_t proximity = 5;
  double threshold = 10.0;
  int32_t firstPick = -1;
};

// The CIE 1994 colour difference of Lab colours (graphic-arts weights, taken about a: not
// symmetric).
float VSKFLabelingColorDistance(const float a[3], const float b[3]);
// The Euclidean distance of the first n values; 0 when n is 0.
float VSKFLabelingPatternDistance(const float* p, const float* q, uint32_t n);

uint32_t VSKFLabelingClampProximity(double value);
double VSKFLabelingClampThreshold(double value);

// How far from a superpixel's outline a point still takes that superpixel: a quarter of a grid
// step, and at least 2 pixels. Outlines run through their superpixels' border pixels, so the pixels of the
// seams between them (about a pixel wide, up to 5 % of a photograph) lie in none; a point farther
// than this from every outline is in a hole of the grid (an empty superpixel).
float VSKFLabelingPickReach(const VSKCImageSample& sample);

// The record index of the superpixel of the point: the first of the grid (row-major) whose box and
// outline hold it, else the one whose outline is nearest, within VSKFLabelingPickReach (the first
// of equally near ones); -1 when there is none. Empty superpixels are never picked; grid cells
// beyond the sample's records neither.
int32_t VSKFLabelingPick(const VSKCImageSample& sample, NRKTPoint point);

// Why no superpixel is picked at the point, as the status says it.
std::string VSKFLabelingMissText(const VSKCImageSample& sample, NRKTPoint point);

// What one press of the cursor did.
enum class VSKLabelingClick {
  missed,      // no superpixel at the point; status says why
  toggled,     // the selected object changed; the sample is touched
  unlabelled,  // nothing changed: the selected object has no label to draw it with
  picked,      // first click of a compare gesture
  compared,    // second click of a compare gesture; status holds the distances
};

// A press (or repeat) at the point, in image pixels, with the kOGLMod bits, on the superpixel
// VSKFLabelingPick finds (none: missed, with why in *status): without Control it toggles it in
// the selected object (with Shift also every neighbour within proximity cells whose pattern
// distance is below the limit and colour distance within the threshold, all moving the way the
// hit one does), stores the current label in the object's slot and marks the sample touched; with Control it is the compare gesture ("p:%.4f c:%.4f" in
// *status on the second click). A selected object outside 1..32 changes no mask; without a
// current label nothing changes (unlabelled): what a click changes must be drawn.
VSKLabelingClick VSKFLabelingClick(VSKCImageSample& sample, VSKTLabelingState& state, NRKTPoint point,
                                   int32_t modifiers, std::string* status);

// The sample's objects as the status tells them: those whose slot holds at least one superpixel,
// and of those the ones without a label: "0 objects", "1 object", "3 objects, 1 without a label".
std::string VSKFLabelingObjectsText(const VSKCImageSample& sample);

// The outline of the object: its superpixels' outlines united, each resampled to 64 points. Null
// when the object has no label or no superpixel, or the union fails (the caller keeps the
// outline it had). *note, when given, says what the union resampled, simplified or refused.
[[nodiscard]] Ref<LLKCObjectDeque> VSKFLabelingContours(const VSKCImageSample& sample, uint32_t object, uint32_t label,
                                                        std::string* note = nullptr);
// The same for the outlines of an object's superpixels, taken from the sample beforehand.
[[nodiscard]] Ref<LLKCObjectDeque> VSKFLabelingOutline(const LLKCObjectDeque& polygons, std::string* note = nullptr);

// The outline's work grows with the points of the outlines it unites (outlines that would cost
// more are tamed or refused first), about 0.2 microseconds a point: up to this many points it
// costs at most a millisecond or two, little enough for the window's thread to draw a click and
// the outline it makes in one frame.
inline constexpr size_t kVSKLabelingQuickOutlinePoints = 8192;
// Whether the outline of these superpixel outlines is made within that bound.
bool VSKFLabelingOutlineIsQuick(const LLKCObjectDeque& polygons);
