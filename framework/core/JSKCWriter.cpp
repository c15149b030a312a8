#include "framework/core/JSKCWriter.h"

#include "framework/core/JSKCArray.h"
#include "framework/core/JSKCNumber.h"
#include "framework/core/JSKCString.h"
#include "framework/core/LLKFLog.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace {

using Json = nlohmann::ordered_json;

enum class Outcome { written, tooDeep, tooLong };

// A scalar as the JSON library writes it, so that numbers read back exactly and keep their form
// (a real stays a real: 30.0, not 30). Text that is not UTF-8 is written with replacement
// characters rather than refused.
std::string scalarText(const Json& scalar) { return scalar.dump(-1, ' ', false, Json::error_handler_t::replace); }

std::string numberText(const JSKCNumber& number) {
  switch (number.form()) {
    case JSKCNumber::Form::real:
      return scalarText(number.realValue());
    case JSKCNumber::Form::signedInt:
      return scalarText(*number.sintValue());
    case JSKCNumber::Form::unsignedInt:
      return scalarText(*number.uintValue());
    case JSKCNumber::Form::boolean:
      return *number.boolValue() ? "true" : "false";
  }
  return "null";
}

// Appends a value tree to the text, member by member (linear in what is written), and stops as
// soon as the text passes its limit or the tree nests too deeply.
class Layout {
public:
  Layout(std::string& text, bool indented, size_t limit) : text_(text), indented_(indented), limit_(limit) {}

  Outcome value(const JSKBValue& value, unsigned depth) {
    if (depth > JSKCWriter::maxDepth) return Outcome::tooDeep;
    switch (value.kind()) {
      case JSKBValue::Kind::null:
        text_ += "null";
        break;
      case JSKBValue::Kind::string:
        text_ += scalarText(value.asString()->string());
        break;
      case JSKBValue::Kind::number:
        text_ += numberText(*value.asNumber());
        break;
      case JSKBValue::Kind::array: {
        const JSKCArray& array = *value.asArray();
        return members('[', ']', array.count(), depth,
                       [&](size_t i) { return this->value(*array.atIndex(i), depth + 1); });
      }
      case JSKBValue::Kind::frame: {
        const JSKCFrame& frame = *value.asFrame();
        return members('{', '}', frame.count(), depth, [&](size_t i) {
          text_ += scalarText(frame.labelAtIndex(i));
          text_ += indented_ ? ": " : ":";
          return this->value(*frame.fetchAtIndex(i), depth + 1);
        });
      }
    }
    return fits();
  }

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
    return fits();
  }

  void breakLine(unsigned depth) {
    if (!indented_) return;
    text_ += '\n';
    text_.append(2 * size_t{depth}, ' ');
  }

  Outcome fits() const { return text_.size() > limit_ ? Outcome::tooLong : Outcome::written; }

  std::string& text_;
  bool indented_;
  size_t limit_;
};

// How much longer than the compact text the indented one may be.
constexpr size_t kLayoutGrowth = 3;

}  // namespace

Ref<JSKCWriter> JSKCWriter::writer() { return adoptRef(new JSKCWriter()); }

bool JSKCWriter::writeToString(const JSKCFrame* frame, std::string& text, std::string* reason) const {
  auto fail = [reason](std::string why) {
    if (reason) *reason = std::move(why);
    return false;
  };
  if (!frame) return fail("there is nothing to write");
  try {
    // Room for the line end that closes the text.
    const size_t limit = maxLength - 1;
    std::string compact;
    switch (Layout(compact, false, limit).value(*frame, 0)) {
      case Outcome::tooDeep:
        return fail("it nests deeper than " + std::to_string(maxDepth) + " levels");
      case Outcome::tooLong:
        return fail("it would take more than " + LLKFByteCountText(maxLength));
      case Outcome::written:
        break;
    }
    std::string indented;
    const bool layOut =
        Layout(indented, true, std::min(limit, kLayoutGrowth * compact.size())).value(*frame, 0) == Outcome::written;
    text = layOut ? std::move(indented) : std::move(compact);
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
