#include "framework/core/JSKCWriter.h"

#include "framework/core/JSKCArray.h"
#include "framework/core/JSKCNumber.h"
#include "framework/core/JSKCString.h"
#include "framework/core/LLKFLog.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <string>

namespace {

using Json = nlohmann::ordered_json;

enum class Outcome { written, tooDeep, tooLong };

// How much longer than the compact text the indented one may be.
constexpr size_t kLayoutGrowth = 3;
// Below this the indented text is not judged before it is whole: its start alone may be mostly
// layout.
constexpr size_t kJudgedLength = size_t{64} << 10;

// A scalar as the JSON library writes it, so that reals read back exactly and keep their form (a
// real stays a real: 30.0, not 30). Text that is not UTF-8 is written with replacement characters
// rather than refused.
void appendScalar(std::string& text, const Json& scalar) {
  text += scalar.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Whole numbers and plain text, most of what settings hold, are written directly.
template <typename Whole>
void appendWhole(std::string& text, Whole value) {
  char digits[24];
  text.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

void appendString(std::string& text, const std::string& string) {
  const bool plain = std::all_of(string.begin(), string.end(), [](char c) {
    return static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7f && c != '"' && c != '\\';
  });
  if (!plain) return appendScalar(text, string);
  text += '"';
  text += string;
  text += '"';
}

void appendNumber(std::string& text, const JSKCNumber& number) {
  switch (number.form()) {
    case JSKCNumber::Form::real:
      return appendScalar(text, number.realValue());
    case JSKCNumber::Form::signedInt:
      return appendWhole(text, *number.sintValue());
    case JSKCNumber::Form::unsignedInt:
      return appendWhole(text, *number.uintValue());
    case JSKCNumber::Form::boolean:
      text += *number.boolValue() ? "true" : "false";
      return;
  }
}

// Appends a value tree to the text, member by member (linear in what is written), and stops as
// soon as the text passes its limit, the tree nests too deeply or, indented, the layout has made
// the text more than kLayoutGrowth times as long as its content.
class Layout {
public:
  Layout(std::string& text, bool indented, size_t limit) : text_(text), indented_(indented), limit_(limit) {}

  // depth: how many arrays and objects hold the value, counted as the reader counts them.
  Outcome value(const JSKBValue& value, unsigned depth) {
    const bool container = value.kind() == JSKBValue::Kind::array || value.kind() == JSKBValue::Kind::frame;
    if (container && depth >= JSKCWriter::maxDepth) return Outcome::tooDeep;
    switch (value.kind()) {
      case JSKBValue::Kind::null:
        text_ += "null";
        break;
      case JSKBValue::Kind::string:
        appendString(text_, static_cast<const JSKCString&>(value).string());
        break;
      case JSKBValue::Kind::number:
        appendNumber(text_, static_cast<const JSKCNumber&>(value));
        break;
      case JSKBValue::Kind::array: {
        const auto& values = static_cast<const JSKCArray&>(value).values();
        return members('[', ']', values.size(), depth, [&](size_t i) { return this->value(*values[i], depth + 1); });
      }
      case JSKBValue::Kind::frame: {
        const auto& members = static_cast<const JSKCFrame&>(value).members();
        return this->members('{', '}', members.size(), depth, [&](size_t i) {
          appendString(text_, members[i].first);
          text_ += ':';
          if (indented_) lay(" ");
          return this->value(*members[i].second, depth + 1);
        });
      }
    }
    return fits(text_.size() >= kJudgedLength);
  }

  // Whether the layout made the whole text more than kLayoutGrowth times as long as its content.
  bool multiplied() const { return fits(true) != Outcome::written; }

private:
  template <typename Member>
  Outcome members(char open, char close, size_t count, unsigned depth, Member member) {
    text_ += open;
    for (size_t i = 0; i < count; ++i) {
      if (i > 0) text_ += ',';
      breakLine(depth + 1);
      if (Outcome outcome = member(i); outcome != Outcome::written) return outcome;
    }
    if (count > 0) breakLine(depth);
    text_ += close;
    return fits(text_.size() >= kJudgedLength);
  }

  void breakLine(unsigned depth) {
    if (!indented_) return;
    lay("\n");
    laid_ += 2 * size_t{depth};
    text_.append(2 * size_t{depth}, ' ');
  }
  void lay(const char* space) {
    laid_ += std::char_traits<char>::length(space);
    text_ += space;
  }

  Outcome fits(bool judgeLayout) const {
    if (text_.size() > limit_) return Outcome::tooLong;
    const size_t content = text_.size() - laid_;
    return judgeLayout && laid_ > (kLayoutGrowth - 1) * content ? Outcome::tooLong : Outcome::written;
  }

  std::string& text_;
  bool indented_;
  size_t limit_;
  size_t laid_ = 0;  // bytes of line breaks, indentation and spaces
};

}  // namespace

Ref<JSKCWriter> JSKCWriter::writer() { return adoptRef(new JSKCWriter()); }

std::string JSKCWriter::escaped(const std::string& text) {
  std::string written;
  appendString(written, text);
  return written.substr(1, written.size() - 2);
}

bool JSKCWriter::writeToString(const JSKCFrame* frame, std::string& text, std::string* reason) const {
  auto fail = [reason](std::string why) {
    if (reason) *reason = std::move(why);
    return false;
  };
  if (!frame) return fail("there is nothing to write");
  try {
    // Room for the line end that closes the text.
    const size_t limit = maxLength - 1;
    // All the room a text may take, at once: the pages are only touched as the text fills them, so
    // a small text costs no more, and a large one is never copied as it grows.
    std::string written;
    written.reserve(maxLength);
    Layout indented(written, true, limit);
    Outcome outcome = indented.value(*frame, 0);
    if (outcome == Outcome::tooLong || (outcome == Outcome::written && indented.multiplied())) {
      written.clear();
      outcome = Layout(written, false, limit).value(*frame, 0);
    }
    switch (outcome) {
      case Outcome::tooDeep:
        return fail("it nests deeper than " + std::to_string(maxDepth) + " levels");
      case Outcome::tooLong:
        return fail("it would take more than " + LLKFByteCountText(maxLength));
      case Outcome::written:
        break;
    }
    text = std::move(written);
    text += '\n';
    return true;
  } catch (const std::exception&) {  // out of memory
    return fail("there is no memory to write it");
  }
}

bool JSKCWriter::write(const JSKCFrame* frame, const char* path) const {
  std::string text, reason;
  if (!writeToString(frame, text, &reason)) {
    LLKFLog("JSKCWriter : cannot write a frame into %s: %s", path ? path : "(null)", reason.c_str());
    return false;
  }
  return LLKFWriteFileAtomically(path, text.data(), text.size());
}
