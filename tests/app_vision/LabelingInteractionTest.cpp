// The labelling cursor on a hand-made sample: a 3 x 4 grid of 10-pixel squares, the left half
// red (one a shade darker, one of another texture), the right half blue, one cell empty. Each
// case is a sequence of cursor presses, object and label choices; the outcome is the mask of
// every superpixel, the object slots and whether the sample is touched.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/vision/VSKFLabelingInteraction.h"
#include "tests/samples/SampleTestKit.h"

namespace {
constexpr int kRows = 3, kCols = 4, kSize = 10;

Ref<VSKCImageSample> fixedSample() {
  std::vector<Ref<MRKBTerm>> entries;
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kCols; ++c) {
      // Row-major index, the order in which the expected masks of each case are listed.
      const int index = r * kCols + c;
      // The empty cell still takes a place in the list as a null entry, so the sample keeps 12
      // records and later indices stay row-major.
      if (r == 0 && c == 3) {  // the empty cell
        entries.push_back(nullptr);
        continue;
      }
      const bool red = c < 2;
      const int16_t shade = (r == 1 && c == 1) ? 190 : 200;  // a darker red: colour distance about 2
      // Only cell (2, 0) gets pattern {0.9, 0.9}. Against {0.1, 0.1} its pattern distance is
      // sqrt(0.8² + 0.8²) ≈ 1.13, far above the 0.2 pattern limit, so no flood ever takes it.
      entries.push_back(squareSuperpixelFrame(
          static_cast<int16_t>(index), static_cast<int16_t>(c * kSize), static_cast<int16_t>(r * kSize), kSize,
          static_cast<int16_t>(red ? 0 : 200), 0, static_cast<int16_t>(red ? shade : 0),
          (r == 2 && c == 0) ? std::vector<float>{0.9f, 0.9f} : std::vector<float>{0.1f, 0.1f}));
    }
  }
  // 3 rows by 4 columns of 10-pixel cells make a 40 x 30 image.
  Ref<MRKCStatement> statement = segmentedStatement(kRows, kCols, kSize, std::move(entries));
  return VSKCImageSample::sampleFromStatement(statement.get(), "fixed", 0);
}

// One step: a press at a cell's centre (row, col; -1 for a point outside the grid) or at a point
// (x, y) with modifiers, or a choice of object or label.
struct Step {
  // The value field carries the object, label, proximity or threshold, and run casts it back.
  // Because Step is an aggregate, the helpers below must list its fields in declaration order.
  enum Kind { press, point, object, label, proximity, threshold } kind;
  int row = 0, col = 0, modifiers = 0;
  double value = 0, x = 0, y = 0;
};
// The press lands at the cell's centre (col * 10 + 5, row * 10 + 5). A row of -1 stands for a
// point outside the grid.
Step at(int row, int col, int modifiers = 0) { return {Step::press, row, col, modifiers, 0}; }
Step point(double x, double y, int modifiers = 0) { return {Step::point, 0, 0, modifiers, 0, x, y}; }
Step object(uint32_t k) { return {Step::object, 0, 0, 0, double(k)}; }
Step label(uint32_t n) { return {Step::label, 0, 0, 0, double(n)}; }
Step reach(uint32_t n) { return {Step::proximity, 0, 0, 0, double(n)}; }
Step limit(double t) { return {Step::threshold, 0, 0, 0, t}; }

// Short names so the case table fits: S floods or clears similar cells, C picks superpixels for
// the compare gesture.
constexpr int S = kOGLModShift, C = kOGLModControl;

struct Case {
  const char* name;
  std::vector<Step> steps;
  // Bit k - 1 stands for object k. In the two-object case, cell 0 clicked for objects 1 and 2
  // holds 1 | 2 = 3.
  std::vector<uint32_t> masks;  // row-major, 12 cells
  // Only as many slots as listed are checked. Slot k holds the label given to object k + 1.
  std::vector<uint8_t> slots;   // the first slots
  bool touched;
  // The compare uses status.substr(0, size), so an empty prefix accepts any status.
  std::string status;  // "" or the prefix of the compare status
};

void run(VSKCImageSample& sample, VSKTLabelingState& state, const std::vector<Step>& steps, std::string* status) {
  for (const Step& step : steps) {
    switch (step.kind) {
      case Step::press: {
        // (100, 100) lies beyond the 40 x 30 image.
        const NRKTPoint p =
            step.row < 0 ? NRKTPoint{100, 100} : NRKTPoint{float(step.col * kSize + 5), float(step.row * kSize + 5)};
        (void)VSKFLabelingClick(sample, state, p, step.modifiers, status);
        break;
      }
      case Step::point:
        (void)VSKFLabelingClick(sample, state, {float(step.x), float(step.y)}, step.modifiers, status);
        break;
      case Step::object:
        state.selectedObject = uint32_t(step.value);
        break;
      case Step::label:
        state.currentLabel = uint32_t(step.value);
        break;
      case Step::proximity:
        // Settings go through the same clamps as the tests below, so reach 0 would become 1.
        state.proximity = VSKFLabelingClampProximity(step.value);
        break;
      case Step::threshold:
        state.threshold = VSKFLabelingClampThreshold(step.value);
        break;
    }
  }
}

TEST(LabelingInteraction, CursorSequencesGiveTheLabelsOfEverySuperpixel) {
  const std::vector<Case> cases = {
      {"one click toggles one superpixel and labels the object",
       {label(3), at(0, 0)},
       {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       {3},
       true,
       ""},
      {"a second click on it toggles it off, still labelling and touching",
       {label(3), at(0, 0), at(0, 0)},
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       {3},
       true,
       ""},
      {"shift floods the similar cells within reach 1, not the other texture nor blue",
       {label(2), reach(1), at(1, 0, S)},
       {1, 1, 0, 0, 1, 1, 0, 0, 0, 1, 0, 0},
       {2},
       true,
       ""},
      {"reach 2 from the darker red takes the whole red half but the other texture",
       {label(2), reach(2), at(1, 1, S)},
       {1, 1, 0, 0, 1, 1, 0, 0, 0, 1, 0, 0},
       {2},
       true,
       ""},
      {"a threshold of 1 keeps the darker red out",
       {label(2), reach(1), limit(1), at(0, 0, S)},
       {1, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0},
       {2},
       true,
       ""},
      {"shift on a member clears it and its similar members; others stay",
       {label(2), at(2, 0), at(2, 2), reach(2), at(1, 1, S), at(1, 1, S)},
       {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0},
       {2},
       true,
       ""},
      {"a flood reaching the empty cell leaves it as it was (no colour match)",
       {label(1), reach(1), at(0, 2, S)},
       {0, 0, 1, 0, 0, 0, 1, 1, 0, 0, 0, 0},
       {1},
       true,
       ""},
      {"without a label a click changes nothing: it could not be drawn",
       {at(0, 0), at(0, 2, S)},
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       {0},
       false,
       ""},
      {"a second object gets its own bit and slot",
       {label(4), at(0, 0), object(2), label(7), at(0, 0), at(2, 3)},
       {3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2},
       {4, 7},
       true,
       ""},
      {"the compare gesture measures two superpixels and changes nothing",
       {at(0, 0, C), at(0, 2, C)},
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       {0},
       false,
       "p:0.0000 c:"},
      {"a third control-click starts a new pair",
       {at(0, 0, C), at(0, 1, C), at(1, 1, C)},
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       {0},
       false,
       "p:0.0000 c:0.0000"},
      {"a press outside the image changes nothing and says so",
       {label(1), at(-1, -1)},
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       {0},
       false,
       "no superpixel here: the click is outside the image"},
      {"a press in the empty cell, beyond a quarter step of every outline, changes nothing and says so",
       {label(1), at(0, 3)},
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       {0},
       false,
       "no superpixel here: none lies within 2.5 pixels of the click"},
      {"a press on the seam between two outlines changes the nearer superpixel",
       {label(1), point(9.7, 5), point(15, 9.6), point(19.8, 25)},
       {0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0},
       {1},
       true,
       ""},
      {"a press on a seam equally near two takes the first of the grid",
       {label(1), point(9.5, 15)},
       {0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0},
       {1},
       true,
       ""},
      {"a press at the image's edge, beside the last outline, takes that superpixel",
       {label(1), point(39.8, 29.9)},
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
       {1},
       true,
       ""},
      {"shift on a seam floods from the nearer superpixel as from its inside",
       {label(2), reach(1), point(9.6, 15, S)},
       {1, 1, 0, 0, 1, 1, 0, 0, 0, 1, 0, 0},
       {2},
       true,
       ""},
      {"an object outside 1..32 changes no mask and no slot",
       {object(33), label(5), at(0, 0)},
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       {0},
       true,
       ""},
  };
  // Each case starts from a fresh sample and state, so no case sees another case's masks or slots.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ref<VSKCImageSample> sample = fixedSample();
    ASSERT_TRUE(sample);
    // The empty cell counts as a record too: 12, not 11.
    ASSERT_EQ(sample->superpixelCount(), uint32_t(kRows * kCols));
    VSKTLabelingState state;
    // Cases that never call reach() flood with proximity 1.
    state.proximity = 1;
    std::string status;
    run(*sample, state, c.steps, &status);
    std::vector<uint32_t> masks;
    // Masks are read in record order, which is the row-major order of fixedSample.
    for (const VSKTSuperpixel& record : sample->superpixels()) masks.push_back(record.mask);
    EXPECT_EQ(masks, c.masks);
    // The object slots are checked directly, so an object number outside 1..32 must leave every
    // listed slot at 0.
    for (size_t k = 0; k < c.slots.size(); ++k) EXPECT_EQ(sample->objects()[k], c.slots[k]) << "slot " << k;
    EXPECT_EQ(sample->touched(), c.touched);
    EXPECT_EQ(status.substr(0, c.status.size()), c.status);
  }
}

TEST(LabelingInteraction, ColourAndPatternDistances) {
  const float a[3] = {50, 10, -20}, lighter[3] = {53, 10, -20}, other[3] = {40, -30, 5};
  EXPECT_EQ(VSKFLabelingColorDistance(a, a), 0.0f);
  // With equal a and b, the distance is the lightness gap: 53 - 50 = 3.
  EXPECT_NEAR(VSKFLabelingColorDistance(a, lighter), 3.0f, 1e-5);
  // Weighted by the first colour's chroma: not symmetric.
  EXPECT_NE(VSKFLabelingColorDistance(a, other), VSKFLabelingColorDistance(other, a));
  const float p[3] = {0, 0, 5}, q[3] = {3, 4, 100};
  // Only the first two entries count: sqrt(3² + 4²) = 5. The third entry, 5 against 100, is
  // ignored.
  EXPECT_EQ(VSKFLabelingPatternDistance(p, q, 2), 5.0f);
  // A count of 0 compares nothing and gives 0.
  EXPECT_EQ(VSKFLabelingPatternDistance(p, q, 0), 0.0f);
}

// The CIE 1994 difference (graphic arts) of the first pair of Sharma, Wu and Dalal's CIEDE2000
// test data, whose published CIE 1994 value is 1.3950.
TEST(LabelingInteraction, ColourDistanceMatchesThePublishedReference) {
  const float a[3] = {50.0f, 2.6772f, -79.7751f}, b[3] = {50.0f, 0.0f, -82.7485f};
  EXPECT_NEAR(VSKFLabelingColorDistance(a, b), 1.3950f, 1e-4f);
}

// The flood's limits exactly at their values: a colour distance equal to the threshold passes, a
// pattern distance at 0.2 does not (the float nearest 0.2 lies just above it; the one below
// passes).
TEST(LabelingInteraction, FloodLimitsHoldExactlyAtTheirValues) {
  // below is the next float toward 0 from 0.2f, the largest float that should pass the pattern
  // limit.
  const float just = 0.2f, below = std::nextafter(0.2f, 0.0f);
  const float zero[1] = {0.0f}, atLimit[1] = {just}, underLimit[1] = {below};
  // Against a zero pattern, the distance is exactly the neighbour's value. The cases below
  // therefore test the limit at these exact floats.
  ASSERT_EQ(VSKFLabelingPatternDistance(zero, atLimit, 1), just);
  ASSERT_EQ(VSKFLabelingPatternDistance(zero, underLimit, 1), below);
  const struct {
    const char* name;
    float lightness;  // of the neighbour; the hit cell has 50
    float pattern;    // the neighbour's; the hit cell's is 0
    bool flooded;
  } cases[] = {
      {"colour distance equal to the threshold", 53.0f, 0.0f, true},
      {"colour distance just above the threshold", std::nextafter(53.0f, 54.0f), 0.0f, false},
      {"pattern distance at 0.2", 50.0f, just, false},
      {"pattern distance just below 0.2", 50.0f, below, true},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    Ref<VSKCImageSample> sample = fixedSample();
    ASSERT_TRUE(sample);
    std::vector<VSKTSuperpixel>& records = sample->superpixels();
    for (VSKTSuperpixel& record : records) {
      // First every record is made identical: lightness 50, neutral colour, one zero pattern
      // entry.
      record.lab[0] = 50, record.lab[1] = 0, record.lab[2] = 0;
      record.pattern.assign(1, 0.0f);
    }
    // Cell (1, 1) is the only neighbour that may be flooded: the others are made unlike.
    for (VSKTSuperpixel& record : records) record.lab[0] = 0;
    records[0].lab[0] = 50;
    // kCols + 1 is cell (1, 1). A lightness of 53 puts it exactly 3 from cell 0.
    records[kCols + 1].lab[0] = test.lightness;
    records[kCols + 1].pattern.assign(1, test.pattern);
    VSKTLabelingState state;
    state.proximity = 1;
    // Equal to the 53 - 50 gap, so the first case sits exactly on the limit.
    state.threshold = 3.0;
    std::string status;
    // Shift-click at cell 0's centre with label 1 floods from cell 0 into bit 0.
    run(*sample, state, {label(1), at(0, 0, S)}, &status);
    EXPECT_EQ(records[kCols + 1].mask, test.flooded ? 1u : 0u);
    // Cell 1 serves as a control: with lightness 0 it must never be flooded, whatever the case.
    EXPECT_EQ(records[1].mask, 0u);
  }
}

TEST(LabelingInteraction, SettingsAreClampedToTheirRanges) {
  // Proximity is kept in 1..25. Zero rises to 1, and a huge value falls to 25.
  EXPECT_EQ(VSKFLabelingClampProximity(0), 1u);
  EXPECT_EQ(VSKFLabelingClampProximity(1e9), 25u);
  // NaN fails every comparison and yields the lower bound 1.
  EXPECT_EQ(VSKFLabelingClampProximity(std::nan("")), 1u);
  // The threshold is kept in 1..100. Values inside the range, such as 24.5, pass unchanged.
  EXPECT_EQ(VSKFLabelingClampThreshold(-4), 1.0);
  EXPECT_EQ(VSKFLabelingClampThreshold(250), 100.0);
  EXPECT_EQ(VSKFLabelingClampThreshold(24.5), 24.5);
}

TEST(LabelingInteraction, ContoursOfALabelledObjectOnly) {
  Ref<VSKCImageSample> sample = fixedSample();
  ASSERT_TRUE(sample);
  VSKTLabelingState state;
  // With label 0, the click at (5, 5) below is expected to change nothing.
  state.currentLabel = 0;
  (void)VSKFLabelingClick(*sample, state, {5, 5}, 0, nullptr);
  // The contour call takes an object and a label. Label 0 yields no polygon list.
  EXPECT_FALSE(VSKFLabelingContours(*sample, 1, 0)) << "no outline for an object without a label";
  state.currentLabel = 3;
  (void)VSKFLabelingClick(*sample, state, {15, 5}, 0, nullptr);
  // The outline is asked for object 1 with label 3, the label of the second click.
  Ref<LLKCObjectDeque> contours = VSKFLabelingContours(*sample, 1, 3);
  ASSERT_TRUE(contours);
  ASSERT_EQ(contours->count(), 1u) << "two touching squares make one outline";
  Ref<NRKCPolygon> outline = contours->fetchAtIndexAs<NRKCPolygon>(0);
  ASSERT_TRUE(outline);
  EXPECT_EQ(outline->length(), 64u);
  // Object 2 was never clicked, so it has no superpixels and no outline.
  EXPECT_FALSE(VSKFLabelingContours(*sample, 2, 3)) << "an object without superpixels";
}
}  // namespace

namespace {
// A list of superpixels that does not fill its grid (taken as it is): no click or flood reaches
// past the records there are.
TEST(LabelingInteraction, AGridWithFewerRecordsIsNeverReadPastItsEnd) {
  std::vector<Ref<MRKBTerm>> entries;
  for (int16_t i = 0; i < 4; ++i)
    entries.push_back(squareSuperpixelFrame(i, int16_t((i % 3) * 10), int16_t((i / 3) * 10), 10, 0, 0, 200, {0.1f}));
  Ref<VSKCImageSample> sample =
      VSKCImageSample::sampleFromStatement(segmentedStatement(2, 3, 10, std::move(entries)).get(), "short", 0);
  ASSERT_TRUE(sample);
  ASSERT_EQ(sample->superpixelCount(), 4u);
  VSKTLabelingState state;
  state.proximity = 2;
  state.currentLabel = 1;
  // (15, 15) falls in cell (1, 1), which has no record. The click misses instead of indexing
  // record 4.
  EXPECT_EQ(VSKFLabelingClick(*sample, state, {15, 15}, 0, nullptr), VSKLabelingClick::missed);
  // (5, 15) is cell (1, 0), record 3. Reach 2 covers the whole grid, but the flood stops at the
  // four records there are, and all four are alike, so each is set.
  EXPECT_EQ(VSKFLabelingClick(*sample, state, {5, 15}, kOGLModShift, nullptr), VSKLabelingClick::toggled);
  std::vector<uint32_t> masks;
  for (const VSKTSuperpixel& record : sample->superpixels()) masks.push_back(record.mask);
  EXPECT_EQ(masks, (std::vector<uint32_t>{1, 1, 1, 1}));
}
}  // namespace
