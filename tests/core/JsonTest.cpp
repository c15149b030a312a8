#include "framework/core/JSKCArray.h"
#include "framework/core/JSKCFrame.h"
#include "framework/core/JSKCNull.h"
#include "framework/core/JSKCNumber.h"
#include "framework/core/JSKCReader.h"
#include "framework/core/JSKCString.h"
#include "framework/core/JSKCWriter.h"
#include "framework/core/JSKFParse.h"
#include "framework/core/LLKFFiles.h"
#include "framework/core/LLKFLog.h"

#include "tests/core/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

std::string labels(const JSKCFrame& frame) {
  std::string text;
  for (size_t i = 0; i < frame.count(); ++i) text += frame.labelAtIndex(i) + " ";
  return text;
}

void writeText(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

std::string readText(const std::string& path) {
  std::string text;
  LLKFReadFile(path.c_str(), text);
  return text;
}

struct JsonFiles : ::testing::Test {
  void SetUp() override { LLKFLogSetQuiet(true); }
  void TearDown() override { LLKFLogSetQuiet(false); }
  TemporaryFolder folder;
};

TEST(JsonFrame, MembersKeepTheirFirstOrderAndReplaceInPlace) {
  Ref<JSKCFrame> frame = JSKCFrame::frame();
  frame->storeUint(1, "zeta");
  frame->storeUint(2, "alpha");
  frame->storeUint(3, "mid");
  frame->storeReal(4.5, "zeta");
  EXPECT_EQ(labels(*frame), "zeta alpha mid ");
  EXPECT_DOUBLE_EQ(frame->realForLabel("zeta", 0), 4.5);
  EXPECT_TRUE(frame->removeForLabel("alpha"));
  EXPECT_EQ(labels(*frame), "zeta mid ");
  EXPECT_DOUBLE_EQ(frame->realForLabel("mid", 0), 3) << "found where it now stands";
  frame->storeReal(7, "alpha");
  EXPECT_EQ(labels(*frame), "zeta mid alpha ") << "stored again, at the end";
  frame->storeReal(8, "mid");
  EXPECT_EQ(labels(*frame), "zeta mid alpha ") << "replaced in place";
  EXPECT_DOUBLE_EQ(frame->realForLabel("mid", 0), 8);
  EXPECT_EQ(frame->labelAtIndex(9), "");
  EXPECT_FALSE(frame->fetchAtIndex(9));
}

TEST(JsonFrame, TypedReadsGiveTheDefaultForMissingOrMismatchedValues) {
  Ref<JSKCFrame> frame = JSKCFrame::frame();
  frame->storeBool(true, "visible");
  frame->storeSint(-4, "offset");
  frame->storeString("hello", "title");
  frame->storeReal(2.5, "scale");
  EXPECT_TRUE(frame->boolForLabel("visible", false));
  EXPECT_FALSE(frame->boolForLabel("offset", false));  // a number is no boolean
  EXPECT_EQ(frame->sintForLabel("offset", 0), -4);
  EXPECT_EQ(frame->uintForLabel("offset", 7), 7u);  // negative does not fit
  EXPECT_EQ(frame->uintForLabel("scale", 7), 7u);   // not whole
  EXPECT_DOUBLE_EQ(frame->realForLabel("visible", 9), 9);
  EXPECT_EQ(frame->stringForLabel("title", ""), "hello");
  EXPECT_EQ(frame->stringForLabel("scale", "none"), "none");
  EXPECT_FALSE(frame->frameForLabel("title"));
  EXPECT_FALSE(frame->arrayForLabel("missing"));
}

TEST(JsonFrame, ChildFramesAreSharedSoLaterChangesShow) {
  Ref<JSKCFrame> root = JSKCFrame::frame();
  Ref<JSKCFrame> view = JSKCFrame::frame();
  ASSERT_EQ(root->store(view, "ui.timeline"), 0);
  root->frameForLabel("ui.timeline")->storeBool(true, "visible");
  EXPECT_TRUE(view->boolForLabel("visible", false));
  EXPECT_EQ(root->store(root, "self"), 22);
  EXPECT_EQ(root->store(nullptr, "nothing"), 22);
}

TEST_F(JsonFiles, WrittenFilesReadBackWithOrderAndKinds) {
  Ref<JSKCFrame> frame = JSKCFrame::frame();
  frame->storeString("b", "second");
  frame->storeString("a", "first");
  frame->storeUint(18446744073709551615ull, "big");
  frame->storeSint(-9, "negative");
  frame->storeReal(0.1, "real");
  frame->storeBool(false, "flag");
  frame->store(JSKCNull::null(), "nothing");
  Ref<JSKCArray> items = JSKCArray::array();
  items->append(JSKCString::stringWithString("x"));
  items->append(JSKCNumber::numberWithReal(1.5));
  frame->store(items, "items");
  std::string path = folder.file("config.json");
  ASSERT_TRUE(JSKCWriter::writer()->write(frame.get(), path.c_str()));

  Ref<JSKCFrame> back = JSKCReader::reader()->readFromPath(path.c_str());
  ASSERT_TRUE(back);
  EXPECT_EQ(labels(*back), "second first big negative real flag nothing items ");
  EXPECT_EQ(back->uintForLabel("big", 0), 18446744073709551615ull);
  EXPECT_EQ(back->sintForLabel("negative", 0), -9);
  EXPECT_EQ(back->realForLabel("real", 0), 0.1);
  EXPECT_FALSE(back->boolForLabel("flag", true));
  EXPECT_EQ(back->fetchForLabel("nothing")->kind(), JSKBValue::Kind::null);
  Ref<JSKCArray> array = back->arrayForLabel("items");
  ASSERT_TRUE(array);
  ASSERT_EQ(array->count(), 2u);
  EXPECT_EQ(array->atIndex(0)->asString()->string(), "x");
  EXPECT_EQ(array->atIndex(1)->asNumber()->realValue(), 1.5);
  EXPECT_FALSE(array->atIndex(2));
}

TEST_F(JsonFiles, ReadingFailsWithNullNeverAnEmptyFrame) {
  struct Case {
    const char* name;
    const char* text;  // null: no file at all
  };
  const Case cases[] = {
      {"missing.json", nullptr}, {"broken.json", "{\"a\": 1,"}, {"array.json", "[1, 2]"}, {"number.json", "42"},
      {"empty.json", ""},        {"trailing.json", "{} {}"},
  };
  for (const Case& c : cases) {
    std::string path = folder.file(c.name);
    if (c.text) writeText(path, c.text);
    EXPECT_FALSE(JSKCReader::reader()->readFromPath(path.c_str())) << c.name;
  }
  EXPECT_FALSE(JSKCReader::reader()->readFromPath(nullptr));
  EXPECT_FALSE(JSKCReader::reader()->readFromPath(folder.path().c_str()));
  EXPECT_TRUE(JSKCReader::reader()->readFromString("{}"));
}

// A NUL byte is no end of the text: wherever it stands unescaped, the text is refused at its line
// and column (the conformance suite's cases first), unless the text failed before it. Escaped in
// a string it is a character like any other.
TEST(JsonParse, ANulByteIsAnErrorAtItsLineAndColumn) {
  using namespace std::string_literals;
  struct Case {
    const char* name;
    std::string text;
    const char* error;  // null: read
  };
  const Case cases[] = {
      {"n_multidigit_number_then_00", "123\0"s, "not JSON at line 1, column 4: a NUL byte"},
      {"n_structure_null-byte-outside-string", "[\0]"s, "not JSON at line 1, column 2: a NUL byte"},
      {"n_string_unescaped_ctrl_char", "[\"a\0a\"]"s, "not JSON at line 1, column 4: a NUL byte"},
      {"y_string_null_escape", R"(["\u0000"])", nullptr},
      {"an object, a NUL and junk", "{\"a\":1}\0junk"s, "not JSON at line 1, column 8: a NUL byte"},
      {"a NUL alone after the last line", "{\n  \"a\": 1\n}\n\0"s, "not JSON at line 4, column 1: a NUL byte"},
      {"a NUL inside a value", "{\"a\": 1\0 2}"s, "not JSON at line 1, column 8: a NUL byte"},
      {"a fault before the NUL is said first", "[1,,2]\0"s, "not JSON at line 1, column 4"},
      {"no NUL", "{\"a\": 1}", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    nlohmann::ordered_json json;
    std::string error;
    const bool read = JSKFParseOrdered(c.text, &json, JSKDuplicateKeys::refuse, &error);
    EXPECT_EQ(read, !c.error) << error;
    if (c.error) {
      EXPECT_EQ(error.substr(0, std::strlen(c.error)), c.error);
    }
  }
  // The settings reader refuses the object with a NUL and junk after it.
  EXPECT_FALSE(JSKCReader::reader()->readFromString("{\"a\":1}\0junk"s));
  EXPECT_TRUE(JSKCReader::reader()->readFromString("{\"a\":1}"));
}

// Objects and lists may nest 256 levels deep, the top object the first of them, as in every other
// reader: the 257th is refused where it begins, by line and column, whether or not it holds
// anything and however it is written (keys and strings that hold brackets count for nothing).
TEST_F(JsonFiles, DeepNestingIsRefusedAtItsPlaceInsteadOfExhaustingTheStack) {
  auto lists = [](size_t depth, const std::string& inside) {
    return std::string(depth, '[') + inside + std::string(depth, ']');
  };
  struct Case {
    const char* name;
    std::string text;
    const char* reason;  // null: read
  };
  const Case cases[] = {
      {"256 levels, the innermost empty", "{\"a\":" + lists(255, "") + "}", nullptr},
      {"256 levels, the innermost holding a number", "{\"a\":" + lists(255, "0") + "}", nullptr},
      {"257 levels, the innermost empty", "{\"a\":" + lists(256, "") + "}",
       "nests deeper than 256 levels at line 1, column 261"},
      {"257 levels, the innermost holding a number", "{\"a\":" + lists(256, "0") + "}",
       "nests deeper than 256 levels at line 1, column 261"},
      {"258 levels", "{\"a\":" + lists(257, "") + "}", "nests deeper than 256 levels at line 1, column 261"},
      {"100 000 lists", "{\"a\":" + lists(100000, "") + "}", "nests deeper than 256 levels at line 1, column 261"},
      {"objects and strings with brackets, on lines",
       "{\"[[\": \"]]\",\n \"b\": " + lists(255, "{\"k]\": \"[\\\"\", \"x\": 1e5, \"y\": {}}") + "}",
       "nests deeper than 256 levels at line 2, column 262"},
      {"objects and strings with brackets, the innermost object the 256th level",
       "{\"[[\": \"]]\",\n \"b\": " + lists(253, "{\"k]\": \"[\\\"\", \"x\": 1e5, \"y\": {}}") + "}", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string reason;
    Ref<JSKCFrame> frame = JSKCReader::reader()->readFromString(c.text, &reason);
    EXPECT_EQ(static_cast<bool>(frame), !c.reason) << reason;
    if (c.reason) {
      EXPECT_EQ(reason, c.reason);
    }
  }
  // The writer counts the same way: what it writes, the reader takes.
  for (size_t levels : {256, 257}) {
    SCOPED_TRACE(levels);
    Ref<JSKCFrame> top = JSKCFrame::frame();
    Ref<JSKCArray> inner = JSKCArray::array();
    (void)top->store(inner, "a");
    for (size_t level = 3; level <= levels; ++level) {
      Ref<JSKCArray> deeper = JSKCArray::array();
      (void)inner->append(deeper);
      inner = deeper;
    }
    (void)inner->append(JSKCNumber::numberWithSint(0));
    std::string text, reason;
    EXPECT_EQ(JSKCWriter::writer()->writeToString(top.get(), text, &reason), levels == 256) << reason;
    if (levels == 256) {
      EXPECT_TRUE(JSKCReader::reader()->readFromString(text, &reason)) << reason;
    }
  }
}

// What the writer writes, the reader reads back, whatever the shape: an object of 100 000 members
// (written in time linear in its members: bench/core measures it), 700 000 zeros nested 250
// lists deep, a flat list of two million zeros. The text stays within the reader's limits and the
// layout never makes it more than three times as long as the document written compactly.
TEST_F(JsonFiles, WhatTheWriterWritesTheReaderReadsBack) {
  auto nested = [](int depth, const std::string& inside) {
    return std::string(size_t(depth), '[') + inside + std::string(size_t(depth), ']');
  };
  auto zeros = [](size_t count) {
    std::string list = "0";
    for (size_t i = 1; i < count; ++i) list += ",0";
    return list;
  };
  std::string wide;
  for (int i = 0; i < 100000; ++i)
    wide += (i ? ",\"member" : "\"member") + std::to_string(i) + "\":" + std::to_string(i);
  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {
      {"an object of 100 000 members", "{\"kept\":true,\"wide\":{" + wide + "}}"},
      {"700 000 zeros 250 lists deep", "{\"kept\":true,\"deep\":" + nested(250, zeros(700000)) + "}"},
      {"two million zeros in one list", "{\"kept\":true,\"flat\":[" + zeros(2000000) + "]}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ref<JSKCFrame> frame = JSKCReader::reader()->readFromString(c.text);
    ASSERT_TRUE(frame);
    std::string text;
    ASSERT_TRUE(JSKCWriter::writer()->writeToString(frame.get(), text));
    EXPECT_LE(text.size(), JSKCWriter::maxLength);
    EXPECT_LE(text.size(), 3 * c.text.size() + 1);
    // Each case is written compactly: the document written, compact again, is the same text.
    nlohmann::ordered_json written;
    ASSERT_TRUE(JSKFParseOrdered(text, &written, JSKDuplicateKeys::refuse, nullptr));
    EXPECT_TRUE(written.dump() == c.text) << "the document read back is not the one written";
  }
  // Small settings keep their layout of two spaces a level.
  Ref<JSKCFrame> small = JSKCReader::reader()->readFromString(R"({"ui.window": {"size": {"w": 640, "h": 480}}})");
  std::string text;
  ASSERT_TRUE(JSKCWriter::writer()->writeToString(small.get(), text));
  EXPECT_EQ(text, "{\n  \"ui.window\": {\n    \"size\": {\n      \"w\": 640,\n      \"h\": 480\n    }\n  }\n}\n");
}

// A JSON document may hold up to JSKCReader::maxLength bytes, a size whose tree the reader can
// hold (a list of small numbers takes the most memory for its size): one byte more is refused
// from the file's size, before it is read; the writer never writes what the reader refuses.
TEST_F(JsonFiles, ADocumentLargerThanTheReaderHoldsIsRefusedFromItsSize) {
  EXPECT_EQ(JSKCReader::maxLength, size_t{8} << 20);
  // A list of zeros, then spaces to the exact length. The zeros are laid by copying those laid
  // after themselves: a hundred megabytes ",0" at a time was most of this test's time under a
  // sanitizer.
  auto zerosOf = [](size_t length) {
    const std::string head = "{\"zeros\":[0", tail = "]}";
    const size_t pairs = (length - head.size() - tail.size()) / 2;  // ",0"
    std::string text(length, ' ');
    text.replace(0, head.size(), head);
    char* const list = text.data() + head.size();
    std::memcpy(list, ",0", 2);
    for (size_t laid = 1; laid < pairs;) {
      const size_t more = std::min(laid, pairs - laid);
      std::memcpy(list + 2 * laid, list, 2 * more);
      laid += more;
    }
    text.replace(head.size() + 2 * pairs, tail.size(), tail);
    return text;
  };
  struct Case {
    const char* name;
    size_t length;
    const char* reason;  // null: read
  };
  const Case cases[] = {
      {"at the limit", JSKCReader::maxLength, nullptr},
      {"a byte past it", JSKCReader::maxLength + 1, "is larger than 8 MiB"},
      {"a hundred megabytes", size_t{100} * 1000 * 1000, "is larger than 8 MiB"},
  };
  const std::string path = folder.file("large.json");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = zerosOf(c.length);
    ASSERT_EQ(text.size(), c.length);
    writeText(path, text);
    std::string reason;
    Ref<JSKCFrame> frame = JSKCReader::reader()->readFromPath(path.c_str(), &reason);
    EXPECT_EQ(static_cast<bool>(frame), !c.reason) << reason;
    if (c.reason) {
      EXPECT_EQ(reason, c.reason);
    }
  }
  Ref<JSKCFrame> large = JSKCFrame::frame();
  (void)large->store(JSKCString::stringWithString(std::string(JSKCReader::maxLength, 'x')), "text");
  std::string text, reason;
  EXPECT_FALSE(JSKCWriter::writer()->writeToString(large.get(), text, &reason));
  EXPECT_EQ(reason, "it would take more than 8 MiB");
}

// A number beyond a double is named with its line and column, not taken for text that is not
// JSON; one that only underflows reads as 0.
TEST(JsonParse, ANumberOutOfRangeIsNamedAtItsLineAndColumn) {
  struct Case {
    const char* text;
    const char* error;  // null: read
  };
  const Case cases[] = {
      {R"({"a": 1e400})", "the number 1e400 at line 1, column 7 is out of range"},
      {"{\n  \"ui\": {\"w\": -2.5E+999}\n}", "the number -2.5E+999 at line 2, column 15 is out of range"},
      {"[1,\n\n 123456789012345678901234567890e300]",
       "the number 123456789012345678901234… at line 3, column 2 is out of range"},
      {R"({"a": 1e-400})", nullptr},
      {R"({"a": 1e308})", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    nlohmann::ordered_json json;
    std::string error;
    EXPECT_EQ(JSKFParseOrdered(c.text, &json, JSKDuplicateKeys::refuse, &error), !c.error) << error;
    if (c.error) {
      EXPECT_EQ(error, c.error);
    }
  }
  // The settings reader gives the same reason.
  std::string reason;
  EXPECT_FALSE(JSKCReader::reader()->readFromString(R"({"a": 1e400})", &reason));
  EXPECT_EQ(reason, "the number 1e400 at line 1, column 7 is out of range");
}

TEST_F(JsonFiles, AFailedWriteLeavesTheOldFileWhole) {
  std::string path = folder.file("config.json");
  writeText(path, "{\"kept\": true}\n");
  // A frame that holds itself through a child cannot be written.
  Ref<JSKCFrame> loop = JSKCFrame::frame();
  Ref<JSKCFrame> child = JSKCFrame::frame();
  loop->store(child, "child");
  child->store(loop, "parent");
  EXPECT_FALSE(JSKCWriter::writer()->write(loop.get(), path.c_str()));
  std::string text, reason;
  EXPECT_FALSE(JSKCWriter::writer()->writeToString(loop.get(), text, &reason));
  EXPECT_EQ(reason, "it nests deeper than 256 levels");
  child->removeForLabel("parent");  // break the cycle so both are freed
  EXPECT_EQ(readText(path), "{\"kept\": true}\n");
  // A folder that does not exist: nothing is written anywhere.
  EXPECT_FALSE(JSKCWriter::writer()->write(child.get(), folder.file("none/config.json").c_str()));
  EXPECT_FALSE(JSKCWriter::writer()->write(nullptr, path.c_str()));
  size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path())) ++entries;
  EXPECT_EQ(entries, 1u);  // no temporary file left behind
}

TEST_F(JsonFiles, ReplacingAFileKeepsItsMode) {
  std::string path = folder.file("config.json");
  writeText(path, "{}");
  std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  ASSERT_TRUE(JSKCWriter::writer()->write(JSKCFrame::frame().get(), path.c_str()));
  EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_EQ(readText(path), "{}\n");
}

}  // namespace
