#include "app/vision/VSKCLabelingViewOverlay.h"

#include "app/vision/VSKFLabelingInteraction.h"
#include "app/vision/VSKFVisionView.h"
#include "ui/gl/OGLF2D.h"
#include "ui/widgets/QELBWindow.h"

namespace {
constexpr OGLTColor kGreen = {0, 1, 0, 0.5f};
constexpr OGLTColor kBlue = {0, 0, 1, 0.5f};
constexpr OGLTColor kRed = {1, 0, 0, 1};
// What a superpixel's fill may touch beyond its outline's box (anti-aliased edges), in pixels.
constexpr float kFillFringe = 2;

void addOutline(OGLC2DContext* context, const VSKTSuperpixel& record) {
  if (!record.points.empty())
    OGLF2DPathPolyline(context, &record.points[0].x, static_cast<int>(record.pointCount()), false);
}

void fill(OGLC2DContext* context, const OGLTColor& colour) {
  OGLF2DPathFillColor(context, &colour);
  OGLF2DPathFill(context);
}

}  // namespace

Ref<VSKCLabelingViewOverlay> VSKCLabelingViewOverlay::widgetWithSize(OGLTSize size, OGLTPoint position,
                                                                     const VSKPLabelingViewOverlaySource& source) {
  return makeRef<VSKCLabelingViewOverlay>(size, position, source);
}

bool VSKCLabelingViewOverlay::onInputWithKeypad(const OGLTKeypadEvent& key) {
  if (key.action == kOGLActionPress && (key.key == kOGLKeyLeftAlt || key.key == kOGLKeyRightAlt)) {
    altPressed_ = true;
    redraw();
    return true;
  }
  if (altPressed_ && key.action == kOGLActionRelease) {
    altPressed_ = false;
    redraw();
    return true;
  }
  return false;
}

// The superpixel under the frame's first cursor record (in the image's pixels), the one a click
// there changes (on a seam, the nearest), or none. When it changes, only the boxes of the one it leaves and the one it reaches are drawn again.
void VSKCLabelingViewOverlay::onUpdateWithStep(float step) {
  QELBWidget::onUpdateWithStep(step);
  const VSKCImageSample* sample = source_.shownSample();
  size_t hovered = kNone;
  for (uint32_t i = 0; sample && i < inputs().count && i < kQELInputSlots; ++i) {
    if (inputs().records[i].type != kOGLInputCursor) continue;
    const OGLTPoint origin = VSKFVisionViewPictureOrigin(source_.picture());
    const OGLTPoint point = {inputs().records[i].cursor.point.x - origin.x, inputs().records[i].cursor.point.y - origin.y};
    const int32_t picked = VSKFLabelingPick(*sample, {point.x, point.y});
    if (picked >= 0) hovered = static_cast<size_t>(picked);
    break;
  }
  if (sample == hoveredSample_ && hovered == hovered_) return;
  redrawSuperpixel(hoveredSample_, hovered_);
  redrawSuperpixel(sample, hovered);
  hoveredSample_ = sample;
  hovered_ = hovered;
}

void VSKCLabelingViewOverlay::redrawSuperpixel(const VSKCImageSample* sample, size_t index) {
  QELBWindow* owner = window();
  // A sample no longer shown was replaced by one the view asked to draw whole.
  if (!owner || !sample || sample != source_.shownSample() || index >= sample->superpixels().size()) return;
  const float* box = sample->superpixels()[index].bbox;
  const OGLTPoint origin = VSKFVisionViewPictureOrigin(source_.picture());
  const OGLTPoint corner = localToWorld({origin.x + box[0] - kFillFringe, origin.y + box[1] - kFillFringe});
  // The box's right and bottom are inclusive.
  owner->redraw({corner.x, corner.y, corner.x + box[2] - box[0] + 1 + 2 * kFillFringe,
                 corner.y + box[3] - box[1] + 1 + 2 * kFillFringe});
}

void VSKCLabelingViewOverlay::onRenderWithStep(float) {
  QELBWindow* owner = window();
  OGLC2DContext* context = owner ? owner->context() : nullptr;
  const VSKCImageSample* sample = source_.shownSample();
  if (!sample || !context || !owner->tweaks() || !visible()) return;
  // The picture box centres the image: the overlay draws and hovers in the image's pixels.
  const OGLTPoint origin = VSKFVisionViewPictureOrigin(source_.picture());
  const uint32_t object = source_.selectedObject();
  const uint32_t bit = object >= 1 && object <= kVSKObjectSlots ? 1u << (object - 1) : 0u;
  const bool labelled = bit && sample->objects()[object - 1] != 0;
  const uint32_t shownBits = altPressed_ ? ~0u : labelled ? bit : 0u;
  const std::vector<VSKTSuperpixel>& records = sample->superpixels();
  OGLF2DStatePush(context);
  OGLF2DTranslate(context, origin.x, origin.y);
  // Every superpixel shown in green is one path, filled once.
  OGLF2DPathBegin(context);
  bool green = false;
  for (const VSKTSuperpixel& record : records) {
    if (record.id == kVSKEmptySuperpixel || !(record.mask & shownBits)) continue;
    addOutline(context, record);
    green = true;
  }
  if (green) fill(context, kGreen);
  // The superpixel under the cursor, where it is not green already and Alt is not held.
  if (!altPressed_ && hoveredSample_ == sample && hovered_ < records.size() && !(records[hovered_].mask & bit)) {
    OGLF2DPathBegin(context);
    addOutline(context, records[hovered_]);
    fill(context, kBlue);
  }
  const LLKCObjectDeque* contours = source_.contours();
  if (contours && !contours->isEmpty()) {
    OGLF2DPathBegin(context);
    for (const Ref<LLKBObject>& entry : *contours) {
      Ref<NRKCPolygon> polygon = refCast<NRKCPolygon>(entry);
      if (polygon && polygon->length() > 0)
        OGLF2DPathPolyline(context, &polygon->points()[0].x, static_cast<int>(polygon->length()), false);
    }
    OGLF2DPathStrokeColor(context, &kRed);
    OGLF2DPathStroke(context);
  }
  OGLF2DStatePull(context);
}
