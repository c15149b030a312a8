// The labelling view's label list and COCO labels table, from resource files given as JSON text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "app/vision/VSKFLabelingLabels.h"
#include "framework/core/JSKCReader.h"

namespace {
// Returns null when no reader can be made, so each caller asserts on the result before using the
// frame.
Ref<JSKCFrame> parsed(const std::string& text) {
  Ref<JSKCReader> reader = JSKCReader::reader();
  return reader ? reader->readFromString(text) : nullptr;
}

// Reads the table's bytes as 32-bit entries; a trailing part shorter than one entry is dropped.
// For example, 364 bytes give 91 entries.
std::vector<uint32_t> entries(const LLKCData& table) {
  std::vector<uint32_t> values(table.length() / sizeof(uint32_t));
  std::memcpy(values.data(), table.bytes(), values.size() * sizeof(uint32_t));
  return values;
}

// Index 0 of the label list is always "null", ahead of the file's names. A key whose value is not
// an array, or a key that is absent, gives an empty list.
TEST(LabelingLabels, TheFeedsNamesFollowNull) {
  Ref<JSKCFrame> file = parsed(R"({"qav.stream.fovl.seg": ["A", "B"], "qav.stream.peri.seg": 3})");
  ASSERT_TRUE(file);
  EXPECT_EQ(VSKFLabelingLabelNames(*file, "qav.stream.fovl.seg"), (std::vector<std::string>{"null", "A", "B"}));
  EXPECT_TRUE(VSKFLabelingLabelNames(*file, "qav.stream.peri.seg").empty()) << "not an array: not even null";
  EXPECT_TRUE(VSKFLabelingLabelNames(*file, "other").empty());
}

// A sample holds a label in one byte: the list keeps the first 255 names and counts the rest.
TEST(LabelingLabels, NamesPastTheLargestLabelAreLeftOutAndCounted) {
  // The counts straddle the 255 cap. 254 names give 255 entries with none left out, while 339
  // names give 256 entries with 84 left out. The count starts at 99 so that a zero proves it was
  // written.
  for (const size_t given : {254u, 255u, 256u, 339u}) {
    SCOPED_TRACE(given);
    std::string names;
    for (size_t i = 0; i < given; ++i) names += (i ? ", \"n" : "\"n") + std::to_string(i) + "\"";
    Ref<JSKCFrame> file = parsed("{\"qav.stream.fovl.seg\": [" + names + "]}");
    ASSERT_TRUE(file);
    size_t leftOut = 99;
    const std::vector<std::string> labels = VSKFLabelingLabelNames(*file, "qav.stream.fovl.seg", &leftOut);
    EXPECT_EQ(labels.size(), std::min<size_t>(given, 255) + 1);
    EXPECT_EQ(leftOut, given - (labels.size() - 1));
    // Index 0 holds "null", so the last kept name is n(size - 2). For example, 256 entries end
    // with "n254".
    EXPECT_EQ(labels.back(), "n" + std::to_string(labels.size() - 2));
  }
}

TEST(LabelingLabels, TheTableIsSizedByTheLargestCategoryId) {
  // Two categories with ids up to 90: sized by the number (2) the table would drop id 90.
  Ref<JSKCFrame> coco = parsed(R"({"labels": [
      {"id": 1, "qav.fovl": "A", "qav.peri": "B"},
      {"id": 90, "qav.fovl": "B", "qav.peri": "A"},
      {"id": 5, "qav.fovl": "unknown"},
      {"id": -1, "qav.fovl": "A"},
      {"id": 70000, "qav.fovl": "A"},
      {"qav.fovl": "A"}, 7]})");
  ASSERT_TRUE(coco);
  const std::vector<std::string> labels = {"null", "A", "B"};
  // False reads the "qav.fovl" names and true the "qav.peri" ones. Each entry, indexed by category
  // id, holds that name's position in the list.
  Ref<LLKCData> foveal = VSKFLabelingLabelsTable(*coco, false, labels);
  ASSERT_TRUE(foveal);
  std::vector<uint32_t> table = entries(*foveal);
  // The 91 entries show that id 90 sizes the table. The ids -1 and 70000, the entry without an id,
  // and the bare 7 do not.
  ASSERT_EQ(table.size(), 91u);
  EXPECT_EQ(table[1], 1u);
  EXPECT_EQ(table[90], 2u);
  EXPECT_EQ(table[5], 0u) << "a name absent from the list stays null";
  Ref<LLKCData> peripheral = VSKFLabelingLabelsTable(*coco, true, labels);
  ASSERT_TRUE(peripheral);
  table = entries(*peripheral);
  EXPECT_EQ(table[1], 2u);
  EXPECT_EQ(table[90], 1u);
}

// A missing "labels", an empty array, and an object instead of an array each give no table.
TEST(LabelingLabels, NoTableWithoutCategories) {
  for (const char* text : {R"({})", R"({"labels": []})", R"({"labels": {}})"}) {
    Ref<JSKCFrame> coco = parsed(text);
    ASSERT_TRUE(coco);
    EXPECT_FALSE(VSKFLabelingLabelsTable(*coco, false, {"null"})) << text;
  }
}
}  // namespace
