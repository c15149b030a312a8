#pragma once
// Which edge of a resizable view a point grabs. A view of frame {left, top, right, bottom}
// draws the pixel columns left .. right - 1 and the rows top .. bottom - 1; each of its four
// grab zones is the outermost kQELEdgeGrabDepth of those, measured from the pixel drawn last on
// that side, so the zones are equally deep on every side. On a corner's diagonal (as near the
// top or bottom as the side) the side edge there wins.
#include <cstdint>

#include "ui/gl/OGLTGeometry.h"

// Resize modes of a view being resized at an edge.
enum : uint32_t {
  kQELResizeNone = 0,
  kQELResizeLeft = 1,
  kQELResizeRight = 2,
  kQELResizeTop = 3,
  kQELResizeBottom = 4,
};

inline constexpr float kQELEdgeGrabDepth = 3;

// The edge the point grabs, or kQELResizeNone for a point in the interior or off the drawn
// pixels. Top wins only when strictly nearest, then bottom; between the sides the nearer, right
// when the point is as far from both. With sidesOnly (a view rolled up into its title bar, whose
// height is the roll's) the top and bottom grab nothing: only a point in a side's zone grabs.
uint32_t QELFEdgeGrabAt(const OGLTRect& frame, const OGLTPoint& point, bool sidesOnly = false);
