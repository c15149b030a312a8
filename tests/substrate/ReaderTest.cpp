// The text form: every kind prints and reads back to an equal term; bad text gives a message.
#include <gtest/gtest.h>

#include <cmath>

#include "framework/substrate/MRKCBinary.h"
#include "framework/substrate/MRKCData.h"
#include "framework/substrate/MRKCFrame.h"
#include "framework/substrate/MRKCNumber.h"
#include "framework/substrate/MRKCPredicate.h"
#include "framework/substrate/MRKCQuirk.h"
#include "framework/substrate/MRKCReader.h"
#include "framework/substrate/MRKCStatement.h"
#include "framework/substrate/MRKCString.h"
#include "framework/substrate/MRKCVariable.h"

namespace {

// Passes error through, so a refused text leaves its message there.
Ref<MRKBTerm> read(std::string_view text, std::string* error = nullptr) {
  return MRKCReader::reader()->readTermFromString(text, error);
}

// Text that is already in printed form reads back and prints the same.
TEST(Reader, CanonicalTextRoundTrips) {
  // A leading plus on whole numbers, ".0" on whole reals, single quotes on symbols that need them,
  // #x and #d<n> for byte terms, and ?<n> for predicate flags are all part of the printed form and
  // must survive unchanged.
  const char* cases[] = {
      "0",
      "18446744073709551615",
      "+0",
      "-9223372036854775808",
      "+42",
      "1.5",
      "-0.25",
      "1e+300",
      "5.0",
      "#inf",
      "-#inf",
      "true",
      "false",
      "a",
      "ctm.tick",
      "is.number",
      "'true'",
      "'Hello world'",
      "'it\\'s'",
      "''",
      "\"\"",
      "\"say \\\"hi\\\"\\n\\ttab\\\\\"",
      "\"\\u0001\\u007f\"",
      "\"caf\xc3\xa9\"",
      "#x\"\"",
      "#x\"00ff10\"",
      "#d5\"0100feff\"",
      "#d10\"0000803f\"",
      "[]",
      "[1, [2, [3]], {}]",
      "{\"offset\": 0, \"inputs\": [a, \"b\"]}",
      "{\"\": x}",
      "f()",
      "g(X)",
      "reply(q17)",
      "'two words'(x, Y)",
      "?peek(\"spix.size\", X)",
      "?<96>init(init)",
      "X",
      "_",
      "_Name",
      "_:[is.number]",
      "Y:[is.symbol, is.atom]",
      "<ux [peek(\"hi\")] 1.0>",
      "<'a b' [] 0.0>",
      "query(color(_:[is.symbol]), [1, +2, 3.5])",
      "a^b",
      "a^b^c",
      "(a^b)^c",
      "f(x)^[1, 2]^{\"k\": X}",
      "[a^1, \"s\"^-2.5]",
      "X^_",
  };
  // Each case is checked three ways: the print equals the input, reading the print again compares
  // equal to the first term, and both terms hash alike.
  for (const char* text : cases) {
    std::string error;
    Ref<MRKBTerm> term = read(text, &error);
    ASSERT_TRUE(term) << text << ": " << error;
    EXPECT_EQ(term->text(), text);
    Ref<MRKBTerm> again = read(term->text());
    ASSERT_TRUE(again) << text;
    EXPECT_EQ(again->compareTo(term.get()), 0) << text;
    EXPECT_EQ(again->hashCode(), term->hashCode()) << text;
  }
}

// NaN is checked apart from the round-trip table: it reads as a number whose real value is NaN and
// prints as "#nan".
TEST(Reader, NanRoundTripsAsNan) {
  Ref<MRKBTerm> term = read("#nan");
  ASSERT_TRUE(term && term->asNumber());
  EXPECT_TRUE(std::isnan(term->asNumber()->real()));
  EXPECT_EQ(term->text(), "#nan");
}

// Each written form reads as its own term kind; the spaces in "a ^ b" still give a quirk.
TEST(Reader, KindsAreTheOnesWritten) {
  struct Case {
    const char* text;
    uint32_t ttid;
  } cases[] = {
      {"7", kMRKTermNumber},         {"a", kMRKTermSymbol},
      {"\"a\"", kMRKTermString},     {"#x\"00\"", kMRKTermBinary},
      {"#d5\"0000\"", kMRKTermData}, {"[a]", kMRKTermList},
      {"f(a)", kMRKTermFunc},        {"?f(a)", kMRKTermPredicate},
      {"X", kMRKTermVariable},       {"<l [] 1.0>", kMRKTermStatement},
      {"{}", kMRKTermFrame},         {"a ^ b", kMRKTermQuirk},
  };
  for (const auto& c : cases) {
    Ref<MRKBTerm> term = read(c.text);
    ASSERT_TRUE(term) << c.text;
    EXPECT_EQ(term->ttid(), c.ttid) << c.text;
  }
  // Within numbers the kind also follows the text: "7" is unsigned, "-7" signed, "7." real, and
  // true a boolean.
  EXPECT_EQ(read("7")->asNumber()->kind(), MRKCNumber::kUint);
  EXPECT_EQ(read("-7")->asNumber()->kind(), MRKCNumber::kSint);
  EXPECT_EQ(read("7.")->asNumber()->kind(), MRKCNumber::kReal);
  EXPECT_EQ(read("true")->asNumber()->kind(), MRKCNumber::kBool);
  EXPECT_TRUE(read("_")->asVariable()->isWildcard());
  EXPECT_EQ(read("?<96>f()")->asPredicate()->flags(), 96u);
}

// These values have no plain written form: a string with a NUL and a control byte, a symbol
// starting with an upper-case letter (bare, X reads as a variable), a symbol ending in a dot (bare
// "ab." is refused), 0.1 + 0.2, -0.0 and the subnormal 1e-310. Each must print in a form that
// reads back equal.
TEST(Reader, PrintedTermsReadBack) {
  // Terms made in code whose printed form the reader must accept.
  Ref<MRKCFrame> frame = MRKCFrame::frame();
  frame->store(MRKCString::stringWithValue(std::string("\0nul\x1f", 5)).get(), "with \"quotes\"");
  frame->store(MRKCSymbol::symbolWithValue("Upper").get(), "sym");
  frame->store(MRKCSymbol::symbolWithValue("ends.").get(), "dot");
  frame->store(MRKCNumber::numberWithReal(0.1 + 0.2).get(), "real");
  frame->store(MRKCNumber::numberWithReal(-0.0).get(), "zero");
  frame->store(MRKCNumber::numberWithReal(1e-310).get(), "tiny");
  Ref<MRKBTerm> term =
      MRKCStatement::statementWithLabel("odd label", MRKCList::listWithTerms({frame.get()}).get(), 0.5);
  Ref<MRKBTerm> again = read(term->text());
  ASSERT_TRUE(again) << term->text();
  EXPECT_EQ(again->compareTo(term.get()), 0) << term->text();
  EXPECT_EQ(again->text(), term->text());
}

// Every refusal message contains the word "offset", wherever the text fails.
TEST(Reader, BadTextIsRefusedWithTheOffset) {
  const char* cases[] = {
      "",
      "[1, 2",
      "[1 2]",
      "{a: 1}",
      "{\"a\" 1}",
      "f(",
      "\"open",
      "'open",
      "#x\"0\"",
      "#x\"zz\"",
      "#d10\"000000\"",
      "#q",
      "18446744073709551616",
      "-9223372036854775809",
      "1.2.3",
      "a b",
      "ab.",
      "?f",
      "?<x>f()",
      "<l [] x>",
      "<l []>",
      "X:a",
      "\"\\q\"",
      "\"\\u12\"",
      ")",
      "+",
      "-",
      "+-5",
      "a^",
      "^a",
      "(a)",
      "(a^b)",
      "(a^b",
      "a^b)",
  };
  for (const char* text : cases) {
    std::string error;
    EXPECT_FALSE(read(text, &error)) << text;
    EXPECT_NE(error.find("offset"), std::string::npos) << text << ": " << error;
  }
}

// A \u escape becomes well-formed UTF-8: a surrogate pair one four-byte character, a surrogate
// alone (which has no UTF-8 form) refused by name.
TEST(Reader, UnicodeEscapesGiveWellFormedUTF8) {
  struct Case {
    const char* text;
    // Null means the text must be refused, with problem appearing inside the message.
    const char* value;  // null: refused
    const char* problem;
  } cases[] = {
      {R"("\u00e9\u20ac")", "\xC3\xA9\xE2\x82\xAC", ""},
      {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80", ""},
      {R"("\ud83d")", nullptr, "a low surrogate escape after a high one"},
      {R"("\ud83dx")", nullptr, "a low surrogate escape after a high one"},
      {R"("\ud83d\u0041")", nullptr, "a low surrogate escape after a high one"},
      {R"("\ude00")", nullptr, "no lone low surrogate"},
  };
  for (const Case& c : cases) {
    std::string error;
    Ref<MRKBTerm> term = read(c.text, &error);
    if (!c.value) {
      EXPECT_FALSE(term) << c.text;
      EXPECT_NE(error.find(c.problem), std::string::npos) << c.text << ": " << error;
      continue;
    }
    ASSERT_TRUE(asString(term.get())) << c.text << ": " << error;
    EXPECT_EQ(asString(term.get())->value(), c.value) << c.text;
  }
}

// A quirk joins to the right: a^b^c holds a as head and the quirk b^c as tail.
TEST(Reader, QuirkJoinsToTheRight) {
  // The head is the left part alone and the tail holds the rest.
  Ref<MRKBTerm> term = read("a^b^c");
  ASSERT_TRUE(asQuirk(term.get()));
  EXPECT_EQ(MRKFTermText(term->asQuirk()->head()), "a");
  EXPECT_EQ(MRKFTermText(term->asQuirk()->tail()), "b^c");
  Ref<MRKBTerm> grouped = read("(a^b)^c");
  ASSERT_TRUE(asQuirk(grouped.get()));
  EXPECT_EQ(MRKFTermText(grouped->asQuirk()->head()), "a^b");
  // Explicit grouping builds a different term, so both comparison and hash differ from the
  // right-joined form.
  EXPECT_NE(grouped->compareTo(term.get()), 0);
  EXPECT_NE(grouped->hashCode(), term->hashCode());
}

// 100000 open brackets or 100000 chained quirks are refused by the reader, while 100 nested lists
// read fine.
TEST(Reader, DeepNestingIsRefusedNotOverflowed) {
  std::string deep(100000, '[');
  EXPECT_FALSE(read(deep));
  std::string chain;
  for (int i = 0; i < 100000; ++i) chain += "a^";
  EXPECT_FALSE(read(chain + "a"));
  std::string fine = std::string(100, '[') + std::string(100, ']');
  EXPECT_TRUE(read(fine));
}

// The documented depth holds exactly: each list, frame, func or quirk is one level, and what a
// level holds that is no level itself adds none, so 256 levels are read and the 257th is refused
// where it opens, as the JSON form of solutions does, and the refusal names the limit.
TEST(Reader, NestingDeeperThan256LevelsIsRefusedWhereItOpens) {
  // The offsets below are where the 257th level opens. Lists: 256 brackets of one byte each.
  // Frames: 256 × 6 bytes of {"a": = 1536. Funcs: after 256 "f(", the 257th paren sits at 513.
  // Quirks: 514 is just past the 257th caret. Mixed: 128 + 128 × 6 = 896.
  auto repeat = [](size_t count, const std::string& part) {
    std::string text;
    for (size_t i = 0; i < count; ++i) text += part;
    return text;
  };
  struct Case {
    const char* name;
    std::string text;
    const char* error;  // null: read
  };
  const Case cases[] = {
      {"256 lists", repeat(256, "[") + repeat(256, "]"), nullptr},
      {"256 lists holding a number", repeat(256, "[") + "1" + repeat(256, "]"), nullptr},
      {"257 lists", repeat(257, "[") + repeat(257, "]"), "term: nests deeper than 256 levels at offset 256"},
      {"256 frames holding a symbol", repeat(256, "{\"a\": ") + "b" + repeat(256, "}"), nullptr},
      {"257 frames holding a symbol", repeat(257, "{\"a\": ") + "b" + repeat(257, "}"),
       "term: nests deeper than 256 levels at offset 1536"},
      {"256 funcs", repeat(256, "f(") + repeat(256, ")"), nullptr},
      {"257 funcs", repeat(257, "f(") + repeat(257, ")"), "term: nests deeper than 256 levels at offset 513"},
      {"256 quirks", repeat(256, "a^") + "a", nullptr},
      {"257 quirks", repeat(257, "a^") + "a", "term: nests deeper than 256 levels at offset 514"},
      {"128 lists around 129 frames",
       repeat(128, "[") + repeat(129, "{\"a\": ") + "1" + repeat(129, "}") + repeat(128, "]"),
       "term: nests deeper than 256 levels at offset 896"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    // A null error means the text must read; otherwise the message must match exactly.
    EXPECT_EQ(static_cast<bool>(read(c.text, &error)), !c.error) << error;
    if (c.error) {
      EXPECT_EQ(error, c.error);
    }
  }
}

}  // namespace
