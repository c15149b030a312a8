/*
 * Reads typed members from a settings frame. take fetches the member and passes it to a converter
 * such as boolOf or realOf. A missing member yields nothing. A member the converter rejects is
 * logged and removed through ZRVFSavedDrop, and each public reader then falls back to its default.
 */
#include "framework/app/ZRVFSavedValues.h"

#include <optional>

#include "framework/core/JSKCNumber.h"
#include "framework/core/JSKCString.h"
#include "framework/core/LLKFLog.h"

namespace {

// The member as the reader wants it, or nothing when it is missing; a member that cannot be
// taken is said and dropped.
template <typename T, typename Take>
std::optional<T> take(JSKCFrame& frame, std::string_view owner, std::string_view label, const char* problem,
                      Take value) {
  // A missing member is neither logged nor removed: the caller's fallback applies silently.
  Ref<JSKBValue> saved = frame.fetchForLabel(label);
  if (!saved) return std::nullopt;
  if (std::optional<T> taken = value(*saved)) return taken;
  // Only a member that exists but cannot be converted reaches this point.
  ZRVFSavedDrop(frame, owner, label, problem);
  return std::nullopt;
}

std::optional<bool> boolOf(JSKBValue& value) {
  JSKCNumber* number = value.asNumber();
  // What boolValue yields decides the outcome. An empty result makes take drop the member.
  return number ? number->boolValue() : std::nullopt;
}

std::optional<double> realOf(JSKBValue& value) {
  JSKCNumber* number = value.asNumber();
  // Booleans are rejected as reals, so a saved true where a number is wanted is dropped instead of
  // being read as 1.
  if (!number || number->form() == JSKCNumber::Form::boolean) return std::nullopt;
  return number->realValue();
}

std::optional<uint64_t> uintOf(JSKBValue& value) {
  JSKCNumber* number = value.asNumber();
  // Booleans are refused here as well, and an empty result from uintValue is dropped the same way.
  return number && number->form() != JSKCNumber::Form::boolean ? number->uintValue() : std::nullopt;
}

std::optional<std::string> stringOf(JSKBValue& value) {
  JSKCString* text = value.asString();
  return text ? std::optional<std::string>(text->string()) : std::nullopt;
}

}  // namespace

void ZRVFSavedDrop(JSKCFrame& frame, std::string_view owner, std::string_view label, std::string_view problem) {
  const std::string whose =
      owner.empty() ? std::string("the saved settings have") : "the saved state of " + std::string(owner) + " has";
  LLKFLog("vesko : %s a \"%s\" that %s; it is dropped", whose.c_str(), std::string(label).c_str(),
          std::string(problem).c_str());
  (void)frame.removeForLabel(label);
}

bool ZRVFSavedBool(JSKCFrame& frame, std::string_view owner, std::string_view label, bool fallback) {
  return take<bool>(frame, owner, label, "is not true or false", boolOf).value_or(fallback);
}

double ZRVFSavedReal(JSKCFrame& frame, std::string_view owner, std::string_view label, double fallback) {
  return take<double>(frame, owner, label, "is not a number", realOf).value_or(fallback);
}

uint64_t ZRVFSavedUint(JSKCFrame& frame, std::string_view owner, std::string_view label, uint64_t fallback) {
  return take<uint64_t>(frame, owner, label, "is not a whole number of 0 or more", uintOf).value_or(fallback);
}

std::string ZRVFSavedString(JSKCFrame& frame, std::string_view owner, std::string_view label,
                            std::string_view fallback) {
  return take<std::string>(frame, owner, label, "is not a string", stringOf).value_or(std::string(fallback));
}
