/*
 * Turns JSON text into a frame tree. JSKFParseOrdered builds an ordered document, keeping the last
 * value of a repeated key and refusing nesting past maxDepth. convert then walks that document
 * recursively: objects become frames, arrays become arrays, and scalars become strings, numbers or
 * null. A null from any step fails the whole read, so no partial tree is returned. readFromPath
 * reads the file whole, up to maxLength, before parsing.
 */
#include "framework/core/JSKCReader.h"

#include "framework/core/JSKCArray.h"
#include "framework/core/JSKCNull.h"
#include "framework/core/JSKCNumber.h"
#include "framework/core/JSKCString.h"
#include "framework/core/JSKFParse.h"
#include "framework/core/LLKFFiles.h"
#include "framework/core/LLKFLog.h"

#include <nlohmann/json.hpp>

#include <string>

namespace {

using Json = nlohmann::ordered_json;

// The document nests no deeper than JSKCReader::maxDepth: the parse refused it otherwise.
Ref<JSKBValue> convert(const Json& json);

Ref<JSKBValue> convertFrame(const Json& json) {
  Ref<JSKCFrame> frame = JSKCFrame::frame();
  for (const auto& [label, member] : json.items()) {
    Ref<JSKBValue> value = convert(member);
    // Labels are already unique here, because the parse kept only the last of each, so store never
    // replaces. A failed member discards the frame built so far.
    if (!value || frame->store(value, label) != 0) return nullptr;
  }
  return frame;
}

Ref<JSKBValue> convertArray(const Json& json) {
  // The capacity is the element count, so appending never grows the array.
  Ref<JSKCArray> array = JSKCArray::arrayWithCapacity(json.size());
  if (!array) return nullptr;
  for (const Json& element : json) {
    Ref<JSKBValue> value = convert(element);
    if (!value || array->append(value) != 0) return nullptr;
  }
  return array;
}

Ref<JSKBValue> convert(const Json& json) {
  switch (json.type()) {
    case Json::value_t::object:
      return convertFrame(json);
    case Json::value_t::array:
      return convertArray(json);
    case Json::value_t::string:
      return JSKCString::stringWithString(json.get<std::string>());
    case Json::value_t::boolean:
      return JSKCNumber::numberWithBool(json.get<bool>());
    case Json::value_t::number_integer:
      return JSKCNumber::numberWithSint(json.get<int64_t>());
    case Json::value_t::number_unsigned:
      return JSKCNumber::numberWithUint(json.get<uint64_t>());
    case Json::value_t::number_float:
      return JSKCNumber::numberWithReal(json.get<double>());
    case Json::value_t::null:
      return JSKCNull::null();
    // Other kinds, such as binary, have no counterpart and yield null.
    default:
      return nullptr;
  }
}

}  // namespace

Ref<JSKCReader> JSKCReader::reader() { return adoptRef(new JSKCReader()); }

Ref<JSKCFrame> JSKCReader::readFromString(std::string_view text, std::string* reason,
                                          std::vector<std::string>* repeated) const {
  auto fail = [reason](std::string why) -> Ref<JSKCFrame> {
    if (reason) *reason = std::move(why);
    return nullptr;
  };
  try {
    Json json;
    std::string problem;
    // The depth limit is applied during parsing, so convert's recursion never goes deeper than
    // maxDepth levels.
    if (!JSKFParseOrdered(text, &json, JSKDuplicateKeys::keepLast, &problem, maxDepth, repeated)) return fail(problem);
    if (!json.is_object()) return fail("is not a JSON object");
    Ref<JSKBValue> value = convert(json);
    if (!value) return fail("cannot be read: out of memory");
    // The top value was checked to be an object, so asFrame gives the converted frame.
    return Ref<JSKCFrame>(value->asFrame());
  } catch (const std::exception&) {
    return fail("cannot be read: out of memory");
  }
}

std::string JSKCReader::reasonAfterName(const std::string& reason) {
  for (std::string_view said : {"is ", "cannot ", "nests "})
    if (reason.starts_with(said)) return reason;
  return "cannot be used: " + reason;
}

Ref<JSKCFrame> JSKCReader::readFromPath(const char* path, std::string* reason) const {
  std::string contents, why;
  Ref<JSKCFrame> frame;
  if (LLKFReadFile(path, contents, &why, maxLength)) {
    frame = readFromString(contents, &why);
    if (!frame) LLKFLog("JSKCReader : %s: %s", path, why.c_str());
  } else if (LLKFDoesFilePathExists(path) || !LLKFBrokenLinkCause(path).empty()) {
    // A missing file is the caller's to report (often a first start, not a problem); a link that
    // leads nowhere is no missing file.
    LLKFLog("JSKCReader : %s %s", path, why.c_str());
  }
  // why holds the read's reason or the parse's reason, including for a missing file that was not
  // logged.
  if (!frame && reason) *reason = why;
  return frame;
}
