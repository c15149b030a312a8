// The helper functions: frame members with defaults, flags, statements, booleans, arithmetic,
// time to live and JSON.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "framework/core/JSKCFrame.h"
#include "framework/core/JSKCReader.h"
#include "framework/substrate/MRKCReader.h"
#include "framework/substrate/MRKFTerms.h"

namespace {

// Reads the text as one term through the shared substrate reader and keeps it as a frame; every
// caller passes a frame literal.
Ref<MRKCFrame> frameOf(std::string_view text) {
  return Ref<MRKCFrame>(MRKCReader::reader()->readTermFromString(text)->asFrame());
}

// Each fetcher falls back to its default when the frame is null, the key is absent, or the
// member's kind does not fit. "s" holds a symbol, so the Uint fetch gives the default 1. "n" holds
// the whole number 7, yet the Real fetch gives 7.0, so a whole number is widened to a real.
TEST(Helpers, FrameFetchersUseTheDefaultForAbsentOrWrongKinds) {
  Ref<MRKCFrame> frame = frameOf(R"({"n": 7, "r": 2.5, "s": sym, "t": "text", "b": yes, "neg": -3})");
  EXPECT_EQ(MRKFFrameFetchUint(frame.get(), "n", 1), 7u);
  EXPECT_EQ(MRKFFrameFetchUint(frame.get(), "s", 1), 1u);
  EXPECT_EQ(MRKFFrameFetchUint(frame.get(), "missing", 1), 1u);
  EXPECT_EQ(MRKFFrameFetchSint(frame.get(), "neg", 0), -3);
  EXPECT_DOUBLE_EQ(MRKFFrameFetchReal(frame.get(), "r", 0), 2.5);
  EXPECT_DOUBLE_EQ(MRKFFrameFetchReal(frame.get(), "n", 0), 7.0);
  EXPECT_TRUE(MRKFFrameFetchBool(frame.get(), "b", false));
  EXPECT_TRUE(MRKFFrameFetchBool(frame.get(), "t", true));
  EXPECT_TRUE(MRKFFrameFetchSymbol(frame.get(), "s"));
  EXPECT_FALSE(MRKFFrameFetchSymbol(frame.get(), "t"));
  EXPECT_TRUE(MRKFFrameFetchString(frame.get(), "t"));
  EXPECT_FALSE(MRKFFrameFetchTerm(nullptr, "n"));
  EXPECT_EQ(MRKFFrameFetchUint(nullptr, "n", 9), 9u);
  // Storing needs both a frame and a term: a null frame or a null term makes the store report
  // false, and a stored real is fetched back unchanged.
  EXPECT_TRUE(MRKFFrameStoreReal(frame.get(), "wtmod", 0.5));
  EXPECT_FALSE(MRKFFrameStoreReal(nullptr, "wtmod", 0.5));
  EXPECT_FALSE(MRKFFrameStoreTerm(frame.get(), "x", nullptr));
  EXPECT_DOUBLE_EQ(MRKFFrameFetchReal(frame.get(), "wtmod", 0), 0.5);
}

TEST(Helpers, DecodeFlags) {
  // Each row maps a symbol name to a flag value; the count argument passed with the table bounds
  // how many rows are searched.
  static const MRKTFlagName rows[] = {{"left", 1}, {"right", 2}, {"toss", 4}};
  Ref<MRKBTerm> right = MRKCSymbol::symbolWithValue("right");
  EXPECT_EQ(MRKFDecodeTermAsFlagWithDefault(right.get(), rows, 3, 9), 2u);
  // A symbol matching no row, a null term and a non-symbol such as the number 1 all give the
  // default 9.
  EXPECT_EQ(MRKFDecodeTermAsFlagWithDefault(MRKCSymbol::symbolWithValue("up").get(), rows, 3, 9), 9u);
  EXPECT_EQ(MRKFDecodeTermAsFlagWithDefault(nullptr, rows, 3, 9), 9u);
  EXPECT_EQ(MRKFDecodeTermAsFlagWithDefault(MRKCNumber::numberWithUint(1).get(), rows, 3, 9), 9u);
  // Without a default the result is 0 on no match, so "toss", which sits in the third row, is
  // missed when the count is 2.
  EXPECT_EQ(MRKFDecodeTermAsFlag(right.get(), rows, 2), 2u);
  EXPECT_EQ(MRKFDecodeTermAsFlag(MRKCSymbol::symbolWithValue("toss").get(), rows, 2), 0u)
      << "only count rows are searched";
}

// A statement prints as <label [terms] weight>. A null among the terms, or an empty label, yields
// no statement.
TEST(Helpers, Statements) {
  Ref<MRKBTerm> a = MRKCSymbol::symbolWithValue("a");
  EXPECT_EQ(MRKFMakeStatementWithTerm("l", a.get(), 1.0)->text(), "<l [a] 1.0>");
  EXPECT_EQ(MRKFMakeStatementWith4Terms("l", a.get(), a.get(), a.get(), a.get(), 0.0)->terms()->count(), 4u);
  EXPECT_FALSE(MRKFMakeStatementWith4Terms("l", a.get(), nullptr, a.get(), a.get(), 0.0));
  EXPECT_EQ(MRKFMakeStatementWith5Terms("l", a.get(), a.get(), a.get(), a.get(), a.get(), 1.0)->terms()->count(), 5u);
  EXPECT_FALSE(MRKFMakeStatementWithTerm("", a.get(), 1.0));
}

// The call returns 0 and sets value when the atom reads as a boolean, and 22 otherwise. Numbers
// count by zero or non-zero, and symbols and strings count by their words, so "no" in quotes is
// false. The symbol maybe and a list are refused.
TEST(Helpers, AtomToBoolean) {
  struct Case {
    const char* text;
    int result;
    bool value;
  } cases[] = {{"1", 0, true},       {"0.0", 0, false},    {"true", 0, true},  {"false", 0, false}, {"yes", 0, true},
               {"\"no\"", 0, false}, {"maybe", 22, false}, {"[1]", 22, false}, {"off", 0, false}};
  for (const auto& c : cases) {
    bool value = false;
    EXPECT_EQ(MRKFAtomToBoolean(MRKCReader::reader()->readTermFromString(c.text).get(), &value), c.result) << c.text;
    // Value is compared only when the call reports 0.
    if (c.result == 0) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
  bool value = true;
  EXPECT_EQ(MRKFAtomToBoolean(nullptr, &value), 22);
}

// Symbols and strings show their bare value without quotes. Other terms show their printed text,
// and a null term shows the empty string.
TEST(Helpers, AtomToTextShowsTheValueOfSymbolsAndStrings) {
  struct Case {
    const char* text;
    const char* shown;
  } cases[] = {{"red", "red"}, {"\"dark red\"", "dark red"}, {"2", "2"}, {"[a, b]", "[a, b]"}};
  for (const auto& c : cases)
    EXPECT_EQ(MRKFAtomToText(MRKCReader::reader()->readTermFromString(c.text).get()), c.shown) << c.text;
  EXPECT_EQ(MRKFAtomToText(nullptr), "");
}

// Two whole numbers give a whole product that keeps its sign, and a real operand gives a real.
// 18446744073709551615 times 2 exceeds the unsigned 64-bit range, so the product comes out as the
// real 36893488147419103232.0. A non-number operand gives no product, printed here as "nil".
TEST(Helpers, ArithmeticMulKeepsTheKindThatFits) {
  auto mul = [](const char* a, const char* b) {
    auto reader = MRKCReader::reader();
    Ref<MRKCNumber> product =
        MRKFArithmeticMul(reader->readTermFromString(a).get(), reader->readTermFromString(b).get());
    return product ? product->text() : std::string("nil");
  };
  EXPECT_EQ(mul("3", "4"), "12");
  EXPECT_EQ(mul("-3", "4"), "-12");
  EXPECT_EQ(mul("1.5", "4"), "6.0");
  EXPECT_EQ(mul("18446744073709551615", "2"), "36893488147419103232.0");
  EXPECT_EQ(mul("a", "2"), "nil");
}

// The result is the given time to live minus the seconds elapsed since the start time: 5 - 1 = 4,
// within half a second. 1 - 5 is negative and comes out as exactly 0.
TEST(Helpers, NextTTLIsWhatIsLeft) {
  double now = MRKFNowInSeconds();
  EXPECT_NEAR(MRKFComputeNextTTL(5.0f, now - 1.0), 4.0f, 0.5f);
  EXPECT_EQ(MRKFComputeNextTTL(1.0f, now - 5.0), 0.0f);
}

// With kMRKJSONTerms, JSON strings become symbols, an object holding "$term" is read as a term,
// null stays null, and the keys keep the order of the ordered_json input. With kMRKJSONStrings,
// strings stay strings and the "$term" object stays a plain frame.
TEST(Helpers, JSONDecoding) {
  auto json = nlohmann::ordered_json::parse(
      R"J({"stage": "ctm", "z": 1, "a": -2, "r": 0.5, "on": true, "list": ["x", 3], "g": {"$term": "g(X)"}, "n": null})J");
  std::string error;
  Ref<MRKCFrame> frame = MRKFJSONDecodeFrame(json, kMRKJSONTerms, &error);
  ASSERT_TRUE(frame) << error;
  EXPECT_EQ(frame->text(),
            R"({"stage": ctm, "z": 1, "a": -2, "r": 0.5, "on": true, "list": [x, 3], "g": g(X), "n": null})");
  Ref<MRKCFrame> strings = MRKFJSONDecodeFrame(json, kMRKJSONStrings, &error);
  ASSERT_TRUE(strings);
  EXPECT_EQ(MRKFFrameFetchTerm(strings.get(), "stage")->text(), "\"ctm\"");
  EXPECT_EQ(MRKFFrameFetchTerm(strings.get(), "g")->text(), R"J({"$term": "g(X)"})J");
  // A "$term" text that does not parse fails the whole decode, and the error names the key it sat
  // under. A top-level array is refused as well.
  EXPECT_FALSE(
      MRKFJSONDecodeFrame(nlohmann::ordered_json::parse(R"J({"bad": {"$term": "g("}})J"), kMRKJSONTerms, &error));
  EXPECT_NE(error.find("\"bad\""), std::string::npos) << error;
  EXPECT_FALSE(MRKFJSONDecodeFrame(nlohmann::ordered_json::parse("[1]"), 0, &error));
}

// A frame read by the core kit decodes to a term equal to the one decoded from the same text
// through nlohmann.
TEST(Helpers, CoreKitJSONFramesDecodeAlike) {
  const char* text =
      R"J({"file_name": "a.jpg", "id": 7, "neg": -1, "area": 2.5, "crowd": false, "bbox": [1, 2], "none": null})J";
  Ref<JSKCFrame> json = JSKCReader::reader()->readFromString(text);
  ASSERT_TRUE(json);
  std::string error;
  Ref<MRKCFrame> frame = MRKFJSONDecodeFrame(json.get(), kMRKJSONStrings, &error);
  ASSERT_TRUE(frame) << error;
  EXPECT_EQ(
      frame->text(),
      R"J({"file_name": "a.jpg", "id": 7, "neg": -1, "area": 2.5, "crowd": false, "bbox": [1, 2], "none": null})J");
  EXPECT_EQ(frame->compareTo(MRKFJSONDecodeFrame(nlohmann::ordered_json::parse(text), kMRKJSONStrings).get()), 0);
  EXPECT_FALSE(MRKFJSONDecodeFrame(static_cast<const JSKCFrame*>(nullptr), 0, &error));
  // Both hold terms to the same depth, the top object counted: 256 levels are taken, 257 refused
  // (the kit's reader refuses them already, as it reads).
  for (int levels : {256, 257}) {
    // The top object is one level and levels - 1 arrays nest inside it, so 256 yields 256 levels.
    // Since the kit reader already refuses 257, its decode is only tried on what it read.
    const std::string deep = "{\"k\": " + std::string(levels - 1, '[') + std::string(levels - 1, ']') + "}";
    std::string kit, plain;
    EXPECT_EQ(static_cast<bool>(MRKFJSONDecodeFrame(nlohmann::ordered_json::parse(deep), 0, &plain)), levels == 256)
        << levels << plain;
    Ref<JSKCFrame> read = JSKCReader::reader()->readFromString(deep);
    EXPECT_EQ(static_cast<bool>(read), levels == 256) << levels;
    if (read) {
      EXPECT_TRUE(MRKFJSONDecodeFrame(read.get(), 0, &kit)) << kit;
    }
  }
}

}  // namespace
