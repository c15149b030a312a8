/*
 * Measures and draws a text label. The static preferredSizeWithWindow measures any text in the
 * window's standard font with the standard pad. The member version measures the label's own text
 * in its own font, with its own pads. space() shrinks the bounds by those pads unless the label is
 * plain or there is no measuring context. Rendering draws the text in the alert, hover or normal
 * colour. QELCLabel's factories build labels with a zero size and position when only alignment and
 * text are given.
 */
#include "ui/widgets/QELBLabel.h"

#include <algorithm>

#include "ui/widgets/QELBWindow.h"
#include "ui/widgets/QELFGeometry.h"

Ref<QELCLabel> QELCLabel::widgetWithSize(OGLTSize size, OGLTPoint position, uint32_t alignment, std::string text) {
  return makeRef<QELCLabel>(size, position, alignment, std::move(text));
}

Ref<QELCLabel> QELCLabel::widgetWithAlignment(uint32_t alignment, std::string text) {
  return widgetWithSize({0, 0}, {0, 0}, alignment, std::move(text));
}

OGLTSize QELBLabel::preferredSizeWithWindow(QELBWindow* window, const std::string& text, float width) {
  QELTControlDrawing d = QELFControlDrawingOf(window);
  if (!d) return {0, 0};
  QELFControlStandardText(d.ctx, *d.tweaks);
  OGLTSize t = QELFControlTextSize(d.ctx, text.c_str(), width);
  float pad = 2 * QELFControlPad(*d.tweaks);
  return QELFControlRoundedSize({t.w + pad + 2, t.h + pad + 2});
}

// Each side's pad is the window padding plus the label's own, but never less than the corner
// radius: with corner radius 4, padding 2 and padding_.w 1, the horizontal pad is 4.
OGLTSize QELBLabel::pads(const QELTWindowTweaks& tweaks) const {
  return {std::max(tweaks.cornerRadius, tweaks.padding + padding_.w),
          std::max(tweaks.cornerRadius, tweaks.padding + padding_.h)};
}

OGLTRect QELBLabel::space() {
  QELTControlDrawing d = measuring();
  if (!d || plain()) return bounds();
  OGLTSize p = pads(*d.tweaks);
  OGLTRect b = bounds();
  // Each edge moves in by twice the pad. With pads of 4 by 3, a 100 by 40 bounds at the origin
  // leaves {8, 6, 92, 34}.
  return {b.left + 2 * p.w, b.top + 2 * p.h, b.right - 2 * p.w, b.bottom - 2 * p.h};
}

OGLTSize QELBLabel::preferredSizeWithWindow(QELBWindow* window) {
  QELTControlDrawing d = QELFControlDrawingOf(window);
  if (!d) return {0, 0};
  applyFont(d.ctx, *d.tweaks);
  OGLTSize p = pads(*d.tweaks);
  OGLTSize t = QELFControlTextSize(d.ctx, text_.c_str(), wrapWidth(p.w));
  if (plain()) return QELFControlRoundedSize(t);
  // A plain label takes just its text's size, with no pads or extra pixels.
  return QELFControlRoundedSize({t.w + 2 * p.w + 2, t.h + 2 * p.h + 2});
}

void QELBLabel::onRenderWithStep(float) {
  QELTControlDrawing d = drawing();
  if (!d || text_.empty()) return;
  const QELTWindowTweaks& tw = *d.tweaks;
  applyFont(d.ctx, tw);
  bool highlighted = (flags() & kQELControlHighlight) && hovered();
  // The alert flag wins over highlighting. Highlighting needs both kQELControlHighlight and the
  // pointer over the label.
  drawText(d.ctx, text_, plain() ? bounds() : inner(), wrapWidth(pads(tw).w),
           (flags() & kQELControlAlert) ? tw.alertColor : highlighted ? tw.hoverColor : tw.textColor);
}
