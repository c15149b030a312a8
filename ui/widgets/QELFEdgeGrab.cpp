/*
 * Picks the resize edge a point grabs on a frame by comparing the point's pixel distances to the
 * four sides.
 */
#include "ui/widgets/QELFEdgeGrab.h"

#include "ui/widgets/QELFGeometry.h"

uint32_t QELFEdgeGrabAt(const OGLTRect& f, const OGLTPoint& p, bool sidesOnly) {
  if (!QELFRectPixelsHold(f, p)) return kQELResizeNone;
  // Distances in whole pixels from the outermost drawn pixel of each side: 0 on it.
  const float left = p.x - f.left, right = (f.right - 1) - p.x, top = p.y - f.top, bottom = (f.bottom - 1) - p.y;
  const bool nearSide = left < kQELEdgeGrabDepth || right < kQELEdgeGrabDepth;
  if (sidesOnly) return nearSide ? (left < right ? kQELResizeLeft : kQELResizeRight) : kQELResizeNone;
  if (!nearSide && top >= kQELEdgeGrabDepth && bottom >= kQELEdgeGrabDepth) return kQELResizeNone;
  // Frame {0, 0, 100, 50}, point (98, 25): left 98, right 1, top 25, bottom 24; bottom is nearer
  // than top but not than right, so right wins.
  if (top < bottom && top < left && top < right) return kQELResizeTop;
  if (bottom < top && bottom < left && bottom < right) return kQELResizeBottom;
  return left < right ? kQELResizeLeft : kQELResizeRight;
}
