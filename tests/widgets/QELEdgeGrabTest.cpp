// Which edge a point grabs, as a table: a frame of 430 × 330 at (670, 34) draws the columns 670
// to 1099 and the rows 34 to 363. Every corner, pressed 0, 1 and 2 pixels in along its diagonal,
// grabs the side edge there; each side's grab zone is the three outermost drawn pixels.
#include <gtest/gtest.h>

#include "ui/widgets/QELFEdgeGrab.h"

namespace {

const OGLTRect kFrame{670, 34, 1100, 364};
constexpr float kLastColumn = 1099, kLastRow = 363;

TEST(EdgeGrab, EveryPixelOfACornersDiagonalGrabsTheSideEdge) {
  struct Corner {
    const char* name;
    OGLTPoint pixel, in;  // the corner's own pixel, and one step in along its diagonal
    uint32_t edge;
  } corners[] = {
      {"top left", {670, 34}, {1, 1}, kQELResizeLeft},
      {"top right", {kLastColumn, 34}, {-1, 1}, kQELResizeRight},
      {"bottom left", {670, kLastRow}, {1, -1}, kQELResizeLeft},
      {"bottom right", {kLastColumn, kLastRow}, {-1, -1}, kQELResizeRight},
  };
  for (const Corner& corner : corners)
    for (float k : {0, 1, 2}) {
      const OGLTPoint p{corner.pixel.x + k * corner.in.x, corner.pixel.y + k * corner.in.y};
      EXPECT_EQ(QELFEdgeGrabAt(kFrame, p), corner.edge) << corner.name << ", " << k << " in";
    }
}

TEST(EdgeGrab, EachSidesZoneIsItsThreeOutermostDrawnPixels) {
  const float midX = 885, midY = 199;
  struct Side {
    const char* name;
    OGLTPoint outermost, in;  // the side's outermost drawn pixel at its middle, and a step inward
    uint32_t edge;
  } sides[] = {
      {"left", {670, midY}, {1, 0}, kQELResizeLeft},
      {"right", {kLastColumn, midY}, {-1, 0}, kQELResizeRight},
      {"top", {midX, 34}, {0, 1}, kQELResizeTop},
      {"bottom", {midX, kLastRow}, {0, -1}, kQELResizeBottom},
  };
  for (const Side& side : sides)
    for (float k : {-1, 0, 1, 2, 3}) {
      const OGLTPoint p{side.outermost.x + k * side.in.x, side.outermost.y + k * side.in.y};
      const uint32_t expected = k >= 0 && k <= 2 ? side.edge : kQELResizeNone;
      EXPECT_EQ(QELFEdgeGrabAt(kFrame, p), expected) << side.name << ", " << k << " in";
    }
}

TEST(EdgeGrab, ANarrowViewsMiddleGrabsTheRightEdge) {
  // Columns 300 to 304: 302 is two from either side.
  EXPECT_EQ(QELFEdgeGrabAt({300, 50, 305, 150}, {302, 100}), kQELResizeRight);
  EXPECT_EQ(QELFEdgeGrabAt({300, 50, 305, 150}, {301, 100}), kQELResizeLeft);
}

// A view rolled up into its title bar (24 high: rows 34 to 57) grabs only at its sides: a point
// in the top or bottom zone grabs the side edge when it also lies in that side's zone, else
// nothing.
TEST(EdgeGrab, ARolledUpViewsTopAndBottomGrabNothing) {
  const OGLTRect rolled{670, 34, 1100, 58};
  struct Case {
    OGLTPoint point;
    uint32_t edge;
  } cases[] = {
      {{885, 34}, kQELResizeNone},    {{885, 36}, kQELResizeNone},    {{885, 57}, kQELResizeNone},
      {{672, 34}, kQELResizeLeft},    {{1097, 57}, kQELResizeRight},  {{670, 46}, kQELResizeLeft},
      {{1099, 46}, kQELResizeRight},  {{673, 34}, kQELResizeNone},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(QELFEdgeGrabAt(rolled, c.point, true), c.edge) << c.point.x << ", " << c.point.y;
    if (c.edge == kQELResizeNone) {
      EXPECT_NE(QELFEdgeGrabAt(rolled, c.point), kQELResizeNone) << "open, it grabs";
    }
  }
}

}  // namespace
