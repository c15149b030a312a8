/*
 * Carries out the labelling view's cursor work on an image sample: hit testing superpixels,
 * toggling object bits in their masks, the flood to similar neighbours, the two-click compare
 * gesture, the status texts and the object outline. VSKFLabelingClick is the entry point. It calls
 * VSKFLabelingPick, which tests boxes and polygons and falls back to the nearest outline within
 * VSKFLabelingPickReach. It then either updates VSKTLabelingState.firstPick or flips one bit and
 * may flood. Records are addressed as a row-major grid of rows() by cols() cells, and the state
 * carries the compare gesture's first pick between calls.
 */
#include "app/vision/VSKFLabelingInteraction.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "imagekit/VSKFPolygon.h"

namespace {
// Point count each united contour is resampled to in VSKFLabelingOutline.
constexpr uint32_t kContourPoints = 64;
// Floor of the pick reach in pixels, for samples whose quarter size is smaller.
constexpr float kMinPickReach = 2;

// Whether the point lies in the record's box, or within margin of it.
bool inBox(const VSKTSuperpixel& record, NRKTPoint p, float margin = 0) {
  // bbox holds minimum x, minimum y, maximum x, maximum y. The margin widens all four sides, which
  // lets the nearest-outline search skip records that cannot beat the current best distance.
  return p.x >= record.bbox[0] - margin && p.x <= record.bbox[2] + margin && p.y >= record.bbox[1] - margin &&
         p.y <= record.bbox[3] + margin;
}

// The distance from the point to the nearest edge of the record's closed outline (to its one
// point when it has only one); infinite without points.
float distanceToOutline(const VSKTSuperpixel& record, NRKTPoint p) {
  float best = std::numeric_limits<float>::infinity();
  const size_t n = record.points.size();
  for (size_t i = 0; i < n; ++i) {
    // The modulo joins the last point to the first, closing the outline; with a single point a and
    // b are the same point.
    const NRKTPoint a = record.points[i], b = record.points[(i + 1) % n];
    const float dx = b.x - a.x, dy = b.y - a.y, length = dx * dx + dy * dy;
    // Projects p onto segment ab and clamps to the segment. Example: a=(0,0), b=(10,0), p=(15,3)
    // gives t=150/100=1.5, clamped to 1, so the distance is hypot(-5,-3), about 5.83. A
    // zero-length segment uses a.
    const float t = length > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length, 0.0f, 1.0f) : 0.0f;
    best = std::min(best, std::hypot(a.x + t * dx - p.x, a.y + t * dy - p.y));
  }
  return best;
}

bool similar(const VSKTSuperpixel& hit, const VSKTSuperpixel& other, double threshold) {
  // Patterns of unequal length are compared over the shorter one, so no read runs past either.
  const uint32_t n = std::min(hit.patternCount(), other.patternCount());
  // Written as a negated comparison so a NaN distance also fails. The pattern must be strictly
  // below the limit, while the colour may equal the threshold.
  if (!(static_cast<double>(VSKFLabelingPatternDistance(hit.pattern.data(), other.pattern.data(), n)) <
        kVSKLabelingPatternLimit))
    return false;
  return static_cast<double>(VSKFLabelingColorDistance(hit.lab, other.lab)) <= threshold;
}

void flood(VSKCImageSample& sample, uint32_t index, uint32_t bit, bool clear, const VSKTLabelingState& state) {
  std::vector<VSKTSuperpixel>& records = sample.superpixels();
  // Signed 64-bit, so negative offsets and rows times cols neither wrap nor overflow.
  const auto count = static_cast<int64_t>(records.size());
  const auto rows = static_cast<int64_t>(sample.rows()), cols = static_cast<int64_t>(sample.cols());
  // Index back to grid position: with 10 columns, index 23 is row 2, column 3.
  const auto r = static_cast<int64_t>(index) / cols, c = static_cast<int64_t>(index) % cols;
  const auto reach = static_cast<int64_t>(state.proximity);
  const VSKTSuperpixel& hit = records[index];
  // Scans the square of side 2*reach+1 around the hit. Each neighbour is compared with the hit,
  // not with other flooded cells, so the flood does not spread in chains.
  for (int64_t dr = -reach; dr <= reach; ++dr) {
    for (int64_t dc = -reach; dc <= reach; ++dc) {
      if (dr == 0 && dc == 0) continue;
      if (r + dr < 0 || r + dr >= rows || c + dc < 0 || c + dc >= cols) continue;
      const int64_t n = (r + dr) * cols + (c + dc);
      // Grid cells beyond the stored records are skipped.
      if (n >= count) continue;
      VSKTSuperpixel& other = records[static_cast<size_t>(n)];
      if (!similar(hit, other, state.threshold)) continue;
      // Every similar neighbour takes the hit's direction, whatever its own bit was. With a bit of
      // 0 the masks stay as they are.
      other.mask = clear ? other.mask & ~bit : other.mask | bit;
    }
  }
}
}  // namespace

float VSKFLabelingColorDistance(const float a[3], const float b[3]) {
  // Chroma of each colour. The hue term below is the squared ab difference minus the squared
  // chroma difference, floored at 0 against rounding. The weights use c1 only, so swapping the
  // arguments can change the result. Example: a=(50,0,0), b=(50,3,4) gives dc=-5, dh2=0, sc=1,
  // result 5.
  const float c1 = std::sqrt(a[1] * a[1] + a[2] * a[2]);
  const float c2 = std::sqrt(b[1] * b[1] + b[2] * b[2]);
  const float dl = a[0] - b[0];
  const float dc = c1 - c2;
  const float dh2 = (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]) - dc * dc;
  const float dh = dh2 < 0 ? 0.0f : std::sqrt(dh2);
  const auto sc = static_cast<float>(1.0 + 0.045 * static_cast<double>(c1));
  const auto sh = static_cast<float>(1.0 + 0.015 * static_cast<double>(c1));
  return std::sqrt(dl * dl + (dc / sc) * (dc / sc) + (dh / sh) * (dh / sh));
}

float VSKFLabelingPatternDistance(const float* p, const float* q, uint32_t n) {
  float sum = 0;
  for (uint32_t i = 0; i < n; ++i) sum += (p[i] - q[i]) * (p[i] - q[i]);
  return std::sqrt(sum);
}

uint32_t VSKFLabelingClampProximity(double value) {
  // A NaN fails the negated test and becomes the minimum. Other values are rounded to the nearest
  // whole cell, halves away from zero: 4.5 gives 5.
  if (!(value >= kVSKLabelingProximityMin)) return kVSKLabelingProximityMin;
  if (value >= kVSKLabelingProximityMax) return kVSKLabelingProximityMax;
  return static_cast<uint32_t>(std::lround(value));
}

double VSKFLabelingClampThreshold(double value) {
  // A NaN also becomes the minimum here.
  if (!(value >= kVSKLabelingThresholdMin)) return kVSKLabelingThresholdMin;
  return std::min(value, kVSKLabelingThresholdMax);
}

float VSKFLabelingPickReach(const VSKCImageSample& sample) {
  // Example: a size of 40 gives a reach of 10; a size of 6 gives 1.5, raised to 2.
  return std::max(kMinPickReach, static_cast<float>(sample.size()) / 4);
}

int32_t VSKFLabelingPick(const VSKCImageSample& sample, NRKTPoint point) {
  const std::vector<VSKTSuperpixel>& records = sample.superpixels();
  // The product is taken in 64 bits, and only cells present in both the grid and the records are
  // visited.
  const uint64_t cells = std::min<uint64_t>(uint64_t{sample.rows()} * sample.cols(), records.size());
  for (uint64_t i = 0; i < cells; ++i) {
    const VSKTSuperpixel& record = records[i];
    if (record.id == kVSKEmptySuperpixel || !inBox(record, point)) continue;
    // The cheap box test comes first; the first containing superpixel in row-major order wins.
    if (VSKFPolygonTestPoint(record.points.data(), record.pointCount(), point)) return static_cast<int32_t>(i);
  }
  // On a seam: the superpixel whose outline is nearest, within reach.
  const float reach = VSKFLabelingPickReach(sample);
  int32_t nearest = -1;
  // Starting at the reach makes it the limit. The box margin then tightens as closer outlines are
  // found.
  float best = reach;
  for (uint64_t i = 0; i < cells; ++i) {
    const VSKTSuperpixel& record = records[i];
    if (record.id == kVSKEmptySuperpixel || !inBox(record, point, best)) continue;
    const float distance = distanceToOutline(record, point);
    // The second clause accepts a distance exactly equal to the reach when nothing is found yet.
    // Because later ties use a strict test, the earlier index is kept.
    if (distance < best || (nearest < 0 && distance <= best)) {
      best = distance;
      nearest = static_cast<int32_t>(i);
    }
  }
  return nearest;
}

std::string VSKFLabelingMissText(const VSKCImageSample& sample, NRKTPoint point) {
  const VSKTImageExtent extent = sample.imageExtent();
  // The negated form also sends NaN coordinates to the outside-the-image text.
  if (!(point.x >= 0 && point.y >= 0 && point.x < static_cast<float>(extent.width) &&
        point.y < static_cast<float>(extent.height)))
    return "no superpixel here: the click is outside the image";
  char text[96];
  std::snprintf(text, sizeof text, "no superpixel here: none lies within %g pixels of the click",
                static_cast<double>(VSKFLabelingPickReach(sample)));
  return text;
}

VSKLabelingClick VSKFLabelingClick(VSKCImageSample& sample, VSKTLabelingState& state, NRKTPoint point,
                                   int32_t modifiers, std::string* status) {
  const int32_t index = VSKFLabelingPick(sample, point);
  if (index < 0) {
    if (status) *status = VSKFLabelingMissText(sample, point);
    return VSKLabelingClick::missed;
  }
  std::vector<VSKTSuperpixel>& records = sample.superpixels();
  VSKTSuperpixel& hit = records[static_cast<size_t>(index)];
  if (modifiers & kOGLModControl) {
    // A stored pick beyond the records, for example after the records shrank, restarts the gesture
    // with this click.
    if (state.firstPick < 0 || static_cast<size_t>(state.firstPick) >= records.size()) {
      state.firstPick = index;
      return VSKLabelingClick::picked;
    }
    const VSKTSuperpixel& first = records[static_cast<size_t>(state.firstPick)];
    // Compared over the shorter pattern, as the flood does.
    const uint32_t n = std::min(first.patternCount(), hit.patternCount());
    const float pd = VSKFLabelingPatternDistance(first.pattern.data(), hit.pattern.data(), n);
    const float cd = VSKFLabelingColorDistance(first.lab, hit.lab);
    char text[64];
    std::snprintf(text, sizeof text, "p:%.4f c:%.4f", static_cast<double>(pd), static_cast<double>(cd));
    if (status) *status = text;
    // Cleared so the next Control click begins a new gesture.
    state.firstPick = -1;
    return VSKLabelingClick::compared;
  }
  // Returns before any mask or slot is touched.
  if (state.currentLabel == 0) return VSKLabelingClick::unlabelled;
  const bool valid = state.selectedObject >= 1 && state.selectedObject <= kVSKObjectSlots;
  // Object k is bit k-1, so object 3 is 0b100. Outside 1..32 the bit is 0: the toggles below
  // change nothing, and the slot is not written.
  const uint32_t bit = valid ? 1u << (state.selectedObject - 1) : 0u;
  // The hit's current bit decides the direction: set means clear, otherwise set. The flood follows
  // the same direction.
  const bool clear = (hit.mask & bit) != 0;
  hit.mask = clear ? hit.mask & ~bit : hit.mask | bit;
  if (modifiers & kOGLModShift) flood(sample, static_cast<uint32_t>(index), bit, clear, state);
  if (valid) sample.objects()[state.selectedObject - 1] = static_cast<uint8_t>(state.currentLabel);
  sample.setTouched(true);
  return VSKLabelingClick::toggled;
}

std::string VSKFLabelingObjectsText(const VSKCImageSample& sample) {
  uint32_t held = 0;
  for (const VSKTSuperpixel& record : sample.superpixels())
    if (record.id != kVSKEmptySuperpixel) held |= record.mask;
  uint32_t objects = 0, unlabelled = 0;
  for (uint32_t slot = 0; slot < kVSKObjectSlots; ++slot) {
    if (!(held & (1u << slot))) continue;
    ++objects;
    // Of the held slots, those whose stored label number is 0.
    unlabelled += sample.objects()[slot] == 0;
  }
  std::string text = std::to_string(objects) + (objects == 1 ? " object" : " objects");
  if (unlabelled) text += ", " + std::to_string(unlabelled) + " without a label";
  return text;
}

Ref<LLKCObjectDeque> VSKFLabelingContours(const VSKCImageSample& sample, uint32_t object, uint32_t label,
                                          std::string* note) {
  // Neither label 0 nor object 0 yields an outline.
  if (label == 0 || object == 0) return nullptr;
  Ref<LLKCObjectDeque> polygons = sample.polygonsForObject(object);
  return polygons ? VSKFLabelingOutline(*polygons, note) : nullptr;
}

Ref<LLKCObjectDeque> VSKFLabelingOutline(const LLKCObjectDeque& polygons, std::string* note) {
  if (polygons.isEmpty()) return nullptr;
  Ref<LLKCObjectDeque> united = LLKCObjectDeque::deque();
  Ref<LLKCObjectDeque> contours = LLKCObjectDeque::deque();
  // Allocation or union failure returns null; the union may have written *note.
  if (!united || !contours || !VSKFPolygonsUnion(&polygons, united.get(), note)) return nullptr;
  for (const Ref<LLKBObject>& entry : *united) {
    Ref<NRKCPolygon> polygon = refCast<NRKCPolygon>(entry);
    // Entries that are not polygons, or whose resampling fails, are kept as the union gave them.
    Ref<NRKCPolygon> resampled = polygon ? VSKFPolygonResample(polygon, kContourPoints) : nullptr;
    // One failed append discards the whole result rather than returning part of an outline.
    if (contours->append(resampled ? resampled : entry) != 0) return nullptr;
  }
  return contours;
}

bool VSKFLabelingOutlineIsQuick(const LLKCObjectDeque& polygons) {
  size_t points = 0;
  for (const Ref<LLKBObject>& entry : polygons) {
    const Ref<NRKCPolygon> polygon = refCast<NRKCPolygon>(entry);
    points += polygon ? polygon->length() : 0;
    // Stops summing once past the bound; entries that are not polygons add no points.
    if (points > kVSKLabelingQuickOutlinePoints) return false;
  }
  return true;
}
